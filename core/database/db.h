#pragma once
// The database helpers. Every subsystem reaches its databases through these.
//
// Three connections, by name:
//   ADOConn    the business database of the open account set (data/jxc.mdb at start)
//   ADOConnZT  the account-set catalogue data/codeinfo.dll
//   XLSConn    a spreadsheet being imported (an in-memory table, see connectExcel)
// The business helpers work on ADOConn; the *Zt forms on ADOConnZT; the *On forms on any.
//
// SQL texts come from code; every value a user typed or a row held goes in as a bound
// parameter ("?" placeholders, in order). Every failure throws DbError with the driver's
// message.

#include "core/database/dberror.h"
#include "platform/data/rowset.h"

#include <QSqlDatabase>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>

class ListQuery;

namespace db {

extern const QString ADOConn;
extern const QString ADOConnZT;
extern const QString XLSConn;

using Params = QVariantList;
using Fields = QList<std::pair<QString, QVariant>>;

// The decimals every amount, price and quantity is stored and compared at, on both
// backends (the server's NUMERIC(28,6)). A number bound to a statement goes in rounded
// to them (half away from zero); a figure computed in SQL is rounded to them through
// dialect::round before it is written or compared.
constexpr int storedDecimals = 6;

QSqlDatabase connection(const QString &name = ADOConn);
bool isPostgres();

// A lost server. When a statement fails because the server went away (stopped,
// restarted, the network cut), every connection to it is marked lost and the error says
// so in the system's words (DbError::Cause::Lost, naming host and port); the server has
// rolled the open transaction back. The next statement, or the next transaction, on a
// lost connection first connects again to the same database, so work goes on once the
// server answers, without a restart; while it does not, that statement fails with the
// message that the server cannot be reached. A connection is never replaced in the
// middle of a transaction. A server connection that could not be opened is tried again by
// the next statement on it, in the same way. A link that broke while the program sat idle is
// found out before the next statement (or BEGIN) goes over it, after a pause of a second
// or more, and that statement goes over a new connection instead of failing.
void reconnectIfLost(const QString &conn);
// A test's own pause before that look, so that a test of what follows it waits a moment,
// not the real second (0: the real one).
void setIdleBeforeCheckForTest(int ms);
// Throws the error of a failed statement on the connection, as above.
[[noreturn]] void throwSqlError(const QString &conn, const QSqlError &error);
// What the operator reads when the server went away: the action did not happen.
QString serverLostText();
// The link broke while the server committed, and whether it did cannot be told yet:
// what to look at before doing it again (DbError::Cause::Unsure).
QString commitUnsureText();
// A statement ran past the statementtimeout of the settings and the server stopped it.
QString serverSlowText();
// A transaction ended because a table it used was changed by another workstation meanwhile
// (DbError::Cause::Changed): nothing was done, and the action may be done again at once.
QString tableChangedText();
// Whether a failed statement met a full disk (DbError::Cause::DiskFull), and what the
// operator reads when it was the server's disk.
bool diskFull(const QSqlError &error);
QString serverDiskFullText();
// The server took the connection but did not answer a statement within statementtimeout
// and a margin (linkwatch.h): the program shut the link, and the next action connects
// again (DbError::Cause::Lost).
QString serverSilentText();
// Puts the statements a scope sends on a server connection under the bound of one
// statement (linkwatch.h), and a statement that fails for it under serverSilentText().
class StatementWatch
{
public:
    explicit StatementWatch(const QString &conn);
    ~StatementWatch();
    StatementWatch(const StatementWatch &) = delete;
    StatementWatch &operator=(const StatementWatch &) = delete;

private:
    QString m_conn;
};
// After the link broke at a COMMIT: whether the server committed the transaction with this
// id (pg_current_xact_id_if_assigned() read before the COMMIT; empty for a transaction that
// wrote nothing), asked over a new connection. A session the server still holds open
// (backendPid) is ended first, so that the answer is final. Unknown while the server cannot
// be reached.
enum class CommitOutcome { Committed, RolledBack, Unknown };
CommitOutcome commitOutcome(const QString &xid, int backendPid);

// Values as text, the way every caller reads them: "" for no row or NULL, "True"/"False"
// for flag columns, numbers in plain decimal form ("5.5", "20").
QString getSqlValue(const QString &sql, const Params &params = {});
QString getSqlValueZt(const QString &sql, const Params &params = {});
QString getSqlValueOn(const QString &conn, const QString &sql, const Params &params = {});

// Runs a statement; returns the number of rows it changed.
int runSql(const QString &sql, const Params &params = {});
int runSqlZt(const QString &sql, const Params &params = {});
int runSqlOn(const QString &conn, const QString &sql, const Params &params = {});
// Runs a statement whose failure is expected and harmless (an upgrade probe). Inside a
// transaction it runs under a savepoint, so a failure does not spoil the transaction.
bool tryRunSql(const QString &sql, const Params &params = {}, const QString &conn = ADOConn);

// Opens a select for reading rows one by one (forward only).
QSqlQuery openSelect(const QString &sql, const Params &params = {});
QSqlQuery openSelectOn(const QString &conn, const QString &sql, const Params &params = {});
// The same, with the server's exact decimals read as doubles rather than as texts to parse
// (for a long walk that computes in doubles anyway).
QSqlQuery openSelectAsDoubles(const QString &sql, const Params &params = {});
// Runs a select and hands each row to `row`, read to its end before it returns (so on the
// server the statement stays prepared for the next time, whatever the rows). Numbers as
// doubles when decimalsAsDoubles, as openSelectAsDoubles.
void forEachRow(const QString &sql, const Params &params, const std::function<void(const QSqlQuery &)> &row,
                bool decimalsAsDoubles = false);
// The non-empty texts of the first column, read once: what a test "getSqlValue(...) is not
// empty" finds, for a run that would otherwise ask it row by row.
QSet<QString> textsOf(const QString &sql, const Params &params = {});
// The placeholders "?,?,…" of an IN list of these values, and a table of them for a
// statement's WITH: room is left for more, so that lists of nearby lengths are one
// statement, kept prepared on the server. The values get NULLs for that room, which match
// nothing. The table's rows: `columns` values each, in the order given, as
// "name(c1,c2,…) as (values (cast(? as t1),…),…)" with the types given (dialect).
QString inList(Params *values);
QString valuesTable(const QString &name, const QStringList &columns, const QStringList &types, Params *values);
// The same table, but on the server each column goes as one array (unnest), so that the
// statement carries as many values as it has columns however many rows it holds: the server
// parses and plans a list of values value by value, which on a few thousand costs more than
// the statement's own work. Any number of rows (no room, no NULL rows); on SQLite it is
// valuesTable, whose limits stand (rowsPerStatement).
QString columnsTable(const QString &name, const QStringList &columns, const QStringList &types, Params *values);
// How many rows of `valuesPerRow` values each one such statement should carry, at most
// `most`: on the server every statement is a round trip, so as many as that; SQLite has no
// round trip, and its driver binds a statement's values in a time that grows with the
// square of their number, so a few hundred values.
qsizetype rowsPerStatement(qsizetype valuesPerRow, qsizetype most);
// Reads a whole result into memory.
RowSet readRows(const QString &sql, const Params &params = {}, const QString &conn = ADOConn);
// Reopens a named list query of the data module on a complete SQL text.
void openQuery(ListQuery *query, const QString &sql, const Params &params = {});
void openQuery(const QString &queryName, const QString &sql, const Params &params = {});

// A value as every helper binds it (see the helpers above): a null QString as empty text,
// a number at storedDecimals. For a writer that binds a prepared query itself.
QVariant boundValue(const QVariant &value, const QString &conn = ADOConn);

// A statement prepared once and run many times (loops over many rows).
class Statement
{
public:
    explicit Statement(const QString &sql, const QString &conn = ADOConn);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    // Runs it with these values; returns the rows changed.
    int exec(const Params &params);
    QSqlQuery &query() { return m_query; }

private:
    QString m_sql;
    QString m_conn;
    QSqlQuery m_query;
    bool m_kept = false;   // prepared once for the connection, not for this statement alone
};

// Appends one row (the "append and post" of the record writers). Returns the new id when
// the table has an identity column named id, else 0.
qint64 insertRow(const QString &table, const Fields &fields, const QString &conn = ADOConn);

// Drops a table; a table that is not there is no error, every other failure throws
// (a lock held past the bound as DbError::Cause::Busy).
void dropTable(const QString &table, const QString &conn = ADOConn);
bool tableExists(const QString &table, const QString &conn = ADOConn);
// A table's columns in their order (none for a table that is not there). On a server
// connection of the program's the list is read once, by a statement under the watch, and
// kept until this connection makes, changes or drops a table, rolls a transaction back, or
// closes.
QStringList columnNames(const QString &table, const QString &conn = ADOConn);

// Connections.
void connectDb(const QString &fileName);   // business database data/<fileName>
void connectZtDb();                        // catalogue data/codeinfo.dll
void closeZtDb();
void closeDb();
QString currentDbFile();                   // file name ADOConn is on ("" when closed)
// Spreadsheet import: remembers the file for XLSConn; the sheet is read when the first
// import query opens (openExcelSheet). The kind follows the extension (".xls" in any case,
// or anything else) as the connection strings did; the reader itself tells .xls from
// .xlsx by the file's content (platform/spreadsheet/spreadsheet.h).
void connectExcel(const QString &path);
void closeExcel(const QString &path = QString());
enum class ExcelKind { None, Xls, Xlsx };
ExcelKind excelKind();
QString excelPath();
// Opens XLSConn (an in-memory SQLite database) on the remembered file and loads its first
// sheet as the table sheet name + "$"; returns that name ("Sheet1$"), the first table the
// connection lists, so imports query it as "select * from [" + name + "]". A file that
// cannot be read throws DbError "您没有安装Excel或导入文件不是Excel，不能进行导入操作！"
// (a workbook beyond one of the reader's limits throws the reader's message naming it, and
// one that is no regular file, a named pipe or a device, the reader's refusal of it)
// and leaves XLSConn closed.
QString openExcelSheet();
// The importers' read: connectExcel(path) (which leaves XLSConn closed), and the first
// sheet read straight into memory, once, without the table. The rows (a text that many cells name is held
// once, the cells share it), or only the column names (the rows are not kept). Failures
// as openExcelSheet.
RowSet readExcelSheet(const QString &path);
QStringList readExcelCaptions(const QString &path);

// Database files (one SQLite file, or one server database, per file name).
bool databaseExists(const QString &fileName);
// Those of the file names whose databases exist, in one look (one server connection).
QStringList existingDatabases(const QStringList &fileNames);
void createDatabase(const QString &fileName);   // empty database; error when it exists
// createDatabase, but false, with nothing made, where the name is taken. On the server
// that includes a CREATE DATABASE of the name that another session has running: it is
// waited for (up to the lock-wait bound), and taken as the name taken when it commits.
bool createDatabaseIfFree(const QString &fileName);
void dropDatabase(const QString &fileName);     // gone, files or server database
// A copy of a whole database under another file name (error when the target exists). The
// target is there complete or not at all: the server copies in one step, SQLite writes
// under the staging name and renames (renameDatabase).
void copyDatabase(const QString &fromFile, const QString &toFile);
// The name a new database is made under until it is complete: jxc.mdb -> jxc_new.mdb
// (on the server jxc_new). A leftover of that name is a database cut off half-way.
QString stagingName(const QString &fileName);
// Gives a complete database the file name toFile, in one step; fails with nothing changed
// when that name is taken, so it never replaces a database. SQLite: the file is made one
// file (its write-ahead log taken in) and written to the disk first, so that a power cut
// leaves the database under one name or the other, whole. The server: ALTER DATABASE
// RENAME (nobody may be connected to it). This program's connections to fromFile close.
void renameDatabase(const QString &fromFile, const QString &toFile);
// Puts database `replacement` in the place of `target` in one step, and `replacement` is
// gone: SQLite renames the file over the old one (mode 0600, its write-ahead files
// dropped); the server renames both databases in one transaction and then drops the old
// one. This program's connections to either are closed first; the caller reconnects. While
// another session (another workstation) is on either database it fails with nothing
// changed.
void replaceDatabase(const QString &replacement, const QString &target);
// replaceDatabase, but the database that stood under `target` is kept under the file name
// `kept` (which must not be there yet) until the caller drops it or puts it back with
// replaceDatabase(kept, target). Nothing is kept when there was no database under target.
void replaceDatabaseKeeping(const QString &replacement, const QString &target, const QString &kept);
// Sessions of other programs on a server database (0 on SQLite: one program per folder).
int otherSessions(const QString &fileName);
// What the operator reads when such sessions keep a database from being dropped.
QString databaseInUseText(const QString &fileName);
// Ends the other programs' sessions on a server database and waits (up to a few seconds
// each) until they are gone; nothing on SQLite. Only for a database nobody may be working
// on: a staging database under its making lock, whose sessions are a killed start's that
// the server has not yet seen go.
void endOtherSessions(const QString &fileName);
// A lock of the whole server, by name, for work that spans many connections and can be
// cut off at any point (a restore): a session advisory lock on a connection of its own to
// the server's database postgres, which every workstation reaches (advisory locks are
// per database). It is taken without waiting and held until the object goes, or until the
// program ends however it ends: a killed program's lock goes with its connection, so
// "not held by anyone" means "its work is no longer running". SQLite: always held (one
// program per folder).
class ServerLock
{
public:
    explicit ServerLock(const QString &name);
    ~ServerLock();
    ServerLock(const ServerLock &) = delete;
    ServerLock &operator=(const ServerLock &) = delete;
    // False when another session holds the lock of that name.
    bool held() const { return m_held; }

private:
    QString m_conn;
    bool m_held = false;
};
// The steps on whole server databases above (a look whether one exists, its sessions, a
// make, drop or rename) each go over a connection of their own to the server's database
// postgres, opened for the step and closed after it: a login, which on a busy server costs
// more than the step. Within this scope they share one such connection, asked before each
// step whether it still answers (a link that broke meanwhile is replaced, never reported),
// and closed with the scope; for work of many steps, such as a start. A step that failed
// closes it. Scopes nest; nothing on SQLite.
class ServerSession
{
public:
    ServerSession();
    ~ServerSession();
    ServerSession(const ServerSession &) = delete;
    ServerSession &operator=(const ServerSession &) = delete;
};
// Opens a connection of its own on a database file (account-set creation, restore ...).
void openNamedConnection(const QString &connName, const QString &fileName);
void closeNamedConnection(const QString &connName);
// Closes every connection. The last connection to an SQLite database checkpoints it, so
// no -wal or -shm file stays beside it after the program ends.
void closeAll();

// Tells, before anything is written to it, whether a database is one of this program's:
// it holds every one of these tables. Throws DbError with the message for the user when it
// is not (an empty file, a text file, another program's database) or cannot be used at all
// (no right to read and write it or its folder, server unreachable, settings file wrong,
// an SQLite file whose pages fail the quick integrity check). The quick check runs once
// per program run for each file: a file that passed it is not read whole again (the
// login, picking the same set again) unless another file was put in its place.
void recognise(const QString &fileName, const QStringList &tables);
// recognise, except that a database that holds nothing at all (no table, index or view:
// an SQLite file with its header alone, a server database as CREATE DATABASE left it) is
// told apart: false for it. Nothing in such a database can be lost.
bool recogniseUnlessEmpty(const QString &fileName, const QStringList &tables);
// For tests and benchmarks: the quick checks this run has made, and forgetting which
// files passed (as a new start of the program would).
int integrityChecksRun();
void forgetIntegrityChecks();

// Flag (yes/no) columns read back as "True"/"False". The schema registers its flags.
void registerFlagColumns(const QStringList &names);
bool isFlagColumn(const QString &name);

// A number in plain decimal form: 5.5 -> "5.5", 20.0 -> "20", 2e6 -> "2000000".
QString numberText(double d);
// Reads all rows of an executed query into memory and ends its result (the query can be
// run again); a read that fails half-way throws (see checkRows), so a caller never gets
// the first rows as if they were all. On SQLite the rows past the first are read straight
// from the driver's statement (sqliterows.cpp), as the same values.
RowSet rowsFromQuery(QSqlQuery &query);
// After a loop over next(): next() returns false at the end of the rows and also when
// reading the next row failed (out of memory, a broken page, a lost server). Throws the
// failure, so rows read up to it are never taken for all the rows. The operator reads
// "读取数据时出错…" (or the busy or lost-server message); the driver's text stays in
// DbError::driverText().
void checkRows(const QSqlQuery &query);

} // namespace db
