/*
 * Builds sample report data: bandOf reads which fields one band of a report template uses, and
 * rows fills that many rows with made-up but repeatable values for those fields. The fields and
 * numeric lists that bandOf fills stay parallel, and rows depends on that.
 */
#include "tests/common/bandrows.h"

#include "platform/report/reporttemplate.h"

#include <QDate>
#include <QRegularExpression>

namespace bandrows {

// Text with no element carrying a band attribute gives an empty Band.
Band bandOf(const QString &text)
{
    Band out;
    static const QRegularExpression start(QStringLiteral("<(\\w+)[^>]*\\bband=\"([^\"]*)\""));
    const QRegularExpressionMatch m = start.match(text);
    if (!m.hasMatch())
        return out;
    out.dataSet = m.captured(2).trimmed();
    const QString tag = m.captured(1);
    const qsizetype end = text.indexOf(QStringLiteral("</") + tag, m.capturedEnd());
    // The band runs from its opening tag to the first matching close tag, or to the end of the
    // text when none follows.
    const QString band = text.mid(m.capturedStart(), end < 0 ? -1 : end - m.capturedStart());
    QString error;
    report::scanExpressions(band, [&](const QString &expr, int, int) {
        report::Expression e;
        QString why;
        // Only plain field names count; expressions that fail to parse or are of another kind add
        // nothing.
        if (!report::parseExpression(expr, &e, &why) || e.kind != report::Expression::Name)
            return;
        // A name qualified with another data set is skipped, while unqualified names and this
        // set's names, in any case, are kept.
        if (!e.dataSet.isEmpty() && e.dataSet.compare(out.dataSet, Qt::CaseInsensitive) != 0)
            return;
        static const QStringList builtIn = {"line", "date", "time", "page", "totalpages"};
        // Each name is added once, so fields and numeric keep the same length.
        if (builtIn.contains(e.name.toLower()) || out.fields.contains(e.name))
            return;
        out.fields << e.name;
        // A field counts as numeric when its expression carries a display format.
        out.numeric << !e.format.isEmpty();
    }, &error);
    return out;
}

namespace {

// Chooses a value from the field name and row index, so the same inputs always give the same data.
QVariant valueOf(const QString &field, bool numeric, int i)
{
    const QString f = field.toLower();
    if (numeric) {
        // Mostly a shop's everyday figures; every 50th a seven-digit amount, a few negative.
        double v = (i * 37 % 1000) * 1.25 + (i % 7) * 0.01;
        if (i % 50 == 0)
            v = 1208043.97 + i;
        if (i % 23 == 0)
            v = -v;
        return v;
    }
    const QDate day = QDate(2026, 1, 1).addDays(i % 365);
    // The tests run in this order, and the first match wins: "dw_mc" hits the party rule before
    // the "dw_" unit rule.
    if (f.contains(QLatin1String("djh")))
        return QStringLiteral("XS%1%2").arg(day.toString(QStringLiteral("yyMMdd"))).arg(1000 + i % 9000);
    if (f.endsWith(QLatin1String("rq")) || f.contains(QLatin1String("date")))
        return day.toString(QStringLiteral("yyyy-MM-dd"));
    if (f.contains(QLatin1String("tm")) && !f.contains(QLatin1String("name")))
        return QStringLiteral("690%1").arg(1234567890 + i, 10, 10, QLatin1Char('0'));
    if (f.endsWith(QLatin1String("sn")) || f.endsWith(QLatin1String("code")))
        return QStringLiteral("G%1").arg(i % 20000, 6, 10, QLatin1Char('0'));
    if (f == QLatin1String("a_name") || f.contains(QLatin1String("checker")) || f.contains(QLatin1String("man"))
        || f.contains(QLatin1String("oper")))
        return i % 3 == 0 ? QStringLiteral("admin") : QStringLiteral("张晓明");
    if (f == QLatin1String("g_name") || f == QLatin1String("name")) {
        QString name = QStringLiteral("商品%1").arg(i % 20000);
        // Every 37th name gets a long suffix to test wide columns.
        if (i % 37 == 0)
            name += QStringLiteral("（特级加长名称的进口礼盒装样品）");
        return name;
    }
    if (f.contains(QLatin1String("ghs")) || f.contains(QLatin1String("kh")) || f.contains(QLatin1String("dw_mc"))
        || f.contains(QLatin1String("party")))
        return i % 11 == 0 ? QStringLiteral("零售客户") : QStringLiteral("鑫源商贸有限公司%1").arg(i % 300);
    if (f == QLatin1String("dnote"))
        return i % 2 ? QStringLiteral("商品销售单") : QStringLiteral("采购入库单");
    if (f.startsWith(QLatin1String("gc_")) || f.contains(QLatin1String("class")))
        return QStringLiteral("日用百货");
    if (f.startsWith(QLatin1String("dw_")) || f.contains(QLatin1String("unit")))
        return i % 2 ? QStringLiteral("瓶") : QStringLiteral("千克");
    if (f.startsWith(QLatin1String("gg_")))
        return i % 5 == 0 ? QString() : QStringLiteral("500ml×12");
    if (f.contains(QLatin1String("color")))
        return QStringLiteral("红色");
    if (f.contains(QLatin1String("note")) || f.contains(QLatin1String("bz")) || f.contains(QLatin1String("ph")))
        return i % 4 ? QString() : QStringLiteral("备注%1").arg(i);
    return QStringLiteral("文本%1").arg(i % 1000);
}

} // namespace

RowSet rows(const Band &band, int count)
{
    RowSet rs;
    rs.setColumns(band.fields, band.numeric);
    // Rows are numbered from 1, so row 1 is not hit by the every-50th and every-23rd cases.
    for (int i = 1; i <= count; ++i) {
        QVariantList row;
        row.reserve(band.fields.size());
        for (int c = 0; c < band.fields.size(); ++c)
            row << valueOf(band.fields[c], band.numeric[c], i);
        rs.appendRow(row);
    }
    return rs;
}

} // namespace bandrows
