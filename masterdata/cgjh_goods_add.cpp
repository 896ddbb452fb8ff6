/*
 * Narrows the goods entry form to a quick add and makes its result outlast the dialog's close. The
 * constructor hides the barcode, price-level and picture widgets and the second tab. FormActivate
 * clears the saved state and the number before preparing the lists. btnOKClick saves through
 * goodsentry::addQuickGoods and sets m_saved. done then writes curGoodsSn back after the base
 * close, so only a saved goods is reported.
 */
#include "masterdata/cgjh_goods_add.h"
#include "ui_spxxgl_add.h"

#include "core/session/session.h"
#include "masterdata/goodsentry.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"

TF_Cgjh_Goods_Add *F_Cgjh_Goods_Add = nullptr;

TF_Cgjh_Goods_Add::TF_Cgjh_Goods_Add(QWidget *parent) : TF_Spxxgl_Add(Role::QuickAdd, parent)
{
    // The global pointer is what the registerOpeners callback returns; the destructor clears it
    // only while it still points at this instance.
    F_Cgjh_Goods_Add = this;
    setWindowTitle(QStringLiteral("增加商品"));
    registerOpeners([] { return static_cast<TF_Spxxgl_Add *>(F_Cgjh_Goods_Add); });
    for (QWidget *w : std::initializer_list<QWidget *>{ui->lSptm, ui->g_sptm, ui->lSj1, ui->g_sj1, ui->lSj2, ui->g_sj2,
                                                       ui->lSj3, ui->g_sj3, ui->lSj4, ui->g_sj4, ui->lSj5, ui->g_sj5,
                                                       ui->Image_Pic})
        w->hide();
    ui->PageControl->setTabVisible(1, false);
    ui->PageControl->tabBar()->hide();
    // These three edits are capped at 32 characters.
    for (QLineEdit *e : {ui->g_name, ui->g_sccs, ui->g_bz})
        charlimit::setMaxChars(e, 32);
    ui->cxGridGoodsView->column(QStringLiteral("color_name"))->setVisible(true);
    ui->cxGridGoodsView->column(QStringLiteral("color_name"))->setCaption(QStringLiteral("颜色"));
    ui->cxGridGoodsView->applyColumns();
}

TF_Cgjh_Goods_Add::~TF_Cgjh_Goods_Add()
{
    if (F_Cgjh_Goods_Add == this)
        F_Cgjh_Goods_Add = nullptr;
}

void TF_Cgjh_Goods_Add::FormActivate()
{
    // Cleared before anything can return, so an activation that stops at prepareLists carries no
    // earlier save over.
    m_saved = false;
    curGoodsSn.clear();
    retValue = goodsentry::placeholderSn;
    ui->tspbh->clear();
    ui->RzPanel_Class->hide();
    ui->RzPanel_Goods->hide();
    callForm = ownCallForm();
    ui->chkZp->setChecked(false);
    if (!prepareLists())
        return;
    resetEntry();
    applyFormats();
    ui->PageControl->setTabVisible(1, false);
    ui->g_name->setFocus();
}

void TF_Cgjh_Goods_Add::btnOKClick()
{
    const goodsentry::NewGoods g = readForm();
    const QString refusal = goodsentry::addQuickGoods(g, curAdmin, amountDecimals);
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    newGoodsSn = curGoodsSn = g.sn.trimmed();
    m_saved = true;
    accept();
}

void TF_Cgjh_Goods_Add::done(int r)
{
    // The number is taken before the base close and put back after it; it is empty unless this
    // close follows a save, so Cancel leaves curGoodsSn empty.
    const QString saved = m_saved ? curGoodsSn : QString();
    TF_Spxxgl_Add::done(r);
    curGoodsSn = saved;
}
