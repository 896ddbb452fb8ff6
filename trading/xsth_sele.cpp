/*
 * The customer return line dialog: returnKind configures the shared LineDialog with the return's
 * captions, the sale-history query and its columns, and, for each job mode, the list, table and
 * price, quantity and amount columns it edits. beginActivate chooses m_customer first, and
 * openingPrice, unitPrice and historySql then all price and look up history by that customer.
 * endActivate hides the amount edit and enables the price edit and price-picker button from
 * showSalePrice and cs_xgdj. writeLine stores through xsthpicker and then reopens whichever list
 * shows the written row. F_Xsth_Sele points at the newest dialog and is cleared only by that
 * dialog's destructor.
 */
#include "trading/xsth_sele.h"

#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "docframe/docpending.h"
#include "masterdata/openers.h"
#include "platform/grid/datagrid.h"
#include "platform/widgets/charlimit.h"
#include "platform/widgets/currencyedit.h"
#include "trading/saleline.h"
#include "trading/xsth.h"
#include "trading/xsthpicker.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// Set by each constructor and read when the price-level picker calls back under "xsth".
TF_Xsth_Sele *F_Xsth_Sele = nullptr;

namespace {

const linedialog::Kind &returnKind()
{
    // Built once, on first use, by the lambda and shared by every dialog.
    static const linedialog::Kind k = [] {
        linedialog::Kind r{};
        r.caption = QStringLiteral("商品信息(销售退货)");
        r.priceCaption = QStringLiteral("退货单价：");
        r.zeroQtyText = QStringLiteral("数量不能为0！");
        r.historyQuery = QStringLiteral("Q_XsLs");
        r.historyDate = QStringLiteral("ls_xsrq");
        r.historyDateCaption = QStringLiteral("销售日期");
        r.historyPriceCaption = QStringLiteral("销售单价");
        r.historyPrice = QStringLiteral("ls_dj");
        r.historyQty = QStringLiteral("ls_sl");
        r.historyAmount = QStringLiteral("ls_zje");
        r.historyHidden = {QStringLiteral("id"), QStringLiteral("g_sn"), QStringLiteral("a_name"), QStringLiteral("t_ph")};
        const QString lines = QStringLiteral("jxc_xsthsp");
        // Each entry is a job mode with its query, table and price, quantity and amount columns:
        // "xsth_modi" edits the basket (jxc_tempspxf, ts_ columns), while "xsth" and "xsth_modish"
        // both edit jxc_xsthsp (th_ columns) but through Q_Xsth and Q_Shsp respectively.
        r.rowModes = {{QStringLiteral("xsth_modi"), QStringLiteral("Q_Tempspxf"), QStringLiteral("jxc_tempspxf"),
                       QStringLiteral("ts_dj"), QStringLiteral("ts_sl"), QStringLiteral("ts_zje")},
                      {QStringLiteral("xsth"), QStringLiteral("Q_Xsth"), lines, QStringLiteral("th_dj"),
                       QStringLiteral("th_sl"), QStringLiteral("th_zje")},
                      {QStringLiteral("xsth_modish"), QStringLiteral("Q_Shsp"), lines, QStringLiteral("th_dj"),
                       QStringLiteral("th_sl"), QStringLiteral("th_zje")}};
        return r;
    }();
    return k;
}

} // namespace

TF_Xsth_Sele::TF_Xsth_Sele(QWidget *parent) : LineDialog(returnKind(), parent)
{
    F_Xsth_Sele = this;
    setObjectName(QStringLiteral("TF_Xsth_Sele"));
    charlimit::setMaxChars(tnote(), 60);
    m_btnSpsj = new QToolButton(this);
    m_btnSpsj->setObjectName(QStringLiteral("btnSpsj"));
    m_btnSpsj->setText(QStringLiteral("..."));
    m_btnSpsj->setToolTip(QStringLiteral("选择商品售价"));
    // NoFocus keeps the button out of the tab order between the edits.
    m_btnSpsj->setFocusPolicy(Qt::NoFocus);
    placeBeside(tgsj(), m_btnSpsj);
    connect(m_btnSpsj, &QToolButton::clicked, this, &TF_Xsth_Sele::btnSpsjClick);
}

TF_Xsth_Sele::~TF_Xsth_Sele()
{
    // Clears the pointer only when it still names this dialog, so destroying an older dialog
    // leaves a newer one's registration in place.
    if (F_Xsth_Sele == this)
        F_Xsth_Sele = nullptr;
}

void TF_Xsth_Sele::registerPriceCaller()
{
    // The lambda reads F_Xsth_Sele at call time, so the picker reaches whichever dialog is live,
    // and gets an empty PriceCaller when there is none.
    masterdata::registerPriceCaller(QStringLiteral("xsth"), [] {
        return F_Xsth_Sele ? masterdata::PriceCaller{F_Xsth_Sele->gsn(), F_Xsth_Sele->gname(), F_Xsth_Sele->tgsj()}
                           : masterdata::PriceCaller{};
    });
}

void TF_Xsth_Sele::beginActivate()
{
    // A pending return's line prices by its own return's customer.
    const QString lineCustomer =
        mode() == QLatin1String("xsth_modish")
            ? xsthpicker::customerOfLine(linedialog::curLineId >= 0 ? linedialog::curLineId
                                                                    : linedialog::currentRowId(QStringLiteral("Q_Shsp")))
            : QString();
    if (!lineCustomer.isEmpty())
        m_customer = lineCustomer;
    else if (addMode == QLatin1String("xsth_wsh"))
        m_customer = xsthpicker::customerOfReturn(F_Xsth ? F_Xsth->pending()->selectedNumber() : QString());
    else
        m_customer = curKhSn;
    // A new line starts at quantity 1 (a row's own quantity follows).
    tsl()->setValue(1);
}

double TF_Xsth_Sele::openingPrice(const QString &goodsSn)
{
    // Only a new basket row ("xsth_add") lets the customer's quote replace the level price.
    return xsthpicker::openingPrice(goodsSn, m_customer, mode() == QLatin1String("xsth_add"));
}

double TF_Xsth_Sele::unitPrice(const QString &goodsSn, const QString &unit, bool baseUnit)
{
    return saleline::unitPrice(goodsSn, unit, baseUnit, m_customer);
}

linedialog::Sql TF_Xsth_Sele::historySql(const QString &goodsSn) { return saleline::historySql(goodsSn, m_customer); }

bool TF_Xsth_Sele::pricesShown() const { return showSalePrice; }

void TF_Xsth_Sele::endActivate()
{
    // The amount follows price and quantity; it is not entered.
    tzje()->hide();
    if (QLabel *l = inputLabel(tzje()))
        l->hide();
    const bool prices = showSalePrice;
    m_btnSpsj->setVisible(prices);
    // Without the right to change prices, the proposed price stays.
    const bool changeable = !prices || textutil::strToBool(SysPara.cs_xgdj);
    tgsj()->setEnabled(changeable);
    m_btnSpsj->setEnabled(changeable);
}

linedialog::Line TF_Xsth_Sele::completeLine(const linedialog::Line &l) const { return xsthpicker::completeLine(l); }

void TF_Xsth_Sele::writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId)
{
    xsthpicker::writeLine(mode, line, rowId);
    if (mode == QLatin1String("xsth") && F_Xsth) {
        // The grid row is remembered before the lines are reopened and restored only when it is
        // still below entryLineCount, so the cursor returns to the edited line.
        const int r = F_Xsth->cxGrid()->currentRow();
        F_Xsth->openGridViewData(F_Xsth->number());
        if (r >= 0 && r < F_Xsth->entryLineCount())
            F_Xsth->cxGrid()->setCurrentRow(r);
    } else if (mode == QLatin1String("xsth_add") || mode == QLatin1String("xsth_modi")) {
        ListQuery *basket = TF_DataModule::instance()->query(QStringLiteral("Q_Tempspxf"));
        // A basket query that is not open is left closed rather than opened here.
        if (basket->isOpen())
            basket->reopen();
    }
}

void TF_Xsth_Sele::btnSpsjClick()
{
    // The slot is public, so a direct call while the button is disabled is ignored.
    if (!m_btnSpsj->isEnabled())
        return;
    masterdata::openPricePicker(QStringLiteral("xsth"), tgsj(), this);
}
