/*
 * Configures the shared document window for a return: the goods grid with the th_ columns, the
 * entry fields and the pending list's hooks. The Modes passed in name the picker, the line dialog
 * and the values that addMode and seleMode take while those modules run. Every hook sets these
 * globals before exec and restores them after, so the module sees the right mode. lineTotals is
 * handed to the pending list unchanged.
 */
#include "trading/returnwindow.h"

#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "docframe/docpending.h"
#include "docframe/docquery.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "shell/modules.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ReturnWindow::ReturnWindow(const QString &prefix, const QString &linesQuery, const Modes &modes,
                           void (*lineTotals)(const QString &), QWidget *parent)
    : DocWindow(prefix, linesQuery, parent), m_modes(modes)
{
    btnAddOld()->setText(QStringLiteral("添加商品(F2)"));
    actAdd()->setText(QStringLiteral("增加商品(&V)"));
    actModi()->setText(QStringLiteral("修改商品(&W)"));
    actDel()->setText(QStringLiteral("删除商品(&X)"));
    // The note edit takes at most 100 characters.
    charlimit::setMaxChars(tnote(), 100);

    DataGrid *g = cxGrid();
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 180);
    g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    g->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    g->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    g->addColumn(QStringLiteral("th_dj"), QStringLiteral("单价"), 90);
    g->addColumn(QStringLiteral("th_sl"), QStringLiteral("数量"), 80).summary().setKind(GridSummary::Kind::Sum);
    g->addColumn(QStringLiteral("th_zje"), QStringLiteral("总金额"), 100).summary().setKind(GridSummary::Kind::Sum);
    g->addColumn(QStringLiteral("t_ph"), QStringLiteral("备注"), 140);
    // These columns are hidden but kept in the grid, so their values can be read by name.
    for (const char *h : {"id", "g_jm", "g_sccs", "g_kc", "g_bz", "gl_djh", "a_name"})
        g->addColumn(QString::fromLatin1(h), QString::fromLatin1(h)).setVisible(false);
    g->applyColumns();
    setEntryFields({{QStringLiteral("th_dj")}, {QStringLiteral("th_zje")}, {QStringLiteral("th_sl")}});

    // Creates the pending list and its query; m_pending must be set before the hooks below are
    // assigned.
    setUpListPages(m_pending, m_query);
    m_pending->lineTotals = lineTotals;
    // The picker runs in the pending mode, and afterwards addMode returns to the entry mode rather
    // than to its earlier value.
    m_pending->addGoods = [this](const QString &) {
        addMode = m_modes.pending;
        modules::exec(m_modes.picker, this);
        addMode = m_modes.entry;
    };
    m_pending->modifyGoods = [this](const QString &, qint64) {
        addMode = m_modes.pending;
        seleMode = m_modes.modifyPending;
        // The goods code comes from the pending lines grid's current row. It and seleMode are
        // cleared after the dialog.
        curGoodsSn = m_pending->linesQuery()->rows().text(m_pending->linesGrid()->currentRow(), QStringLiteral("g_sn"));
        modules::exec(m_modes.lineDialog, this);
        addMode = m_modes.entry;
        seleMode.clear();
        curGoodsSn.clear();
    };
}

void ReturnWindow::openPicker()
{
    // Without a chosen party the picker is not opened, and the kind's partyMissing message is
    // shown.
    if (!hasParty()) {
        msg::showInfo(kind().partyMissing, this);
        return;
    }
    addMode = m_modes.entry;
    modules::exec(m_modes.picker, this);
}

void ReturnWindow::openLineDialog() { execLineDialog(m_modes.lineDialog, m_modes.entry); }

void ReturnWindow::showDue(QLabel *label, double due)
{
    // The due amount is kept unrounded in m_due; only the label is shown with amountDecimals
    // places.
    m_due = due;
    label->setText(formats::moneyText(due, amountDecimals));
}
