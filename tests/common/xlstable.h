#pragma once
// A one-sheet .xls of the given rows made on the spot, through the program's own writer:
// the first row is the heading row, an empty text leaves its cell empty. The .xls twin of
// xlsxfixture::writeRows, for a case that runs on both formats.

#include "platform/spreadsheet/xlswriter.h"

#include <QList>
#include <QStringList>
#include <QVariant>

namespace testenv {

inline bool writeXlsRows(const QString &path, const QList<QStringList> &rows)
{
    xlswriter::Table t;
    t.header = rows.first();
    t.rowCount = int(rows.size()) - 1;
    t.cell = [rows](int r, int c) -> QVariant {
        const QString text = rows.at(r + 1).value(c);
        return text.isEmpty() ? QVariant() : QVariant(text);
    };
    return xlswriter::write(path, t);
}

} // namespace testenv
