/*
 * Configures the shared line dialog for sale lines, adding a discount-rate edit, a price-level
 * picker button and a hint shown while the rate has focus. saleKind supplies the captions, the
 * history query and the row modes the base uses to find and store a row. beginActivate fixes the
 * price customer first, because openingPrice, unitPrice and historySql all price by m_customer.
 * acceptInputs checks the rate, acceptLine the stock and cost, and completeLine sets the rate and
 * cost. writeLine then stores the row through saleline and refreshes whichever list shows it.
 */
#include "trading/spxs_sele.h"

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/lookups.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "core/text/formats.h"
#include "core/text/textutil.h"
#include "masterdata/openers.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "trading/saleline.h"
#include "trading/spxs.h"
#include "trading/spxs_add.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QToolButton>

// Set by the constructor and cleared by the destructor only while it still points to that
// instance; the price caller registered below reads it at call time.
TF_Spxs_Sele *F_Spxs_Sele = nullptr;

namespace {

// Each row mode names a seleMode, the query whose current row it edits, its table and that table's
// price, quantity and amount columns. "spxs_add" has no row mode because it writes a new row.
const linedialog::Kind &saleKind()
{
    static const linedialog::Kind k{
        QStringLiteral("商品信息(商品销售)"),
        QStringLiteral("参考售价："),
        QStringLiteral("数量不能为0，重新输入！"),
        QStringLiteral("Q_XsLs"),
        QStringLiteral("ls_xsrq"),
        QStringLiteral("销售日期"),
        QStringLiteral("销售单价"),
        QStringLiteral("ls_dj"),
        QStringLiteral("ls_sl"),
        QStringLiteral("ls_zje"),
        {QStringLiteral("id"), QStringLiteral("g_sn"), QStringLiteral("a_name"), QStringLiteral("t_ph"),
         QStringLiteral("ls_dzl")},
        {{QStringLiteral("spxs_modi"), QStringLiteral("Q_Tempspxf"), QStringLiteral("jxc_tempspxf"),
          QStringLiteral("ts_dj"), QStringLiteral("ts_sl"), QStringLiteral("ts_zje")},
         {QStringLiteral("spxs"), QStringLiteral("Q_Lsxssp"), QStringLiteral("jxc_lsxssp"), QStringLiteral("ls_dj"),
          QStringLiteral("ls_sl"), QStringLiteral("ls_zje")},
         {QStringLiteral("spxs_modish"), QStringLiteral("Q_Shsp"), QStringLiteral("jxc_lsxssp"),
          QStringLiteral("ls_dj"), QStringLiteral("ls_sl"), QStringLiteral("ls_zje")}},
        {},
        {},
        true,
    };
    return k;
}

} // namespace

TF_Spxs_Sele::TF_Spxs_Sele(QWidget *parent) : LineDialog(saleKind(), parent)
{
    F_Spxs_Sele = this;
    setObjectName(QStringLiteral("TF_Spxs_Sele"));

    // The rate starts at 1, meaning no discount, and sits on its own input row next to the
    // quantity.
    m_tdzl = new CurrencyEdit(this);
    m_tdzl->setObjectName(QStringLiteral("tdzl"));
    m_tdzl->setMinimumWidth(130);
    m_tdzl->setValue(1);
    insertInputRow(tsl(), new QLabel(QStringLiteral("打折率："), this), m_tdzl);
    m_btnSpsj = new QToolButton(this);
    m_btnSpsj->setObjectName(QStringLiteral("btnSpsj"));
    m_btnSpsj->setText(QStringLiteral("..."));
    m_btnSpsj->setToolTip(QStringLiteral("选择商品售价"));
    m_btnSpsj->setFocusPolicy(Qt::NoFocus);
    placeBeside(tgsj(), m_btnSpsj);
    placeBeside(tzje(), new QLabel(QStringLiteral("元"), this));
    if (QLabel *l = inputLabel(tzje()))
        l->setText(QStringLiteral("总计："));
    m_hint = new QLabel(QStringLiteral("1为不打折,0.8为打8折"), this);
    m_hint->setObjectName(QStringLiteral("lHint"));
    m_hint->setStyleSheet(QStringLiteral("color: blue;"));
    placeBeside(m_tdzl, m_hint);
    m_hint->hide();
    // The filter only shows and hides the hint as the rate gains and loses focus.
    m_tdzl->installEventFilter(this);

    // A rate of 0 leaves the amount as it is; any other recomputes it, as the quantity does.
    const auto rateChange = [this] {
        if (m_tdzl->value() != 0)
            qtyChange();
    };
    // Both signals are connected, so a programmatic value change and typed text each recompute the
    // amount.
    connect(m_tdzl, &CurrencyEdit::valueChanged, this, rateChange);
    connect(m_tdzl, &QLineEdit::textEdited, this, rateChange);
    connect(m_btnSpsj, &QToolButton::clicked, this, &TF_Spxs_Sele::btnSpsjClick);

    // The tab order runs price, rate, quantity, amount, unit, note.
    QWidget::setTabOrder(tgsj(), m_tdzl);
    QWidget::setTabOrder(m_tdzl, tsl());
    QWidget::setTabOrder(tsl(), tzje());
    QWidget::setTabOrder(tzje(), comDw());
    QWidget::setTabOrder(comDw(), tnote());
}

void TF_Spxs_Sele::registerPriceCaller()
{
    // The closure reads F_Spxs_Sele each time the picker asks, so once the dialog is gone the
    // picker gets an empty caller and not a dangling one.
    masterdata::registerPriceCaller(QStringLiteral("spxs"), [] {
        return F_Spxs_Sele ? masterdata::PriceCaller{F_Spxs_Sele->gsn(), F_Spxs_Sele->gname(), F_Spxs_Sele->tgsj()}
                           : masterdata::PriceCaller{};
    });
}

TF_Spxs_Sele::~TF_Spxs_Sele()
{
    // A newer instance that has already replaced the pointer stays reachable.
    if (F_Spxs_Sele == this)
        F_Spxs_Sele = nullptr;
}

void TF_Spxs_Sele::beginActivate()
{
    if (mode() == QLatin1String("spxs_modish")) {
        // A pending sale's line prices by its own sale's customer.
        const qint64 id = linedialog::curLineId >= 0 ? linedialog::curLineId : linedialog::currentRowId(QStringLiteral("Q_Shsp"));
        const QString customer = saleline::customerOfLine(id);
        // A line without a customer falls through to the addMode rule below.
        if (!customer.isEmpty()) {
            m_customer = customer;
            return;
        }
    }
    // Any other addMode leaves m_customer as the previous opening set it.
    if (addMode == QLatin1String("xs") || addMode == QLatin1String("spxs_add"))
        m_customer = curKhSn;
    else if (addMode == QLatin1String("sh"))
        m_customer = spxs::pendingCustomer();
}

double TF_Spxs_Sele::openingPrice(const QString &goodsSn)
{
    {
        // Each opening starts without discount (a row's own rate follows).
        const QSignalBlocker block(m_tdzl);
        m_tdzl->setValue(1);
        m_tdzl->setEnabled(true);
    }
    // Only a new basket row takes the customer's quote; every other job takes the customer's level
    // price.
    if (mode() == QLatin1String("spxs_add"))
        return saleline::quotedPrice(goodsSn, m_customer);
    return saleline::levelPrice(goodsSn, m_customer);
}

double TF_Spxs_Sele::unitPrice(const QString &goodsSn, const QString &unit, bool baseUnit)
{
    return saleline::unitPrice(goodsSn, unit, baseUnit, m_customer);
}

linedialog::Sql TF_Spxs_Sele::historySql(const QString &goodsSn) { return saleline::historySql(goodsSn, m_customer); }

bool TF_Spxs_Sele::pricesShown() const { return showSalePrice; }

void TF_Spxs_Sele::rowFilled(const linedialog::Kind::RowMode &rm, qint64 id)
{
    // Basket rows keep their rate in ts_dzl, and sale lines keep it in ls_dzl.
    const QString rate = rm.table == QLatin1String("jxc_tempspxf") ? QStringLiteral("ts_dzl") : QStringLiteral("ls_dzl");
    const QString v = db::getSqlValue(QStringLiteral("select ") + rate + QStringLiteral(" from ") + rm.table +
                                          QStringLiteral(" where id=?"),
                                      {id});
    const QSignalBlocker block(m_tdzl);
    // An empty stored rate reads as 1. The edit is blocked so loading a row leaves its stored
    // amount untouched.
    m_tdzl->setValue(v.trimmed().isEmpty() ? 1.0 : v.toDouble());
}

void TF_Spxs_Sele::endActivate()
{
    formats::setQtyEditFormat(m_tdzl, 4);
    m_hint->hide();
    newGoodsSn.clear();
    const bool prices = showSalePrice;
    // The price-level button is shown only where sale prices may be seen.
    m_btnSpsj->setVisible(prices);
    // Without the right to change prices, the proposed price stays.
    const bool changeable = textutil::strToBool(SysPara.cs_xgdj);
    tgsj()->setEnabled(changeable);
    m_btnSpsj->setEnabled(changeable);
}

double TF_Spxs_Sele::computedAmount() const
{
    // The amount is quantity × (price × rate). For example, quantity 3, price 10 and rate 0.8 pass
    // amountOf(3, 8).
    return linedialog::amountOf(tsl()->value(), tgsj()->value() * m_tdzl->value());
}

void TF_Spxs_Sele::amountTyped(double amount, double qty)
{
    // The amount typed gives the rate; without a price it waits for the confirmation.
    const double price = tgsj()->value();
    // The rate is amount ÷ (price × quantity). For example, typing 24 for quantity 3 at price 10
    // sets the rate to 0.8.
    if (price != 0)
        m_tdzl->setValue(amount / (price * qty));
}

bool TF_Spxs_Sele::acceptInputs()
{
    // Both 0 and negative rates are refused, and focus returns to the rate.
    if (m_tdzl->value() <= 0) {
        msg::showInfo(QStringLiteral("打折率错误，重新输入！"), this);
        m_tdzl->setFocus();
        return false;
    }
    return true;
}

bool TF_Spxs_Sele::acceptLine(const linedialog::Line &line)
{
    // The stock is read from its display, so empty text counts as 0. It is compared with the base
    // quantity, not the quantity typed.
    const double stock = gkc()->text().toDouble();
    if (line.baseQty > stock) {
        // Without permission for negative stock the line is refused; with it, the operator is
        // asked.
        if (!stockMayGoNegative()) {
            msg::showInfo(QStringLiteral("库存数量小于销售数量，不能出库！"), this);
            return false;
        }
        if (!msg::askYesNo(QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?"), this))
            return false;
    }
    // The price as entered, before an amount without price is turned into one.
    const double net = m_tdzl->value() * tgsj()->value();
    // The first test compares the discounted price with the cost of one unit of the line's unit.
    // For example, factor 12 and average cost 2 ask at a net of 24 or less. The second test
    // compares it with the line's own unit cost.
    const double cost = getAvgCost(line.goodsSn);
    if (net <= line.factor * cost && !msg::askYesNo(QStringLiteral("打折后售价小于进价，继续销售吗?"), this))
        return false;
    if (net <= line.unitCost && !msg::askYesNo(QStringLiteral("该商品销售价格低于其成本价格，是否继续销售?"), this))
        return false;
    return true;
}

linedialog::Line TF_Spxs_Sele::completeLine(const linedialog::Line &l) const
{
    linedialog::Line c = l;
    // The rate comes from the edit. An amount-only line is reset to rate 1, so the price that
    // complete derives from it is undiscounted.
    c.rate = m_tdzl->value();
    // An amount without price: the price is amount ÷ quantity, undiscounted.
    if (c.amount > 0 && c.price == 0)
        c.rate = 1;
    // withCost adds the line's cost to the completed line before it is written.
    return saleline::withCost(linedialog::complete(c));
}

void TF_Spxs_Sele::writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId)
{
    saleline::writeLine(mode, line, rowId);
    // The sale window reloads its entry lines and restores the current row only if that row index
    // still exists.
    if (mode == QLatin1String("spxs") && F_Spxs) {
        const int r = F_Spxs->cxGrid()->currentRow();
        F_Spxs->openGridViewData(F_Spxs->number());
        if (r >= 0 && r < F_Spxs->entryLineCount())
            F_Spxs->cxGrid()->setCurrentRow(r);
    } else if (mode == QLatin1String("spxs_add") || mode == QLatin1String("spxs_modi")) {
        ListQuery *basket = TF_DataModule::instance()->query(QStringLiteral("Q_Tempspxf"));
        // Closed basket lists are left closed.
        if (basket->isOpen())
            basket->reopen();
    }
}

void TF_Spxs_Sele::btnSpsjClick()
{
    // The button is disabled without the right to change prices, and this guard ignores clicks
    // that reach the slot anyway.
    if (!m_btnSpsj->isEnabled())
        return;
    masterdata::openPricePicker(QStringLiteral("spxs"), tgsj(), this);
}

bool TF_Spxs_Sele::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_tdzl) {
        if (e->type() == QEvent::FocusIn)
            m_hint->show();
        else if (e->type() == QEvent::FocusOut)
            m_hint->hide();
    }
    // No event is consumed here; every event still reaches the base filter.
    return LineDialog::eventFilter(watched, e);
}
