/*
 * Describes the department issue to the shared goods picker and line dialog. Both descriptions are
 * static, built once on first call. writeLine sends a confirmed line to the basket or to the issue
 * lines according to the job.
 */
#include "production/bmlypicker.h"

#include "core/database/db.h"

namespace bmlypicker {

const goodspicker::PickerKind &pickerKind()
{
    // The lambda runs once to set the fields the constructor does not take. Stock is checked but
    // does not filter the list. Every line gets ly_flag 1, and gl_djh2 gets the SQL literal ''.
    static const goodspicker::PickerKind k = [] {
        goodspicker::PickerKind p{QStringLiteral("LY"), QStringLiteral("jxc_bmlysp"), QStringLiteral("gl_djh"),
                                  QStringLiteral("jxc_bmlyd"), QStringLiteral("ly_status"), QString(),
                                  QStringLiteral("g_cgpl"), QStringLiteral("ly_dj"), QStringLiteral("ly_sl"),
                                  QStringLiteral("ly_zje"), QStringLiteral("ly_zsl"),
                                  QStringLiteral("当前单据还未保存，是否保存？"),
                                  [] { return QStringLiteral("g_pjjj"); }};
        p.stockChecked = true;
        p.stockListFilter = false;
        p.directRate = 0;
        p.fixedColumn = QStringLiteral("ly_flag");
        p.fixedValue = 1;
        p.extraLineColumns = {{QStringLiteral("gl_djh2"), QStringLiteral("''")}};
        p.searchColour = false;
        p.basketSelect = QStringLiteral("select b.g_name,a.* from jxc_tempspxf a,jxc_goods b where a.a_name=? and "
                                        "a.g_sn=b.g_sn order by a.id desc");
        return p;
    }();
    return k;
}

const linedialog::LineTable &lineTable()
{
    static const linedialog::LineTable t{QStringLiteral("jxc_bmlysp"), QStringLiteral("ly_dj"), QStringLiteral("ly_sl"),
                                         QStringLiteral("ly_zje"), QStringLiteral("ly_zsl")};
    return t;
}

void writeLine(const QString &mode, const linedialog::Line &l, qint64 id)
{
    if (mode == QLatin1String("bmly_add")) {
        // The basket row is written from a copy with rate 0, so the caller's line is left
        // unchanged.
        linedialog::Line basketRow = l;
        basketRow.rate = 0;
        linedialog::insertBasketRow(basketRow);
    } else if (mode == QLatin1String("bmly_modi")) {
        // Both edit jobs update the row with the given id; only bmly_add inserts a row.
        linedialog::updateLine(linedialog::basketTable(), l, id);
    } else if (mode == QLatin1String("bmly") || mode == QLatin1String("bmly_modi2")) {
        linedialog::updateLine(lineTable(), l, id);
    }
}

} // namespace bmlypicker
