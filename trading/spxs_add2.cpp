/*
 * Defines the gift picker, which adds free goods to a sale. Its kind is built once: single
 * selection, search as the user types, its own sort, no basket menu. The target comes from
 * addMode: "sh" copies the basket into the pending sale selected on the sale window, and any other
 * value writes it into F_Spxs's entry through writeEntryLines. Adding checks for duplicates in the
 * basket and for stock, and goods created through TF_Cgjh_Goods_Add go straight to the line
 * dialog.
 */
#include "trading/spxs_add2.h"

#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "core/text/textutil.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "shell/modules.h"

#include <QPushButton>
#include "docframe/docpending.h"
#include "trading/spxs.h"
#include "trading/spxsgift.h"

// Cleared by the destructor only while it still points at this instance.
TF_Spxs_Add2 *F_Spxs_Add2 = nullptr;

namespace {

// The sale window's pending page (there is one once the window has its pending list).
DocPending *salePending() { return F_Spxs ? F_Spxs->findChild<DocPending *>() : nullptr; }

} // namespace

const PickerWindowKind &TF_Spxs_Add2::windowKind()
{
    // Built once, on first use, and shared by every gift picker.
    static const PickerWindowKind k = [] {
        PickerWindowKind w{&spxsgift::salePickerKind(),
                           QStringLiteral("增加商品(商品赠送)"),
                           QStringLiteral("Q_GoodsXs"),
                           QStringLiteral("Q_Goods2"),
                           QString(),
                           QStringLiteral("商品数："),
                           QStringLiteral("商品数："),
                           QStringLiteral("g_sj"),
                           QStringLiteral("预设售价"),
                           QStringLiteral("单价"),
                           docframe::PriceRight::Sale,
                           QStringLiteral("把左侧选中的的商品添加到当前的销售单据上!--快捷键 F8"),
                           QStringLiteral("TF_Spxs_Sele2"),
                           QStringLiteral("spxs_add"),
                           QStringLiteral("spxs_modi"),
                           QString()};
        // These flags change the shared picker: single selection, searching as the user types, its
        // own sort and no basket menu.
        w.ownSort = true;
        w.singleSelect = true;
        w.searchAsTyped = true;
        w.searchCaption = QStringLiteral("输入商品编号或名称查询：");
        w.listMenuSelect = QStringLiteral("选中此商品(&V)");
        w.listMenuNewGoods = QStringLiteral("添加新商品(&W)");
        w.basketMenu = false;
        w.discountColumns = true;
        return w;
    }();
    return k;
}

TF_Spxs_Add2::TF_Spxs_Add2(QWidget *parent) : GoodsPickerWindow(windowKind(), parent)
{
    setObjectName(QStringLiteral("TF_Spxs_Add2"));
    btnSele()->setText(QStringLiteral("加入所选商品"));
    F_Spxs_Add2 = this;
}

TF_Spxs_Add2::~TF_Spxs_Add2()
{
    if (F_Spxs_Add2 == this)
        F_Spxs_Add2 = nullptr;
}

// Reads only the global addMode, so it does not depend on the picker's state.
bool TF_Spxs_Add2::pendingTarget() { return addMode == QLatin1String("sh"); }

QString TF_Spxs_Add2::pendingNumber()
{
    const DocPending *p = salePending();
    return p ? p->selectedNumber() : QString();
}

QString TF_Spxs_Add2::pendingCustomer()
{
    const DocPending *p = salePending();
    if (!p)
        return QString();
    const int r = p->listGrid()->currentRow();
    return r < 0 ? QString() : p->listQuery()->rows().text(r, QStringLiteral("kh_sn"));
}

QString TF_Spxs_Add2::targetNumber() const
{
    if (pendingTarget())
        return pendingNumber();
    return F_Spxs ? F_Spxs->number() : QString();
}

QString TF_Spxs_Add2::targetParty() const { return pendingTarget() ? pendingCustomer() : curKhSn; }

void TF_Spxs_Add2::copyIntoTarget()
{
    const goodspicker::PickerKind &k = *kind().picker;
    if (pendingTarget()) {
        // With no pending sale selected, nothing is copied.
        const QString number = pendingNumber();
        if (number.isEmpty())
            return;
        const DocPending *shown = salePending();
        // A header id of -1 is passed when the page cannot be found.
        goodspicker::copyBasketTo(k, number, shown ? shown->selectedHeaderId() : -1);
        // The pending page's lines are reopened so the copied lines show there.
        if (DocPending *p = salePending())
            p->linesQuery()->reopen();
        return;
    }
    if (!F_Spxs)
        return;
    // The basket's insert is passed into writeEntryLines, which supplies the entry's number.
    goodspicker::copyBasketVia(k, [](const std::function<void(const QString &)> &insert) {
        F_Spxs->writeEntryLines(insert);
    });
}

goodspicker::Sql TF_Spxs_Add2::listSql(bool, const QString &classSn, const QString &) const
{
    return spxsgift::listSql(classSn);
}

void TF_Spxs_Add2::selectOne(double stock)
{
    // The same goods can be in the gift basket only once.
    if (spxsgift::inBasket(curGoodsSn)) {
        msg::showInfo(QStringLiteral("该商品已加入，不能重复加入！"), this);
        return;
    }
    // Zero or negative stock blocks the line unless negative stock is allowed; there is no
    // confirmation here.
    if (stock <= 0 && !stockMayGoNegative()) {
        msg::showInfo(QStringLiteral("库存为零不能销售！"), this);
        return;
    }
    execLineDialog(kind().addLineMode);
}

void TF_Spxs_Add2::quickAdd(const QString &goodsSn, double stock)
{
    // A quick add takes one unit, so stock below 1 either refuses or asks, depending on whether
    // negative stock is allowed.
    if (stock < 1) {
        if (!stockMayGoNegative()) {
            msg::showInfo(QStringLiteral("库存数量小于出库数量，不能出库！"), this);
            return;
        }
        if (!msg::askYesNo(QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?"), this))
            return;
    }
    spxsgift::quickAddToBasket(goodsSn);
}

void TF_Spxs_Add2::newGoods()
{
    // Both globals are cleared first so only a number saved by this run is taken.
    curGoodsSn.clear();
    newGoodsSn.clear();
    modules::exec(QStringLiteral("TF_Cgjh_Goods_Add"), this);
    // The quick add hands the number of the goods it saved back in newGoodsSn; the lists
    // stay as they are.
    if (!newGoodsSn.isEmpty()) {
        curGoodsSn = newGoodsSn;
        execLineDialog(kind().addLineMode);
    }
    // The shared globals are cleared whether or not goods were created, and the basket is reopened
    // to show any line that was added.
    seleMode.clear();
    curGoodsSn.clear();
    newGoodsSn.clear();
    openBasket();
}
