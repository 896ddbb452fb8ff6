#pragma once
// Picks a party in a statistics window's party list as a double-click on its row would.

#include "core/database/listquery.h"
#include "docframe/partylist.h"
#include "platform/grid/datagrid.h"
#include "stock/statswindow.h"

#include <QLineEdit>
#include <QtTest>

namespace stockwindows {

inline void chooseParty(StatsWindow *w, const QString &code)
{
    w->tGhsName()->clear();
    w->btnGhsSeleClick();
    PartyListPanel *p = w->partyPanel();
    const RowSet &rows = p->query()->rows();
    for (int r = 0; r < p->grid()->rowCount(); ++r)
        if (rows.text(p->grid()->sourceRow(r), p->config().prefix + QStringLiteral("_sn")) == code) {
            p->grid()->setCurrentRow(r);
            p->choose();
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no party ") + code));
}

} // namespace stockwindows
