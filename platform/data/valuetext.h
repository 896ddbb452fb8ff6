#pragma once
// The text form of a value read from a database, the same on every backend: "" for NULL,
// "True"/"False" for flags, numbers in plain decimal form ("5.5", "20", never "5.500000"
// or "2e+06").

#include <QString>
#include <QVariant>

namespace valuetext {

QString valueText(const QVariant &v, bool isFlag = false);
QString numberText(double d);
// A decimal text of the server ("5.500000", "-0.000000") in plain form ("5.5", "0").
QString plainDecimal(QString s);

} // namespace valuetext
