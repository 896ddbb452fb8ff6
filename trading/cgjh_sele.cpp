/*
 * Sets up the shared line dialog for purchase receipts and writes its lines. A function-local
 * static Kind feeds the base class three mode entries, each pairing a query with a table and three
 * columns. The constructor and destructor keep the global F_Cgth_Sele pointing at the live dialog.
 * beginActivate picks the supplier whose lines the history lists, and the price and history hooks
 * pass through to purchaseline. writeLine sends each mode's line to its place, then reloads
 * whichever view shows it.
 */
#include "trading/cgjh_sele.h"

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "docframe/docpending.h"
#include "platform/grid/datagrid.h"
#include "trading/cgjh.h"
#include "trading/purchaseline.h"

// Set by the constructor; the destructor clears it only while it still points at that dialog.
TF_Cgjh_Sele *F_Cgjh_Sele = nullptr;

namespace {

const linedialog::Kind &purchaseKind()
{
    // Built once on first call and kept for the program's life, so the reference handed to
    // LineDialog stays valid for every dialog.
    static const linedialog::Kind k{
        QStringLiteral("商品信息(采购进货)"),
        QStringLiteral("参考进价："),
        QStringLiteral("数量不能为0！"),
        QStringLiteral("Q_JhLs"),
        QStringLiteral("j_jhrq"),
        QStringLiteral("供货日期"),
        QStringLiteral("采购单价"),
        QStringLiteral("jh_dj"),
        QStringLiteral("jh_sl"),
        QStringLiteral("jh_zje"),
        {QStringLiteral("id"), QStringLiteral("g_sn"), QStringLiteral("a_name"), QStringLiteral("t_ph"),
         QStringLiteral("t_scrq"), QStringLiteral("g_xlh")},
        {{QStringLiteral("cgjh"), QStringLiteral("Q_Jhsp"), QStringLiteral("jxc_jhsp"), QStringLiteral("jh_dj"),
          QStringLiteral("jh_sl"), QStringLiteral("jh_zje")},
         {QStringLiteral("cgjh_modi"), QStringLiteral("Q_Tempspxf"), QStringLiteral("jxc_tempspxf"),
          QStringLiteral("ts_dj"), QStringLiteral("ts_sl"), QStringLiteral("ts_zje")},
         {QStringLiteral("cgjh_modish"), QStringLiteral("Q_Shsp"), QStringLiteral("jxc_jhsp"), QStringLiteral("jh_dj"),
          QStringLiteral("jh_sl"), QStringLiteral("jh_zje")}},
    };
    return k;
}

} // namespace

TF_Cgjh_Sele::TF_Cgjh_Sele(QWidget *parent) : LineDialog(purchaseKind(), parent)
{
    F_Cgjh_Sele = this;
    setObjectName(QStringLiteral("TF_Cgjh_Sele"));
}

TF_Cgjh_Sele::~TF_Cgjh_Sele()
{
    // If a newer dialog has taken the pointer, it is left alone.
    if (F_Cgjh_Sele == this)
        F_Cgjh_Sele = nullptr;
}

void TF_Cgjh_Sele::beginActivate()
{
    // With "cgjh" the history follows the receipt being entered; with "cgjh_wsh" it follows the
    // supplier on the selected pending receipt's jxc_jhd header. Any other addMode leaves
    // m_supplier as the last activation set it.
    if (addMode == QLatin1String("cgjh"))
        m_supplier = curGhsSn;
    else if (addMode == QLatin1String("cgjh_wsh") && F_Cgjh)
        m_supplier = db::getSqlValue(QStringLiteral("select ghs_sn from jxc_jhd where gl_djh=?"),
                                     {F_Cgjh->pending()->selectedNumber()});
}

double TF_Cgjh_Sele::openingPrice(const QString &goodsSn) { return purchaseline::openingPrice(goodsSn); }

double TF_Cgjh_Sele::unitPrice(const QString &goodsSn, const QString &unit, bool baseUnit)
{
    return purchaseline::unitPrice(goodsSn, unit, baseUnit);
}

linedialog::Sql TF_Cgjh_Sele::historySql(const QString &goodsSn)
{
    return purchaseline::historySql(goodsSn, m_supplier);
}

bool TF_Cgjh_Sele::pricesShown() const { return showCostPrice; }

void TF_Cgjh_Sele::writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId)
{
    // A new line goes through F_Cgjh, which supplies the number to write under; the row id is 0
    // because no row exists yet. Without F_Cgjh nothing is written.
    if (mode == QLatin1String("cgjh_new")) {
        // Under the receipt's checked number, as every line that reaches it.
        if (F_Cgjh)
            F_Cgjh->writeEntryLines(
                [&line](const QString &number) { linedialog::writePurchaseLine(QStringLiteral("cgjh_new"), line, number, 0); });
        return;
    }
    // Every other mode writes directly with an empty number and the row id being edited.
    linedialog::writePurchaseLine(mode, line, QString(), rowId);
    if (mode == QLatin1String("cgjh") && F_Cgjh) {
        // The current row is read before the grid reloads, so the same row can be selected again.
        // It is restored only if still in range: row 4 with 4 lines left is skipped.
        const int r = F_Cgjh->cxGrid()->currentRow();
        F_Cgjh->openGridViewData(F_Cgjh->number());
        if (r >= 0 && r < F_Cgjh->entryLineCount())
            F_Cgjh->cxGrid()->setCurrentRow(r);
    } else if (mode == QLatin1String("cgjh_add") || mode == QLatin1String("cgjh_modi")) {
        // The picker's basket, when it shows one.
        ListQuery *basket = TF_DataModule::instance()->query(QStringLiteral("Q_Tempspxf"));
        // A closed basket is left closed; only an open one is refreshed to show the write.
        if (basket->isOpen())
            basket->reopen();
    }
}
