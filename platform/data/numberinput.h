#pragma once
// The one reader of a number that comes from outside: a spreadsheet cell of any import,
// a typed field, a setting. QString::toDouble alone accepts "inf", "nan" and "1e999"
// (as infinity), which would post infinite or NaN stock; and a value the server's
// NUMERIC(28,6) columns cannot hold fails there with the driver's own words. So a number
// is taken only when it is finite and fits an amount column on both backends.

#include <QString>
#include <optional>

namespace numberinput {

// Largest magnitude an amount, price or quantity column holds on every backend:
// 28 digits with 6 decimals leave 22 before the point.
inline constexpr double kColumnLimit = 1e22;
// Integer digits a typed amount may have: enough for any shop, and a price times a
// quantity of this size still fits a column.
inline constexpr int kTypedIntegerDigits = 11;

enum class Verdict { Ok, Empty, NotANumber, OutOfRange };

struct Parsed {
    Verdict verdict = Verdict::Empty;
    double value = 0;
    bool ok() const { return verdict == Verdict::Ok; }
};

// Trimmed text in C-locale decimal form ("12", "-0.5", "1e3"); finite and within
// kColumnLimit, else the verdict says why.
Parsed parse(const QString &text);
// The value when parse() is Ok.
std::optional<double> number(const QString &text);
// Whether a computed value (a price times a quantity) still fits a column.
bool fits(double value);

} // namespace numberinput
