#pragma once
// The department issue (LY) being entered and pending, without the window: the stock
// test of a scanned goods, the kit issue's line values, the save as pending, the pending
// document's total, and the overview of audited issue lines with what came back and what
// was consumed (综合查询).

#include "docframe/kitissue.h"

#include <QDate>
#include <QString>

namespace production { struct Scanned; }
namespace docframe { struct DocWindowKind; }

namespace bmly {

// The window row.
const docframe::DocWindowKind &kind();

// What a scan of one piece of the scanned unit meets: enough stock, a refusal (stock
// below the unit's factor with cs_kc off) or a question (cs_kc on).
enum class ScanStock { Enough, Refused, Ask };
ScanStock scanStock(const production::Scanned &s);
inline const QString kScanRefused = QStringLiteral("库存数量小于领用数量，不能出库！");
inline const QString kScanQuestion = QStringLiteral("库存数量小于领用数量，领用后将产生负库存，继续领用吗?");

// The kit issue: lines at the component's average cost in its base unit, the amount
// rounded to 2 places with cs_zjews on; the question whatever cs_kc says.
const kitissue::Use &kitUse();

struct Header {
    QString number;
    QDate date;
    QString deptSn;
    double total = 0;   // the 总金额 edit
    QString note;
};
// Writes the pending header (status 0, flag 1, the note sanitised) and, when the save
// does not audit, the save log for `lines` goods; one transaction.
void save(const Header &h, int lines, bool writeSaveLog);

// After the lines of a pending issue changed: its pending header's total from all its
// lines, under the number's lock.
void updatePendingTotal(const QString &number);

// 综合查询: one row per line of an audited issue of the period (document dates from..to),
// of the department ("-1" or empty: all) and matching the key on number, note, goods
// number, short code or name; newest first.
struct Sql {
    QString text;
    QVariantList params;
};
Sql overviewSql(const QDate &from, const QDate &to, const QString &deptSn, const QString &key);

} // namespace bmly
