#pragma once
// Number display patterns of the grids and edits: "￥,0.00;-￥,0.00", "#0.00;-#.00", "#;-#".
// A positive and a negative section separated by ";" (an optional third for zero);
// "0" forces a digit, "#" shows one only when significant, "," anywhere before the point
// groups thousands, "." is the decimal point, anything else is copied (the "￥", the "-").
// Values are rounded half away from zero to the section's decimals.

#include <QString>

namespace displayformat {

QString formatNumber(double value, const QString &pattern);
// Decimal places a pattern shows (of its positive section).
int decimalsOf(const QString &pattern);
// Half away from zero on the decimal the value reads as (to 15 significant digits), so
// 1.005 gives 1.01 and -1.005 gives -1.01; the same figures as dialect::round in SQL.
double roundHalfAway(double value, int places);
// The pattern as a spreadsheet's number format code, so that an exported figure reads in
// the workbook as on the screen: "￥,0.00;-￥,0.00" gives "\"￥\"#,##0.00;-\"￥\"#,##0.00".
QString spreadsheetFormat(const QString &pattern);

} // namespace displayformat
