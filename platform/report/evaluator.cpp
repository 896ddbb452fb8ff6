/*
 * Turns a parsed [ ] expression into printed text. evaluate first picks the data set a name reads
 * from: the named one, the band's own, or for a sum the first data set with that column. It then
 * tries a count, a sum, a field, a variable and the built-in names, in that order. expandText
 * splices each result between the literal pieces of a text. In design mode an unknown data set
 * resolves to a one-row placeholder, and an unresolved name prints as [name].
 */
#include "platform/report/evaluator.h"

#include "platform/data/displayformat.h"
#include "platform/data/valuetext.h"

namespace report {

namespace {

QString numberOut(double d, const QString &format)
{
    return format.isEmpty() ? valuetext::numberText(d) : displayformat::formatNumber(d, format);
}

// A text that holds a number takes the format; any other text prints as it is.
QString textOut(const QString &text, const QString &format)
{
    if (format.isEmpty())
        return text;
    bool ok = false;
    // Spaces are trimmed before the number test, so " 12.5 " takes the format while "12a" prints
    // unchanged.
    const double d = text.trimmed().toDouble(&ok);
    return ok ? displayformat::formatNumber(d, format) : text;
}

} // namespace

const DataView *Evaluator::view(const QString &name) const
{
    for (const DataView &v : m_in.dataSets)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    // Names match without regard to case. In design mode a missing data set yields the
    // placeholder, whose selection the constructor sets to the single row 0.
    return m_in.designMode ? &m_placeholder : nullptr;
}

QString Evaluator::evaluate(const Expression &e, const RowContext &ctx, bool pageMode) const
{
    // Outside design mode, every case that returns this prints an empty string rather than [name].
    const QString placeholder = m_in.designMode ? QLatin1Char('[') + e.name + QLatin1Char(']') : QString();
    if (e.kind == Expression::Count) {
        // A count with no data set counts the band's own view, else the first data set; with no
        // data sets at all it prints 0.
        const DataView *v = e.dataSet.isEmpty() ? (ctx.view ? ctx.view : (m_in.dataSets.isEmpty() ? nullptr : &m_in.dataSets.first()))
                                                : view(e.dataSet);
        return numberOut(v ? v->selected.size() : 0, e.format);
    }
    // The data set a field is read from: named, the band's own, or (for a sum outside a
    // band) the first bound data set that has such a column.
    const DataView *v = nullptr;
    if (!e.dataSet.isEmpty()) {
        v = view(e.dataSet);
        if (!v)
            return placeholder;
    } else if (ctx.view && (!ctx.view->rows || ctx.view->rows->column(e.name) >= 0)) {
        v = ctx.view;
    } else if (e.kind == Expression::Sum) {
        for (const DataView &d : m_in.dataSets)
            if (d.rows && d.rows->column(e.name) >= 0) {
                v = &d;
                break;
            }
    }
    if (e.kind == Expression::Sum) {
        if (!v || !v->rows)
            return placeholder;
        const int c = v->rows->column(e.name);
        double sum = 0;
        // Only the selected rows are summed, and a missing column sums to 0 rather than the
        // placeholder.
        for (int r : v->selected)
            if (c >= 0)
                sum += v->rows->value(r, c).toDouble();
        return numberOut(sum, e.format);
    }
    if (v) {
        // A view without rows prints [name] even outside design mode.
        if (!v->rows)
            return QLatin1Char('[') + e.name + QLatin1Char(']');
        const int c = v->rows->column(e.name);
        // Outside its band a field reads the data set's first row (a document's number).
        const int row = v == ctx.view ? ctx.row : (v->selected.isEmpty() ? -1 : v->selected.first());
        if (c >= 0 && row >= 0)
            return fieldText(*v->rows, row, c, e.format);
        // With a named data set the lookup ends here: a known column with no row prints empty, an
        // unknown one the placeholder. An unnamed field falls through to the variables.
        if (!e.dataSet.isEmpty())
            return c >= 0 ? QString() : placeholder;
    }
    // Variables are keyed by lower-cased name and are checked before the built-in names below, so
    // they take precedence.
    const auto var = m_in.variables.constFind(e.name.toLower());
    if (var != m_in.variables.constEnd())
        return textOut(var.value(), e.format);
    const QString n = e.name.toLower();
    if (n == QLatin1String("page") || n == QLatin1String("totalpages"))
        return pageMode ? QLatin1Char('[') + e.name + QLatin1Char(']') : QString();
    if (n == QLatin1String("line"))
        return ctx.line > 0 ? QString::number(ctx.line) : QString();
    if (n == QLatin1String("date"))
        return m_in.today.toString(QStringLiteral("yyyy-MM-dd"));
    if (n == QLatin1String("time"))
        return m_in.now.toString(QStringLiteral("HH:mm:ss"));
    return placeholder;
}

QString Evaluator::fieldText(const RowSet &rows, int row, int c, const QString &format)
{
    const QVariant &val = rows.value(row, c);
    // Only non-null numeric cells use the format directly; any other cell goes through textOut, so
    // a text column holding numbers is still formatted.
    if (!format.isEmpty() && !val.isNull() && RowSet::isNumericType(val.typeId()))
        return displayformat::formatNumber(val.toDouble(), format);
    return textOut(rows.text(row, c), format);
}

int Evaluator::bandColumn(const Expression &e, const DataView *band) const
{
    if (e.kind != Expression::Name || !band || !band->rows)
        return -1;
    // A named data set must be the band's own view, or evaluate would not read this band's row.
    if (!e.dataSet.isEmpty() && view(e.dataSet) != band)
        return -1;
    return band->rows->column(e.name);
}

QString Evaluator::expandText(const QString &s, const RowContext &ctx, bool pageMode) const
{
    if (!s.contains(QLatin1Char('[')))
        return s;
    QString out;
    int from = 0;
    QString error;
    scanExpressions(s, [&](const QString &expr, int start, int length) {
        out += s.mid(from, start - from);
        Expression e;
        QString why;
        // An expression that fails to parse adds nothing, while the text around it is kept.
        if (parseExpression(expr, &e, &why))
            out += evaluate(e, ctx, pageMode);
        from = start + length;
    }, &error);
    return out + s.mid(from);
}

} // namespace report
