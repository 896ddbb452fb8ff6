#include "core/schema/startup.h"

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/schema/createtables.h"
#include "core/schema/dbbackup.h"
#include "core/schema/schema.h"
#include "platform/system/privatefolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QThread>
#include <functional>
#include <memory>

namespace startup {

namespace {

// A database nobody works on (a leftover of a start cut short) goes. On the server a
// connection this program has just closed may stay on it for a moment; one that stays is
// another workstation's, and then it stays too.
void dropUnused(const QString &fileName)
{
    if (!db::databaseExists(fileName))
        return;
    if (db::otherSessions(fileName) > 0)
        throw DbError(db::databaseInUseText(fileName));
    db::dropDatabase(fileName);
}

QString makingElsewhereText(const QString &fileName)
{
    return QStringLiteral("其他工作站正在建立数据库 %1，请稍后再试！").arg(fileName);
}

// Held while a start makes a database: on the server another workstation's start waits
// for it (up to the lock-wait bound), then finds the database made.
std::unique_ptr<db::ServerLock> makingLock(const QString &fileName)
{
    const QString name = QStringLiteral("make ") + DbSettings::current().serverDatabaseName(fileName);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        auto lock = std::make_unique<db::ServerLock>(name);
        if (lock->held())
            return lock;
        if (waited.elapsed() > qint64(DbSettings::current().lockWaitSeconds) * 1000)
            throw DbError(makingElsewhereText(fileName));
        QThread::msleep(200);
    }
}

// Makes a database that is not there yet, complete or not at all: it is made and filled
// through its own connection under its staging name, and gets its own name only when
// complete (db::renameDatabase). A start cut off at any point (the program killed, the
// machine off) leaves either no database under the name or the whole one; the next start
// drops what it left under the staging name and makes it again. A database under the name
// that holds nothing at all was left so by an earlier start cut short (before the staging
// name): it goes and is made again. One with anything in it must be this program's, with
// these tables; it is refused before anything is written to it, and before anything else
// is made.
void makeDatabase(const QString &fileName, const QStringList &tables,
                  const std::function<void(const QString &conn)> &fill)
{
    if (db::databaseExists(fileName) && db::recogniseUnlessEmpty(fileName, tables))
        return;
    const auto lock = makingLock(fileName);
    // Made meanwhile by another workstation's start.
    if (db::databaseExists(fileName)) {
        if (db::recogniseUnlessEmpty(fileName, tables))
            return;
        dropUnused(fileName);
    }
    // Under the making lock nobody makes the database but this start: a session still on
    // the staging database is a killed start's (its lock went with it, its statement may
    // still be running on the server), and it is ended. That start's CREATE DATABASE runs
    // in its session on the server's own database, out of reach, and may commit after the
    // look: then the server finds the name taken, and what it made goes in turn. The
    // killed start makes nothing after its CREATE, so a second look finds the name free.
    const QString staged = db::stagingName(fileName);
    for (int round = 1;; ++round) {
        db::endOtherSessions(staged);
        dropUnused(staged);
        if (db::createDatabaseIfFree(staged))
            break;
        if (round == 3)
            throw DbError(makingElsewhereText(fileName));
    }
    const QString conn = QStringLiteral("jxc_firststart");
    try {
        db::openNamedConnection(conn, staged);
        fill(conn);
        db::closeNamedConnection(conn);
        db::renameDatabase(staged, fileName);
    } catch (...) {
        db::closeNamedConnection(conn);
        try {
            db::dropDatabase(staged);
        } catch (const DbError &) {
            // It goes at the next start.
        }
        throw;
    }
}

// Tables every version of the books has had, which the login and the main window read
// before the schema upgrade; the upgrade adds the others.
QStringList booksTables()
{
    return {QStringLiteral("jxc_admin"), QStringLiteral("jxc_role"), QStringLiteral("jxc_skin"),
            QStringLiteral("jxc_goods")};
}

// The books of every account set in the catalogue, the default books first.
QStringList catalogueBooks()
{
    QStringList books{QStringLiteral("jxc.mdb")};
    const QString conn = QStringLiteral("jxc_firststart");
    db::openNamedConnection(conn, QStringLiteral("codeinfo.dll"));
    try {
        const RowSet rows = db::readRows(QStringLiteral("select zt_dbname from jxc_xtzt order by id"), {}, conn);
        for (int i = 0; i < rows.rowCount(); ++i) {
            const QString name = rows.text(i, 0);
            // Only a name of a file under data/ has a restore of its own to clear.
            if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
                !books.contains(name))
                books << name;
        }
    } catch (...) {
        db::closeNamedConnection(conn);
        throw;
    }
    db::closeNamedConnection(conn);
    return books;
}

// A restore stopped half-way (the program killed, the machine off) left its copy of the
// backup and its half-loaded books beside the databases, or, stopped after its swap, the
// books it kept aside; they go before anyone works with the books again. The books
// themselves, and every set's books, stay.
void removeRestoreLeftovers()
{
    const QStringList books = catalogueBooks();
    QStringList cleared;
    for (const QString &file : books) {
        const QString base = QFileInfo(file).completeBaseName();
        if (!books.contains(base + QStringLiteral("_restore.mdb"), Qt::CaseInsensitive) &&
            !books.contains(base + QStringLiteral("_keep.mdb"), Qt::CaseInsensitive))
            cleared << file;
    }
    dbbackup::removeRestoreLeftovers(cleared);
    // Where the automatic backup before a restore goes when the books name no folder.
    dbbackup::removeBackupLeftovers(apppaths::programDir());
}

} // namespace

void prepareDataFolder()
{
    // Its looks and steps on the server's databases over one login.
    const db::ServerSession session;
    for (const QString &dir : {apppaths::dataDir(), apppaths::tmpDir()})
        privatefolder::make(dir);
    for (const QString &dir : {apppaths::reportDir(), apppaths::skinDir(), apppaths::pictureDir(), apppaths::templateDir()})
        QDir().mkpath(dir);
    schema::registerFlagColumns();
    makeDatabase(QStringLiteral("jxc.mdb"), booksTables(), [](const QString &conn) { schema::createAllTables(conn); });
    makeDatabase(QStringLiteral("codeinfo.dll"), {QStringLiteral("jxc_xtzt")},
                 [](const QString &conn) { schema::createXtzt(conn); });
    removeRestoreLeftovers();
}

QString settingsFileWarning()
{
    const QFileInfo ini(apppaths::dataDir() + QStringLiteral("database.ini"));
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!ini.exists() || !(ini.permissions() & others))
        return QString();
    // Short enough for the status bar beside its panes.
    return QStringLiteral("注意：data/database.ini 其他用户可读，请 chmod 600");
}

void checkBooks(const QString &fileName) { db::recognise(fileName, booksTables()); }

QString missingSqlDriver()
{
    const bool server = DbSettings::current().isPostgres();
    const QString driver = server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (QSqlDatabase::isDriverAvailable(driver))
        return QString();
    const QString package = server ? QStringLiteral("libqt6sql6-psql") : QStringLiteral("libqt6sql6-sqlite");
    return QStringLiteral("找不到数据库驱动 %1，系统无法打开数据库！\r\n\r\n请安装软件包 %2 后再启动本系统。")
        .arg(driver, package);
}

} // namespace startup
