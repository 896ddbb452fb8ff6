/*
 * Sets up the shared line dialog for purchase returns. A static Kind points the history at
 * purchase lines (Q_JhLs, jh_ columns) and the modes at jxc_thsp and the basket. beginActivate
 * picks the supplier whose lines the history lists. acceptLine checks the sign and the stock
 * before anything is written. writeLine updates the basket or the return's lines, then reloads the
 * view that shows them.
 */
#include "trading/cgth_sele.h"

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "core/text/textutil.h"
#include "docframe/docpending.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "platform/widgets/currencyedit.h"
#include "trading/cgth.h"
#include "trading/purchaseline.h"

#include <QLabel>
#include <QLineEdit>

TF_Cgth_Sele *F_Cgth_Sele = nullptr;

namespace {

// The return's line table, with th_zsl as its base-quantity column.
const linedialog::LineTable &returnLines()
{
    static const linedialog::LineTable t{QStringLiteral("jxc_thsp"), QStringLiteral("th_dj"), QStringLiteral("th_sl"),
                                         QStringLiteral("th_zje"), QStringLiteral("th_zsl")};
    return t;
}

const linedialog::Kind &returnKind()
{
    // The history part uses the receipt's query and jh_ columns, so returns are priced against
    // purchase lines. The mode entries use jxc_thsp.
    static const linedialog::Kind k{
        QStringLiteral("商品信息(采购退货)"),
        QStringLiteral("退货单价："),
        QStringLiteral("退货数量不能为0或负数！"),
        QStringLiteral("Q_JhLs"),
        QStringLiteral("j_jhrq"),
        QStringLiteral("供货日期"),
        QStringLiteral("采购单价"),
        QStringLiteral("jh_dj"),
        QStringLiteral("jh_sl"),
        QStringLiteral("jh_zje"),
        {QStringLiteral("id"), QStringLiteral("g_sn"), QStringLiteral("a_name"), QStringLiteral("t_ph"),
         QStringLiteral("t_scrq"), QStringLiteral("g_xlh")},
        {{QStringLiteral("cgth"), QStringLiteral("Q_Thsp"), QStringLiteral("jxc_thsp"), QStringLiteral("th_dj"),
          QStringLiteral("th_sl"), QStringLiteral("th_zje")},
         {QStringLiteral("cgth_modi"), QStringLiteral("Q_Tempspxf"), QStringLiteral("jxc_tempspxf"),
          QStringLiteral("ts_dj"), QStringLiteral("ts_sl"), QStringLiteral("ts_zje")},
         {QStringLiteral("cgth_modish"), QStringLiteral("Q_Shsp"), QStringLiteral("jxc_thsp"), QStringLiteral("th_dj"),
          QStringLiteral("th_sl"), QStringLiteral("th_zje")}},
    };
    return k;
}

} // namespace

TF_Cgth_Sele::TF_Cgth_Sele(QWidget *parent) : LineDialog(returnKind(), parent)
{
    F_Cgth_Sele = this;
    setObjectName(QStringLiteral("TF_Cgth_Sele"));
    // The line note takes at most 60 characters.
    charlimit::setMaxChars(tnote(), 60);
}

TF_Cgth_Sele::~TF_Cgth_Sele()
{
    if (F_Cgth_Sele == this)
        F_Cgth_Sele = nullptr;
}

void TF_Cgth_Sele::beginActivate()
{
    // Cleared first, so a mode other than "cgth" or "cgth_wsh" lists without a supplier.
    m_supplier.clear();
    if (addMode == QLatin1String("cgth"))
        m_supplier = curGhsSn;
    else if (addMode == QLatin1String("cgth_wsh") && F_Cgth)
        m_supplier = db::getSqlValue(QStringLiteral("select ghs_sn from jxc_thd where gl_djh=?"),
                                     {F_Cgth->pending()->selectedNumber()});
}

double TF_Cgth_Sele::openingPrice(const QString &goodsSn) { return purchaseline::openingPrice(goodsSn); }

double TF_Cgth_Sele::unitPrice(const QString &goodsSn, const QString &unit, bool baseUnit)
{
    return purchaseline::unitPrice(goodsSn, unit, baseUnit);
}

linedialog::Sql TF_Cgth_Sele::historySql(const QString &goodsSn)
{
    return purchaseline::historySql(goodsSn, m_supplier);
}

bool TF_Cgth_Sele::pricesShown() const { return showCostPrice; }

bool TF_Cgth_Sele::acceptLine(const linedialog::Line &line)
{
    // A negative quantity is refused with the kind's quantity text, and focus returns to the
    // quantity field.
    if (line.qty < 0) {
        msg::showInfo(kind().zeroQtyText, this);
        tsl()->setFocus();
        return false;
    }
    // The test uses the base quantity against the stock shown: 2 units of factor 12 make 24, so a
    // stock of 20 goes on to the stock rule. Unreadable stock text counts as 0.
    if (line.baseQty <= gkc()->text().toDouble())
        return true;
    // When stock may not go negative the line is refused outright; otherwise the operator decides.
    if (!stockMayGoNegative()) {
        msg::showInfo(cgth::shortRefusal(), this);
        return false;
    }
    return msg::askYesNo(cgth::shortQuestion(), this);
}

void TF_Cgth_Sele::writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId)
{
    // The basket insert ignores rowId. The edit modes update the row with that id, and a mode
    // matching none writes nothing.
    if (mode == QLatin1String("cgth_add")) {
        linedialog::insertBasketRow(line);
    } else if (mode == QLatin1String("cgth_modi")) {
        linedialog::updateLine(linedialog::basketTable(), line, rowId);
    } else if (mode == QLatin1String("cgth") || mode == QLatin1String("cgth_modish")) {
        linedialog::updateLine(returnLines(), line, rowId);
    }
    if (mode == QLatin1String("cgth") && F_Cgth) {
        // Same reselect as the receipt: the row is kept across the reload when it still exists.
        const int r = F_Cgth->cxGrid()->currentRow();
        F_Cgth->openGridViewData(F_Cgth->number());
        if (r >= 0 && r < F_Cgth->entryLineCount())
            F_Cgth->cxGrid()->setCurrentRow(r);
    } else if (mode == QLatin1String("cgth_add") || mode == QLatin1String("cgth_modi")) {
        ListQuery *basket = TF_DataModule::instance()->query(QStringLiteral("Q_Tempspxf"));
        if (basket->isOpen())
            basket->reopen();
    }
}
