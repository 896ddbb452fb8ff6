#pragma once
// Reading document lines from a spreadsheet (the purchase and sale line imports) without
// the window. A load reads the first sheet of the file into the operator's basket
// jxc_tempspxf, one basket row per sheet row with its status and message; the import then
// copies the rows of status 0, in sheet order, into the document's line table under the
// number the entry page's number check gives (docframe/docentry.h), in the goods' base unit
// with factor 1, and empties the basket.
//
// Columns are taken by position: 1 goods number, 2 goods name, 6 unit price, 7 quantity
// (the sale: 7 discount rate, 8 quantity). Each cell is read as trimmed text.
//
//   const lineimport::Counts c = lineimport::readSheet(lineimport::purchase(), path, curAdmin);
//   ... the step-2 grid shows lineimport::basketSql() ...
//   window->writeEntryLines([&](const QString &n) { lineimport::copyRows(lineimport::purchase(), n, curAdmin); });

#include "docframe/dockinds.h"
#include "shell/stepimport.h"

#include <QString>

namespace lineimport {

using Counts = stepimport::Counts;

// What a kind of document imports.
struct Kind {
    const docframe::DocWindowKind *doc = nullptr;
    int priceColumn = 5;     // 0-based
    int rateColumn = -1;     // -1: no discount rate
    int qtyColumn = 6;
    bool sale = false;       // status in ghs_sn, a name mismatch imports, price checks, cost
    QString templateName;    // in 模板文件/
    // Counts of a stocktaking: column 1 the counted quantity, 2 the goods number; the
    // book quantity is the goods' stock at the load; status in ghs_sn.
    bool counts = false;
};
const Kind &purchase();
const Kind &sale();
const Kind &stocktaking();

// One sheet row as text.
struct Row {
    QString sn, name, price, rate, qty;
};
// The goods as stored (found false: no goods of that number).
struct Goods {
    bool found = false;
    QString name, unit, barcode;
    double cost = 0;
    double salePrice = 0, stock = 0;   // what a count's line records
};
struct Status {
    int code = 0;
    QString note;
};
// The checks in order, a later failure replacing an earlier message.
Status checkRow(const Kind &k, const Row &row, const Goods &goods, bool inBasket);

// Reads the file into the operator's basket (emptied first), in one transaction. A file
// that is no spreadsheet throws DbError and leaves the basket as it was; a price or
// quantity cell that is no number throws stepimport::LoadStopped naming the record, with
// the basket emptied, so nothing of that file can be imported.
// Counts: a row that would import but whose goods is already on the operator's own lines
// of the stocktaking `number`, or stands importable earlier in the sheet, gets status 2
// "该商品已存在" (two lines of one goods would post both differences). Another operator's
// unsaved lines under that number do not count: the import then moves this operator's
// lines to a fresh number (the entry page's number check), where that goods is not.
Counts readSheet(const Kind &k, const QString &path, const QString &operatorName,
                 const QString &number = QString());

// The step-2 select (one "?": the operator).
QString basketSql();

// Copies the operator's rows of status 0 under the number, in basket order, and empties
// the basket (run it inside the entry page's writeLines, which holds the transaction).
void copyRows(const Kind &k, const QString &number, const QString &operatorName);

// After a copy refused because goods of the basket were deleted on another workstation
// since the read: those rows are marked as failing ("商品不存在", as a new read would mark
// them), so the next press of "导入" imports the rest without the sheet being read again.
// Returns how many rows were marked.
int markGoneRows(const Kind &k, const QString &operatorName);

// A count row's checks in order, a later failure replacing an earlier message.
Status checkCountRow(const QString &qty, bool goodsFound, bool repeated);

QString templatePath(const Kind &k);
// The summary after an import: "导入完毕 … 失败n条\r\n\r\n重复的商品不能导入！".
QString summary(const Counts &c);

} // namespace lineimport
