/*
 * Writes and restores backup files of a business database; the file is always SQLite. writeBackup
 * writes under a ".tmp" name beside the target and renames it over the target. On SQLite the file
 * comes from VACUUM INTO. On the server, sqliteCreateStatements and copyRows fill it inside one
 * read-only snapshot. restoreBackup copies the chosen file into the data folder and checks it with
 * checkFile, then either swaps it in directly or loads it into a new server database through
 * loadIntoServer first. Every named connection opened here is closed on both the normal and the
 * throwing path, and temporary files and half-loaded databases are removed when a step throws.
 */
#include "core/dbbackup.h"

#include "core/apppaths.h"
#include "core/db.h"
#include "core/schema.h"
#include "core/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace dbbackup {

namespace {

// checkFile gives this one message for every failure except a missing or damaged file, whatever
// the driver said.
const QString notOurs = QStringLiteral("所选文件不是本系统的备份文件，不能恢复！");

// A SQLite file outside the data folder (a backup being written or checked), on a
// connection of its own that goes when the scope ends.
class SqliteFile
{
public:
    // A failed open is only recorded in m_open, so the caller chooses the message to throw. The
    // busy timeout makes a locked file wait up to 10000 ms instead of failing at once.
    SqliteFile(const QString &connName, const QString &path) : m_name(connName)
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        d.setDatabaseName(path);
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        m_open = d.open();
    }
    // The handle lives in its own block so it is destroyed before removeDatabase; a QSqlDatabase
    // still alive at that call leaves the connection in use.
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

// The SQLite backend's DDL of a table, whichever backend is in use: a backup written from
// the server must read like one written on SQLite.
QStringList sqliteCreateStatements(const schema::Table &t)
{
    // The id column is filled by copyRows with the source's own ids, so rows keep their ids in the
    // backup.
    QStringList cols{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const schema::Column &c : t.columns) {
        switch (c.type) {
        case schema::Type::VarChar:
        case schema::Type::NVarChar:
            // SQLite does not enforce a VARCHAR length, so a CHECK keeps it. Column code of size
            // 20 gives code VARCHAR(20) CHECK (length(code) <= 20).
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
    // An index is a comma-separated column list. Table goods with index "code,name" gives
    // ix_goods_code_name on goods (code,name).
    for (const QString &index : t.indexes) {
        QString name = QStringLiteral("ix_") + t.name + QLatin1Char('_') + index;
        name.replace(QLatin1Char(','), QLatin1Char('_'));
        out << QStringLiteral("create index ") + name + QStringLiteral(" on ") + t.name + QStringLiteral(" (") +
                   index + QLatin1Char(')');
    }
    return out;
}

QStringList lowered(const QStringList &names)
{
    QStringList out;
    for (const QString &n : names)
        out << n.toLower();
    return out;
}

// Copies the rows of a table between two connections, the columns both sides have, ids
// included.
void copyRows(const QString &from, const QString &to, const schema::Table &t)
{
    // Columns are matched without case, and only those the source really has are copied. A column
    // missing from an older source is left out of the insert.
    const QStringList have = lowered(db::columnNames(t.name, from));
    QStringList cols;
    for (const QString &c : t.columnNames())
        if (have.contains(c.toLower()))
            cols << c;
    // A table with no shared column is skipped rather than given an empty insert.
    if (cols.isEmpty())
        return;
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    db::Statement insert(QStringLiteral("insert into ") + t.name + QStringLiteral(" (") + cols.join(QLatin1Char(',')) +
                             QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                         to);
    QSqlQuery rows = db::openSelectOn(from, QStringLiteral("select ") + cols.join(QLatin1Char(',')) +
                                                QStringLiteral(" from ") + t.name + QStringLiteral(" order by id"));
    db::Params values;
    // One prepared insert serves the whole table, and the parameter list is cleared and refilled
    // for each row.
    while (rows.next()) {
        values.clear();
        for (int i = 0; i < cols.size(); ++i)
            values << rows.value(i);
        insert.exec(values);
    }
    // QSqlQuery::next returns false both at the end and on an error, so the finished query is
    // handed to db::checkRows.
    db::checkRows(rows);
}

bool hasTable(const QString &conn, const QString &table) { return db::tableExists(table, conn); }

// Asks SQLite's own catalog without case, so it works on a backup file even when the program runs
// on the server, where hasTable would not.
void sqliteTableCheck(const QString &conn, const QString &table, bool *found)
{
    *found = !db::getSqlValueOn(conn, QStringLiteral("select 1 from sqlite_master where type='table' and lower(name)=?"),
                                {table.toLower()})
                   .isEmpty();
}

// The file is a SQLite database of ours: it opens, passes the integrity check and holds
// the parameter table.
void checkFile(const QString &path)
{
    // A missing file gets its own message before any connection is tried.
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("恢复文件不存在：") + QDir::toNativeSeparators(path));
    SqliteFile f(QStringLiteral("jxc_backupcheck"), path);
    if (!f.isOpen())
        throw DbError(notOurs);
    bool isOurs = false;
    try {
        const QString integrity = db::getSqlValueOn(f.name(), QStringLiteral("PRAGMA integrity_check"));
        if (integrity != QLatin1String("ok"))
            throw DbError(QStringLiteral("备份文件已损坏，不能恢复！"));
        sqliteTableCheck(f.name(), QStringLiteral("jxc_xtcs"), &isOurs);
    } catch (const DbError &e) {
        // A file that is no database at all fails at its first read.
        if (e.message().startsWith(QStringLiteral("备份文件")))
            throw;
        throw DbError(notOurs);
    }
    // A sound SQLite file without jxc_xtcs belongs to some other program.
    if (!isOurs)
        throw DbError(notOurs);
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
            // All tables are written in one SQLite transaction, and a failed commit throws.
            d.transaction();
            for (const schema::Table &t : schema::businessTables()) {
                for (const QString &sql : sqliteCreateStatements(t))
                    db::runSqlOn(out.name(), sql);
                if (hasTable(src, t.name))
                    copyRows(src, out.name(), t);
            }
            if (!d.commit())
                throw DbError(QStringLiteral("无法写入备份文件：") + d.lastError().text());
        }
        // Only ends the read-only snapshot; nothing was written on src.
        db::runSqlOn(src, QStringLiteral("rollback"));
    } catch (...) {
        db::closeNamedConnection(src);
        throw;
    }
    db::closeNamedConnection(src);
}

// Loads the checked backup file into the new server database `into` (made here).
void loadIntoServer(const QString &path, const QString &into)
{
    const QString conn = QStringLiteral("jxc_restoretarget");
    db::createDatabase(into);
    db::openNamedConnection(conn, into);
    try {
        SqliteFile in(QStringLiteral("jxc_restoresource"), path);
        // The whole load is one transaction: a throw before commit rolls every table back through
        // the destructor.
        Transaction tr(conn);
        // After the rows, each table's sequence is set past the highest loaded id. Highest id 57
        // sets the sequence to 58 with is_called false, so the next insert takes 58; an empty
        // table starts at 1.
        for (const schema::Table &t : schema::businessTables()) {
            for (const QString &sql : schema::createStatements(t))
                db::runSqlOn(conn, sql);
            bool present = false;
            sqliteTableCheck(in.name(), t.name, &present);
            if (present)
                copyRows(in.name(), conn, t);
            // New rows continue after the ids the backup brought.
            db::runSqlOn(conn, QStringLiteral("select setval(pg_get_serial_sequence('%1','id'), "
                                              "coalesce((select max(id) from %1),0)+1, false)")
                                   .arg(t.name));
        }
        tr.commit();
    } catch (...) {
        db::closeNamedConnection(conn);
        throw;
    }
    db::closeNamedConnection(conn);
}

void replaceFile(const QString &from, const QString &to)
{
    // Owner read and write are set so the finished file can be renamed and later replaced even if
    // it came out read-only.
    QFile::setPermissions(from, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw DbError(QStringLiteral("无法写入备份文件：") + QDir::toNativeSeparators(to));
}

} // namespace

void writeBackup(const QString &dbFile, const QString &target)
{
    const QFileInfo info(target);
    if (!info.absoluteDir().exists())
        throw DbError(QStringLiteral("备份目录不存在：") + QDir::toNativeSeparators(info.absolutePath()));
    // A leftover temp from an earlier failed attempt is removed first. Target D:/bak/jxc.bak is
    // written as D:/bak/jxc.bak.tmp.
    const QString temp = target + QStringLiteral(".tmp");
    QFile::remove(temp);
    try {
        if (db::isPostgres()) {
            writeServerBackup(dbFile, temp);
        } else {
            // A connection of its own: an open transaction of the window's connection
            // neither blocks the copy nor gets into it.
            const QString conn = QStringLiteral("jxc_backupsource");
            db::openNamedConnection(conn, dbFile);
            try {
                db::runSqlOn(conn, QStringLiteral("VACUUM INTO ?"), {temp});
            } catch (...) {
                db::closeNamedConnection(conn);
                throw;
            }
            db::closeNamedConnection(conn);
        }
        // The rename happens only after the whole copy succeeded; on any throw the temp file is
        // removed and the old target stays as it was.
        replaceFile(temp, target);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
}

void checkBackup(const QString &path) { checkFile(path); }

void restoreBackup(const QString &path, const QString &dbFile)
{
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("恢复文件不存在：") + QDir::toNativeSeparators(path));
    // Refused while other sessions use dbFile, since the database is about to be replaced under
    // them.
    if (db::otherSessions(dbFile) > 0)
        throw DbError(QStringLiteral("其他工作站正在使用该帐套的数据，请其他工作站退出后再试！"));
    // The backup is copied beside the databases and checked there; the chosen file itself
    // is only read.
    const QString staged = dbFile + QStringLiteral(".restore");
    // dbFile jxc.mdb is staged as jxc.mdb.restore in the data folder.
    const QString stagedPath = apppaths::dataDir() + staged;
    QFile::remove(stagedPath);
    if (!QFile::copy(path, stagedPath))
        throw DbError(QStringLiteral("无法读取恢复文件：") + QDir::toNativeSeparators(path));
    // A copy keeps the source's permissions, so a read-only backup would otherwise stay read-only
    // here.
    QFile::setPermissions(stagedPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
        checkFile(stagedPath);
        if (db::isPostgres()) {
            // jxc.mdb loads into jxc_restore.mdb; a database of that name left by an earlier
            // failed restore is dropped first.
            const QString loaded = QFileInfo(dbFile).completeBaseName() + QStringLiteral("_restore.mdb");
            if (db::databaseExists(loaded))
                db::dropDatabase(loaded);
            try {
                loadIntoServer(stagedPath, loaded);
                db::replaceDatabase(loaded, dbFile);
            } catch (...) {
                // A failing drop is ignored so the load's own error reaches the caller.
                try {
                    db::dropDatabase(loaded);
                } catch (const DbError &) {
                }
                throw;
            }
            QFile::remove(stagedPath);
        } else {
            // On SQLite the staged file itself becomes the database, so it is not removed after
            // success.
            db::replaceDatabase(staged, dbFile);
        }
    } catch (...) {
        QFile::remove(stagedPath);
        throw;
    }
}

} // namespace dbbackup
