#include "core/database/dberror.h"

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/dbinternal.h"
#include "core/database/dbsettings.h"
#include "core/database/serverfault.h"
#include "platform/data/durablefile.h"

#include <QSqlError>

namespace db {

using namespace internal;

namespace internal {

// The server's codes are SQLSTATEs of five characters; SQLite's are numbers of at most four
// digits.
bool isSqlState(const QString &code) { return code.size() == 5; }

} // namespace internal

// SQLITE_FULL (13) is SQLite's own finding. Its I/O errors (10, with their extended codes)
// say only that a write or sync failed; on a disk with almost no room left that is the
// cause (the shared-memory index and the log grow by writes that fail with it). 53100: the
// server's disk.
// Told by the code's form, not by the backend: on the server backend a backup is still
// written into an SQLite file.
bool diskFull(const QSqlError &err)
{
    const QString code = err.nativeErrorCode();
    if (isSqlState(code))
        return code == QLatin1String("53100");
    bool number = false;
    const int primary = code.toInt(&number) & 0xff;
    return number && (primary == 13 || (primary == 10 && durablefile::nearlyFull(apppaths::dataDir())));
}

QString serverDiskFullText()
{
    return QStringLiteral("数据库服务器 %1 的磁盘已满，本次操作没有保存，原有的数据都保持原样，请在服务器上腾出磁盘空间后再试！")
        .arg(serverfault::address(DbSettings::current()));
}

} // namespace db

DbError DbError::fromSql(const QSqlError &error)
{
    QString text = error.text().trimmed();
    const QString code = error.nativeErrorCode();
    if (db::isPostgres()) {
        // The server went away under a connection of a step's own (a maintenance
        // connection, which nothing reconnects): said in the system's words.
        if (db::serverGoneCode(code))
            return DbError(db::serverLostText(), Cause::Lost, text);
        // Neither a code nor a word from the server: no answer came.
        if (text.isEmpty() && code.isEmpty())
            return DbError(QStringLiteral("数据库操作失败：数据库服务器 %1 没有答复，可能是与服务器的连接中断了。")
                               .arg(serverfault::address(DbSettings::current())),
                           Cause::Other, QString());
    }
    if (text.isEmpty())
        text = QStringLiteral("数据库操作失败");
    if (db::diskFull(error))
        return DbError(db::isSqlState(code)             ? db::serverDiskFullText()
                       : (code.toInt() & 0xff) == 13 ? durablefile::diskFullText()
                                                     : durablefile::diskFullText() + QStringLiteral("\r\n\r\n") + text,
                       Cause::DiskFull, text);
    Cause cause = Cause::Other;
    if (db::isPostgres()) {
        // SQLSTATE: 55P03 a lock not granted within lock_timeout; 40P01 deadlock;
        // 40001 serialisation failure.
        if (code == QLatin1String("55P03"))
            cause = Cause::Busy;
        else if (code == QLatin1String("40P01") || code == QLatin1String("40001"))
            cause = Cause::Conflict;
    } else {
        // SQLITE_BUSY (5) and SQLITE_LOCKED (6), also as extended codes; the busy
        // time-out has already been waited.
        const int primary = code.toInt() & 0xff;
        if (primary == 5 || primary == 6 || text.contains(QLatin1String("database is locked")) ||
            text.contains(QLatin1String("database table is locked")))
            cause = Cause::Busy;
    }
    // The server's error text is written by whoever answers at its address (anyone in the
    // path, under an sslmode that checks no certificate): it follows the program's
    // sentence, quoted, and is never the message itself. (A SQLite file beside the server's
    // books, a backup or a spreadsheet, says its own number of at most four digits; the
    // server's code has five characters.)
    const bool sqliteSays = !code.isEmpty() && !db::isSqlState(code);
    if (cause == Cause::Other && db::isPostgres() && !sqliteSays)
        return DbError(QStringLiteral("数据库操作失败：数据库服务器 %1 没有执行刚才的操作，本次操作没有完成。\r\n\r\n")
                               .arg(serverfault::address(DbSettings::current())) +
                           serverfault::quoted(text),
                       Cause::Other, text);
    if (cause == Cause::Other)
        return DbError(text);
    return DbError(busyText(), cause, text);
}
