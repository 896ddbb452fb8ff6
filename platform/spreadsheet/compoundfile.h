#pragma once
// The compound-file container that holds the workbook stream of an .xls file.
//
// Writing makes version 3 (512-byte sectors) with one stream: a stream under 4096 bytes
// goes into the mini stream, as readers expect; a large one gets as many FAT (and DIFAT)
// sectors as it needs.
//
// Reading takes versions 3 and 4 (512- and 4096-byte sectors) and finds a stream in the
// root storage. Every sector number, chain and size is checked against the file, and a
// chain that runs into itself ends as a broken file, so damaged bytes never hang or crash.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace compoundfile {

// The bytes of a compound file whose root storage holds the one stream given.
QByteArray build(const QString &streamName, const QByteArray &stream);

// Whether the bytes begin as a compound file does.
bool hasSignature(QByteArrayView head);

enum class ReadStatus { Ok, NotCompoundFile, Broken, NoSuchStream };

struct ReadResult {
    ReadStatus status = ReadStatus::Broken;
    QByteArray stream;
};

// The stream of the root storage whose name is the first of names found (names compare
// without regard to case, as the format has it).
ReadResult readStream(const QByteArray &file, const QStringList &names);

} // namespace compoundfile
