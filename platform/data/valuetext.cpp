/*
 * Turns database values into the texts grids and reports show: NULL as an empty string, flags and
 * bools as "True"/"False", doubles through numberText so no exponent appears, and server decimal
 * texts trimmed by plainDecimal.
 */
#include "platform/data/valuetext.h"

namespace valuetext {

QString numberText(double d)
{
    // -0 compares equal to 0 and gives "0" too.
    if (d == 0)
        return QStringLiteral("0");
    QString s = QString::number(d, 'g', 15);
    // 'g' with 15 digits writes 0.00001 as "1e-05"; the fixed form "0.000010000000000" is then
    // trimmed to "0.00001".
    if (s.contains(QLatin1Char('e')) || s.contains(QLatin1Char('E'))) {
        s = QString::number(d, 'f', 15);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
    }
    return s;
}

QString valueText(const QVariant &v, bool isFlag)
{
    if (!v.isValid() || v.isNull())
        return QString();
    if (isFlag) {
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        const QString t = v.toString().trimmed();
        // A flag is off only for an empty text, "0" or "false" in any case; any other text is on.
        const bool on = !(t.isEmpty() || t == QLatin1String("0") || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
        return on ? QStringLiteral("True") : QStringLiteral("False");
    }
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

QString plainDecimal(QString s)
{
    s = s.trimmed();
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // "-0.000000" trims to "-0", shown as "0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

} // namespace valuetext
