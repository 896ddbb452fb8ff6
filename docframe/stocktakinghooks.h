#pragma once
// What the pending and query pages show for a stocktaking (kind PD) in place of their
// party lists: a stocktaking has no party and no amount of its own, and its lines carry a
// counted and a book quantity. The statements and columns are the stock subsystem's
// (stock/stocktakinglists.h); it hands them in at start (stock::registerKinds), so the
// frame reaches them without reaching up into stock.

#include <QDate>
#include <QString>
#include <QVariantList>

class DataGrid;

namespace docframe::stocktaking {

struct Sql {
    QString text;
    QVariantList params;
};

struct Lists {
    // Pending stocktakings whose number contains the key; all lines of one stocktaking.
    Sql (*pendingListSql)(const QString &key) = nullptr;
    Sql (*linesSql)(const QString &number) = nullptr;
    // The query page's 单据表 and 明细表 of a period, narrowed by the key.
    Sql (*djbSql)(const QDate &from, const QDate &to, const QString &key) = nullptr;
    Sql (*mxbSql)(const QDate &from, const QDate &to, const QString &key) = nullptr;
    // The grids' columns and formats, and the pending page's notice.
    void (*addListColumns)(DataGrid *g, bool audited) = nullptr;
    void (*addLineColumns)(DataGrid *g) = nullptr;
    void (*addMxbColumns)(DataGrid *g) = nullptr;
    void (*applyFormats)(DataGrid *g) = nullptr;
    QString (*pendingNotice)() = nullptr;
};

void setLists(const Lists &l);
// The lists handed in; a program that opens a stocktaking has registered them.
const Lists &lists();

} // namespace docframe::stocktaking
