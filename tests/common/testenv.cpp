#include "testenv.h"

#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/database/transaction.h"
#include "core/schema/createtables.h"
#include "core/session/password.h"
#include "core/session/session.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "production/production.h"
#include "stock/stock.h"
#include "trading/trading.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace testenv {

namespace {
QTemporaryDir *g_dir = nullptr;
bool g_pg = false;
QSet<QString> g_made;
DbSettings g_runServer;   // the server initDb named for the run

// A program makes a fresh database for nearly every test function. db's steps each open a
// connection to the server of their own (and look the name up first), and on a busy
// machine a connection costs as much as the server's copy of the whole database: four of
// them a fresh database were most of a PostgreSQL run's time. So the drops and copies of
// the run's server go over one connection kept for the run. Settings that point
// elsewhere (a test's own server, a proxy in the path) take db's steps, as does any
// statement that fails here (another session on the database, a link a test cut): db
// then closes this program's connections, or reports the failure, as it always did.
// The server copies a database by its files (STRATEGY FILE_COPY), twice as fast with
// several programs at work as copying it page by page through its log, the default.
bool sameServer(const DbSettings &a, const DbSettings &b)
{
    return a.backend == b.backend && a.host == b.host && a.port == b.port && a.user == b.user &&
           a.password == b.password && a.sslMode == b.sslMode;
}

QString quoted(QString serverName)
{
    serverName.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + serverName + QLatin1Char('"');
}

QString quotedName(const QString &fileName) { return quoted(DbSettings::current().serverDatabaseName(fileName)); }

// The connection to the run's server kept for the run (closed when a statement on it
// failed; then opened again here).
QSqlDatabase keptConnection()
{
    const QString name = QStringLiteral("jxc_test_server");
    QSqlDatabase d = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : g_runServer.addServerConnection(name, QStringLiteral("postgres"));
    if (!d.isOpen())
        d.open();
    return d;
}

// Drops the database of the file (when there) and runs `then` over the kept connection;
// false, with nothing done, when a session is on the database (db closes this program's
// own before it drops) or when the settings name another server, and the caller takes
// db's steps; false too when a statement fails.
bool replaceOnRunServer(const QString &fileName, const QString &then = QString())
{
    const DbSettings &s = DbSettings::current();
    if (!g_pg || !sameServer(s, g_runServer))
        return false;
    QSqlDatabase d = keptConnection();
    if (!d.isOpen())
        return false;
    QSqlQuery q(d);
    // A connection this program has just closed leaves the server's list a moment later.
    q.prepare(QStringLiteral("select count(*) from pg_stat_activity where datname=?"));
    q.addBindValue(s.serverDatabaseName(fileName));
    for (int tries = 0;; ++tries) {
        if (!q.exec() || !q.next()) {
            d.close();   // opened again at the next step, should the link be what failed
            return false;
        }
        if (q.value(0).toInt() == 0)
            break;
        if (tries == 25)
            return false;
        QThread::msleep(20);
    }
    QStringList statements{QStringLiteral("drop database if exists ") + quotedName(fileName)};
    if (!then.isEmpty())
        statements << then;
    for (const QString &sql : std::as_const(statements)) {
        if (!q.exec(sql)) {
            d.close();
            return false;
        }
    }
    return true;
}
// Every program of a run builds the same business schema for its template, and on the
// server that took a short program a good part of its time. When the server goes with
// the run (JXC_TEST_PG_THROWAWAY=1: the test command's own), the programs share one
// template instead: the first to need it builds it, holding a lock on the server while
// the others wait, and marks it a template only when it is whole; one left half-made by
// a program that died is made again. Its name carries the identity of the libraries
// that build the schema (their files, sizes and times): a template another build made
// is never taken for this build's.
QString buildIdentity()
{
    QStringList files;
    Dl_info self{};
    if (dladdr(reinterpret_cast<void *>(&schema::createAllTables), &self) && self.dli_fname)
        files << QFileInfo(QFile::decodeName(self.dli_fname)).canonicalFilePath();   // the program, when linked in
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const QString file = QFile::decodeName(info->dlpi_name);
            if (QFileInfo(file).fileName().startsWith(QLatin1String("libjxc_")))
                static_cast<QStringList *>(data)->append(QFileInfo(file).canonicalFilePath());
            return 0;
        },
        &files);
    files.sort();
    files.removeDuplicates();
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const QString &file : std::as_const(files)) {
        struct stat st {};
        if (::stat(QFile::encodeName(file).constData(), &st) != 0)
            continue;
        h.addData(QFile::encodeName(file) + ' ' + QByteArray::number(qint64(st.st_ino)) + ' ' +
                  QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) +
                  ' ' + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + '\n');
    }
    return QString::fromLatin1(h.result().toHex().left(16));
}

// The name of the shared template, made first when it is not there yet; empty where the
// program makes a template of its own.
QString sharedTemplate(const QString &templateFile)
{
    if (!g_pg || qEnvironmentVariable("JXC_TEST_PG_THROWAWAY") != QLatin1String("1") ||
        !sameServer(DbSettings::current(), g_runServer))
        return QString();
    const DbSettings own = DbSettings::current();
    DbSettings shared = own;
    shared.prefix = QStringLiteral("jxc_tpl_") + buildIdentity() + QLatin1Char('_');
    const QString name = shared.serverDatabaseName(templateFile);
    QSqlDatabase d = keptConnection();
    QSqlQuery q(d);
    if (!d.isOpen() || !q.exec(QStringLiteral("select pg_advisory_lock(7402, 1)")))
        return QString();
    q.prepare(QStringLiteral("select datistemplate from pg_database where datname=?"));
    q.addBindValue(name);
    const bool asked = q.exec();
    bool whole = asked && q.next() && q.value(0).toBool();
    q.finish();
    if (!whole && asked) {
        DbSettings::setCurrent(shared);
        try {
            if (!replaceOnRunServer(templateFile, QStringLiteral("create database ") + quotedName(templateFile) +
                                                      QStringLiteral(" encoding 'UTF8' template template0 strategy file_copy")))
                throw std::runtime_error("no template");
            db::connectDb(templateFile);
            schema::createAllTables();
            db::closeDb();
            whole = q.exec(QStringLiteral("alter database ") + quoted(name) + QStringLiteral(" is_template true"));
        } catch (...) {
            db::closeDb();
            whole = false;
        }
        DbSettings::setCurrent(own);
    }
    // Where the first program to copy the template leaves what a copy of it looks like
    // (Pristine below), for the others to read rather than work out again.
    if (whole && !q.exec(QStringLiteral("create table if not exists jxc_test_pristine (template text primary key, "
                                        "state text not null, restore text not null, seeded text not null)")))
        whole = false;
    q.exec(QStringLiteral("select pg_advisory_unlock(7402, 1)"));
    return whole ? name : QString();
}

// A program makes a fresh business database for nearly every test function, and on the
// server each one cost a copy of the template, a drop, and a new server session: the
// server starts a process for each, and that process reads its catalogue afresh. Together
// those were about a third of the server's work in a run. So a fresh business database that this
// program made on the run's server, and that ADOConn is still on, is made fresh again in
// place when it can be told to be like the copy in everything but its rows: its tables
// with rows are emptied (TRUNCATE gives them new empty files, as in the copy), the
// template's rows written back in their order, and every sequence set back. What else a
// test may have changed sends it down the whole path instead: any change to the
// catalogue (a table, column, index, trigger or function made, changed or dropped,
// statistics gathered), to the database's own settings, or to the session (settings,
// advisory locks, temporary tables, cursors, a transaction left open), or another session
// on the database. The check reads all of it in one statement.
struct Pristine {
    bool asked = false;        // captured (or found impossible) once for the program
    QString state;             // what the check reads on a copy as made
    QString check;             // the check (fingerprintSql)
    QString restore;           // the template's rows and sequences put back (statements)
    QStringList seeded;        // tables with rows in the template
};
Pristine g_pristine;
QString g_inPlace;   // the file of the business database ADOConn is on as freshBusinessDatabase made it

// The settings the session itself made, the check's last part.
QString sessionSettingsSql()
{
    return QStringLiteral("(select string_agg(name || '=' || setting, ',' order by name) from pg_settings "
                          "where source in ('session', 'client'))");
}

// The check: the database's own objects in the catalogue (each catalogue table's rows by
// number and newest row; pg_class by the columns that describe a relation, not those
// TRUNCATE renews), the database's row and settings, the session's own settings; then
// whether anything is left open; then the tables that hold rows, and the database's name.
QString fingerprintSql()
{
    // The catalogue tables a statement of a test could change, each with the column that
    // holds the number of the object a row is about: only the database's own objects
    // (numbered from 16384 up) are read, over the catalogue's index. Every schema counts.
    static const char *const catalogue[][2] = {
        {"pg_attribute", "attrelid"}, {"pg_attrdef", "oid"}, {"pg_constraint", "oid"}, {"pg_index", "indexrelid"},
        {"pg_trigger", "oid"}, {"pg_proc", "oid"}, {"pg_type", "oid"}, {"pg_rewrite", "oid"},
        {"pg_sequence", "seqrelid"}, {"pg_statistic", "starelid"}, {"pg_statistic_ext", "oid"},
        {"pg_description", "objoid"}, {"pg_policy", "oid"}, {"pg_inherits", "inhrelid"},
        {"pg_event_trigger", "oid"}, {"pg_extension", "oid"}, {"pg_largeobject_metadata", "oid"},
        {"pg_operator", "oid"}, {"pg_cast", "oid"}, {"pg_aggregate", "aggfnoid"}, {"pg_language", "oid"},
        {"pg_collation", "oid"}, {"pg_conversion", "oid"}, {"pg_foreign_table", "ftrelid"},
        {"pg_foreign_server", "oid"}, {"pg_publication", "oid"}, {"pg_default_acl", "oid"}, {"pg_enum", "oid"},
        {"pg_opclass", "oid"}, {"pg_opfamily", "oid"}, {"pg_ts_config", "oid"}, {"pg_ts_dict", "oid"}};
    QStringList parts;
    for (const auto &[table, key] : catalogue)
        parts << QStringLiteral("(select count(*) || '/' || coalesce(max(xmin::text::bigint), 0) from pg_catalog.%1 "
                                "where %2 >= 16384)")
                     .arg(QLatin1String(table), QLatin1String(key));
    parts << QStringLiteral("(select count(*) || '/' || coalesce(max(xmin::text::bigint), 0) from pg_namespace)");
    parts << QStringLiteral("(select md5(string_agg(concat_ws(',', oid, relname, relnamespace, reltype, relowner, "
                            "relkind, relnatts, relchecks, relhasindex, relhasrules, relhastriggers, relrowsecurity, "
                            "relforcerowsecurity, relpersistence, relreplident, relispartition, reltoastrelid, relacl, "
                            "reloptions), ';' order by oid)) from pg_class where oid >= 16384)")
          << QStringLiteral("(select concat_ws(',', datdba, encoding, datcollate, datctype, datistemplate, "
                            "datallowconn, datconnlimit, datacl) from pg_database where datname = current_database())")
          << QStringLiteral("(select count(*) || '/' || coalesce(max(xmin::text::bigint), 0) from pg_db_role_setting)")
          << sessionSettingsSql();
    return QStringLiteral("select concat_ws('|', ") + parts.join(QStringLiteral(", ")) +
           QStringLiteral("), now() = statement_timestamp() "
                          "and (select count(*) from pg_stat_activity where datname = current_database() "
                          "and pid <> pg_backend_pid()) = 0 "
                          "and (select count(*) from pg_locks where pid = pg_backend_pid() and locktype = 'advisory') = 0 "
                          "and (select count(*) from pg_class where relnamespace = pg_my_temp_schema()) = 0 "
                          "and (select count(*) from pg_cursors) = 0 "
                          "and (select count(*) from pg_listening_channels()) = 0 "
                          "and (select count(*) from pg_prepared_xacts where database = current_database()) = 0, "
                          "(select string_agg(quote_ident(relname), ',' order by relname) from pg_class "
                          "where relnamespace = 'public'::regnamespace and relkind = 'r' and pg_relation_size(oid) > 0), "
                          "current_database()");
}

// What a copy of the shared template looks like, as the first program of the run to copy it
// left it on the server; false when none has yet. Every copy of one template is alike, to
// the numbers of its catalogue rows, and working it out on a copy was a fifth of a second
// of a short program's run, spent again by every program of the run.
bool loadSharedPristine(const QString &shared)
{
    QSqlDatabase d = keptConnection();
    if (shared.isEmpty() || !d.isOpen())
        return false;
    QSqlQuery q(d);
    q.prepare(QStringLiteral("select state, restore, seeded from jxc_test_pristine where template=?"));
    q.addBindValue(shared);
    if (!q.exec() || !q.next())
        return false;
    const QString state = q.value(0).toString();
    // A program whose session settings differ from the first one's works out its own, or
    // no check of its books would ever find them as made.
    QSqlQuery own(db::connection());
    if (!own.exec(QStringLiteral("select ") + sessionSettingsSql()) || !own.next() ||
        own.value(0).toString() != state.section(QLatin1Char('|'), -1))
        return false;
    g_pristine.asked = true;
    g_pristine.state = state;
    g_pristine.restore = q.value(1).toString();
    g_pristine.seeded = q.value(2).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    g_pristine.check = fingerprintSql();
    return true;
}

void storeSharedPristine(const QString &shared)
{
    QSqlDatabase d = keptConnection();
    if (shared.isEmpty() || g_pristine.state.isEmpty() || !d.isOpen())
        return;
    QSqlQuery q(d);
    q.prepare(QStringLiteral("insert into jxc_test_pristine (template, state, restore, seeded) values (?, ?, ?, ?) "
                             "on conflict (template) do nothing"));
    q.addBindValue(shared);
    q.addBindValue(g_pristine.state);
    q.addBindValue(g_pristine.restore);
    q.addBindValue(g_pristine.seeded.join(QLatin1Char(',')));
    q.exec();
}

// Right after a copy of the template is connected: what the check reads on it, and the
// statements that give its rows and sequences back.
void capturePristine()
{
    g_pristine.asked = true;
    QSqlQuery q(db::connection());
    const QString check = fingerprintSql();
    if (!q.exec(check) || !q.next() || !q.value(1).toBool())
        return;
    const QString state = q.value(0).toString();
    const QStringList seeded = q.value(2).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList restore;
    for (const QString &table : seeded) {
        // In the order a scan reads them in the copy.
        if (!q.exec(QStringLiteral("select json_agg(x order by ctid)::text from ") + table + QStringLiteral(" x")) ||
            !q.next())
            return;
        const QString rows = q.value(0).toString();
        if (rows.contains(QLatin1String("$jxc$")) || rows.contains(QLatin1String("$renew$")))
            return;
        restore << QStringLiteral("insert into %1 select * from json_populate_recordset(null::%1, $jxc$%2$jxc$)")
                       .arg(table, rows);
    }
    if (!q.exec(QStringLiteral("select string_agg(format('setval(%L, %s, %s)', quote_ident(schemaname) || '.' || "
                               "quote_ident(sequencename), coalesce(last_value, start_value), (last_value is not null)::text), "
                               "', ') from pg_sequences")) ||
        !q.next())
        return;
    if (!q.value(0).isNull())
        restore << QStringLiteral("perform ") + q.value(0).toString();
    g_pristine.state = state;
    g_pristine.check = check;
    g_pristine.restore = restore.join(QStringLiteral(";\n")) + QLatin1Char(';');
    g_pristine.seeded = seeded;
}

// Makes the business database ADOConn is on like a fresh copy again, when the check finds
// nothing but rows changed; false, with nothing changed, when it needs the whole path.
bool renewInPlace(const QString &fileName)
{
    if (g_inPlace != fileName || g_pristine.state.isEmpty() || db::currentDbFile() != fileName ||
        Transaction::active() || !sameServer(DbSettings::current(), g_runServer))
        return false;
    QSqlDatabase d = db::connection();
    if (!d.isOpen())
        return false;
    QSqlQuery q(d);
    if (!q.exec(g_pristine.check) || !q.next() || !q.value(1).toBool() ||
        q.value(0).toString() != g_pristine.state ||
        q.value(3).toString() != DbSettings::current().serverDatabaseName(fileName))
        return false;
    QStringList emptied = q.value(2).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &table : std::as_const(g_pristine.seeded))
        if (!emptied.contains(table))
            emptied << table;
    QString sql = QStringLiteral("do $renew$ begin\n");
    if (!emptied.isEmpty())
        sql += QStringLiteral("truncate ") + emptied.join(QStringLiteral(", ")) + QStringLiteral(";\n");
    sql += g_pristine.restore + QStringLiteral("\nend $renew$");
    // One statement, so that a failure anywhere in it is its answer and nothing of it stays
    // (the client library hands a query of several statements back with the first one's).
    q.finish();
    return q.exec(sql);
}

} // namespace

void init()
{
    if (!g_dir) {
        g_dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/jxc_test_XXXXXX"));
        // The directory holds each test program's databases and files; it goes when the
        // program ends, or every run would leave them behind in the temp folder.
        std::atexit([] { if (g_dir) g_dir->remove(); });
        apppaths::setProgramDir(g_dir->path());
        QDir().mkpath(apppaths::dataDir());
        QDir().mkpath(apppaths::tmpDir());
        QDir().mkpath(apppaths::reportDir());
    }
    msg::setScripted(true);
    seams::resetTestSeams();
    seams::setTestMode(true);
    // The tests log in and set passwords hundreds of times; at the program's own rounds
    // each hash is a fifth of a second of processor time. tst_password checks the
    // program's own rounds.
    password::setHashRoundsForTests(1);
    TF_DataModule::instance();
    // What the document subsystems hand the frame at start, as the program does.
    trading::registerKinds();
    production::registerKinds();
    stock::registerKinds();
}

bool initDb(QString *whySkip)
{
    init();
    g_pg = qEnvironmentVariable("JXC_TEST_BACKEND") == QLatin1String("pg");
    DbSettings s;
    s.password = DbSettings::defaultPassword();
    if (g_pg) {
        const QString server = qEnvironmentVariable("JXC_TEST_PG");
        if (server.isEmpty()) {
            *whySkip = QStringLiteral("JXC_TEST_PG names no PostgreSQL server");
            return false;
        }
        // "host=... port=... user=..."
        s.backend = Backend::Postgres;
        s.user = QStringLiteral("postgres");
        for (const QString &part : server.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString k = part.section(QLatin1Char('='), 0, 0);
            const QString v = part.section(QLatin1Char('='), 1);
            if (k == QLatin1String("host")) s.host = v;
            else if (k == QLatin1String("port")) s.port = v.toInt();
            else if (k == QLatin1String("user")) s.user = v;
            else if (k == QLatin1String("password")) s.password = v;
        }
        static int serial = 0;
        s.prefix = QStringLiteral("t%1_%2_").arg(::getpid()).arg(++serial);
        g_runServer = s;
    }
    DbSettings::setCurrent(s);
    return true;
}

bool isPg() { return g_pg; }
QString backendName() { return g_pg ? QStringLiteral("pg") : QStringLiteral("sqlite"); }
QString programDir() { return apppaths::programDir(); }

void freshDatabase(const QString &fileName)
{
    if (g_inPlace == fileName)
        g_inPlace.clear();
    if (db::currentDbFile() == fileName)
        db::closeDb();
    g_made.insert(fileName);
    if (!replaceOnRunServer(fileName, QStringLiteral("create database ") + quotedName(fileName) +
                                          QStringLiteral(" encoding 'UTF8' template template0 strategy file_copy"))) {
        if (db::databaseExists(fileName))
            db::dropDatabase(fileName);
        db::createDatabase(fileName);
    }
    db::connectDb(fileName);
}

void freshBusinessDatabase(const QString &fileName)
{
    static const QString templateFile = QStringLiteral("jxc_template.mdb");
    static bool made = false;
    static QString shared;
    static bool sharedAsked = false;
    if (!sharedAsked) {
        shared = sharedTemplate(templateFile);
        sharedAsked = true;
    }
    // db's steps copy from this program's own template, made when first needed.
    const auto makeOwn = [] {
        if (made)
            return;
        freshDatabase(templateFile);
        schema::createAllTables();
        db::closeDb();
        made = true;
    };
    if (g_pg && renewInPlace(fileName)) {
        session::reset();
        return;
    }
    g_inPlace.clear();
    if (shared.isEmpty())
        makeOwn();
    if (db::currentDbFile() == fileName)
        db::closeDb();
    g_made.insert(fileName);
    const QString from = shared.isEmpty() ? quotedName(templateFile) : quoted(shared);
    if (!replaceOnRunServer(fileName, QStringLiteral("create database ") + quotedName(fileName) +
                                          QStringLiteral(" template ") + from + QStringLiteral(" strategy file_copy"))) {
        makeOwn();
        if (db::databaseExists(fileName))
            db::dropDatabase(fileName);
        db::copyDatabase(templateFile, fileName);
    }
    db::connectDb(fileName);
    if (g_pg && sameServer(DbSettings::current(), g_runServer)) {
        if (!g_pristine.asked && !loadSharedPristine(shared)) {
            capturePristine();
            storeSharedPristine(shared);
        }
        g_inPlace = fileName;
    }
    session::reset();
}

void freshCatalogue()
{
    const QString file = QStringLiteral("codeinfo.dll");
    g_made.insert(file);
    if (!replaceOnRunServer(file, QStringLiteral("create database ") + quotedName(file) +
                                      QStringLiteral(" encoding 'UTF8' template template0 strategy file_copy"))) {
        if (db::databaseExists(file))
            db::dropDatabase(file);
        db::createDatabase(file);
    }
    db::connectZtDb();
    schema::createXtzt();
}

void dropAll()
{
    g_inPlace.clear();
    if (!g_pg)
        return;   // the temporary folder goes with its files
    for (const QString &f : std::as_const(g_made)) {
        if (db::currentDbFile() == f)
            db::closeDb();
        if (replaceOnRunServer(f))
            continue;
        try {
            db::dropDatabase(f);
        } catch (...) {
        }
    }
    g_made.clear();
}

QString runtimeSourceDir()
{
    return qEnvironmentVariable("JXC_RUNTIME_DIR") + QLatin1Char('/');
}

QStringList fileSnapshot(const QString &dir)
{
    QStringList out{QString::number(QFileInfo(dir).permissions(), 8)};
    for (const QFileInfo &fi : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile f(fi.filePath());
        QByteArray hash = "unreadable";
        if (f.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        out << fi.fileName() + QLatin1Char(' ') + QString::number(fi.permissions(), 8) + QLatin1Char(' ') +
                   QString::fromLatin1(hash);
    }
    return out;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

bool injectFailure(const QString &table, const QString &event, const QString &condition)
{
    static int serial = 0;
    const QString name = QStringLiteral("jxc_fail_%1").arg(++serial);
    QSqlQuery q(db::connection());
    QStringList sql;
    if (g_pg) {
        sql << QStringLiteral("CREATE OR REPLACE FUNCTION jxc_fail() RETURNS trigger AS $f$ BEGIN "
                              "RAISE EXCEPTION 'injected'; END $f$ LANGUAGE plpgsql")
            << QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION jxc_fail()")
                   .arg(name, event, table,
                        condition.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(condition));
    } else {
        sql << QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, 'injected'); END")
                   .arg(name, event, table,
                        condition.isEmpty() ? QString() : QStringLiteral("WHEN %1").arg(condition));
    }
    for (const QString &s : sql) {
        if (!q.exec(s)) {
            qWarning("injectFailure: %s", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

void dropInjectedFailures()
{
    const RowSet rs = db::readRows(
        g_pg ? QStringLiteral("select t.tgname,c.relname from pg_trigger t join pg_class c on c.oid=t.tgrelid "
                              "where t.tgname like 'jxc_fail%'")
             : QStringLiteral("select name,tbl_name from sqlite_master where type='trigger' and name like 'jxc_fail%'"));
    for (int r = 0; r < rs.rowCount(); ++r)
        db::runSql(QStringLiteral("drop trigger ") + rs.text(r, 0) +
                   (g_pg ? QStringLiteral(" on ") + rs.text(r, 1) : QString()));
}

void useOffscreenScreens(const QList<QSize> &sizes)
{
    // The platform reads the file when the application starts; it stays until the end.
    static QTemporaryFile config(QDir::tempPath() + QStringLiteral("/jxc_screens_XXXXXX.json"));
    if (!config.open())
        qFatal("no screen configuration written");
    QByteArrayList screens;
    int x = 0;
    for (const QSize &s : sizes) {
        screens << QStringLiteral(R"({"name":"%1x%2","x":%3,"y":0,"width":%1,"height":%2,"logicalDpi":96,)"
                                  R"("logicalBaseDpi":96,"dpr":1})")
                       .arg(s.width())
                       .arg(s.height())
                       .arg(x)
                       .toUtf8();
        x += s.width();
    }
    config.resize(0);
    config.write("{\"screens\":[" + screens.join(',') + "]}");
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
}

} // namespace testenv
