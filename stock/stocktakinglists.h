#pragma once
// The lists of stocktakings (kind PD) that the document frame's pending and query pages
// show in place of their party lists: a stocktaking has no party and no amount of its own,
// and its lines carry a counted and a book quantity. The difference (cysl) and the gain or
// loss (ykje, from the goods' current moving-average cost) are computed by the database
// each time a list opens, so they follow later cost changes.
//
// The statements take user values as bound parameters; the keys are trimmed and made safe
// (textutil::safeText) by the caller's params helpers here.

#include "docframe/stocktakinghooks.h"

namespace stock::stocktaking {

using docframe::stocktaking::Lists;
using docframe::stocktaking::Sql;

// Pending stocktakings whose number contains the key, newest first.
Sql pendingListSql(const QString &key);
// All lines of a stocktaking with the goods' texts, cysl, g_pjjj and ykje, newest first.
Sql linesSql(const QString &number);
// 单据表: audited stocktakings of the period whose number contains the key.
Sql djbSql(const QDate &from, const QDate &to, const QString &key);
// 明细表: lines of audited stocktakings of the period whose goods number, initials or name
// contain the key.
Sql mxbSql(const QDate &from, const QDate &to, const QString &key);

// Grid columns: the pending list (with auditor columns for the 单据表), the lines of one
// stocktaking, and the 明细表.
void addListColumns(DataGrid *g, bool audited);
void addLineColumns(DataGrid *g);
void addMxbColumns(DataGrid *g);
// Quantity and money formats of those grids (after the parameters are read).
void applyFormats(DataGrid *g);

// The pending page's notice.
QString pendingNotice();

// All of the above, as the frame's pages take them (docframe/stocktakinghooks.h).
Lists pageLists();

} // namespace stock::stocktaking
