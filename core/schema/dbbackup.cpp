#include "core/schema/dbbackup.h"

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/sqlitehandle.h"
#include "core/database/dbsettings.h"
#include "core/database/transaction.h"
#include "core/schema/indexcheck.h"
#include "core/schema/schema.h"
#include "core/schema/seed.h"
#include "core/schema/sqliteimage.h"
#include "core/schema/upgrade.h"
#include "core/schema/valuefit.h"
#include "platform/data/durablefile.h"
#include "platform/system/privatefolder.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <sqlite3.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbbackup {

namespace {

const QString notOurs = QStringLiteral("所选文件不是本系统的备份文件，不能恢复！");
const QString damaged = QStringLiteral("备份文件已损坏，不能恢复！");

QString notRegularFile(const QString &path)
{
    return QStringLiteral("所选的恢复文件不是普通文件（而是管道、设备等），不能恢复：") + QDir::toNativeSeparators(path);
}

// Where a restore of the books dbFile stages its work beside the databases: the copy of
// the backup file that is checked and loaded (a file under data/), the new books being
// loaded, and the books that stood in place until the restored ones have been opened.
struct RestoreNames {
    explicit RestoreNames(const QString &dbFile)
        : stagedName(dbFile + QStringLiteral(".restore")),
          staged(apppaths::dataDir() + stagedName),
          loaded(QFileInfo(dbFile).completeBaseName() + QStringLiteral("_restore.mdb")),
          kept(QFileInfo(dbFile).completeBaseName() + QStringLiteral("_keep.mdb"))
    {
    }
    QString stagedName;   // as a database file name under data/
    QString staged;
    QString loaded;
    QString kept;
};

// The server lock a restore holds while it loads the books `loaded` (a file name as
// RestoreNames::loaded), named after their server database.
QString loadingLockName(const QString &loaded)
{
    return QStringLiteral("restore ") + DbSettings::current().serverDatabaseName(loaded);
}

// A SQLite file outside the data folder (a backup being written or checked), on a
// connection of its own that goes when the scope ends.
class SqliteFile
{
public:
    // ReadWrite: a file of our own (a backup being written), each commit synced. Scratch:
    // a file of our own that is nobody's until its writer syncs it and gives it its name,
    // written without a journal or a sync. ReadOnly: see below. OwnCopy: our copy of a file
    // from outside, untrusted like ReadOnly; writable only so that SQLite takes in the
    // write-ahead log or journal that came with it, and a restore builds an index again.
    enum Mode { ReadWrite, Scratch, ReadOnly, OwnCopy };
    SqliteFile(const QString &connName, const QString &path, Mode mode = ReadWrite) : m_name(connName)
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        if (mode == ReadOnly) {
            // A file of our own that nothing else writes (or the chosen file without a log
            // beside it, read once only to refuse it early): read as it stands, with no
            // lock and no write-ahead files beside it, whatever journal mode it names.
            d.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
                              QStringLiteral("?mode=ro&immutable=1"));
            d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        } else {
            d.setDatabaseName(path);
            d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        }
        m_open = d.open();
        // A backup told written is on the disk (the books' own connections do the same).
        if (m_open && mode == ReadWrite)
            m_open = QSqlQuery(d).exec(QStringLiteral("PRAGMA synchronous=FULL"));
        if (m_open && mode == Scratch) {
            QSqlQuery q(d);
            m_open = q.exec(QStringLiteral("PRAGMA journal_mode=OFF")) && q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        }
        if (m_open && (mode == ReadOnly || mode == OwnCopy)) {
            // Nothing the file declares runs with more than plain reading rights (functions
            // in its schema), and, read only, nothing is written to it.
            QSqlQuery q(d);
            m_open = q.exec(QStringLiteral("PRAGMA trusted_schema=OFF")) &&
                     (mode != ReadOnly || q.exec(QStringLiteral("PRAGMA query_only=ON")));
        }
    }
    ~SqliteFile()
    {
        {
            QSqlDatabase d = QSqlDatabase::database(m_name, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    const QString &name() const { return m_name; }

private:
    QString m_name;
    bool m_open = false;
};

const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A backup is written into a temporary file beside its target, renamed over the target
// when complete. The file is the owner's alone from its first byte, and its writer holds
// an flock on it for the whole write: a temporary file that nobody holds was left by a
// backup cut off half-way (the program killed, the machine off), and goes before the next
// backup into its folder (removeBackupLeftovers), with the journal files SQLite keeps
// beside it. flock, not fcntl: SQLite's own fcntl locks on the file stay apart from it.
const QString tempSuffix = QStringLiteral(".tmp");
const QStringList journalSuffixes = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

class BackupTemp
{
public:
    // Throws DbError(failure + path) when the file cannot be made.
    BackupTemp(const QString &path, const QString &failure)
    {
        const QByteArray name = QFile::encodeName(path);
        // A cleaner may remove the new file between its making and its lock; then it is
        // made again.
        for (int attempt = 0; attempt < 3 && m_fd < 0; ++attempt) {
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0)
                break;
            struct stat st;
            if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
                m_fd = fd;
            else
                ::close(fd);
        }
        if (m_fd < 0)
            throw DbError(failure + QDir::toNativeSeparators(path));
    }
    // Closed only after every SQLite connection to the file: closing any descriptor of a
    // file drops the process's fcntl locks on it.
    ~BackupTemp() { ::close(m_fd); }
    // The descriptor, open for writing (the last touches of a backup written by SQLite).
    int fd() const { return m_fd; }
    BackupTemp(const BackupTemp &) = delete;
    BackupTemp &operator=(const BackupTemp &) = delete;

private:
    int m_fd = -1;
};

// Removes the temporary file at path, and its journal files, when no writer holds it.
void removeWhenAbandoned(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        for (const QString &suffix : journalSuffixes)
            QFile::remove(path + suffix);
        ::unlink(name.constData());
    }
    ::close(fd);
}

// The SQLite backend's DDL of a table, whichever backend is in use: a backup written from
// the server must read like one written on SQLite.
QStringList sqliteCreateStatements(const schema::Table &t)
{
    QStringList cols{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const schema::Column &c : t.columns) {
        switch (c.type) {
        case schema::Type::VarChar:
        case schema::Type::NVarChar:
            cols << QStringLiteral("%1 VARCHAR(%2) CHECK (length(%1) <= %2)").arg(c.name).arg(c.size);
            break;
        case schema::Type::Memo: cols << c.name + QStringLiteral(" TEXT"); break;
        case schema::Type::Int: cols << c.name + QStringLiteral(" INTEGER"); break;
        case schema::Type::Flag: cols << c.name + QStringLiteral(" SMALLINT"); break;
        case schema::Type::Amount: cols << c.name + QStringLiteral(" REAL"); break;
        }
    }
    QStringList out{QStringLiteral("create table ") + t.name + QStringLiteral(" (") +
                    cols.join(QStringLiteral(", ")) + QLatin1Char(')')};
    for (const QString &index : t.indexes) {
        QString name = QStringLiteral("ix_") + t.name + QLatin1Char('_') + index;
        name.replace(QLatin1Char(','), QLatin1Char('_'));
        out << QStringLiteral("create index ") + name + QStringLiteral(" on ") + t.name + QStringLiteral(" (") +
                   index + QLatin1Char(')');
    }
    return out;
}

// Copies the rows of a table between two connections, every column of the schema, ids
// included.
void copyRows(const QString &from, const QString &to, const schema::Table &t)
{
    const QStringList cols = t.columnNames();
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    db::Statement insert(QStringLiteral("insert into ") + t.name + QStringLiteral(" (") + cols.join(QLatin1Char(',')) +
                             QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                         to);
    QSqlQuery rows = db::openSelectOn(from, QStringLiteral("select ") + cols.join(QLatin1Char(',')) +
                                                QStringLiteral(" from ") + t.name + QStringLiteral(" order by id"));
    db::Params values;
    while (rows.next()) {
        values.clear();
        for (int i = 0; i < cols.size(); ++i)
            values << rows.value(i);
        insert.exec(values);
    }
    db::checkRows(rows);
}

// --- the check of a backup file ---

// SQLite's type affinity of a declared column type (its documented rules, in their order).
enum class Affinity { Integer, Text, Blob, Real, Numeric };
Affinity affinityOf(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return Affinity::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return Affinity::Text;
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return Affinity::Blob;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return Affinity::Real;
    return Affinity::Numeric;
}

// Whether a column the file declares so stores what the schema's column holds: text as
// text, whole numbers as whole numbers, amounts as numbers.
bool usableType(schema::Type type, Affinity a)
{
    switch (type) {
    case schema::Type::VarChar:
    case schema::Type::NVarChar:
    case schema::Type::Memo:
        return a == Affinity::Text;
    case schema::Type::Int:
    case schema::Type::Flag:
        return a == Affinity::Integer;
    case schema::Type::Amount:
        return a == Affinity::Real || a == Affinity::Numeric;
    }
    return false;
}

struct FileColumn {
    QString type;
    bool computed = false;
};

// The columns the file declares for a table, by lower-case name; empty when there is no
// such table.
QHash<QString, FileColumn> fileColumns(const QString &conn, const QString &table)
{
    QHash<QString, FileColumn> out;
    QSqlQuery q = db::openSelectOn(conn, QStringLiteral("select name,type,hidden from pragma_table_xinfo(?)"), {table});
    while (q.next())
        out.insert(q.value(0).toString().toLower(), {q.value(1).toString(), q.value(2).toInt() != 0});
    if (q.lastError().isValid())
        throw DbError::fromSql(q.lastError());
    return out;
}

// Nothing in the file may run code when the books are read or written: no trigger, view
// or virtual table.
bool onlyTablesAndIndexes(const QString &conn)
{
    QSqlQuery q = db::openSelectOn(conn, QStringLiteral("select type,coalesce(sql,'') from sqlite_master"));
    while (q.next()) {
        const QString type = q.value(0).toString().toLower();
        const QString sql = q.value(1).toString().simplified().toLower();
        if (type == QLatin1String("index"))
            continue;
        if (type != QLatin1String("table") || sql.startsWith(QLatin1String("create virtual")))
            return false;
    }
    if (q.lastError().isValid())
        throw DbError::fromSql(q.lastError());
    return true;
}

// A value shown in a message as what it is, short: a NULL as the word 空值; bytes as their
// count and first bytes in hex (as text they would read as replacement marks); a text in
// quotes, so a space before or after it shows, with a character that cannot be read
// (a NUL, a control character, half of a pair) as its code; a number as its digits.
QString shownValue(const QVariant &v)
{
    constexpr int kChars = 20;
    constexpr int kBytes = 8;
    if (!v.isValid() || v.isNull())
        return QStringLiteral("空值");
    if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = v.toByteArray();
        QString hex = QString::fromLatin1(bytes.left(kBytes).toHex(' ').toUpper());
        if (bytes.size() > kBytes)
            hex += QStringLiteral(" …");
        return QStringLiteral("二进制数据（%1 字节：%2）").arg(bytes.size()).arg(hex);
    }
    if (v.typeId() != QMetaType::QString)
        return v.toString();
    const QString text = v.toString();
    QString shown;
    qsizetype chars = 0;
    for (qsizetype i = 0; i < text.size(); ++chars) {
        if (chars == kChars) {
            shown += QStringLiteral("…");
            break;
        }
        const char16_t c = text.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode());
        const char32_t code = pair ? QChar::surrogateToUcs4(c, text.at(i + 1).unicode()) : char32_t(c);
        const qsizetype n = pair ? 2 : 1;
        if (QChar::isPrint(code) && !QChar::isSurrogate(code))
            shown += text.mid(i, n);
        else
            shown += QStringLiteral("[U+%1]").arg(QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        i += n;
    }
    return QStringLiteral("“%1”").arg(shown);
}

QString valueMisfit(const QString &table, const QString &column, qint64 count, const QString &example)
{
    return QStringLiteral("备份文件已损坏，不能恢复：数据表 %1 的字段 %2 有 %3 个值不符合该字段的类型或范围%4。")
        .arg(table, column)
        .arg(count)
        .arg(example);
}

// What may be missing from books of the schema date `date`: what the upgrade brings after it.
// A table the upgrade makes whole may lack any of its columns too.
bool mayLack(const QSet<QString> &added, const QString &table, const QString &column = QString())
{
    return added.contains(table) || (!column.isEmpty() && added.contains(table + QLatin1Char('.') + column));
}

// Empty when nothing in the file runs code and every table and column of the schema is
// there with a usable type, or is one that the upgrade brings to books of an earlier
// schema (`added`, see upgrade::addedAfter); otherwise the file is not one of this
// program's backups. The schema date always stands where the upgrade reads it. Reads only
// the file's schema, however large the file.
QString layoutProblem(const QString &conn, const QSet<QString> &added)
{
    if (!onlyTablesAndIndexes(conn))
        return notOurs;
    for (const schema::Table &t : schema::businessTables()) {
        const QHash<QString, FileColumn> have = fileColumns(conn, t.name);
        if (have.isEmpty() && t.name != QLatin1String("jxc_xtcs") && mayLack(added, t.name))
            continue;
        const auto idColumn = have.constFind(QStringLiteral("id"));
        if (idColumn == have.constEnd() || idColumn->computed || affinityOf(idColumn->type) != Affinity::Integer)
            return notOurs;
        for (const FileColumn &c : have)
            if (c.computed)
                return notOurs;
        for (const schema::Column &c : t.columns) {
            const auto it = have.constFind(c.name.toLower());
            if (it == have.constEnd()) {
                if (c.name == QLatin1String("cs_employdate") || !mayLack(added, t.name, c.name))
                    return notOurs;
            } else if (!usableType(c.type, affinityOf(it->type))) {
                return notOurs;
            }
        }
    }
    return QString();
}

// Whether the file holds what an upgrade step brings (see upgrade::datedByLayout): a
// column, or a whole table with every column of the schema but those that steps add to it
// one by one.
bool holdsAddition(const QString &conn, const QString &added)
{
    const int dot = added.indexOf(QLatin1Char('.'));
    const QString table = dot < 0 ? added : added.left(dot);
    const QHash<QString, FileColumn> have = fileColumns(conn, table);
    if (dot >= 0)
        return have.contains(added.mid(dot + 1).toLower());
    const schema::Table *t = schema::findTable(table);
    if (have.isEmpty() || !t)
        return false;
    static const QSet<QString> byColumn = upgrade::addedAfter(QString());
    for (const schema::Column &c : t->columns)
        if (!have.contains(c.name.toLower()) && !byColumn.contains(table + QLatin1Char('.') + c.name))
            return false;
    return true;
}

// The schema date of a file laid out as a backup, as its restore takes it: the date its
// upgrade starts after.
struct FileDate {
    QString date;
    bool stored = false;   // false: none stored, `date` is the one its layout shows
    QString problem;       // not empty: the file is refused for its date
};

// The stored date, checked against the file's layout: the layout shows which upgrade steps
// the books went through, and a date before that would run their one-time data steps again
// on data that had them (a discount added to what is due once more, one more right for
// every role). A file whose date says otherwise than its layout, or that is no date, was
// changed after it was written, and nothing tells which of the two is right: it is refused
// rather than mended, as other damaged values are. A date after this program's schema
// comes from a later program, whose schema this one cannot know. Books never opened since
// they were made hold no date yet (their first start would run every step): their date is
// the one their layout shows.
FileDate fileSchemaDate(const QString &conn)
{
    FileDate out;
    const QVariant stored = db::readRows(QStringLiteral("select cs_employdate from jxc_xtcs order by id limit 1"), {},
                                         conn)
                                .value(0, 0);
    const QString text = stored.toString();
    const QString layout = upgrade::datedByLayout([&conn](const QString &added) { return holdsAddition(conn, added); });
    const QString current = upgrade::stepKeys().last();
    if (text.isEmpty()) {
        out.date = layout;
        return out;
    }
    out.stored = true;
    out.date = text;
    const QString damagedDate = QStringLiteral("备份文件已损坏，不能恢复：数据表 jxc_xtcs 的字段 cs_employdate 的值 %1 ");
    if (text.size() != 10 || !QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid())
        out.problem = damagedDate.arg(shownValue(text)) + QStringLiteral("不是日期。");
    else if (text > current)
        out.problem = QStringLiteral("备份文件的数据结构日期 %1 晚于本程序的 %2，它可能来自更新版本的程序，不能恢复！").arg(text, current);
    else if (text < layout)
        out.problem = damagedDate.arg(text) + QStringLiteral("早于该文件的数据结构所示的 %1。").arg(layout);
    return out;
}

// layoutProblem for the file's own schema date, read from the file.
QString layoutProblemAsDated(const QString &conn)
{
    if (!fileColumns(conn, QStringLiteral("jxc_xtcs")).contains(QStringLiteral("cs_employdate")))
        return notOurs;
    const FileDate d = fileSchemaDate(conn);
    if (!d.problem.isEmpty())
        return d.problem;
    return layoutProblem(conn, upgrade::addedAfter(d.date));
}

// The table as the file holds it: the schema's columns the file has, and the indexes over
// them. Empty (no name) when the file has no such table.
schema::Table asInFile(const QString &conn, const schema::Table &t)
{
    const QHash<QString, FileColumn> have = fileColumns(conn, t.name);
    schema::Table out;
    if (have.isEmpty())
        return out;
    out.name = t.name;
    for (const schema::Column &c : t.columns)
        if (have.contains(c.name.toLower()))
            out.columns << c;
    for (const QString &index : t.indexes) {
        bool all = true;
        for (const QString &c : index.split(QLatin1Char(',')))
            all = all && (c == QLatin1String("id") || have.contains(c.toLower()));
        if (all)
            out.indexes << index;
    }
    return out;
}

// Empty when every value of a file laid out as a backup fits the server's column
// (valuefit); otherwise the file is a damaged backup, and the message names the table and
// the column. Needs valuefit::install on the connection.
QString valuesProblem(const QString &conn)
{
    for (const schema::Table &whole : schema::businessTables()) {
        const schema::Table t = asInFile(conn, whole);
        if (t.name.isEmpty())
            continue;
        const QStringList names = t.columnNames();
        // One pass tells whether any value does not fit, and the first column (in the
        // table's order) that holds one: no row misfits in an earlier column. Only then are
        // its misfits counted and the first of them shown.
        const QString misfit = valuefit::firstMisfit(t.columns);
        const int column = db::getSqlValueOn(conn, QStringLiteral("select coalesce(min(") + misfit +
                                                        QStringLiteral("),0) from ") + t.name + QStringLiteral(" where ") +
                                                        misfit + QStringLiteral(" > 0"))
                               .toInt();
        if (column > 0) {
            const QString name = names.value(column - 1);
            const QString where = QStringLiteral(" from ") + t.name + QStringLiteral(" where ") + misfit +
                                  QStringLiteral(" = ?");
            const QString count = db::getSqlValueOn(conn, QStringLiteral("select count(*)") + where, {column});
            const RowSet first = db::readRows(QStringLiteral("select id,") + name + where +
                                                  QStringLiteral(" order by id limit 1"),
                                              {column}, conn);
            return valueMisfit(t.name, name, count.toLongLong(),
                               QStringLiteral("，如 id 为 %1 的记录的值为 %2")
                                   .arg(shownValue(first.value(0, 0)), shownValue(first.value(0, 1))));
        }
        // Ids are counted apart only where the table's key does not keep them apart.
        const bool idIsKey =
            db::getSqlValueOn(conn, QStringLiteral("select sum(case when pk > 0 then 1 else 0 end) || ' ' || "
                                                   "sum(case when pk > 0 and lower(name) = 'id' then 1 else 0 end) "
                                                   "from pragma_table_info(?)"),
                              {t.name}) == QLatin1String("1 1");
        if (!idIsKey && db::getSqlValueOn(conn, QStringLiteral("select count(*) - count(distinct id) from ") + t.name) !=
                            QLatin1String("0")) {
            const QVariant repeated = db::readRows(QStringLiteral("select id from ") + t.name +
                                                       QStringLiteral(" group by id having count(*) > 1 "
                                                                      "order by id limit 1"),
                                                   {}, conn)
                                          .value(0, 0);
            return QStringLiteral("备份文件已损坏，不能恢复：数据表 %1 的字段 id 有重复的值，如 %2。")
                .arg(t.name, shownValue(repeated));
        }
    }
    return QString();
}

// What the check of a file does with an index that does not hold its table's rows in
// order (indexcheck): the load reads the file through its indexes (its own schema may make
// one serve the order of its rows), so it refuses such a file as damaged; a file taken as
// pages keeps its indexes, and has such an index built again from its table.
enum class Indexes { Refused, Rebuilt };

// What is to be built again in a file taken as pages: the indexes named, or all of them
// (`all`: an index of a kind indexcheck cannot tell).
struct StaleIndexes {
    bool all = false;
    QStringList names;
    bool any() const { return all || !names.isEmpty(); }
};

// A file is read by its checks through a page cache of 8 MB, whatever its size: as fast
// here as a memory map of the file, which would make the whole file part of the process.
bool cacheForChecks(const QString &conn)
{
    return QSqlQuery(QSqlDatabase::database(conn, false)).exec(QStringLiteral("PRAGMA cache_size=-8192"));
}

// The file is a backup this program can put back, every table of it checked: its pages
// (quick_check: every page in one place, every record readable, the ids of each table in
// order), its layout and every value; its indexes against their tables, each read once
// (indexcheck; a file with an index of a kind it cannot tell gets SQLite's integrity_check,
// which finds each row's entries by a search), and handled as `indexes` says. Returns what
// is to be built again.
StaleIndexes checkFile(const QString &path, Indexes indexes)
{
    const QString problem = restoreFileProblem(path);
    if (!problem.isEmpty())
        throw DbError(problem);
    SqliteFile f(QStringLiteral("jxc_backupcheck"), path, SqliteFile::ReadOnly);
    if (!f.isOpen() || !cacheForChecks(f.name()))
        throw DbError(notOurs);
    if (!valuefit::install(f.name()))
        throw DbError(QStringLiteral("无法检查备份文件：") + QDir::toNativeSeparators(path));
    QString misfit;
    StaleIndexes stale;
    try {
        if (db::getSqlValueOn(f.name(), QStringLiteral("PRAGMA quick_check")) != QLatin1String("ok"))
            throw DbError(damaged);
        misfit = layoutProblemAsDated(f.name());
        if (misfit.isEmpty()) {
            const indexcheck::Verdict verdict = indexcheck::check(f.name());
            stale.all = !verdict.told;
            stale.names = verdict.stale;
            if (indexes == Indexes::Refused && stale.any() &&
                (!stale.all || db::getSqlValueOn(f.name(), QStringLiteral("PRAGMA integrity_check")) != QLatin1String("ok")))
                throw DbError(damaged);
            if (indexes == Indexes::Refused)
                stale = StaleIndexes();
        }
        if (misfit.isEmpty())
            misfit = valuesProblem(f.name());
    } catch (const DbError &e) {
        // A file that is no database at all fails at its first read.
        if (e.message() == damaged)
            throw;
        throw DbError(notOurs);
    }
    if (!misfit.isEmpty())
        throw DbError(misfit);
    return stale;
}

// Copies what the descriptor holds, from its start, into the new file `to`, the owner's
// alone from its first byte: at most limit bytes (-1: all). False when it cannot be read;
// throws when `to` cannot be written.
bool copyFrom(int fd, qint64 limit, const QString &to)
{
    QFile in;
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !in.seek(0))
        return false;
    QFile out(to);
    const auto refused = [&] {
        const QString failed = QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(to);
        if (durablefile::isDiskFull(out))
            return DbError(durablefile::diskFullText(), DbError::Cause::DiskFull, out.errorString());
        // Taken for a full disk from the room left: the step's own words follow.
        if (durablefile::nearlyFull(to))
            return DbError(durablefile::diskFullText() + QStringLiteral("\r\n\r\n") + failed, DbError::Cause::DiskFull,
                           out.errorString());
        return DbError(failed);
    };
    // Unbuffered: a buffered write can take a short count for the whole and leave the rest
    // unwritten without an error (a disk with a little room left).
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, ownerOnly))
        throw refused();
    qint64 left = limit >= 0 ? limit : std::numeric_limits<qint64>::max();
    QByteArray chunk;
    while (left > 0 && !(chunk = in.read(std::min<qint64>(left, 1 << 20))).isEmpty()) {
        if (!durablefile::writeAll(out, chunk.constData(), chunk.size()))
            throw refused();
        left -= chunk.size();
    }
    return in.error() == QFileDevice::NoError;
}

// The logs SQLite reads together with a database file: the write-ahead log (commits not yet
// written into the file itself) and the rollback journal (what undoes a transaction cut
// off half-way).
const QStringList logSuffixes = {QStringLiteral("-wal"), QStringLiteral("-journal")};

// A copy of a backup file, and what SQLite keeps beside it.
void removeCopy(const QString &copy)
{
    QFile::remove(copy);
    for (const QString &suffix : journalSuffixes)
        QFile::remove(copy + suffix);
}

// The chosen backup file, opened once, without waiting and only as a regular file: a pipe
// put in its place after the check would otherwise hold the program until something
// writes into it. Before anything is written, its header and its schema are read (a large
// file that is no backup is refused at once); then it is copied from the same descriptor.
// A log beside it is part of what SQLite reads as the file (a copy of books in WAL mode
// taken with its -wal holds its latest commits there): it is opened the same way with the
// file and copied with it, or, when it cannot be read, the file is refused, naming the
// log. The chosen file and its logs are only ever read.
class ChosenFile
{
public:
    explicit ChosenFile(const QString &path) : m_path(path)
    {
        m_fd = openRegular(path, &m_st, notRegularFile(path));
        try {
            for (const QString &suffix : logSuffixes) {
                const QString log = path + suffix;
                struct stat st;
                const int fd = openRegular(log, &st, logUnreadable(log));
                if (fd >= 0)
                    m_logs.append({suffix, fd, st});
            }
        } catch (...) {
            closeAll();
            throw;
        }
    }
    ~ChosenFile() { closeAll(); }
    ChosenFile(const ChosenFile &) = delete;
    ChosenFile &operator=(const ChosenFile &) = delete;

    bool hasLogs() const { return !m_logs.isEmpty(); }

    // Refuses a file that is no SQLite database laid out as a backup, or one shorter than
    // its header says (cut off), reading only its first page and its schema. With a log
    // beside it the schema is read as SQLite would read it with the log, from its pages
    // alone: a file whose schema cannot be read so is refused too, before it is copied.
    void precheck()
    {
        unsigned char h[100];
        if (::pread(m_fd, h, sizeof h, 0) != qint64(sizeof h))
            throw DbError(notOurs);
        switch (sqliteimage::readHeader(h, m_st.st_size, &m_header)) {
        case sqliteimage::HeaderVerdict::NotSqlite: throw DbError(notOurs);
        case sqliteimage::HeaderVerdict::CutOff: throw DbError(damaged);
        case sqliteimage::HeaderVerdict::Ok: break;
        }
        // Of each log, only what SQLite would take from it; a log with nothing valid (empty,
        // zeros, not a log) is what SQLite ignores, and counts as none.
        for (qsizetype i = m_logs.size() - 1; i >= 0; --i) {
            Log &log = m_logs[i];
            const bool wal = log.suffix == QLatin1String("-wal");
            const auto verdict = wal ? sqliteimage::readWal(log.fd, log.st.st_size, &log.read)
                                     : sqliteimage::readJournal(log.fd, log.st.st_size, &log.read);
            if (verdict == sqliteimage::LogVerdict::Refused)
                throw DbError(wal ? logUnreadable(m_path + log.suffix) : logOfSeveralFiles(m_path + log.suffix));
            if (log.read.length == 0) {
                ::close(log.fd);
                m_logs.removeAt(i);
            }
        }
        if (hasLogs()) {
            if (const QString problem = schemaImageProblem(); !problem.isEmpty())
                throw DbError(problem);
            return;
        }
        // SQLite opens the file by its name: only while the name is still this file.
        struct stat now;
        if (::stat(QFile::encodeName(m_path).constData(), &now) != 0 || now.st_dev != m_st.st_dev ||
            now.st_ino != m_st.st_ino)
            throw DbError(unreadable());
        SqliteFile f(QStringLiteral("jxc_backupprecheck"), m_path, SqliteFile::ReadOnly);
        if (!f.isOpen())
            throw DbError(notOurs);
        QString problem;
        try {
            problem = layoutProblemAsDated(f.name());
        } catch (const DbError &) {
            problem = notOurs;
        }
        if (!problem.isEmpty())
            throw DbError(problem);
    }

    // A copy that is the owner's alone from its first byte: the pages the header declares
    // (bytes after them are no part of the database), or the whole file; beside it, under
    // the copy's name, each log as far as precheck found it valid. The file and its logs
    // must stay as they were while they are read: another program still writing them gives
    // no copy that holds together.
    void copyTo(const QString &to)
    {
        if (!copyFrom(m_fd, m_header.declared > 0 ? m_header.declared : -1, to))
            throw DbError(unreadable());
        for (const Log &log : std::as_const(m_logs))
            if (!copyFrom(log.fd, log.read.length, to + log.suffix))
                throw DbError(logUnreadable(m_path + log.suffix));
        bool unchanged = sameAsOpened(m_fd, m_st);
        for (const Log &log : std::as_const(m_logs))
            unchanged = unchanged && sameAsOpened(log.fd, log.st);
        if (!unchanged)
            throw DbError(QStringLiteral("恢复文件在读取时被改动了（可能有程序正在使用它），请关闭使用它的程序后再试：") +
                          QDir::toNativeSeparators(m_path));
    }

private:
    struct Log {
        QString suffix;
        int fd;
        struct stat st;
        sqliteimage::Log read {};   // what SQLite takes from it (precheck)
    };

    const sqliteimage::Log *logRead(const char *suffix) const
    {
        for (const Log &log : m_logs)
            if (log.suffix == QLatin1String(suffix))
                return &log.read;
        return nullptr;
    }

    // With logs beside the file: its schema read from an image of the file as SQLite
    // would read it (the database's size, with only the schema's pages written, the rest a
    // hole), made in the program's scratch folder. Whether a table or column stands that
    // only a later upgrade brings is told by the whole check after the copy (which reads
    // the schema date). A schema that is no tree SQLite reads, or that SQLite cannot read
    // from the image, is no backup's; so is a size no file can have.
    QString schemaImageProblem() const
    {
        const sqliteimage::Image chosen(m_fd, m_st.st_size, m_header, logRead("-wal"), logRead("-journal"));
        const QSet<quint32> pages = chosen.schemaPages();
        if (pages.isEmpty())
            return notOurs;
        const qint64 pageSize = chosen.pageSize();
        const quint32 dbPages = chosen.pageCount();
        privatefolder::make(apppaths::tmpDir());
        const QString image = apppaths::tmpDir() + QStringLiteral("backupschema.mdb");
        removeCopy(image);
        QString problem = notOurs;
        {
            QFile out(image);
            const auto cannotWrite = [&] {
                removeCopy(image);
                return DbError(QStringLiteral("无法写入文件：") + QDir::toNativeSeparators(image));
            };
            if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
                throw cannotWrite();
            if (::ftruncate(out.handle(), qint64(dbPages) * pageSize) != 0) {
                const bool noSuchSize = errno == EFBIG || errno == EINVAL;
                out.close();
                if (!noSuchSize)
                    throw cannotWrite();
                removeCopy(image);
                return notOurs;
            }
            bool written = true;
            for (const quint32 n : pages) {
                QByteArray data = chosen.page(n);
                // The size the logs leave is the database's (SQLite reads no further),
                // whatever the file's own header says.
                if (n == 1)
                    for (int i = 0; i < 4; ++i)
                        data[28 + i] = char(dbPages >> (24 - 8 * i));
                written = written && out.seek(qint64(n - 1) * pageSize) && out.write(data) == pageSize;
            }
            written = written && out.flush();
            out.close();
            if (!written)
                throw cannotWrite();
            SqliteFile f(QStringLiteral("jxc_backupschema"), image, SqliteFile::ReadOnly);
            try {
                if (f.isOpen())
                    problem = layoutProblem(f.name(), upgrade::addedAfter(QString()));
            } catch (const DbError &) {
                problem = notOurs;
            }
        }
        removeCopy(image);
        return problem;
    }

    static bool sameAsOpened(int fd, const struct stat &then)
    {
        struct stat now;
        return ::fstat(fd, &now) == 0 && now.st_size == then.st_size && now.st_mtim.tv_sec == then.st_mtim.tv_sec &&
               now.st_mtim.tv_nsec == then.st_mtim.tv_nsec;
    }

    // A regular file opened for reading without blocking; -1 when there is none of that
    // name; throws `notRegular` for something else of that name, and "cannot read" for one
    // that cannot be opened. (The chosen file itself is missing only when it went after
    // restoreFileProblem looked.)
    int openRegular(const QString &path, struct stat *st, const QString &notRegular)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT && path != m_path)
                return -1;
            throw DbError(path == m_path ? unreadable() : notRegular);
        }
        if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
            ::close(fd);
            throw DbError(notRegular);
        }
        return fd;
    }

    void closeAll()
    {
        for (const Log &log : std::as_const(m_logs))
            ::close(log.fd);
        m_logs.clear();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    QString unreadable() const { return QStringLiteral("无法读取恢复文件：") + QDir::toNativeSeparators(m_path); }
    static QString logOfSeveralFiles(const QString &log)
    {
        return QStringLiteral("恢复文件旁的日志文件属于一次同时改动几个数据库文件的事务，不能单独恢复：") +
               QDir::toNativeSeparators(log);
    }
    static QString logUnreadable(const QString &log)
    {
        return QStringLiteral("恢复文件旁的日志文件无法读取（它可能存有最近的数据），不能恢复：") +
               QDir::toNativeSeparators(log);
    }

    QString m_path;
    int m_fd = -1;
    struct stat m_st {};
    sqliteimage::Header m_header;
    QList<Log> m_logs;
};

// SQLite takes the logs that came with the chosen file into the copy, as it does when it
// reads the chosen file: the commits in its write-ahead log, or the undoing of a
// transaction cut off half-way from its journal. Then the copy is one file, with nothing
// beside it.
void takeInLogs(const QString &copy)
{
    QFile::remove(copy + QStringLiteral("-shm"));
    bool ok = false;
    QSqlError err;
    {
        SqliteFile f(QStringLiteral("jxc_restorelogs"), copy, SqliteFile::OwnCopy);
        if (f.isOpen()) {
            // The first read rolls a journal back; leaving WAL mode writes the log's commits
            // into the file and removes the log.
            QSqlQuery q(QSqlDatabase::database(f.name(), false));
            ok = q.exec(QStringLiteral("select count(*) from sqlite_master")) &&
                 q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) && q.next() &&
                 q.value(0).toString() == QLatin1String("delete");
            err = q.lastError();
        } else {
            err = QSqlDatabase::database(f.name(), false).lastError();
        }
    }
    if (!ok || QFileInfo::exists(copy + QStringLiteral("-wal"))) {
        // The log's commits need room in the copy: a disk without it is no damaged file.
        if (err.isValid()) {
            const DbError e = DbError::fromSql(err);
            if (e.cause() == DbError::Cause::DiskFull)
                throw e;
        }
        if (durablefile::nearlyFull(copy))
            throw DbError(durablefile::diskFullText(), DbError::Cause::DiskFull, damaged);
        throw DbError(damaged);
    }
    // A journal still there held nothing to undo.
    QFile::remove(copy + QStringLiteral("-journal"));
}

// The chosen file copied to `copy` as SQLite reads it: with the logs beside it taken in.
void stageChosen(ChosenFile &chosen, const QString &copy)
{
    chosen.copyTo(copy);
    if (chosen.hasLogs())
        takeInLogs(copy);
}

// The books copied page by page by SQLite's online backup, from a connection of their own
// into the empty temporary file: one read transaction for the whole copy, so the file is
// the books at one moment, write-ahead log included, while the window's connection may
// go on writing (and an open transaction of it neither blocks the copy nor gets into it).
// The file is nobody's books until it gets its name: it is written without a journal and
// unsynced, then marked as a file without a write-ahead log (as a file written by VACUUM
// INTO is: read anywhere, even from a medium that cannot be written, without files beside
// it), and synced once whole. Both caches hold a few MB whatever the size of the books.
void writeSqliteBackup(const QString &dbFile, const QString &temp, const BackupTemp &held)
{
    const QString src = QStringLiteral("jxc_backupsource");
    const QString failed = QStringLiteral("无法写入备份文件：") + QDir::toNativeSeparators(temp);
    int rc = SQLITE_OK;
    QString why;
    db::openNamedConnection(src, dbFile);
    {
        SqliteFile out(QStringLiteral("jxc_backupfile"), temp, SqliteFile::Scratch);
        sqlite3 *from = db::sqliteHandle(src);
        sqlite3 *to = db::sqliteHandle(out.name());
        if (!out.isOpen() || !from || !to ||
            !QSqlQuery(QSqlDatabase::database(src, false)).exec(QStringLiteral("PRAGMA cache_size=-2048"))) {
            rc = SQLITE_CANTOPEN;
        } else if (sqlite3_backup *b = sqlite3_backup_init(to, "main", from, "main")) {
            rc = sqlite3_backup_step(b, -1);
            const int finished = sqlite3_backup_finish(b);
            rc = rc == SQLITE_DONE ? finished : rc;
            why = QString::fromUtf8(sqlite3_errmsg(to));
        } else {
            rc = sqlite3_errcode(to);
            why = QString::fromUtf8(sqlite3_errmsg(to));
        }
    }
    db::closeNamedConnection(src);
    if ((rc & 0xff) == SQLITE_FULL)
        throw DbError(durablefile::diskFullText(), DbError::Cause::DiskFull, why);
    if (rc != SQLITE_OK)
        throw DbError(failed, DbError::Cause::Other, why.isEmpty() ? failed : why);
    // Bytes 18 and 19 of the header: the file format of a database read and written with a
    // rollback journal (the books' own say write-ahead log).
    static const char rollback[2] = {1, 1};
    if (::pwrite(held.fd(), rollback, 2, 18) != 2 || ::fsync(held.fd()) != 0) {
        const int error = errno;
        if (durablefile::isDiskFull(error))
            throw DbError(durablefile::diskFullText(), DbError::Cause::DiskFull, QString::fromLocal8Bit(std::strerror(error)));
        throw DbError(failed);
    }
}

void writeServerBackup(const QString &dbFile, const QString &temp)
{
    const QString src = QStringLiteral("jxc_backupsource");
    db::openNamedConnection(src, dbFile);
    try {
        // One snapshot for every table: what commits meanwhile is not half in the file.
        db::runSqlOn(src, QStringLiteral("start transaction isolation level repeatable read, read only"));
        {
            SqliteFile out(QStringLiteral("jxc_backupfile"), temp);
            if (!out.isOpen())
                throw DbError(QStringLiteral("无法写入备份文件：") + QDir::toNativeSeparators(temp));
            QSqlDatabase d = QSqlDatabase::database(out.name(), false);
            d.transaction();
            for (const schema::Table &t : schema::businessTables()) {
                for (const QString &sql : sqliteCreateStatements(t))
                    db::runSqlOn(out.name(), sql);
                if (db::tableExists(t.name, src))
                    copyRows(src, out.name(), t);
            }
            if (!d.commit()) {
                const DbError e = DbError::fromSql(d.lastError());
                if (e.cause() == DbError::Cause::DiskFull)
                    throw e;
                throw DbError(QStringLiteral("无法写入备份文件：") + d.lastError().text());
            }
        }
        db::runSqlOn(src, QStringLiteral("rollback"));
    } catch (...) {
        db::closeNamedConnection(src);
        throw;
    }
    db::closeNamedConnection(src);
}

// The objects of an SQLite database's schema, each as "type name table statement".
QSet<QString> schemaObjects(const QString &conn)
{
    QSet<QString> out;
    QSqlQuery q = db::openSelectOn(conn, QStringLiteral("select type,name,tbl_name,coalesce(sql,'') from sqlite_master"));
    while (q.next())
        out.insert(QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}
                       .join(QChar(0x1f)));
    db::checkRows(q);
    return out;
}

// The schema of the books this program makes on SQLite, made once in memory.
QSet<QString> ownSchema()
{
    const QString conn = QStringLiteral("jxc_ownschema");
    QSet<QString> out;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        d.setDatabaseName(QStringLiteral(":memory:"));
        if (d.open()) {
            bool made = true;
            QSqlQuery q(d);
            for (const schema::Table &t : schema::businessTables())
                for (const QString &sql : schema::createStatements(t))
                    made = made && q.exec(sql);
            q = QSqlQuery();
            if (made)
                out = schemaObjects(conn);
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return out;
}

// Whether the checked copy of a backup can become the books as it stands, its pages taken
// whole, which costs no more than its copy and its check: on SQLite, for a file of today's
// schema date whose schema is, statement for statement, the one this program makes (so no
// definition of the file's own comes in: no other column type, constraint or index) and
// whose id counters stand where its rows leave them. Any other file (an earlier schema, a
// backup of books that an upgrade changed) is loaded table by table into books made from
// the program's own definitions.
bool takesAsPages(const QString &path)
{
    if (db::isPostgres())
        return false;
    SqliteFile f(QStringLiteral("jxc_restorepages"), path, SqliteFile::ReadOnly);
    if (!f.isOpen())
        return false;
    try {
        const FileDate date = fileSchemaDate(f.name());
        if (!date.stored || date.date != upgrade::stepKeys().last() ||
            db::getSqlValueOn(f.name(), QStringLiteral("PRAGMA encoding")) != QLatin1String("UTF-8"))
            return false;
        const QSet<QString> own = ownSchema();
        if (own.isEmpty() || schemaObjects(f.name()) != own)
            return false;
        // A counter past the server's ids, or behind the rows, would hand out ids that
        // cannot be stored or are taken.
        QStringList tables;
        for (const schema::Table &t : schema::businessTables())
            tables << t.name;
        const RowSet counters = db::readRows(QStringLiteral("select name,seq from sqlite_sequence"), {}, f.name());
        for (int i = 0; i < counters.rowCount(); ++i) {
            const QString table = counters.text(i, 0);
            if (!tables.contains(table) || counters.value(i, 1).toLongLong() > 2147483647 ||
                counters.value(i, 1).toLongLong() <
                    db::getSqlValueOn(f.name(), QStringLiteral("select coalesce(max(id),0) from ") + table).toLongLong())
                return false;
        }
    } catch (const DbError &) {
        return false;
    }
    return true;
}

// The indexes of the checked copy of a backup taken as pages that do not hold their
// table's rows in order, built again from their tables: such an index (an entry missing,
// or pointing at another row) would give wrong answers for as long as the books are used.
// Written without a journal and unsynced: the copy is nobody's books yet (cut off half-way,
// it is a leftover of the restore), and renameDatabase syncs it whole before it gets the
// books' name.
void rebuildIndexes(const QString &path, const StaleIndexes &stale)
{
    QSqlError failure;
    {
        SqliteFile f(QStringLiteral("jxc_restoreindexes"), path, SqliteFile::OwnCopy);
        if (!f.isOpen() || !cacheForChecks(f.name()))
            throw DbError(damaged);
        QSqlQuery q(QSqlDatabase::database(f.name(), false));
        // A freed page is left as it was (the build frees every old index page): what it
        // held came from the same file. The names are the file's indexes of plain names.
        QStringList statements{QStringLiteral("PRAGMA journal_mode=OFF"), QStringLiteral("PRAGMA synchronous=OFF"),
                               QStringLiteral("PRAGMA secure_delete=OFF")};
        if (stale.all)
            statements << QStringLiteral("REINDEX");
        for (const QString &index : stale.names)
            statements << QStringLiteral("REINDEX ") + index;
        for (const QString &sql : std::as_const(statements))
            if (!q.exec(sql)) {
                failure = q.lastError();
                break;
            }
    }
    if (failure.isValid()) {
        const DbError e = DbError::fromSql(failure);
        if (e.cause() == DbError::Cause::DiskFull)
            throw e;
        throw DbError(damaged);
    }
}

// Loads the checked backup file into the new database `into` (made here) with the
// program's own tables: of the file only the values come in.
void loadBooks(const QString &path, const QString &into)
{
    const QString conn = QStringLiteral("jxc_restoretarget");
    db::createDatabase(into);
    db::openNamedConnection(conn, into);
    try {
        SqliteFile in(QStringLiteral("jxc_restoresource"), path, SqliteFile::ReadOnly);
        {
            // A backup of an earlier schema is loaded as it stands, and then the upgrade
            // brings it up to date as it does books at a start.
            Transaction tr(conn);
            for (const schema::Table &whole : schema::businessTables()) {
                const schema::Table t = asInFile(in.name(), whole);
                if (t.name.isEmpty())
                    continue;
                for (const QString &sql : schema::createStatements(t))
                    db::runSqlOn(conn, sql);
                copyRows(in.name(), conn, t);
                // New rows continue after the ids the backup brought (SQLite's AUTOINCREMENT
                // follows the highest id inserted by itself).
                if (db::isPostgres())
                    db::runSqlOn(conn, QStringLiteral("select setval(pg_get_serial_sequence('%1','id'), "
                                                      "coalesce((select max(id) from %1),0)+1, false)")
                                           .arg(t.name));
            }
            // Books never opened since they were made take the date their layout shows, so
            // that the upgrade runs only the steps after it (as a start stamps a date into a
            // parameter table without a row).
            const FileDate date = fileSchemaDate(in.name());
            if (!date.problem.isEmpty())
                throw DbError(date.problem);
            if (!date.stored && !date.date.isEmpty() &&
                db::runSqlOn(conn, QStringLiteral("update jxc_xtcs set cs_employdate=?"), {date.date}) == 0)
                db::insertRow(QStringLiteral("jxc_xtcs"), seed::xtcsDefaults(date.date), conn);
            tr.commit();
        }
        upgrade::run(conn);
        // What the upgrade's steps left missing (a step that found its probe answered
        // does not make its tables) is no schema this program ever had.
        for (const schema::Table &t : schema::businessTables()) {
            const QStringList have = db::columnNames(t.name, conn);
            for (const QString &c : t.columnNames())
                if (!have.contains(c, Qt::CaseInsensitive))
                    throw DbError(notOurs);
        }
    } catch (...) {
        db::closeNamedConnection(conn);
        throw;
    }
    db::closeNamedConnection(conn);
}

void replaceFile(const QString &from, const QString &to)
{
    QFile::setPermissions(from, ownerOnly);
    // The folder synced too: "备份完成！" is told only once the backup stands under its name
    // after a power cut.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0 ||
        !durablefile::syncFolderOf(to))
        throw DbError(QStringLiteral("无法写入备份文件：") + QDir::toNativeSeparators(to));
}

void dropQuietly(const QString &dbFile)
{
    try {
        if (db::databaseExists(dbFile))
            db::dropDatabase(dbFile);
    } catch (const DbError &) {
        // A leftover goes at the next start or the next restore.
    }
}

// The books a restore kept aside that could not be put back, under a name of their own
// that neither the next restore nor the next start removes as a leftover; the name the
// operator is told. Where they cannot be renamed they stay under `kept`.
QString setAside(const QString &kept)
{
    const QString name = QFileInfo(kept).completeBaseName() +
                         QDateTime::currentDateTime().toString(QStringLiteral("_yyyyMMddhhmmss.")) +
                         QFileInfo(kept).suffix();
    try {
        db::renameDatabase(kept, name);
        return name;
    } catch (const DbError &) {
        return kept;
    }
}

// The restored books open and hold their parameters.
void openOnce(const QString &dbFile)
{
    const QString conn = QStringLiteral("jxc_restorecheck");
    db::openNamedConnection(conn, dbFile);
    try {
        db::getSqlValueOn(conn, QStringLiteral("select count(*) from jxc_xtcs"));
    } catch (...) {
        db::closeNamedConnection(conn);
        throw;
    }
    db::closeNamedConnection(conn);
}

} // namespace

void writeBackup(const QString &dbFile, const QString &target)
{
    const QFileInfo info(target);
    if (!info.absoluteDir().exists())
        throw DbError(QStringLiteral("备份目录不存在：") + QDir::toNativeSeparators(info.absolutePath()));
    const QString temp = target + tempSuffix;
    removeBackupLeftovers(info.absolutePath());
    // SQLite writes into an empty file as into a new one, and keeps its mode.
    const BackupTemp held(temp, QStringLiteral("无法写入备份文件："));
    try {
        if (db::isPostgres()) {
            writeServerBackup(dbFile, temp);
        } else {
            writeSqliteBackup(dbFile, temp, held);
        }
        replaceFile(temp, target);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
}

void checkBackup(const QString &path)
{
    if (const QString problem = restoreFileProblem(path); !problem.isEmpty())
        throw DbError(problem);
    ChosenFile chosen(path);
    chosen.precheck();
    if (!chosen.hasLogs()) {
        checkFile(path, Indexes::Refused);
        return;
    }
    privatefolder::make(apppaths::tmpDir());
    const QString copy = apppaths::tmpDir() + QStringLiteral("backupcheck.mdb");
    removeCopy(copy);
    try {
        stageChosen(chosen, copy);
        checkFile(copy, Indexes::Refused);
    } catch (...) {
        removeCopy(copy);
        throw;
    }
    removeCopy(copy);
}

void precheckBackup(const QString &path)
{
    if (const QString problem = restoreFileProblem(path); !problem.isEmpty())
        throw DbError(problem);
    ChosenFile chosen(path);
    chosen.precheck();
}

QString restoreFileProblem(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return QStringLiteral("恢复文件不存在：") + QDir::toNativeSeparators(path);
        return QStringLiteral("无法读取恢复文件：") + QDir::toNativeSeparators(path);
    }
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("所选的是一个文件夹，不是备份文件，不能恢复：") + QDir::toNativeSeparators(path);
    if (!S_ISREG(st.st_mode))
        return notRegularFile(path);
    return QString();
}

void removeBackupLeftovers(const QString &folder)
{
    QDir dir(folder);
    const auto hidden = QDir::Files | QDir::Hidden | QDir::System;
    const QString pattern = QStringLiteral("*.DAT") + tempSuffix;
    for (const QString &name : dir.entryList({pattern}, hidden))
        removeWhenAbandoned(dir.filePath(name));
    // Journal files whose temporary file is gone belong to no writer: one that writes
    // keeps its temporary file until its connection is closed.
    QStringList journals;
    for (const QString &suffix : journalSuffixes)
        journals << pattern + suffix;
    for (const QString &name : dir.entryList(journals, hidden)) {
        const QString path = dir.filePath(name);
        if (!QFileInfo::exists(path.left(path.lastIndexOf(QLatin1Char('-')))))
            QFile::remove(path);
    }
}

namespace {

// A restore cut off after its swap (the machine off before it removed them) leaves the books
// it kept aside under RestoreNames::kept: a whole second copy of the replaced books, which
// only takes room. They go only where nothing of the books can be in them alone: the swap
// links the kept name to the books in place and then renames the loaded books over them. A
// kept name on the very file of the books (cut off between the two) is a second name of the
// books. Beside other books, the rename was done (the loaded books are gone under their
// name), so the books in place are the restored ones, and they go only when those are
// whole (they open and pass the quick check): otherwise, as when a restore could not put
// them back, they stay. On the server a restore tells the operator that its kept books
// stay until the next restore, which drops them.
void removeKeptBooks(const QString &dbFile)
{
    if (db::isPostgres())
        return;
    const RestoreNames names(dbFile);
    const QString keptPath = apppaths::dataDir() + names.kept;
    struct stat kept, books;
    if (::lstat(QFile::encodeName(keptPath).constData(), &kept) != 0 || !S_ISREG(kept.st_mode) ||
        ::stat(QFile::encodeName(apppaths::dataDir() + dbFile).constData(), &books) != 0)
        return;
    // A log beside the kept name holds work of its own.
    if (QFileInfo(keptPath + QStringLiteral("-wal")).size() > 0)
        return;
    if (kept.st_dev != books.st_dev || kept.st_ino != books.st_ino) {
        if (QFileInfo::exists(apppaths::dataDir() + names.loaded))
            return;
        try {
            db::recognise(dbFile, {QStringLiteral("jxc_xtcs")});
        } catch (const DbError &) {
            return;
        }
    }
    if (QFile::remove(keptPath)) {
        QFile::remove(keptPath + QStringLiteral("-wal"));
        QFile::remove(keptPath + QStringLiteral("-shm"));
        durablefile::syncFolder(apppaths::dataDir());
    }
}

} // namespace

void removeRestoreLeftovers(const QStringList &dbFiles)
{
    QStringList loaded;
    for (const QString &f : dbFiles) {
        const RestoreNames names(f);
        removeKeptBooks(f);
        removeCopy(names.staged);
        loaded << names.loaded;
    }
    QStringList existing;
    try {
        existing = db::existingDatabases(loaded);
    } catch (const DbError &) {
        return;   // the server does not answer now: the next start or restore clears them
    }
    for (const QString &leftover : std::as_const(existing)) {
        try {
            // Held: the restore that loads these books runs on another workstation.
            const db::ServerLock lock(loadingLockName(leftover));
            if (lock.held())
                db::dropDatabase(leftover);
        } catch (const DbError &) {
            // The server refused now (someone is connected to it): it stays for later.
        }
    }
}

QString restoreLockName(const QString &dbFile) { return loadingLockName(RestoreNames(dbFile).loaded); }

void restoreBackup(const QString &path, const QString &dbFile, const RestoreSteps &steps)
{
    if (const QString problem = restoreFileProblem(path); !problem.isEmpty())
        throw DbError(problem);
    // A file that is no backup is refused before anything is written.
    ChosenFile chosen(path);
    chosen.precheck();
    // Its looks and steps on the server's databases over one login.
    const db::ServerSession session;
    if (db::otherSessions(dbFile) > 0)
        throw DbError(QStringLiteral("其他工作站正在使用该帐套的数据，请其他工作站退出后再试！"));
    // The backup is copied beside the databases and checked there; the chosen file itself
    // is only read, and what is checked is what is loaded.
    const RestoreNames names(dbFile);
    const QString &staged = names.staged;
    const QString &loaded = names.loaded;
    const QString &kept = names.kept;
    // Held until the end: another workstation's start-up leaves the books being loaded
    // alone, however long the automatic backup before the swap takes.
    const db::ServerLock lock(loadingLockName(loaded));
    if (!lock.held())
        throw DbError(QStringLiteral("其他工作站正在恢复该帐套的数据，请稍后再试！"));
    if (steps.whenLocked)
        steps.whenLocked();
    // What an earlier restore of these books left, cut off half-way: this one holds its
    // lock now.
    removeCopy(staged);
    dropQuietly(loaded);
    try {
        stageChosen(chosen, staged);
        // Decided from the copy's schema; either way it is checked whole before anything of
        // it is taken. The load reads the copy's indexes (its own schema may make one serve
        // the order of its rows), so they are checked; the pages build them again.
        const bool asPages = takesAsPages(staged);
        const StaleIndexes stale = checkFile(staged, asPages ? Indexes::Rebuilt : Indexes::Refused);
        try {
            if (asPages) {
                if (stale.any())
                    rebuildIndexes(staged, stale);
                // The copy is the books already: synced, and given the name of the books
                // being loaded.
                db::renameDatabase(names.stagedName, loaded);
            } else {
                loadBooks(staged, loaded);
                removeCopy(staged);
            }
            if (steps.beforeReplace)
                steps.beforeReplace();
            // A leftover of a restore that stopped after its swap: those books were
            // replaced then, and backed up before.
            dropQuietly(kept);
            db::replaceDatabaseKeeping(loaded, dbFile, kept);
        } catch (...) {
            dropQuietly(loaded);
            throw;
        }
    } catch (...) {
        removeCopy(staged);
        throw;
    }
    try {
        if (steps.afterReplace)
            steps.afterReplace();
        else
            openOnce(dbFile);
    } catch (const DbError &e) {
        const bool hadBooks = db::databaseExists(kept);
        try {
            if (hadBooks)
                db::replaceDatabase(kept, dbFile);
            else
                db::dropDatabase(dbFile);
        } catch (const DbError &putBack) {
            throw DbError(QStringLiteral("恢复的数据无法打开：") + e.message() +
                          QStringLiteral("\r\n原来的数据也无法放回（") + putBack.message() +
                          QStringLiteral("），原来的数据保存在 ") + setAside(kept));
        }
        // Put back is said only of books that are whole again.
        if (hadBooks) {
            try {
                db::recognise(dbFile, {QStringLiteral("jxc_xtcs")});
            } catch (const DbError &reopened) {
                throw DbError(QStringLiteral("恢复的数据无法打开：") + e.message() +
                              QStringLiteral("\r\n原来的数据已放回原处，但也无法打开：") + reopened.message());
            }
        }
        throw DbError(QStringLiteral("恢复的数据无法打开，原来的数据已经放回：") + e.message());
    }
    dropQuietly(kept);
}

} // namespace dbbackup
