/*
 * Supplies the goods picker's settings for production receipts and reworks, and writes lines
 * confirmed in the line dialog. Both picker rows are built once, on the first call, and then
 * reused; they differ only in the fixed sc_flag value and the prefix. Line writes dispatch on the
 * dialog's mode text, either to the production line table or to the shared basket writes.
 */
#include "production/prodpicker.h"

#include "core/database/db.h"

namespace production {

const goodspicker::PickerKind &pickerKind(bool rework)
{
    const auto make = [](int flag) {
        goodspicker::PickerKind k{QStringLiteral("SC"), QStringLiteral("jxc_scrksp"), QStringLiteral("gl_djh"),
                                  QStringLiteral("jxc_scrkd"), QStringLiteral("sc_status"), QString(),
                                  QStringLiteral("g_cgpl"), QStringLiteral("sc_dj"), QStringLiteral("sc_sl"),
                                  QStringLiteral("sc_zje"), QStringLiteral("sc_zsl"),
                                  QStringLiteral("当前单据还未保存，是否保存？"),
                                  [] { return QStringLiteral("g_pjjj"); }};
        k.fixedColumn = QStringLiteral("sc_flag");
        k.fixedValue = flag;
        k.searchColour = false;
        return k;
    };
    // Function-local statics are built on first use and returned by reference, so callers may keep
    // the reference.
    static const goodspicker::PickerKind receipt = make(1);
    // The rework row starts from the common settings with flag -1, and only its prefix changes to
    // ST.
    static const goodspicker::PickerKind reworkKind = [&make] {
        goodspicker::PickerKind k = make(-1);
        k.prefix = QStringLiteral("ST");
        return k;
    }();
    return rework ? reworkKind : receipt;
}

double unitCost(const QString &goodsSn, const QString &unit, bool baseUnit)
{
    return linedialog::unitPriceIn(QStringLiteral("g_pjjj"), goodsSn, unit, baseUnit);
}

void writeLine(const QString &mode, const linedialog::Line &l, qint64 id)
{
    // Both production modes update the existing jxc_scrksp row by id with every edited field,
    // including factor, base quantity, unit and barcode.
    if (mode == QLatin1String("scrk") || mode == QLatin1String("scrk_modi2"))
        db::runSql(QStringLiteral("update jxc_scrksp set sc_dj=?,sc_sl=?,sc_zje=?,t_ph=?,g_zhxs=?,sc_zsl=?,dw_name=?,"
                                  "g_sptm=? where id=?"),
                   {l.price, l.qty, l.amount, l.note, l.factor, l.baseQty, l.unit, l.barcode, id});
    // The basket rows are the same for every kind.
    else if (mode == QLatin1String("scrk_add"))
        linedialog::writePurchaseLine(QStringLiteral("cgjh_add"), l, QString(), 0);
    else if (mode == QLatin1String("scrk_modi"))
        linedialog::writePurchaseLine(QStringLiteral("cgjh_modi"), l, QString(), id);
}

} // namespace production
