/*
 * Reads the first worksheet of an .xls or .xlsx file into a Sheet and can load it into a database
 * table. readFirstSheet sniffs the first bytes and passes the path to the matching reader. toSheet
 * then drops empty cells and rows, takes the first remaining row as column names and the rest as
 * data. loadFirstSheet reads the whole sheet before it touches the database, then replaces the
 * table inside one transaction and rolls back on any failed statement.
 */
#include "platform/spreadsheet.h"

#include "platform/compoundfile.h"
#include "platform/valuetext.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace spreadsheet {

namespace {

QString quoted(const QString &identifier)
{
    // Doubles each inner quote and wraps the result in quotes, so a"b becomes "a""b"; it is used
    // for table and column names alike.
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\""))
        + QLatin1Char('"');
}

bool isEmptyCell(const QVariant &v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

QStringList columnNames(const QVariantList &header, int count)
{
    QStringList names;
    QSet<QString> taken;
    for (int c = 0; c < count; ++c) {
        QString name = valuetext::valueText(header.value(c));
        // An empty caption is named after its 1-based position, so the third column becomes F3.
        if (name.isEmpty())
            name = QStringLiteral("F%1").arg(c + 1);
        // Column names must differ (the database ignores case in them).
        const QString base = name;
        // Duplicates get a counter from 2 upward and are compared without case: captions Name,
        // NAME, Name give Name, NAME2, Name3.
        for (int n = 2; taken.contains(name.toLower()); ++n)
            name = base + QString::number(n);
        taken.insert(name.toLower());
        names << name;
    }
    return names;
}

[[noreturn]] void dbFailed(const QSqlError &err)
{
    throw SheetError(QStringLiteral("导入表无法建立：") + err.text());
}

} // namespace

Sheet readFirstSheet(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("无法打开文件：") + path);
    // Eight bytes are enough for either signature; the chosen reader opens the file again by its
    // path.
    const QByteArray head = f.read(8);
    if (compoundfile::hasSignature(head))
        return readXls(path);
    if (head.startsWith("PK\x03\x04"))
        return readXlsx(path);
    throw SheetError(QStringLiteral("文件不是Excel文件：") + path);
}

void RawSheet::set(int row, int col, const QVariant &value)
{
    // rows[row] creates the row on first use, and the row grows with null cells up to col, so
    // set(0, 3, x) on a new row gives null, null, null, x.
    QVariantList &r = rows[row];
    if (r.size() <= col)
        r.resize(col + 1);
    r[col] = value;
}

QVariant numberValue(double d)
{
    // Below 2^53 every whole double is exact as an integer.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
        return QVariant(qlonglong(d));
    return QVariant(d);
}

bool isDateFormatCode(QString code)
{
    // Quoted text, escaped characters and [colour]/[locale] sections say nothing.
    code.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\\\.|\\[[^\\]]*\\]")));
    // Only the first section decides: "0.00;[Red]yyyy" loses its bracket to become "0.00;yyyy",
    // keeps "0.00", and is no date; "General" holds none of the letters either.
    code = code.section(QLatin1Char(';'), 0, 0).toLower();
    for (QChar c : std::as_const(code))
        if (QStringLiteral("ymdhs").contains(c))
            return true;
    return false;
}

bool isBuiltinDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
        || (id >= 50 && id <= 58);
}

Sheet toSheet(RawSheet raw)
{
    QList<QVariantList> rows;
    int width = 0;
    for (QVariantList &r : raw.rows) {
        // An empty text is an empty cell, whichever way the file holds it.
        for (QVariant &v : r)
            if (!v.isNull() && isEmptyCell(v))
                v = QVariant();
        int last = int(r.size()) - 1;
        // Trailing empty cells are cut, and a row left with nothing is skipped, so blank rows
        // between data vanish instead of becoming rows of nulls.
        while (last >= 0 && isEmptyCell(r[last]))
            --last;
        if (last < 0)
            continue;
        r.resize(last + 1);
        // The widest row sets the column count, and shorter data rows are padded with nulls by
        // appendRow.
        width = qMax(width, last + 1);
        rows << std::move(r);
    }
    Sheet sheet;
    sheet.name = raw.name;
    if (rows.isEmpty())
        return sheet;
    // The first kept row is the header; its captions go through columnNames even when that row is
    // shorter than width.
    sheet.rows.setColumns(columnNames(rows.first(), width));
    sheet.rows.reserveRows(int(rows.size()) - 1);
    for (int i = 1; i < rows.size(); ++i)
        sheet.rows.appendRow(rows[i]);
    sheet.rows.inferNumericColumns();
    return sheet;
}

QString serialDateText(double serial, bool base1904)
{
    // Whole seconds, rounded, so 0.5 days is 12:00:00 and not 11:59:59.
    const qint64 secs = qint64(std::llround(serial * 86400.0));
    // Worked example: 0.75 gives 64800 seconds, day 0 and 18:00:00. In the 1900 system that
    // returns the time alone; in the 1904 system it becomes 1904-01-01 18:00:00.
    const qint64 days = secs / 86400;
    const int dayTime = int(secs % 86400);
    const QTime t = QTime(0, 0).addSecs(dayTime);
    if (days == 0 && !base1904)
        return t.toString(QStringLiteral("hh:mm:ss"));
    // Day 60 of the 1900 system is the 29 February 1900 that never was; counting from
    // 30 December 1899 puts every later day right.
    const QDate base = base1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const QString date = base.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    // A date whose time is midnight prints without a time part.
    return dayTime ? date + QLatin1Char(' ') + t.toString(QStringLiteral("hh:mm:ss")) : date;
}

QString tableNameFor(const QString &sheetName)
{
    QString name;
    for (QChar c : sheetName)
        if (!QStringLiteral("[]:*?/\\'\"`").contains(c) && c.isPrint())
            name += c;
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Sheet1");
    return name + QLatin1Char('$');
}

QString loadFirstSheet(const QString &path, QSqlDatabase db)
{
    Sheet sheet = readFirstSheet(path);
    const QString table = tableNameFor(sheet.name);
    const RowSet &rows = sheet.rows;
    // An empty sheet still gives a table (of one column) so the importers' select runs
    // and finds no rows.
    const QStringList names = rows.columnCount() ? rows.columnNames() : QStringList{QStringLiteral("F1")};
    QStringList cols, marks;
    for (const QString &n : names) {
        cols << quoted(n);   // no declared type: each value keeps the type it was read with
        marks << QStringLiteral("?");
    }
    if (!db.transaction())
        dbFailed(db.lastError());
    QSqlQuery q(db);
    // The three steps short-circuit, so the first one that fails leaves its error in q.
    const bool ok = q.exec(QStringLiteral("drop table if exists ") + quoted(table))
        && q.exec(QStringLiteral("create table %1 (%2)").arg(quoted(table), cols.join(QLatin1Char(','))))
        && q.prepare(QStringLiteral("insert into %1 values (%2)").arg(quoted(table), marks.join(QLatin1Char(','))));
    if (!ok) {
        // The error is taken before rollback, so the message reports the statement that failed.
        const QSqlError err = q.lastError();
        db.rollback();
        dbFailed(err);
    }
    for (int r = 0; r < rows.rowCount(); ++r) {
        // Values are bound by position, one per column, to match the ? marks of the prepared
        // insert.
        for (int c = 0; c < rows.columnCount(); ++c)
            q.bindValue(c, rows.value(r, c));
        if (!q.exec()) {
            const QSqlError err = q.lastError();
            db.rollback();
            dbFailed(err);
        }
    }
    if (!db.commit())
        dbFailed(db.lastError());
    return table;
}

} // namespace spreadsheet
