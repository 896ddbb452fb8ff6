#pragma once
// What an .xls template's first row looks like: the colour of each caption's font, read
// from the workbook's records (the importers read only the texts). 0x000A is the red of
// the default palette, 0x7FFF the automatic colour.

#include <QList>
#include <QString>

namespace testenv {

// Colour index of the caption font of each column of row 0, in column order; empty when
// the file is no .xls workbook.
QList<int> captionColours(const QString &path);

} // namespace testenv
