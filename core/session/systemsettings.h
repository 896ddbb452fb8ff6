#pragma once
// The company data and the system parameters that the settings window edits, read and
// written without a window.

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace settings {

// What a parameter column holds on the window.
enum class Kind {
    Flag,     // check box or radio button: bool
    Choice,   // list: the item index, int
    Digit,    // one-digit number edit: int
    Text      // single-line edit: QString
};

struct Field {
    const char *control;   // object name of the window's control
    const char *column;    // column of jxc_xtcs
    Kind kind;
};

// The 30 parameter columns of the window, in the window's order.
const QList<Field> &fields();
// The payment settings, which only the administrator role sees and changes.
bool isPaymentColumn(const QString &column);

struct Values {
    QString c_name, c_jc, c_tele, c_address;
    // Parameter column -> value of its kind. A column left out keeps its stored value.
    QHash<QString, QVariant> params;
};

// From the first rows of jxc_company and jxc_xtcs: NULL flags unchecked, NULL choices and
// numbers 0, NULL texts empty.
Values load();

// The company name or short name is empty (after trimming): the message to show, nothing
// written. Otherwise company data and parameters are written in one transaction (a missing
// row is added), the session's parameters are reloaded, and empty text comes back.
// Without the payment right (`paymentSettings` false) the payment columns keep their
// stored values whatever `values` holds. Every column not among `values.params`,
// cs_employdate among them, keeps its value.
QString save(const Values &values, bool paymentSettings);

// The parameter row back to the defaults of a new database, keeping the schema date
// (else the next login would upgrade again, appending rights once more); then the
// session's parameters are reloaded. The company data stay.
void restoreDefaults();

// The texts as stored: trimmed, sanitised, cut to the column's length.
QString companyName(const QString &typed);
QString companyShortName(const QString &typed);
QString companyTele(const QString &typed);
QString companyAddress(const QString &typed);

} // namespace settings
