/*
 * Configures the shared line dialog as the count dialog and sends each saved count by job: picker
 * basket rows go through the stocktaking basket functions, and document lines go through
 * setLineCount.
 */
#include "stock/kcpd_sele.h"

#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "stock/stocktaking.h"

TF_Kcpd_Sele *F_Kcpd_Sele = nullptr;

namespace {

const linedialog::Kind &countKind()
{
    static const linedialog::Kind k = [] {
        linedialog::Kind c;
        c.caption = QStringLiteral("盘点商品设置");
        c.historyQuery = QStringLiteral("Q_KcpdLs");
        // Each row names a job, its list query, its table and its quantity field; basket rows keep
        // their count in ts_sl and stocktaking lines in pd_sl, while "kcpd_add" has no row here.
        c.rowModes = {{QStringLiteral("kcpd_modi"), QStringLiteral("Q_Tempspxf"), QStringLiteral("jxc_tempspxf"), QString(),
                       QStringLiteral("ts_sl"), QString()},
                      {QStringLiteral("kcpd"), QStringLiteral("Q_Kcpdsp"), QStringLiteral("jxc_kcpdsp"), QString(),
                       QStringLiteral("pd_sl"), QString()},
                      {QStringLiteral("kcpd_modi2"), QStringLiteral("Q_Shsp"), QStringLiteral("jxc_kcpdsp"), QString(),
                       QStringLiteral("pd_sl"), QString()}};
        c.negativeQtyText = QStringLiteral("数量不能为负数！");
        c.qtyCaption = QStringLiteral("盘点数量：");
        return c;
    }();
    return k;
}

} // namespace

TF_Kcpd_Sele::TF_Kcpd_Sele(QWidget *parent) : LineDialog(countKind(), parent)
{
    F_Kcpd_Sele = this;
    setObjectName(QStringLiteral("TF_Kcpd_Sele"));
}

TF_Kcpd_Sele::~TF_Kcpd_Sele()
{
    if (F_Kcpd_Sele == this)
        F_Kcpd_Sele = nullptr;
}

void TF_Kcpd_Sele::writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId)
{
    if (mode == QLatin1String("kcpd_add")) {
        kcpd::addCount(line.goodsSn, line.qty);
    } else if (mode == QLatin1String("kcpd_modi")) {
        kcpd::setBasketCount(rowId, line.qty);
    } else if (mode == QLatin1String("kcpd") || mode == QLatin1String("kcpd_modi2")) {
        kcpd::setLineCount(rowId, line.qty);
        // Document lines are not in the basket, so nothing is reopened for them.
        return;
    } else {
        // Any other job writes nothing and refreshes nothing.
        return;
    }
    // The picker's basket, when it shows one.
    ListQuery *basket = TF_DataModule::instance()->query(QStringLiteral("Q_Tempspxf"));
    // The list is reopened only when it is already open, so the new or changed basket row shows
    // without opening a list that was closed.
    if (basket->isOpen())
        basket->reopen();
}
