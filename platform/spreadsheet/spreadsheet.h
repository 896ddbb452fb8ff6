#pragma once
// Reading spreadsheets for the imports: the first worksheet (in workbook order; chart,
// dialog and macro sheets are passed by) of an .xls file (our own BIFF8 reader over
// compoundfile) or an .xlsx file (minizip + QXmlStreamReader). The first non-empty row
// gives the column names (an empty caption becomes "F" + its column number); the rows
// below are the data. Cells come as the spreadsheet program shows them, the same from
// both formats: numbers as numbers (5 reads "5", not "5.0"), texts as typed ("001" stays
// "001"; the .xlsx escapes of characters XML cannot carry, "_x000D_", decoded), booleans
// as flags (their text "True" and "False", so a number column refuses them like any
// text), formulas as their last computed value, errors, empty texts and empty cells as
// NULL. A number under a date format reads "yyyy-MM-dd" (with " hh:mm:ss" when it carries
// a time; a serial below one day in the 1900 system, which names no day, reads as the
// time alone), under a time-of-day format "hh:mm:ss", in either date system; a number no
// date can show (below 0, past 9999-12-31) reads as the number, and so does every
// elapsed-time format ("[h]:mm:ss", "[mm]:ss": a duration, not a moment). Whole numbers
// come as integers so they stay "5" in SQL too. Rows with no value at all are skipped, so
// an empty sheet has no rows.
//
// The file chosen is opened once, as platform/data/regularfile opens it: a regular file
// only, without waiting (a named pipe in its place never holds the program), up to
// limits::fileBytes; everything is read from that one descriptor. The format is taken
// from the file's first bytes, not its name, so a workbook saved with the wrong extension
// still reads; anything else fails with SheetError.
//
// Files come from outside, so the reader has limits (below), each checked before the
// memory for it is taken: a file beyond one is refused with a message that names the
// limit. Memory follows the cells that hold a value, not how far apart they stand. Every
// failure, running out of memory included, leaves the reader as a SheetError.
//
// loadFirstSheet puts the sheet into a database connection (the in-memory SQLite of the
// import connection) as a table named after the sheet plus "$" ("Sheet1$"). SQLite takes
// square brackets as identifier quotes, so the importers' "select * from [Sheet1$]"
// runs as written. Characters that cannot stand in a sheet name ([ ] : * ? / \ and quote
// marks) are dropped from the table name, so the name is always safe between brackets.

#include "platform/data/regularfile.h"
#include "platform/data/rowset.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

namespace spreadsheet {

// What the reader takes at most.
namespace limits {
constexpr int columns = 256;                        // more than any import template uses
constexpr int rows = 1000000;
constexpr qint64 dataBytes = 200LL * 1024 * 1024;   // an .xls file; an .xlsx's parts unpacked
constexpr qint64 fileBytes = dataBytes;             // the file chosen, either format
constexpr qint64 cells = 10000000;                  // rows x columns of the table
// The text of all cells together, as the table will hold it: one shared string named by
// many cells counts once per cell, since each cell becomes its own copy in the table
// (loadFirstSheet; readFirstSheet's cells share it, but the limit is the same).
constexpr qint64 textBytes = dataBytes;
} // namespace limits

class SheetError : public std::runtime_error
{
public:
    // Unreadable: not a workbook, or a broken one. Limit: a readable file beyond one of
    // the limits, or too large for the memory there is; the message says which. NotFile:
    // what was chosen is no regular file (a pipe, a device, a folder).
    enum Kind { Unreadable, Limit, NotFile };
    explicit SheetError(const QString &message, Kind kind = Unreadable)
        : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind) {}
    const QString &message() const { return m_message; }
    bool isLimit() const { return m_kind == Limit; }
    // Whether the message tells the operator more than "not a workbook".
    bool saysWhy() const { return m_kind != Unreadable; }

private:
    QString m_message;
    Kind m_kind;
};

struct Sheet {
    QString name;
    RowSet rows;
};

// Reads the first sheet; throws SheetError for a missing, foreign, broken or
// password-protected file. A text named by many cells (one shared string) is held once:
// the cells share it.
Sheet readFirstSheet(const QString &path);
// The first sheet's column names alone, as readFirstSheet names them: the rows below are
// read past (within the same limits) but not kept. Throws as readFirstSheet.
QStringList readCaptions(const QString &path);
Sheet readXls(const QString &path);
Sheet readXlsx(const QString &path);

// The table name a sheet loads under ("Sheet1" -> "Sheet1$").
QString tableNameFor(const QString &sheetName);
// Reads the first sheet and creates its table in db (replacing one of the same name);
// returns the table name. Nothing is created when reading fails.
QString loadFirstSheet(const QString &path, QSqlDatabase db);

// --- shared by the two readers ---
// The cells of one sheet that hold a value, with their places, in the order read.
class RawSheet
{
public:
    struct Cell {
        int row;
        int col;
        QVariant value;
    };
    // All: every cell. Captions: only the cells of the first row that holds a value (the
    // others are still counted against the limits, and widen the table as they do when
    // kept, so the captions are the names the whole sheet gets).
    enum class Keep { All, Captions };
    explicit RawSheet(const QString &path, Keep keep = Keep::All) : m_path(path), m_keep(keep) {}

    QString name;
    // Keeps a cell's value (an empty text or NULL is no value and is dropped). A place
    // beyond the row or column limit, more cells than a table may hold, or more text
    // than the text limit, throws.
    void set(int row, int col, const QVariant &value);
    // Sorts the cells by row and column, keeping the last value read for a place, and
    // checks that the table they make (rows x widest row) stays within the limit.
    void finish();
    const std::vector<Cell> &cells() const { return m_cells; }
    // The widest row of every cell read, kept or not.
    int width() const { return m_width; }
    const QString &path() const { return m_path; }

private:
    QString m_path;
    Keep m_keep;
    std::vector<Cell> m_cells;
    qint64 m_count = 0;
    int m_width = 0;
    qint64 m_textBytes = 0;
    std::vector<bool> m_rowSeen;   // the rows that hold a value, kept or not
    qint64 m_rows = 0;
};
// Throws the SheetError of a limit passed: what, then "，不能导入：" and the file.
[[noreturn]] void limitExceeded(const QString &what, const QString &path);
QString tooManyCells();   // the words for the cells limit
// The chosen file, open for reading (see the top); throws SheetError when it is missing,
// unreadable, no regular file or larger than limits::fileBytes.
std::unique_ptr<regularfile::File> openWorkbook(const QString &path);
// Throws the SheetError of the file's fault (one that is not None).
[[noreturn]] void refuseFile(const regularfile::File &file, const QString &path);
RawSheet readCells(const QString &path, RawSheet::Keep keep = RawSheet::Keep::All);   // by the first bytes
RawSheet readXlsCells(const QString &path, RawSheet::Keep keep = RawSheet::Keep::All);
RawSheet readXlsxCells(const QString &path, RawSheet::Keep keep = RawSheet::Keep::All);
// The same from the file openWorkbook opened (path names it in messages).
RawSheet readXlsCells(regularfile::File &file, const QString &path, RawSheet::Keep keep);
RawSheet readXlsxCells(regularfile::File &file, const QString &path, RawSheet::Keep keep);
Sheet toSheet(RawSheet raw);
// Runs f; running out of memory on the way becomes a SheetError naming the file.
template<typename F>
auto guarded(const QString &path, F f) -> decltype(f());
// A number cell's value: an integer when it is a whole number, else the double.
QVariant numberValue(double d);
// What a number format shows a number as: a date (with or without its time), a time of
// day alone, or the number (every other format, elapsed times included).
enum class Shape { Number, Date, Time };
// By a format code ("yyyy-mm-dd", "[h]:mm:ss"), or by a built-in format number.
Shape shapeOfFormatCode(QString code);
Shape shapeOfBuiltinFormat(int id);
// A number cell as the top says: NULL for a value that is no finite number, the date or
// time text when the shape asks for one and the value is a date, else numberValue.
QVariant numberCell(double d, Shape shape, bool base1904);

template<typename F>
auto guarded(const QString &path, F f) -> decltype(f())
{
    try {
        return f();
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) {
    }
    throw SheetError(QStringLiteral("文件太大，内存不足，不能读取：") + path, SheetError::Limit);
}

} // namespace spreadsheet
