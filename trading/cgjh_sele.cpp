#include "trading/cgjh_sele.h"

#include "core/datamodule.h"
#include "core/db.h"
#include "core/listquery.h"
#include "core/session.h"
#include "platform/datagrid.h"
#include "trading/cgjh.h"
#include "trading/docpending.h"

TF_Cgjh_Sele *F_Cgjh_Sele = nullptr;

namespace {

const linedialog::Kind &purchaseKind()
{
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
        {{QStringLiteral("cgjh"), QStringLiteral("jxc_jhsp"), QStringLiteral("jh_dj"), QStringLiteral("jh_sl"),
          QStringLiteral("jh_zje")},
         {QStringLiteral("cgjh_modi"), QStringLiteral("jxc_tempspxf"), QStringLiteral("ts_dj"),
          QStringLiteral("ts_sl"), QStringLiteral("ts_zje")},
         {QStringLiteral("cgjh_modish"), QStringLiteral("jxc_jhsp"), QStringLiteral("jh_dj"),
          QStringLiteral("jh_sl"), QStringLiteral("jh_zje")}},
    };
    return k;
}

// The id of the current row of a grid over a list query; -1 without one.
qint64 currentId(const DataGrid *grid, const ListQuery *q)
{
    const int r = grid->currentRow();
    return r < 0 ? -1 : q->rows().text(r, QStringLiteral("id")).toLongLong();
}

} // namespace

TF_Cgjh_Sele::TF_Cgjh_Sele(QWidget *parent) : LineDialog(purchaseKind(), parent)
{
    F_Cgjh_Sele = this;
    setObjectName(QStringLiteral("TF_Cgjh_Sele"));
}

TF_Cgjh_Sele::~TF_Cgjh_Sele()
{
    if (F_Cgjh_Sele == this)
        F_Cgjh_Sele = nullptr;
}

void TF_Cgjh_Sele::beginActivate()
{
    if (addMode == QLatin1String("cgjh"))
        m_supplier = curGhsSn;
    else if (addMode == QLatin1String("cgjh_wsh") && F_Cgjh)
        m_supplier = db::getSqlValue(QStringLiteral("select ghs_sn from jxc_jhd where gl_djh=?"),
                                     {F_Cgjh->pending()->selectedNumber()});
}

double TF_Cgjh_Sele::openingPrice(const QString &goodsSn) { return linedialog::purchaseOpeningPrice(goodsSn); }

double TF_Cgjh_Sele::unitPrice(const QString &goodsSn, const QString &unit, bool baseUnit)
{
    return linedialog::purchaseUnitPrice(goodsSn, unit, baseUnit);
}

linedialog::Sql TF_Cgjh_Sele::historySql(const QString &goodsSn)
{
    return linedialog::purchaseHistorySql(goodsSn, m_supplier);
}

qint64 TF_Cgjh_Sele::sourceRowId(const QString &mode)
{
    if (linedialog::curLineId >= 0)
        return linedialog::curLineId;
    if (mode == QLatin1String("cgjh_modi")) {
        const QString id = db::getSqlValue(
            QStringLiteral("select max(id) from jxc_tempspxf where a_name=? and g_sn=?"), {curAdmin, curGoodsSn});
        return id.isEmpty() ? -1 : id.toLongLong();
    }
    if (!F_Cgjh)
        return -1;
    if (mode == QLatin1String("cgjh"))
        return currentId(F_Cgjh->cxGrid(), F_Cgjh->linesQuery());
    return currentId(F_Cgjh->pending()->linesGrid(), F_Cgjh->pending()->linesQuery());
}

bool TF_Cgjh_Sele::pricesShown() const { return showCostPrice; }

void TF_Cgjh_Sele::writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId)
{
    if (mode == QLatin1String("cgjh_new")) {
        // Under the receipt's checked number, as every line that reaches it.
        if (F_Cgjh)
            F_Cgjh->writeEntryLines(
                [&line](const QString &number) { linedialog::writePurchaseLine(QStringLiteral("cgjh_new"), line, number, 0); });
        return;
    }
    linedialog::writePurchaseLine(mode, line, QString(), rowId);
    if (mode == QLatin1String("cgjh") && F_Cgjh) {
        const int r = F_Cgjh->cxGrid()->currentRow();
        F_Cgjh->openGridViewData(F_Cgjh->number());
        if (r >= 0 && r < F_Cgjh->entryLineCount())
            F_Cgjh->cxGrid()->setCurrentRow(r);
    } else if (mode == QLatin1String("cgjh_add") || mode == QLatin1String("cgjh_modi")) {
        // The picker's basket, when it shows one.
        ListQuery *basket = TF_DataModule::instance()->query(QStringLiteral("Q_Tempspxf"));
        if (basket->isOpen())
            basket->reopen();
    }
}
