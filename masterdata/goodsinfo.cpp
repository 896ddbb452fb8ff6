/*
 * Fills a dialog's goods labels from one jxc_goods row: each label name maps to a column, and a
 * label missing below the dialog is skipped.
 */
#include "masterdata/goodsinfo.h"

#include "core/database/db.h"

#include <QLabel>

void showGoodsInfo(QWidget *dialog, const QString &goodsSn)
{
    static const std::pair<const char *, const char *> fields[] = {
        {"gsn", "g_sn"},       {"gname", "g_name"},         {"ggname", "gg_name"}, {"dwname", "dw_name"},
        {"gsccs", "g_sccs"},   {"colorname", "color_name"}, {"gkc", "g_kc"},       {"gbz", "g_bz"}};
    // With no goods of that number, every label found is set to empty text rather than keeping a
    // previous goods' values.
    const RowSet rs = db::readRows(QStringLiteral("select * from jxc_goods where g_sn=?"), {goodsSn});
    for (const auto &[label, column] : fields)
        if (auto *l = dialog->findChild<QLabel *>(QLatin1String(label)))
            l->setText(rs.rowCount() ? rs.text(0, QLatin1String(column)) : QString());
}
