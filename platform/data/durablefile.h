#pragma once
// Files that stay as the operator was told they were saved, after a power cut and on a
// full disk.
//
// A file is replaced in three steps: the new content is written beside it and synced, the
// new file is renamed over the old one, and the folder is synced, so that the rename itself
// is on the disk too. Until the last step a power cut leaves the old file whole; a write the
// disk refuses (full, or a quota) cancels the new file and leaves the old one untouched.
// Qt's buffered QSaveFile does not do this: its last buffer goes out in commit(), and Qt 6.4
// reports success when that write fails, renaming an empty or cut file over the old one.
//
// A full disk is told in one sentence (diskFullText) wherever the program meets it: here,
// and in the database errors (core/database/dberror.h).

#include <QFileDevice>
#include <QString>
#include <functional>

namespace durablefile {

// Syncs a folder's entries: a name made, renamed, linked or removed in it is on the disk
// once this returns true.
bool syncFolder(const QString &folder);
// Syncs the folder that holds the file at path.
bool syncFolderOf(const QString &path);

// Replaces the file at path with bytes, as above. A file that is not there yet is made.
// permissions, when given, are the new file's; otherwise it keeps the old file's.
// False with *error telling why (diskFullText() for a full disk) when the old file stays.
bool replace(const QString &path, const QByteArray &bytes, QString *error,
             QFileDevice::Permissions permissions = {});
// Takes a piece of a file's content; false when the disk refused it.
using Put = std::function<bool(const char *data, qint64 size)>;
// The same with content made as it is written: fill hands it to put in pieces, which reach
// the file a block at a time, so a long file is never held whole. False when a piece was
// refused (*error as above) or fill gave up (*error left empty for the caller to tell why);
// the old file then stays.
bool replaceWith(const QString &path, const std::function<bool(const Put &put)> &fill, QString *error,
                 QFileDevice::Permissions permissions = {});

// Writes all of data into a file opened Unbuffered, writing on after a short write (a
// disk with a little room left takes part of a write and refuses the rest only at the
// next one). False when a write is refused; isDiskFull(file) then tells a full disk.
bool writeAll(QFileDevice &file, const char *data, qint64 size);

// Whether a system error number means the disk has no room left (ENOSPC, EDQUOT).
bool isDiskFull(int errorNumber);
// Whether the last write or flush of the file failed for want of room.
bool isDiskFull(const QFileDevice &file);
// Whether the disk that holds path has almost no room left (less than a few pages of a
// database): an I/O error the database met there is taken for a full disk. A path not
// made yet counts on the disk of the nearest folder above it that is there.
bool nearlyFull(const QString &path);
// What the operator reads about a full disk.
QString diskFullText();

} // namespace durablefile
