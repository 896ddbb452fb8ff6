#pragma once
// A small writer of .xls workbooks (BIFF8 inside a compound file): a header row of
// captions, then the rows; numbers go in as numbers (in their column's number format),
// everything else as Unicode text,
// NULL as an empty cell. The grids' "导出" and the import templates use it.
//
// A sheet holds at most 65,536 rows; longer tables continue on further sheets ("Sheet2",
// ...), each with the header row again, so an export never drops rows. Columns past the
// 256th are left out (the format has no room for them). A cell holds at most 32,767
// characters (what Excel shows in a cell; the format's own count stops at 65,535): a
// longer text is cut there and counted, so the caller can say so.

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
    // A number format code per column for its numbers ("#,##0.00"); empty: the general
    // format.
    QStringList numberFormats;
};

// The most characters a cell's text keeps.
constexpr int maxCellText = 32767;

// The workbook's bytes; `cutTexts`, when given, receives how many texts were cut.
QByteArray workbook(const Table &table, const QString &sheetName = QStringLiteral("Sheet1"), int *cutTexts = nullptr);
// Writes the workbook to a file (replacing it). False with a reason when it cannot.
bool write(const QString &path, const Table &table, QString *error = nullptr,
           const QString &sheetName = QStringLiteral("Sheet1"), int *cutTexts = nullptr);
// An import template: the header row of the given captions and no data; the captions
// of the required columns (0-based) in red.
bool writeTemplate(const QString &path, const QStringList &columns, QString *error = nullptr,
                   const QSet<int> &required = {});

} // namespace xlswriter
