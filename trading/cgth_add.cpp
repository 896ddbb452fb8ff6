/*
 * Sets up the goods picker for purchase returns. Its static kind points at cgth::returnPicker and
 * names the return line dialog and the basket modes. The target number and supplier come from
 * F_Cgth: the entry with addMode "cgth", the selected pending return with "cgth_wsh". Lists come
 * from cgth::goodsListSql. Goods pass a stock test held in a StockAnswer, which is cleared on each
 * show and at each add action so one answer covers one action.
 */
#include "trading/cgth_add.h"

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "trading/cgth.h"

#include <QCheckBox>

TF_Cgth_Add *F_Cgth_Add = nullptr;

const PickerWindowKind &TF_Cgth_Add::windowKind()
{
    // Built once; the window keeps a reference to it.
    static const PickerWindowKind k{&cgth::returnPicker(),
                                    QStringLiteral("增加商品(采购退货)"),
                                    QStringLiteral("Q_GoodsTh"),
                                    QStringLiteral("Q_Goods2"),
                                    QString(),
                                    QStringLiteral("合计数量"),
                                    QStringLiteral("合计数量"),
                                    QStringLiteral("g_jj"),
                                    QStringLiteral("参考进价"),
                                    QStringLiteral("进价"),
                                    docframe::PriceRight::Cost,
                                    QStringLiteral("把左侧选中的的商品添加到当前的退货单据上!\r快捷键 F8"),
                                    QStringLiteral("TF_Cgth_Sele"),
                                    QStringLiteral("cgth_add"),
                                    QStringLiteral("cgth_modi"),
                                    QString()};
    return k;
}

TF_Cgth_Add::TF_Cgth_Add(QWidget *parent)
    : GoodsPickerWindow(windowKind(), parent),
      m_stock([this](const QString &t) { msg::showInfo(t, this); }, [this](const QString &t) { return msg::askYesNo(t, this); })
{
    setObjectName(QStringLiteral("TF_Cgth_Add"));
    F_Cgth_Add = this;
    // The lists follow the parameters; there is no party box to tick.
    chkGhs()->hide();
}

TF_Cgth_Add::~TF_Cgth_Add()
{
    if (F_Cgth_Add == this)
        F_Cgth_Add = nullptr;
}

void TF_Cgth_Add::showEvent(QShowEvent *e)
{
    // Cleared before the base shows the window, so a new showing starts without a remembered
    // answer.
    m_stock.clear();
    GoodsPickerWindow::showEvent(e);
}

bool TF_Cgth_Add::pendingTarget() const { return addMode == QLatin1String("cgth_wsh"); }

QString TF_Cgth_Add::targetNumber() const
{
    return documentNumber(F_Cgth, F_Cgth ? F_Cgth->pending() : nullptr, pendingTarget());
}

QString TF_Cgth_Add::targetParty() const
{
    // The entry uses curGhsSn; a pending return uses the ghs_sn of the selected document.
    if (!pendingTarget())
        return curGhsSn;
    return pendingParty(F_Cgth ? F_Cgth->pending() : nullptr, QStringLiteral("ghs_sn"));
}

goodspicker::Sql TF_Cgth_Add::listSql(bool, const QString &classSn, const QString &orderBy) const
{
    // The partyOnly flag is not used; the supplier comes from partySn().
    return cgth::goodsListSql(partySn(), classSn, orderBy);
}

bool TF_Cgth_Add::admitGoods(const QString &goodsSn)
{
    // Stock is read from jxc_goods.g_kc. Goods with enough stock pass at once, and the first short
    // one in an action decides for the rest of that action.
    const double stock = db::getSqlValue(QStringLiteral("select g_kc from jxc_goods where g_sn=?"), {goodsSn}).toDouble();
    return m_stock.admits(stock);
}

void TF_Cgth_Add::copyIntoTarget()
{
    // With F_Cgth gone, a null pending page is passed.
    copyIntoDocument(F_Cgth, F_Cgth ? F_Cgth->pending() : nullptr, pendingTarget());
}
