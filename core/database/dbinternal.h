#pragma once
// What the files behind db.h share with one another and with nobody else: the connections
// this program opened, the watch on each server connection's statement, how a failed
// statement is told, and the checks of a database file. Each is explained where it is
// defined; this header only names them. Not for use outside core/database.

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>

class QFile;
class QSqlError;
class QSqlQuery;
class RowSet;
struct DbSettings;

namespace db::internal {

// connection.cpp: the connections and their failures.
extern QHash<QString, QString> g_connectedFile;   // connection name -> database file name
void watchStatement(const QString &conn);
void settle(const QString &conn);
bool cutForSilence(const QString &conn);
bool serverGoneCode(const QString &code);
bool linkBroken(QSqlDatabase d);
bool serverGone(const QString &conn, const QSqlError &err);
void markAllLost(bool silent);
[[noreturn]] void failOn(const QString &conn, const QSqlError &err);
QString sqlitePath(const QString &fileName);
QString native(const QString &path);
void requireUsableSettings(const DbSettings &s);
void dropConnection(const QString &connName);
void openConnection(const QString &connName, const QString &fileName);
QSqlDatabase openMaintenance(const QString &name);

// db.cpp: the statements and column lists kept on a connection; a cell of a number column
// that came as text.
void forgetStatements(const QString &conn);
void forgetColumns(const QString &conn);
bool planGone(const QSqlError &err);
bool textAsNumber(const QString &t, double *d);
void numberCell(QVariant &v, bool *holdsWord);

// sqliterows.cpp: the rest of an SQLite result read into rs (whose columns are set) past the
// driver; false (nothing read) where the driver must read it. A failed read: *error.
bool readSqliteRows(QSqlQuery &query, RowSet &rs, const QVector<bool> &numeric, QVector<bool> &holdsWords,
                    QSqlError *error);

// recognise.cpp: a database file before SQLite opens it, and the files that passed the
// quick check.
bool readWritable(const QString &path, bool folder);
QString noAccess(const QString &path, bool folder);
QString notOurs(const QString &path);
bool startsAsSqlite(QFile &f);
void checkSqliteFile(const QString &path);
void forgetChecked(const QString &path);

// dberror.cpp: the form of an error code.
bool isSqlState(const QString &code);

} // namespace db::internal
