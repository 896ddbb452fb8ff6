#pragma once
// The SQLite file system under every connection this program opens: the system's own, with
// one change to how the write-ahead index is mapped.
//
// In WAL mode SQLite keeps the index of the log in the file <books>-shm and works on it
// through a shared memory mapping. SQLite makes room for a new piece of that file by
// writing one byte at the end of each memory page; on a file system whose blocks are
// smaller than a memory page (ext4 on a small disk has 1 KB blocks) the rest of the page
// stays a hole. The first store into such a hole through the mapping must find a free
// block; on a full disk there is none, and the kernel answers with SIGBUS: the program
// vanished in the middle of a commit. Here every piece of the index is made whole (each of
// its pages written through once, as the kernel's prefault does) as soon as SQLite maps it,
// and a disk that has no room for it fails the mapping with SQLite's "database or disk is
// full", which the helpers tell in the full-disk sentence (db.h), with nothing changed.

namespace sqlitevfs {

// Puts the file system in place as SQLite's default, once; true when it is. It must come
// before the first connection is opened (connection.cpp does it as the program loads), so
// that a test's own file system (which wraps the default it finds) sits over it.
bool install();

} // namespace sqlitevfs
