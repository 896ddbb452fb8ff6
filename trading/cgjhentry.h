#pragma once
// The purchase receipt being entered, without the window: barcode entry, the amount due
// and the save.

#include <QDate>
#include <QString>
#include <optional>

namespace cgjh {

// What a scanned code stands for: the goods, the unit the line is in, its factor to the
// base unit and its default purchase price.
struct Scanned {
    QString goodsSn;
    QString unit;
    double factor = 1;
    double price = 0;
};

// Goods number, barcode, or (with auxiliary units on) a unit's or an extra barcode.
std::optional<Scanned> findBarcode(const QString &code);
// Writes one line of quantity 1 at the default price for the scanned code.
void insertScannedLine(const QString &number, const Scanned &s, const QString &code);
// Finds the code and adds its line under the entry number, checked first (see
// docframe/docentry.h). Returns the number the line went under; nothing when no goods
// matches the code.
std::optional<QString> addScannedLine(const QString &number, const QDate &date, const QString &code);

// The amount due: the sum of the amounts of every line of the number, all operators',
// without the discount goods; empty text when there are none.
QString dueText(const QString &number);

struct Header {
    QString number;
    QDate date;
    QString supplierSn;
    double due = 0;
    double paid = 0;
    int jsfs = 1;
    QString note;
};

// Writes the pending receipt in one transaction: the header (the paid amount rounded to
// 2 places with cs_zjews on), the discount balancing of index 0 when paid differs from
// due (with cs_xsjgts "0" the lines carry it and the amount due becomes the amount paid),
// and, when the save does not audit (writeLog), the log line for `lines` goods. Returns
// the paid amount as stored.
double save(const Header &h, int lines, bool writeSaveLog);

// After the lines of a pending receipt changed: the amount due from its lines without
// the discount line; the amount paid from all lines (the discount line included) unless
// the receipt settles by its amount paid (j_jsfs 1) and cs_cgje is on.
void updateCheckShdjYfje(const QString &number);

} // namespace cgjh
