#pragma once
// The compound-file container that holds the workbook stream of an .xls file (version 3,
// 512-byte sectors). Only writing is needed here: reading goes through FreeXL. A stream
// under 4096 bytes goes into the mini stream, as readers expect; a large one gets as many
// FAT (and DIFAT) sectors as it needs.

#include <QByteArray>
#include <QString>

namespace compoundfile {

// The bytes of a compound file whose root storage holds the one stream given.
QByteArray build(const QString &streamName, const QByteArray &stream);

} // namespace compoundfile
