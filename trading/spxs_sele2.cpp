/*
 * Configures the line dialog for gift lines, using the sale dialog's history and row modes with a
 * quantity message that also refuses negatives. The price, amount and unit inputs are hidden and
 * priced at 0, so only quantity and note matter. beginActivate picks the history customer and
 * resets the quantity. writeLine builds a Gift through spxsgift, stores it by seleMode, and
 * reopens whichever list shows the row.
 */
#include "trading/spxs_sele2.h"

#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "trading/saleline.h"
#include "trading/spxs.h"
#include "trading/spxs_add2.h"
#include "trading/spxsgift.h"

#include <QComboBox>
#include <QLabel>

TF_Spxs_Sele2 *F_Spxs_Sele2 = nullptr;

namespace {

// Shared by the kind and acceptLine, so both refusals show the same text.
const QString kNotPositive = QStringLiteral("数量不能为0或负数，重新输入！");

// Differs from the sale kind in its message, in t_zp as the last history column, and in omitting
// the trailing fields.
const linedialog::Kind &giftKind()
{
    static const linedialog::Kind k{
        QStringLiteral("商品信息(商品赠送)"),
        QStringLiteral("参考售价："),
        kNotPositive,
        QStringLiteral("Q_XsLs"),
        QStringLiteral("ls_xsrq"),
        QStringLiteral("销售日期"),
        QStringLiteral("销售单价"),
        QStringLiteral("ls_dj"),
        QStringLiteral("ls_sl"),
        QStringLiteral("ls_zje"),
        {QStringLiteral("id"), QStringLiteral("g_sn"), QStringLiteral("a_name"), QStringLiteral("t_ph"),
         QStringLiteral("t_zp")},
        {{QStringLiteral("spxs_modi"), QStringLiteral("Q_Tempspxf"), QStringLiteral("jxc_tempspxf"),
          QStringLiteral("ts_dj"), QStringLiteral("ts_sl"), QStringLiteral("ts_zje")},
         {QStringLiteral("spxs"), QStringLiteral("Q_Lsxssp"), QStringLiteral("jxc_lsxssp"), QStringLiteral("ls_dj"),
          QStringLiteral("ls_sl"), QStringLiteral("ls_zje")},
         {QStringLiteral("spxs_modish"), QStringLiteral("Q_Shsp"), QStringLiteral("jxc_lsxssp"),
          QStringLiteral("ls_dj"), QStringLiteral("ls_sl"), QStringLiteral("ls_zje")}},
    };
    return k;
}

} // namespace

TF_Spxs_Sele2::TF_Spxs_Sele2(QWidget *parent) : LineDialog(giftKind(), parent)
{
    F_Spxs_Sele2 = this;
    setObjectName(QStringLiteral("TF_Spxs_Sele2"));
}

TF_Spxs_Sele2::~TF_Spxs_Sele2()
{
    if (F_Spxs_Sele2 == this)
        F_Spxs_Sele2 = nullptr;
}

void TF_Spxs_Sele2::beginActivate()
{
    // Only "sh" uses the pending sale's customer; every other addMode uses curKhSn.
    if (addMode == QLatin1String("sh"))
        m_customer = TF_Spxs_Add2::pendingCustomer();
    else
        m_customer = curKhSn;
    // A new gift starts at one, whatever the previous opening left.
    tsl()->setValue(1);
    newGoodsSn.clear();
}

void TF_Spxs_Sele2::endActivate()
{
    // A gift has no price and is always in the base unit.
    for (const char *name : {"ltgpjjj", "ltzje"})
        if (QLabel *l = findChild<QLabel *>(QString::fromLatin1(name)))
            l->hide();
    for (QWidget *w : {static_cast<QWidget *>(tgpjjj()), static_cast<QWidget *>(tzje()),
                       static_cast<QWidget *>(lDw()), static_cast<QWidget *>(comDw())})
        w->hide();
}

linedialog::Sql TF_Spxs_Sele2::historySql(const QString &goodsSn) { return saleline::historySql(goodsSn, m_customer); }

bool TF_Spxs_Sele2::pricesShown() const { return showSalePrice; }

bool TF_Spxs_Sele2::acceptLine(const linedialog::Line &line)
{
    // Zero and negative quantities are both refused, with focus back on the quantity.
    if (line.qty <= 0) {
        msg::showInfo(kNotPositive, this);
        tsl()->setFocus();
        return false;
    }
    // The stock shown; none shown counts as none in stock.
    if (line.qty > gkc()->text().toDouble()
        && !msg::askYesNo(QStringLiteral("库存数量小于赠送数量，赠送后将产生负库存，继续赠送吗?"), this))
        return false;
    return true;
}

void TF_Spxs_Sele2::writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId)
{
    const spxsgift::Gift g = spxsgift::giftOf(line.goodsSn, line.qty, line.note);
    // A seleMode outside these four writes nothing and refreshes nothing.
    if (mode == QLatin1String("spxs_add")) {
        spxsgift::addToBasket(g);
    } else if (mode == QLatin1String("spxs_modi")) {
        spxsgift::updateBasketRow(rowId, g);
    } else if (mode == QLatin1String("spxs") || mode == QLatin1String("spxs_modish")) {
        spxsgift::updateSaleLine(rowId, g);
    } else {
        return;
    }
    // The grid that shows the row (the sale window refreshes its own entry lines).
    ListQuery *basket = TF_DataModule::instance()->query(QStringLiteral("Q_Tempspxf"));
    // A pending line reopens the lines query of the sale window's DocPending, and only when both
    // exist. Every other job reopens the basket if it is open.
    if (mode == QLatin1String("spxs_modish")) {
        if (DocPending *p = F_Spxs ? F_Spxs->findChild<DocPending *>() : nullptr)
            p->linesQuery()->reopen();
    } else if (basket->isOpen()) {
        basket->reopen();
    }
}
