/*
 * Configures the shared line dialog for production lines through productionKind. Prices come from
 * production::unitCost, and writing goes to production::writeLine. After a basket row is written,
 * the basket query is refreshed.
 */
#include "production/scrk_sele.h"

#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "platform/widgets/currencyedit.h"
#include "production/prodpicker.h"

TF_Scrk_Sele *F_Scrk_Sele = nullptr;

namespace {

const linedialog::Kind &productionKind()
{
    // Each inner entry names a mode, the query and table holding its rows, and three of that
    // table's columns; "scrk_modi2" reads Q_Shsp but names jxc_scrksp, like the entry lines of
    // "scrk".
    static const linedialog::Kind k{
        QStringLiteral("生产入库商品设置"),
        QStringLiteral("成本价："),
        QStringLiteral("数量不能为0！"),
        QString(), QString(), QString(), QString(), QString(), QString(), QString(), {},
        {{QStringLiteral("scrk"), QStringLiteral("Q_Scrksp"), QStringLiteral("jxc_scrksp"), QStringLiteral("sc_dj"),
          QStringLiteral("sc_sl"), QStringLiteral("sc_zje")},
         {QStringLiteral("scrk_modi"), QStringLiteral("Q_Tempspxf"), QStringLiteral("jxc_tempspxf"),
          QStringLiteral("ts_dj"), QStringLiteral("ts_sl"), QStringLiteral("ts_zje")},
         {QStringLiteral("scrk_modi2"), QStringLiteral("Q_Shsp"), QStringLiteral("jxc_scrksp"), QStringLiteral("sc_dj"),
          QStringLiteral("sc_sl"), QStringLiteral("sc_zje")}},
    };
    return k;
}

} // namespace

TF_Scrk_Sele::TF_Scrk_Sele(QWidget *parent) : LineDialog(productionKind(), parent)
{
    F_Scrk_Sele = this;
    setObjectName(QStringLiteral("TF_Scrk_Sele"));
}

TF_Scrk_Sele::~TF_Scrk_Sele()
{
    if (F_Scrk_Sele == this)
        F_Scrk_Sele = nullptr;
}

void TF_Scrk_Sele::beginActivate()
{
    setWindowTitle(newGoodsSn == QLatin1String("sctk") ? QStringLiteral("生产退库商品设置")
                                                       : QStringLiteral("生产入库商品设置"));
    // A new basket row starts at quantity 1, not at the previous use's.
    if (seleMode == QLatin1String("scrk_add"))
        tsl()->setValue(1);
}

// With no unit and baseUnit true, the opening price is the goods' own cost rather than a unit's.
double TF_Scrk_Sele::openingPrice(const QString &goodsSn) { return production::unitCost(goodsSn, QString(), true); }

double TF_Scrk_Sele::unitPrice(const QString &goodsSn, const QString &unit, bool baseUnit)
{
    return production::unitCost(goodsSn, unit, baseUnit);
}

// An empty Sql gives the dialog no history to show.
linedialog::Sql TF_Scrk_Sele::historySql(const QString &) { return {}; }

// The production windows show costs on their lines whatever the price right.
bool TF_Scrk_Sele::pricesShown() const { return true; }

void TF_Scrk_Sele::writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId)
{
    production::writeLine(mode, line, rowId);
    // Only the two basket modes touch Q_Tempspxf; document lines of "scrk" and "scrk_modi2" leave
    // it as it is.
    if (mode == QLatin1String("scrk_add") || mode == QLatin1String("scrk_modi")) {
        // The picker's basket, when it shows one.
        ListQuery *basket = TF_DataModule::instance()->query(QStringLiteral("Q_Tempspxf"));
        // A closed basket is left closed, so no query is opened for a picker that is not showing
        // one.
        if (basket->isOpen())
            basket->reopen();
    }
}
