#include "docframe/kitissue.h"

#include "core/database/dialect.h"
#include "core/session/session.h"
#include "docframe/docwindow.h"
#include "docframe/spxs_clsele.h"
#include "platform/data/displayformat.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"

#include <QLabel>
#include <QLineEdit>

namespace kitissue {

QList<Component> components(const QString &kitSn, double sets)
{
    const RowSet r = db::readRows(QStringLiteral("select c.pl_gsn,c.pl_sl,b.dw_name,b.g_sptm,b.g_sj,b.g_pjjj from jxc_plxx c,"
                                                 "jxc_goods b where b.g_sn=c.pl_gsn and c.g_sn=? order by c.id"),
                                  {kitSn});
    QList<Component> out;
    for (int i = 0; i < r.rowCount(); ++i) {
        Component c;
        c.goodsSn = r.text(i, QStringLiteral("pl_gsn"));
        c.perSet = r.number(i, QStringLiteral("pl_sl"));
        // At the stored decimals, as the line will hold it: its amounts follow from it.
        c.qty = displayformat::roundHalfAway(c.perSet * sets, db::storedDecimals);
        c.unit = r.text(i, QStringLiteral("dw_name"));
        c.barcode = r.text(i, QStringLiteral("g_sptm"));
        c.salePrice = r.number(i, QStringLiteral("g_sj"));
        c.avgCost = r.number(i, QStringLiteral("g_pjjj"));
        out << c;
    }
    return out;
}

bool componentsShort(const QString &kitSn, double sets)
{
    // A component listed more than once takes the sum of its lines from one stock; what is
    // left is compared at the stored decimals (exactly enough stock is no shortage).
    return !db::getSqlValue(QStringLiteral("select a.g_sn from jxc_goods a,(select pl_gsn,sum(pl_sl) as sl from jxc_plxx "
                                           "where g_sn=? group by pl_gsn) b where a.g_sn=b.pl_gsn and ") +
                                dialect::round(QStringLiteral("a.g_kc-b.sl*?"), db::storedDecimals) +
                                QStringLiteral("<0 LIMIT 1"),
                            {kitSn, sets})
                .isEmpty();
}

QString note(const QString &kitName, double sets, const QString &tail)
{
    return kitName + QStringLiteral("：【数量：") + db::numberText(sets) + tail;
}

QString replaceQuestion()
{
    return QStringLiteral("单据中已有商品，套料出库将用配料替换这些商品，继续吗?");
}

bool hasOperatorLines(const QString &lineTable, const QString &number)
{
    return !db::getSqlValue(QStringLiteral("select g_sn from ") + lineTable +
                                QStringLiteral(" where gl_djh=? and a_name=? LIMIT 1"),
                            {number, curAdmin})
                .isEmpty();
}

int replaceLines(const QString &lineTable, const QString &number, const QList<Component> &parts, const LineValues &line)
{
    if (parts.isEmpty())
        return 0;
    db::runSql(QStringLiteral("delete from ") + lineTable + QStringLiteral(" where gl_djh=? and a_name=?"), {number, curAdmin});
    for (const Component &c : parts)
        db::insertRow(lineTable, line(number, c));
    return int(parts.size());
}

bool run(DocWindow *w, const Use &use)
{
    retValue.clear();
    seleMode = use.seleMode;
    modules::exec(QStringLiteral("TF_Spxs_Clsele"), w);
    seleMode.clear();
    const bool chosen = retValue == QLatin1String("ok") && F_Spxs_Clsele;
    retValue.clear();
    if (!chosen)
        return false;
    const QString kit = F_Spxs_Clsele->gsn()->text();
    const QString name = F_Spxs_Clsele->gname()->text();
    const double sets = F_Spxs_Clsele->tsl()->value();
    const QList<Component> parts = components(kit, sets);
    // A kit without components would only take the operator's lines away.
    if (parts.isEmpty())
        return false;
    // The components take the place of the lines already entered: the operator says so
    // first, or the document stays as it is.
    if (hasOperatorLines(use.lineTable, w->number()) && !msg::askYesNo(replaceQuestion(), w))
        return false;
    if (componentsShort(kit, sets) && !msg::askYesNo(use.shortQuestion, w))
        return false;
    w->tnote()->setText(note(name, sets, use.noteTail));
    w->writeEntryLines([&](const QString &number) { replaceLines(use.lineTable, number, parts, use.line); });
    return true;
}

void registerDialog()
{
    modules::registerClass<TF_Spxs_Clsele>("TF_Spxs_Clsele");
}

} // namespace kitissue
