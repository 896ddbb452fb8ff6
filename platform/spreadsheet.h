#pragma once
// Reading spreadsheets for the imports: the first worksheet (in workbook order) of an .xls
// file (our own BIFF8 reader over compoundfile) or an .xlsx file (minizip +
// QXmlStreamReader). The first non-empty row
// gives the column names (an empty caption becomes "F" + its column number); the rows
// below are the data. Cells come as the importers expect their text: numbers as numbers
// (5 reads "5", not "5.0"), texts as typed ("001" stays "001"), dates as "yyyy-MM-dd"
// (with " hh:mm:ss" when they carry a time), booleans as 1 and 0, formulas as their last
// computed value, errors, empty texts and empty cells as NULL. Whole numbers come as
// integers so they stay "5" in SQL too. Rows with no value at all are skipped, so an
// empty sheet has no rows.
//
// The format is taken from the file's first bytes, not its name, so a workbook saved
// with the wrong extension still reads; anything else fails with SheetError.
//
// loadFirstSheet puts the sheet into a database connection (the in-memory SQLite of the
// import connection) as a table named after the sheet plus "$" ("Sheet1$"). SQLite takes
// square brackets as identifier quotes, so the importers' "select * from [Sheet1$]"
// runs as written. Characters that cannot stand in a sheet name ([ ] : * ? / \ and quote
// marks) are dropped from the table name, so the name is always safe between brackets.

#include "platform/rowset.h"

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <stdexcept>

namespace spreadsheet {

class SheetError : public std::runtime_error
{
public:
    explicit SheetError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

struct Sheet {
    QString name;
    RowSet rows;
};

// Reads the first sheet; throws SheetError for a missing, foreign, broken or
// password-protected file.
Sheet readFirstSheet(const QString &path);
Sheet readXls(const QString &path);
Sheet readXlsx(const QString &path);

// The table name a sheet loads under ("Sheet1" -> "Sheet1$").
QString tableNameFor(const QString &sheetName);
// Reads the first sheet and creates its table in db (replacing one of the same name);
// returns the table name. Nothing is created when reading fails.
QString loadFirstSheet(const QString &path, QSqlDatabase db);

// --- shared by the two readers ---
// Cells of one sheet as read, by row number (rows may be ragged, cells come in any order).
struct RawSheet {
    QString name;
    QMap<int, QVariantList> rows;
    void set(int row, int col, const QVariant &value);
};
Sheet toSheet(RawSheet raw);
// A number cell's value: an integer when it is a whole number, else the double.
QVariant numberValue(double d);
// Whether a number format shows a date or time: a format code ("yyyy-mm-dd"), or one of
// the built-in format numbers.
bool isDateFormatCode(QString code);
bool isBuiltinDateFormat(int id);
// A date serial number of the workbook as text ("yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss",
// "hh:mm:ss" for a time of day alone).
QString serialDateText(double serial, bool base1904);

} // namespace spreadsheet
