/*
 * Sets up the rework window for kind ST and keeps it in F_Sctk while it lives. It removes the
 * entry grid's menu and double-click, and turns off the query page's own F2.
 */
#include "production/sctk.h"

#include "docframe/docquery.h"
#include "platform/grid/datagrid.h"

#include <QShortcut>
#include <QTableView>

TF_Sctk *F_Sctk = nullptr;

TF_Sctk::TF_Sctk(QWidget *parent) : ProdDocWindow(QStringLiteral("ST"), parent)
{
    F_Sctk = this;
    setObjectName(QStringLiteral("TF_Sctk"));
    cxGrid()->view()->setContextMenuPolicy(Qt::NoContextMenu);
    // The nullptr slot drops every connection from that signal to this window.
    disconnect(cxGrid(), &DataGrid::rowDoubleClicked, this, nullptr);
    // F2 belongs to the picker on every page, the query page's included.
    for (QShortcut *s : query()->findChildren<QShortcut *>())
        if (s->key() == QKeySequence(Qt::Key_F2))
            s->setEnabled(false);
}

TF_Sctk::~TF_Sctk()
{
    if (F_Sctk == this)
        F_Sctk = nullptr;
}
