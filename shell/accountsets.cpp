#include "shell/accountsets.h"

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/database/serverfault.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/trylock.h"
#include "core/posting/recordguard.h"
#include "core/schema/dbbackup.h"
#include "core/session/numbering.h"
#include "core/session/paylogqueue.h"
#include "core/session/session.h"
#include "core/text/textutil.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <optional>

namespace accountsets {

QString createAccountSet(const QString &name, const QString &note)
{
    // The catalogue stays locked from the drawing of the code to the commit of its row: a
    // second workstation creating a set meanwhile waits, then draws the next code, and
    // never takes this set's new database for a leftover of its own code.
    return runTransaction([&]() -> QString {
        Transaction t(db::ADOConnZT);
        postinglocks::lockTables({QStringLiteral("jxc_xtzt")}, db::ADOConnZT);
        const QString code = getNextSnZt(QStringLiteral("jxc_xtzt"), QStringLiteral("zt_sn"));
        const QString file = QStringLiteral("jxc_") + code + QStringLiteral(".mdb");
        // No catalogue row names a file of the next code, and no other workstation is creating
        // one: a leftover of that name is stale.
        if (db::otherSessions(QStringLiteral("jxc.mdb")) > 0)
            throw DbError(QStringLiteral("其他工作站正在使用默认帐套，不能建立新帐套，请其他工作站退出后再试！"));
        // Unless a delete of the set that had the code is still at its books (its row gone, its
        // drop or its putting back not done yet): it holds the books' restore lock until then.
        const db::ServerLock deleting(dbbackup::restoreLockName(file));
        if (!deleting.held())
            throw DbError(QStringLiteral("其他工作站正在删除编号为 %1 的帐套，请稍后再试！").arg(code));
        if (db::databaseExists(file))
            db::dropDatabase(file);
        // Payment-log rows this workstation kept for books of that name belong to the set
        // that had the code before: none goes into the new set's log.
        paylogqueue::forget(file);
        db::copyDatabase(QStringLiteral("jxc.mdb"), file);
        // The books go again only when their row is certainly not there. After a COMMIT whose
        // outcome is unknown the set may be listed: its books stay, and should the row not
        // have been written they are a leftover that the next set of this code drops.
        const auto dropBooks = [&file] {
            try {
                db::dropDatabase(file);
                return true;
            } catch (const DbError &) {
                // The operator reads what stopped the add, and where its books stay.
                return false;
            }
        };
        try {
            db::runSqlZt(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,"
                                        "zt_dbpwd) values (?,?,?,?,?,?,?)"),
                         {code, textutil::safeText2(name.trimmed()), 0, 0, textutil::safeText2(note.trimmed()), file,
                          QStringLiteral("")});
            t.commit();
        } catch (const DbError &e) {
            if (e.cause() == DbError::Cause::Unsure)
                throw DbError(e.message() + QStringLiteral("\r\n\r\n新帐套没有出现在帐套列表中时，") + booksLeftText(file),
                              e.cause(), e.driverText());
            if (!dropBooks())
                throw DbError(e.message() + QStringLiteral("\r\n\r\n新帐套已经复制的数据没能删除，") + booksLeftText(file),
                              e.cause(), e.driverText());
            throw;
        } catch (...) {
            dropBooks();
            throw;
        }
        return code;
    }, db::ADOConnZT);
}

QString modifyAccountSet(qint64 id, const QString &sn, const QString &name, const QString &note, bool isDefault)
{
    return runTransaction([&]() -> QString {
        Transaction t(db::ADOConnZT);
        postinglocks::lockTables({QStringLiteral("jxc_xtzt")}, db::ADOConnZT);
        if (db::getSqlValueZt(QStringLiteral("select zt_sn from jxc_xtzt where id=?"), {id}) != sn)
            return recordguard::changedText();
        // The flag is taken from the others only once this set's own row is written.
        if (db::runSqlZt(QStringLiteral("update jxc_xtzt set zt_name=?, zt_note=?, zt_default=? where id=?"),
                         {textutil::safeText2(name.trimmed()), textutil::safeText2(note.trimmed()), isDefault ? 1 : 0, id}) != 1)
            return recordguard::changedText();
        if (isDefault)
            db::runSqlZt(QStringLiteral("update jxc_xtzt set zt_default=0 where id<>?"), {id});
        setDefaultZT();
        t.commit();
        return QString();
    }, db::ADOConnZT);
}

void setDefaultZT()
{
    if (db::getSqlValueZt(QStringLiteral("select zt_sn from jxc_xtzt where zt_default<>0")).isEmpty())
        db::runSqlZt(QStringLiteral("update jxc_xtzt set zt_default=1 where zt_sn=?"), {QStringLiteral("100001")});
}

QString deleteRefusal(const QString &sn, bool isDefault, const QString &dbName)
{
    if (isDefault)
        return QStringLiteral("默认帐套不能删除！");
    if (sn == QLatin1String("100001"))
        return QStringLiteral("系统内置帐套不能删除！");
    if (!curDbName.isEmpty() && dbName == curDbName)
        return QStringLiteral("该帐套为当前正在使用帐套，不能删除！");
    return QString();
}

QString setGoneText() { return QStringLiteral("该帐套已被删除！"); }

QString listedRowChange(const ZtRow &listed)
{
    return runTransaction([&]() -> QString {
        Transaction t(db::ADOConnZT);
        postinglocks::lockTables({QStringLiteral("jxc_xtzt")}, db::ADOConnZT);
        const RowSet r = db::readRows(QStringLiteral("select zt_sn,zt_dbname from jxc_xtzt where id=?"), {listed.id},
                                      db::ADOConnZT);
        const bool same = r.rowCount() == 1 && r.text(0, 0) == listed.sn && r.text(0, 1) == listed.dbName;
        t.commit();
        return same ? QString() : recordguard::changedText();
    }, db::ADOConnZT);
}

QString deleteAccountSet(const ZtRow &listed)
{
    const QString inUse = QStringLiteral("其他工作站正在使用帐套“%1”（%2）的数据，请其他工作站退出后再试！")
                              .arg(listed.name, listed.sn);
    std::optional<db::ServerLock> restoring;
    RowSet r;
    // The row goes first; a refusal ends the delete there.
    const QString stopped = runTransaction([&]() -> QString {
        Transaction t(db::ADOConnZT);
        postinglocks::lockTables({QStringLiteral("jxc_xtzt")}, db::ADOConnZT);
        r = db::readRows(QStringLiteral("select zt_sn,zt_name,zt_note,zt_dbname,"
                                        "case when zt_default<>0 then 1 else 0 end,"
                                        "case when zt_forbid<>0 then 1 else 0 end,zt_dbpwd from jxc_xtzt where id=?"),
                         {listed.id}, db::ADOConnZT);
        if (r.rowCount() == 0 || r.text(0, 0) != listed.sn)
            return recordguard::changedText();
        if (r.value(0, 4).toInt() != 0)
            return deleteRefusal(listed.sn, true, listed.dbName);
        // The operator confirmed the row as the list showed it, not what another workstation
        // has made of it since.
        if (r.text(0, 1) != listed.name || r.text(0, 2) != listed.note || r.text(0, 3) != listed.dbName)
            return recordguard::changedText();
        if (QString refusal = deleteRefusal(listed.sn, false, listed.dbName); !refusal.isEmpty())
            return refusal;
        if (!listed.dbName.isEmpty() && db::otherSessions(listed.dbName) > 0)
            return inUse;
        // A restore of the set runs on books of its own until its swap: its lock tells it
        // runs. Held here from before the row goes until after the drop and any putting
        // back, it keeps a restore from starting, and the books, listed by no set
        // meanwhile, from being dropped as a leftover or taken by an add of the same code.
        restoring.emplace(dbbackup::restoreLockName(listed.dbName));
        if (!restoring->held())
            return inUse;
        if (db::runSqlZt(QStringLiteral("delete from jxc_xtzt where id=?"), {listed.id}) != 1)
            return recordguard::changedText();
        setDefaultZT();
        // An unknown outcome throws here, and the books stay: the set may still be listed.
        try {
            t.commit();
        } catch (const DbError &e) {
            if (e.cause() != DbError::Cause::Unsure)
                throw;
            throw DbError(e.message() + QStringLiteral("\r\n\r\n帐套“%1”（%2）仍在帐套列表中，就是没有删除；不在列表中时，")
                                            .arg(listed.name, listed.sn) +
                              booksLeftText(listed.dbName),
                          e.cause(), e.driverText());
        }
        return QString();
    }, db::ADOConnZT);
    if (!stopped.isEmpty())
        return stopped;
    // The books go only once their row is gone for certain: the set is never listed
    // without them.
    try {
        if (!listed.dbName.isEmpty() && db::databaseExists(listed.dbName))
            db::dropDatabase(listed.dbName);
    } catch (const DbError &e) {
        if (e.cause() == DbError::Cause::InUse) {
            // A workstation opened the books between the look and the drop: the set is
            // listed again, as it was, onto its books. Books gone meanwhile (dropped on the
            // server by hand) leave nothing to list: the delete is done.
            return runTransaction([&]() -> QString {
                Transaction t(db::ADOConnZT);
                postinglocks::lockTables({QStringLiteral("jxc_xtzt")}, db::ADOConnZT);
                if (!db::databaseExists(listed.dbName)) {
                    t.commit();
                    paylogqueue::forget(listed.dbName);
                    return QString();
                }
                db::runSqlZt(QStringLiteral("insert into jxc_xtzt (id,zt_sn,zt_name,zt_default,zt_forbid,zt_note,"
                                            "zt_dbname,zt_dbpwd) values (?,?,?,0,?,?,?,?)"),
                             {listed.id, listed.sn, listed.name, r.value(0, 5).toInt(), listed.note, listed.dbName,
                              r.text(0, 6)});
                t.commit();
                return inUse;
            }, db::ADOConnZT);
        }
        // The set is deleted; its books may stay behind on the server, listed by no set.
        if (e.isServerLost())
            return QStringLiteral("帐套“%1”（%2）已经删除，但删除它的数据库 %3 时与数据库服务器的连接中断了，"
                                  "无法确认该数据库是否已经删除。\r\n\r\n")
                       .arg(listed.name, listed.sn, listed.dbName) +
                   booksLeftText(listed.dbName);
        return QStringLiteral("帐套“%1”（%2）已经删除，但它的数据库 %3 没有删除：%4\r\n\r\n")
                   .arg(listed.name, listed.sn, listed.dbName, e.message()) +
               booksLeftText(listed.dbName);
    }
    // The log they were waiting for is gone with the books.
    if (!listed.dbName.isEmpty())
        paylogqueue::forget(listed.dbName);
    return QString();
}

namespace {
// The books of sets made here ("jxc_" and a code) that are there, by file name: the files
// in the data folder, or the server's databases of the settings' prefix (read through the
// catalogue's connection, which is on the same server).
QStringList setBooksThere()
{
    static const QRegularExpression books(QStringLiteral("^jxc_[0-9]+$"));
    QStringList there;
    if (!db::isPostgres()) {
        const QFileInfoList files =
            QDir(apppaths::dataDir()).entryInfoList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name);
        for (const QFileInfo &f : files)
            if (f.suffix() == QLatin1String("mdb") && books.match(f.completeBaseName()).hasMatch())
                there << f.fileName();
        return there;
    }
    const QString prefix = DbSettings::current().prefix;
    const RowSet rows =
        db::readRows(QStringLiteral("select datname from pg_database order by datname"), {}, db::ADOConnZT);
    for (int i = 0; i < rows.rowCount(); ++i) {
        const QString name = rows.text(i, 0);
        if (name.startsWith(prefix) && books.match(name.mid(prefix.size())).hasMatch())
            there << name.mid(prefix.size()) + QStringLiteral(".mdb");
    }
    return there;
}
} // namespace

QStringList leftoverBooks()
{
    const QStringList there = setBooksThere();
    if (there.isEmpty())
        return there;
    // The server keeps a database name in lower case; a row names its file as written.
    const auto key = [](const QString &file) {
        return db::isPostgres() ? DbSettings::current().serverDatabaseName(file) : file;
    };
    QSet<QString> named;
    const RowSet rows = db::readRows(QStringLiteral("select zt_dbname from jxc_xtzt"), {}, db::ADOConnZT);
    for (int i = 0; i < rows.rowCount(); ++i)
        named.insert(key(rows.text(i, 0)));
    QStringList left;
    for (const QString &file : there)
        if (!named.contains(key(file)))
            left << file;
    return left;
}

QString booksLabel(const QString &dbFile)
{
    const DbSettings &s = DbSettings::current();
    if (!s.isPostgres())
        return QDir::toNativeSeparators(apppaths::dataDir() + dbFile);
    return QStringLiteral("数据库服务器 %1 上的数据库 %2").arg(serverfault::address(s), s.serverDatabaseName(dbFile));
}

std::optional<QStringList> leftoverBooksToOffer()
{
    return runTransaction([&]() -> std::optional<QStringList> {
        Transaction t(db::ADOConnZT);
        if (!postinglocks::tryLockTable(QStringLiteral("jxc_xtzt"), db::ADOConnZT))
            return std::nullopt;
        QStringList left;
        for (const QString &file : leftoverBooks()) {
            const db::ServerLock deleting(dbbackup::restoreLockName(file));
            if (deleting.held())
                left << file;
        }
        t.commit();
        return left;
    }, db::ADOConnZT);
}

QString leftoversBusyText()
{
    return QStringLiteral("其他工作站正在建立或删除帐套，遗留的数据库这次没有删除；下次打开帐套管理时，本系统会再次询问。");
}

QStringList removeLeftoverBooks(const QStringList &files)
{
    return runTransaction([&]() -> QStringList {
        QStringList kept;
        Transaction t(db::ADOConnZT);
        // An add draws its code and lists its books under this lock: what no row names now is
        // no add's work in progress.
        try {
            postinglocks::lockTables({QStringLiteral("jxc_xtzt")}, db::ADOConnZT);
        } catch (const DbError &e) {
            if (e.cause() != DbError::Cause::Busy)
                throw;
            throw DbError(leftoversBusyText(), e.cause(), e.driverText());
        }
        const QStringList left = leftoverBooks();
        for (const QString &file : files) {
            if (!left.contains(file))
                continue;
            if (db::otherSessions(file) > 0) {
                kept << file;
                continue;
            }
            const db::ServerLock restoring(dbbackup::restoreLockName(file));
            if (!restoring.held()) {
                kept << file;
                continue;
            }
            try {
                db::dropDatabase(file);
            } catch (const DbError &e) {
                // A session that came meanwhile: the books stay for the next look.
                if (e.cause() != DbError::Cause::InUse)
                    throw;
                kept << file;
                continue;
            }
            paylogqueue::forget(file);
        }
        t.commit();
        return kept;
    }, db::ADOConnZT);
}

QString booksLeftText(const QString &dbFile)
{
    return QStringLiteral("它的数据可能还留在%1中；再次打开帐套管理时，本系统会找出这样的数据库，询问是否删除。")
        .arg(booksLabel(dbFile));
}

} // namespace accountsets
