#pragma once
// Reading a file that was chosen or found by name (a photo, the memo pad's note, a
// settings file): only a regular file, and only up to a stated size. Opening never waits:
// a named pipe, or a link to one, put in the file's place would otherwise hold the window
// until something writes into it, and a link to a device (/dev/zero) would feed it until
// the memory is gone. The file is opened once and then read from that one descriptor, so
// nothing put in its place after the check is read instead.

#include <QFile>
#include <QString>

namespace regularfile {

enum class Fault {
    None,
    Missing,      // no file of that name (or a link that leads nowhere)
    NotRegular,   // a folder, a pipe, a device, a socket
    TooLarge,     // more bytes than the caller reads
    Unreadable,   // no right to read it, or the read failed
};

class File
{
public:
    File(const QString &path, qint64 maxBytes);
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    Fault fault() const { return m_fault; }
    // The file's size in bytes when it was opened; known for a file too large, too.
    qint64 size() const { return m_size; }
    // Open for reading when fault() is None.
    QFile &device() { return m_file; }
    // All of it (at most maxBytes); fault() turns to TooLarge when it grew past that
    // since it was opened, to Unreadable when the read failed.
    QByteArray readAll();

private:
    QFile m_file;
    qint64 m_max = 0;
    qint64 m_size = 0;
    Fault m_fault = Fault::None;
};

// Bytes as the operator reads them: "12.3 MB", "4 MB".
QString megabytes(qint64 bytes);

} // namespace regularfile
