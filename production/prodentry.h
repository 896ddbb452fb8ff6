#pragma once
// The production receipt (SC) and the defective rework (ST) being entered and pending,
// without the window: barcode entry, the document total, the removal of a goods' lines,
// the save as pending, the pending document's totals and the audit. Both kinds share the
// tables jxc_scrkd / jxc_scrksp; sc_flag tells them apart (1 receipt, -1 rework) and the
// rework stores its header totals negative.

#include "docframe/dockinds.h"

#include <QDate>
#include <QString>
#include <optional>

namespace production {

// The kind's window row: "SC" or "ST".
const docframe::DocWindowKind &kind(const QString &prefix);
// 1 for SC, -1 for ST.
int flagOf(const docframe::DocWindowKind &k);

// What a scanned code stands for: the goods, the unit of the line, its factor to the base
// unit and its cost (the goods' or the auxiliary unit's g_pjjj).
struct Scanned {
    QString goodsSn;
    QString unit;
    double factor = 1;
    double cost = 0;
};
std::optional<Scanned> findBarcode(const QString &code);
// The line columns' prefix of a kind: "sc_" (SC, ST) or "ly_" (LY, LT).
QString linePrefix(const docframe::DocWindowKind &k);
// One line of the kind of quantity 1 at the scanned cost (the amount rounded with
// cs_zjews), flagged as the kind.
void insertScannedLine(const docframe::DocWindowKind &k, const QString &number, const Scanned &s, const QString &code);

// The sum of the line costs of every line of the number, all operators'; empty text when
// there are none.
QString totalText(const docframe::DocWindowKind &k, const QString &number);

// "删除": the line and every other line of the same goods in the number, in one
// transaction.
void deleteGoodsLines(const docframe::DocWindowKind &k, qint64 lineId, const QString &goodsSn, const QString &number);

struct Header {
    QString number;
    QDate date;
    QString deptSn;
    double total = 0;   // the 总金额 edit, positive
    QString note;
};
// Writes the pending header (status 0, the kind's flag, the total negated for ST, the
// note sanitised) and, when the save does not audit, the save log for `lines` goods; one
// transaction.
void save(const docframe::DocWindowKind &k, const Header &h, int lines, bool writeSaveLog);

// After the lines of a pending document changed: its header totals from the lines
// without the discount goods (negated for ST).
void updatePendingTotals(const docframe::DocWindowKind &k, const QString &number);

} // namespace production
