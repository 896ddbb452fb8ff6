#include "platform/spreadsheet/spreadsheet.h"

#include "platform/data/valuetext.h"
#include "platform/spreadsheet/compoundfile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace spreadsheet {

namespace {

QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\""))
        + QLatin1Char('"');
}

bool isEmptyCell(const QVariant &v)
{
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// The text without the characters no name may hold, and those given: NUL (a caption's
// "_x0000_", which ends an SQL statement early) and the other control characters but tab
// and line breaks, and half of a surrogate pair (not text at all). Everything else stays
// as the sheet shows it: a caption "ABC" line break "DEF" is that column's name, and so is
// one in a private-use font character.
QString printableName(const QString &text, QStringView dropped = {})
{
    QString name;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char16_t c = text[i].unicode();
        const bool control = text[i].category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r';
        if (pair)
            name += text.mid(i++, 2);
        else if (!control && !text[i].isSurrogate() && !dropped.contains(text[i]))
            name += text[i];
    }
    return name;
}

QStringList columnNames(const QVariantList &header, int count)
{
    QStringList names;
    QSet<QString> taken;
    for (int c = 0; c < count; ++c) {
        QString name = printableName(valuetext::valueText(header.value(c)));
        if (name.isEmpty())
            name = QStringLiteral("F%1").arg(c + 1);
        // Column names must differ (the database ignores case in them).
        const QString base = name;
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

void refuseFile(const regularfile::File &file, const QString &path)
{
    switch (file.fault()) {
    case regularfile::Fault::NotRegular:
        throw SheetError(QStringLiteral("所选的导入文件不是普通文件（而是管道、设备等），不能导入：") +
                             QDir::toNativeSeparators(path),
                         SheetError::NotFile);
    case regularfile::Fault::TooLarge:
        limitExceeded(QStringLiteral("文件超过了%1MB的上限").arg(limits::fileBytes >> 20), path);
    default:
        throw SheetError(QStringLiteral("无法打开文件：") + path);
    }
}

std::unique_ptr<regularfile::File> openWorkbook(const QString &path)
{
    auto file = std::make_unique<regularfile::File>(path, limits::fileBytes);
    if (file->fault() != regularfile::Fault::None)
        refuseFile(*file, path);
    return file;
}

RawSheet readCells(const QString &path, RawSheet::Keep keep)
{
    const std::unique_ptr<regularfile::File> file = openWorkbook(path);
    const QByteArray head = file->device().read(8);
    if (compoundfile::hasSignature(head))
        return readXlsCells(*file, path, keep);
    if (head.startsWith("PK\x03\x04"))
        return readXlsxCells(*file, path, keep);
    throw SheetError(QStringLiteral("文件不是Excel文件：") + path);
}

RawSheet readXlsCells(const QString &path, RawSheet::Keep keep)
{
    return readXlsCells(*openWorkbook(path), path, keep);
}

RawSheet readXlsxCells(const QString &path, RawSheet::Keep keep)
{
    return readXlsxCells(*openWorkbook(path), path, keep);
}

Sheet readFirstSheet(const QString &path)
{
    return guarded(path, [&] { return toSheet(readCells(path)); });
}

Sheet readXls(const QString &path)
{
    return guarded(path, [&] { return toSheet(readXlsCells(path)); });
}

Sheet readXlsx(const QString &path)
{
    return guarded(path, [&] { return toSheet(readXlsxCells(path)); });
}

void limitExceeded(const QString &what, const QString &path)
{
    throw SheetError(what + QStringLiteral("，不能导入：") + path, SheetError::Limit);
}

QString tooManyCells()
{
    return QStringLiteral("工作表超过了%1个单元格（行数×列数）的上限").arg(limits::cells);
}

void RawSheet::set(int row, int col, const QVariant &value)
{
    if (isEmptyCell(value))
        return;
    if (col >= limits::columns)
        limitExceeded(QStringLiteral("工作表超过了%1列的上限").arg(limits::columns), m_path);
    if (row >= limits::rows)
        limitExceeded(QStringLiteral("工作表超过了%1行的上限").arg(limits::rows), m_path);
    if (m_count++ >= limits::cells)
        limitExceeded(tooManyCells(), m_path);
    if (value.typeId() == QMetaType::QString) {
        m_textBytes += qint64(value.toString().size()) * qint64(sizeof(QChar));
        if (m_textBytes > limits::textBytes)
            limitExceeded(QStringLiteral("工作表中的文字合计超过了%1MB的上限").arg(limits::textBytes >> 20), m_path);
    }
    m_width = qMax(m_width, col + 1);
    if (size_t(row) >= m_rowSeen.size())
        m_rowSeen.resize(size_t(row) + 1);
    if (!m_rowSeen[size_t(row)]) {
        m_rowSeen[size_t(row)] = true;
        ++m_rows;
    }
    if (m_keep == Keep::Captions && !m_cells.empty()) {
        // The cells kept so far all stand in the first row met that holds a value.
        const int first = m_cells.front().row;
        if (row > first)
            return;
        if (row < first)
            m_cells.clear();
    }
    m_cells.push_back({row, col, value});
}

void RawSheet::finish()
{
    const auto before = [](const Cell &a, const Cell &b) { return a.row != b.row ? a.row < b.row : a.col < b.col; };
    // Workbooks keep their cells in order; sorting (and its buffer) is for those that don't.
    if (!std::is_sorted(m_cells.begin(), m_cells.end(), before))
        std::stable_sort(m_cells.begin(), m_cells.end(), before);
    // A place read twice keeps its last value.
    size_t kept = 0;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        if (kept > 0 && m_cells[kept - 1].row == m_cells[i].row && m_cells[kept - 1].col == m_cells[i].col)
            m_cells[kept - 1] = std::move(m_cells[i]);
        else if (kept++ != i)
            m_cells[kept - 1] = std::move(m_cells[i]);
    }
    m_cells.resize(kept);
    if (m_rows * m_width > limits::cells)
        limitExceeded(tooManyCells(), m_path);
}

QVariant numberValue(double d)
{
    // Below 2^53 every whole double is exact as an integer.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
        return QVariant(qlonglong(d));
    return QVariant(d);
}

Shape shapeOfFormatCode(QString code)
{
    // Quoted text, escaped characters, padding ("_)") and fill ("*-") say nothing; only the
    // first section (positive numbers) counts.
    static const QRegularExpression literal(QStringLiteral("\"[^\"]*\"|\\\\.|_.|\\*."));
    code.remove(literal);
    code = code.section(QLatin1Char(';'), 0, 0).toLower();
    // [h], [mm], [ss]: a duration, which the number says as it is.
    static const QRegularExpression elapsed(QStringLiteral("\\[(h+|m+|s+)\\]"));
    if (code.contains(elapsed))
        return Shape::Number;
    // [Red], [$-804] and the like say nothing either, nor AM/PM (whose "m" is no month).
    static const QRegularExpression noise(QStringLiteral("\\[[^\\]]*\\]|am/pm|a/p"));
    code.remove(noise);
    const auto has = [&](char c) { return code.contains(QLatin1Char(c)); };
    if (has('y') || has('d'))
        return Shape::Date;
    if (has('h') || has('s'))
        return Shape::Time;   // "m" beside them is minutes
    return has('m') ? Shape::Date : Shape::Number;   // "mmm" alone is a month
}

Shape shapeOfBuiltinFormat(int id)
{
    // 14-17 and 22 the dates of every locale, 18-21 and 45, 47 times, 46 "[h]:mm:ss";
    // 27-36 and 50-58 the dates and times of the East Asian locales.
    switch (id) {
    case 14: case 15: case 16: case 17: case 22:
    case 27: case 28: case 29: case 30: case 31: case 36:
    case 50: case 51: case 52: case 53: case 54: case 57: case 58:
        return Shape::Date;
    case 18: case 19: case 20: case 21: case 45: case 47:
    case 32: case 33: case 34: case 35: case 55: case 56:
        return Shape::Time;
    default:
        return Shape::Number;
    }
}

namespace {

// The sheet as a table: the first row with a value names the columns (no names for an
// empty sheet), every later row with a value is a row of data.
QStringList headerOf(const RawSheet &raw)
{
    const std::vector<RawSheet::Cell> &cells = raw.cells();
    if (cells.empty())
        return {};
    QVariantList header(raw.width());
    for (auto c = cells.begin(); c != cells.end() && c->row == cells.front().row; ++c)
        header[c->col] = c->value;
    return columnNames(header, raw.width());
}

// Calls f(begin, end) with the cells of each data row.
template<typename F>
void eachDataRow(const RawSheet &raw, F f)
{
    const std::vector<RawSheet::Cell> &cells = raw.cells();
    auto c = cells.begin();
    while (c != cells.end() && c->row == cells.front().row)
        ++c;
    while (c != cells.end()) {
        const auto begin = c;
        while (c != cells.end() && c->row == begin->row)
            ++c;
        f(begin, c);
    }
}

} // namespace

QStringList readCaptions(const QString &path)
{
    return guarded(path, [&] {
        RawSheet raw = readCells(path, RawSheet::Keep::Captions);
        raw.finish();
        return headerOf(raw);
    });
}

Sheet toSheet(RawSheet raw)
{
    raw.finish();
    Sheet sheet;
    sheet.name = raw.name;
    const QStringList names = headerOf(raw);
    if (names.isEmpty())
        return sheet;
    sheet.rows.setColumns(names);
    eachDataRow(raw, [&](auto begin, auto end) {
        QVariantList row(raw.width());
        for (auto c = begin; c != end; ++c)
            row[c->col] = c->value;
        sheet.rows.appendRow(row);
    });
    sheet.rows.inferNumericColumns();
    return sheet;
}

QVariant numberCell(double d, Shape shape, bool base1904)
{
    if (!std::isfinite(d))
        return {};
    if (shape == Shape::Number || d < 0)
        return numberValue(d);
    // Whole seconds, rounded, so 0.5 days is 12:00:00 and not 11:59:59.
    const qint64 secs = qint64(std::llround(d * 86400.0));
    const qint64 days = secs / 86400;
    // 9999-12-31, the last day a spreadsheet program shows.
    if (days > (base1904 ? 2957003 : 2958465))
        return numberValue(d);
    const QString time = QTime(0, 0).addSecs(int(secs % 86400)).toString(QStringLiteral("hh:mm:ss"));
    if (shape == Shape::Time || (days == 0 && !base1904))
        return time;
    // Day 60 of the 1900 system is the 29 February 1900 that never was; counting from
    // 30 December 1899 puts every later day right.
    const QDate base = base1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const QString date = base.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    return secs % 86400 ? date + QLatin1Char(' ') + time : date;
}

QString tableNameFor(const QString &sheetName)
{
    QString name = printableName(sheetName, u"[]:*?/\\'\"`");
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Sheet1");
    return name + QLatin1Char('$');
}

namespace {

// Creates the sheet's table in db and inserts its rows straight from the cells read, a
// place without a value bound as NULL.
QString loadCells(const RawSheet &raw, QSqlDatabase db)
{
    const QString table = tableNameFor(raw.name);
    const QStringList names = headerOf(raw);
    // An empty sheet still gives a table (of one column) so the importers' select runs
    // and finds no rows.
    QStringList cols, marks;
    for (const QString &n : names.isEmpty() ? QStringList{QStringLiteral("F1")} : names) {
        cols << quoted(n);   // no declared type: each value keeps the type it was read with
        marks << QStringLiteral("?");
    }
    if (!db.transaction())
        dbFailed(db.lastError());
    QSqlQuery q(db);
    const auto failed = [&] {
        const QSqlError err = q.lastError();
        db.rollback();
        dbFailed(err);
    };
    if (!q.exec(QStringLiteral("drop table if exists ") + quoted(table))
        || !q.exec(QStringLiteral("create table %1 (%2)").arg(quoted(table), cols.join(QLatin1Char(','))))
        || !q.prepare(QStringLiteral("insert into %1 values (%2)").arg(quoted(table), marks.join(QLatin1Char(',')))))
        failed();
    eachDataRow(raw, [&](auto begin, auto end) {
        for (int c = 0; c < names.size(); ++c)
            q.bindValue(c, QVariant());
        // A flag goes in as its text: SQLite would keep it as the number 1 or 0.
        for (auto c = begin; c != end; ++c)
            q.bindValue(c->col, c->value.typeId() == QMetaType::Bool ? QVariant(valuetext::valueText(c->value))
                                                                      : c->value);
        if (!q.exec())
            failed();
    });
    if (!db.commit())
        dbFailed(db.lastError());
    return table;
}

} // namespace

QString loadFirstSheet(const QString &path, QSqlDatabase db)
{
    return guarded(path, [&] {
        RawSheet raw = readCells(path);
        raw.finish();
        return loadCells(raw, db);
    });
}

} // namespace spreadsheet
