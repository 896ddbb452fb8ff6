#pragma once
// A small writer of .xls workbooks (BIFF8 inside a compound file): a header row of
// captions, then the rows; numbers go in as numbers, everything else as Unicode text,
// NULL as an empty cell. The grids' "导出" and the import templates use it.
//
// A sheet holds at most 65,536 rows; longer tables continue on further sheets ("Sheet2",
// ...), each with the header row again, so an export never drops rows. Columns past the
// 256th are left out (the format has no room for them).

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace xlswriter {

struct Table {
    QStringList header;
    int rowCount = 0;
    // The value of a cell; numeric types are written as numbers.
    std::function<QVariant(int row, int col)> cell;
    // Columns whose caption is written in red (the required columns of a template).
    QSet<int> redHeader;
};

// The workbook's bytes.
QByteArray workbook(const Table &table, const QString &sheetName = QStringLiteral("Sheet1"));
// Writes the workbook to a file (replacing it). False with a reason when it cannot.
bool write(const QString &path, const Table &table, QString *error = nullptr,
           const QString &sheetName = QStringLiteral("Sheet1"));
// An import template: the header row of the given captions and no data; the captions
// of the required columns (0-based) in red.
bool writeTemplate(const QString &path, const QStringList &columns, QString *error = nullptr,
                   const QSet<int> &required = {});

} // namespace xlswriter
