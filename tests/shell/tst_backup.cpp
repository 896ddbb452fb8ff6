// Backups of the database in use (named file, pruning, the backup window, the timed and
// exit backup) and their restore, and the account-set manager, on both backends. A second
// workstation, where one is needed, is this program started again as a child process.

#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/database/transaction.h"
#include "core/posting/recordguard.h"
#include "core/schema/createtables.h"
#include "core/schema/dbbackup.h"
#include "core/schema/schema.h"
#include "core/schema/startup.h"
#include "core/schema/upgrade.h"
#include "core/session/paylogqueue.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "shell/accountsets.h"
#include "shell/backup.h"
#include "shell/backup2.h"
#include "shell/backupjobs.h"
#include "shell/mainform.h"
#include "shell/ztgl.h"
#include "shell/ztgl_add.h"
#include "shell/ztgl_backup.h"
#include "shell/ztgl_modi.h"
#include "shell/ztgl_restore.h"
#include "tests/common/modal.h"
#include "tests/common/testenv.h"
#include "tests/common/workstation.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QApplication>
#include <QThread>
#include <QtTest>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using testenv::whenModal;

namespace {

QString value(const QString &sql, const db::Params &p = {}) { return db::getSqlValue(sql, p); }

// The first column of every row of a query on the books, one row a line.
QString booksColumn(const QString &sql)
{
    QStringList out;
    const RowSet r = db::readRows(sql);
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, 0);
    return out.join(QLatin1Char('\n'));
}

void touch(const QString &path, const QDateTime &mtime)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(mtime, QFileDevice::FileModificationTime));
}

QStringList datFiles(const QString &dir)
{
    QStringList names = QDir(dir).entryList({QStringLiteral("*.DAT")}, QDir::Files);
    names.sort();
    return names;
}

// A goods record with stock, the business data a backup must carry.
void addGoods(const QString &sn, int stock)
{
    db::runSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc) values (?,?,?)"),
               {sn, QStringLiteral("商品") + sn, stock});
}

// Every row of every table of the books, as text: equal dumps mean the books were not
// changed.
QString booksDump()
{
    QStringList out;
    for (const schema::Table &t : schema::businessTables()) {
        const RowSet r = db::readRows(QStringLiteral("select * from ") + t.name + QStringLiteral(" order by id"));
        out << t.name;
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < r.columnCount(); ++c)
                cells << r.text(i, c);
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out.join(QLatin1Char('\n'));
}

// The SQLite books' own files (the database and its write-ahead log), byte for byte.
QByteArray booksBytes()
{
    if (testenv::isPg())
        return QByteArray();
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const char *suffix : {"", "-wal"}) {
        QFile f(testenv::programDir() + QStringLiteral("data/jxc.mdb") + QLatin1String(suffix));
        if (f.open(QIODevice::ReadOnly))
            h.addData(f.readAll());
    }
    return h.result();
}

// Runs statements on a backup file as another program (or a hand) could.
void editFile(const QString &path, const QStringList &statements)
{
    if (statements.isEmpty())
        return;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
        d.setDatabaseName(path);
        QVERIFY(d.open());
        QSqlQuery q(d);
        for (const QString &sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
        q = QSqlQuery();
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("edit"));
}

// The rows of a table of an SQLite file.
QString fileValue(const QString &path, const QString &sql)
{
    QString out;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        d.setDatabaseName(path);
        if (d.open()) {
            QSqlQuery q(d);
            if (q.exec(sql) && q.next())
                out = q.value(0).toString();
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return out;
}

// Books copied with their log while they are open, as a hand copies data/ while the
// program runs; made from the backup file, with goods A1 at 42 and a new goods A9:
//   "commits"  in WAL mode, committed into the -wal only, which SQLite reading the copy sees;
//   "whole"    the same, with every table only in the -wal too (the file holds its first
//              page alone);
//   "cut"      in rollback mode, written into the file itself by a transaction not yet
//              committed, whose -journal SQLite reading the copy rolls back.
void liveCopy(const QString &backup, const QString &dest, const QString &how)
{
    const bool wal = how != QLatin1String("cut");
    const QString log = wal ? QStringLiteral("-wal") : QStringLiteral("-journal");
    const QString live = dest + QStringLiteral(".live");
    if (how != QLatin1String("whole"))
        QVERIFY(QFile::copy(backup, live));
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("live"));
        d.setDatabaseName(live);
        QVERIFY(d.open());
        QSqlQuery q(d);
        QStringList statements;
        if (wal) {
            statements << QStringLiteral("PRAGMA journal_mode=WAL") << QStringLiteral("PRAGMA wal_autocheckpoint=0");
        } else {
            // A cache of a few pages spills the changes into the file before the commit.
            statements << QStringLiteral("PRAGMA journal_mode=DELETE") << QStringLiteral("PRAGMA cache_size=2")
                       << QStringLiteral("begin");
            for (int i = 0; i < 150; ++i)
                statements << QStringLiteral("insert into jxc_log (log_note) values ('%1')").arg(QString(190, 'x'));
        }
        if (how == QLatin1String("whole")) {
            QVERIFY(q.exec(QStringLiteral("ATTACH '%1' AS src").arg(backup)));
            QVERIFY(q.exec(QStringLiteral("select sql, type, name from src.sqlite_master where sql is not null and "
                                          "name not like 'sqlite%' order by type desc")));
            while (q.next()) {
                statements << q.value(0).toString();
                if (q.value(1).toString() == QLatin1String("table"))
                    statements << QStringLiteral("insert into main.%1 select * from src.%1").arg(q.value(2).toString());
            }
        }
        statements << QStringLiteral("update jxc_goods set g_kc=42 where g_sn='A1'")
                   << QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc) values ('A9','九',9)");
        for (const QString &sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
        for (const QString &suffix : {QString(), log})
            QVERIFY(QFile::copy(live + suffix, dest + suffix));
        if (!wal)
            q.exec(QStringLiteral("rollback"));
        q = QSqlQuery();
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("live"));
    QFile::remove(live);
    QVERIFY(QFileInfo(dest + log).size() > 0);
    if (!wal)
        QVERIFY(QFileInfo(dest).size() > QFileInfo(backup).size());
}

quint32 be32At(const QByteArray &b, qint64 at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

// Makes a log hold nothing of page 1: a -wal must have no frame of it (true when SQLite
// wrote none); a -journal's records of page 1 are given to page 2 (its checksums cover the
// page's data only). False when that cannot be done.
bool withoutPage1(const QString &log)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray b = f.readAll();
    if (log.endsWith(QLatin1String("-wal"))) {
        const qint64 pageSize = be32At(b, 8);
        bool any = false;
        for (qint64 at = 32; at + 24 + pageSize <= b.size(); at += 24 + pageSize) {
            any = true;
            if (be32At(b, at) == 1)
                return false;
        }
        return any;
    }
    const qint64 sector = be32At(b, 20), pageSize = be32At(b, 24);
    const qint64 records = be32At(b, 8);
    bool changed = false;
    for (qint64 i = 0, at = sector; i < records && at + pageSize + 8 <= b.size(); ++i, at += pageSize + 8) {
        if (be32At(b, at) == 1) {
            b[at + 3] = 2;
            changed = true;
        }
    }
    return changed && f.seek(0) && f.write(b) == b.size();
}

// A -journal whose records of page 1 hold zeros, and one more segment at its end records
// page 1 twice: zeros again, then as the rollback put it back before (its last record in
// the journal, else the file's own page). SQLite writes each record over its page in turn,
// so the last one stands and the file reads as it did; the first would be no database.
bool page1Twice(const QString &journal, const QString &file)
{
    QFile f(journal), db(file);
    if (!f.open(QIODevice::ReadWrite) || !db.open(QIODevice::ReadOnly))
        return false;
    QByteArray b = f.readAll();
    const QByteArray magic = b.left(8);
    const qint64 sector = be32At(b, 20), pageSize = be32At(b, 24);
    const quint32 init = be32At(b, 12);
    QByteArray page1 = db.read(pageSize);
    // Where SQLite's rollback stops reading: after each segment's records, at the next sector.
    const auto record = [&](const QByteArray &data, quint32 segmentInit) {
        quint32 sum = segmentInit;
        for (qint64 k = pageSize - 200; k > 0; k -= 200)
            sum += uchar(data[k]);
        QByteArray out = QByteArray::fromHex("00000001") + data;
        for (int i = 0; i < 4; ++i)
            out += char(sum >> (24 - 8 * i));
        return out;
    };
    qint64 at = 0;
    while (at + sector <= b.size() && b.mid(at, 8) == magic) {
        qint64 records = be32At(b, at + 8);
        const quint32 segmentInit = be32At(b, at + 12);
        if (records == 0xffffffff)
            records = (b.size() - at - sector) / (pageSize + 8);
        at += sector;
        for (qint64 i = 0; i < records && at + pageSize + 8 <= b.size(); ++i, at += pageSize + 8) {
            if (be32At(b, at) == 1) {
                page1 = b.mid(at + 4, pageSize);
                b.replace(at, pageSize + 8, record(QByteArray(pageSize, '\0'), segmentInit));
            }
        }
        at = (at + sector - 1) / sector * sector;
    }
    if (at == 0 || at > b.size() || page1.size() != pageSize)
        return false;
    b.truncate(at);
    QByteArray segment = magic + QByteArray(4, '\0') + b.mid(12, 16);
    segment[11] = 2;
    segment.resize(sector, '\0');
    segment += record(QByteArray(pageSize, '\0'), init) + record(page1, init);
    b += segment;
    return f.resize(0) && f.seek(0) && f.write(b) == b.size();
}

// The files of a folder with a hash of each: equal lists mean none was changed, added or
// removed.
QStringList folderHashes(const QString &dir)
{
    QStringList out;
    const auto all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden;
    for (const QFileInfo &info : QDir(dir).entryInfoList(all, QDir::Name)) {
        QFile f(info.filePath());
        out << info.fileName() + QLatin1Char(' ') +
                   (info.isFile() && f.open(QIODevice::ReadOnly)
                        ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()
                        : QByteArray("not a file"));
    }
    return out;
}

// What this process has written so far (its write calls, whatever the file), or -1 where
// the system does not tell.
qint64 bytesWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// The second workstation, connected to no books: "start" runs the program's start-up;
// "restore <file>" restores the books from the file and, at its automatic backup, says
// "backing up" and stops there until it is killed.
int childMain()
{
    return workstation::serve(QStringLiteral("jxc.mdb"), [] { db::closeAll(); }, [](const QString &line) {
        if (line == QLatin1String("start")) {
            startup::prepareDataFolder();
            db::closeAll();
            workstation::say(QStringLiteral("started"));
        } else if (line == QLatin1String("deleteset")) {
            // The manager's delete of set 100002 as its list shows it now.
            db::connectZtDb();
            const RowSet r = db::readRows(QStringLiteral("select id,zt_name,zt_note,zt_dbname from jxc_xtzt "
                                                         "where zt_sn='100002'"),
                                          {}, db::ADOConnZT);
            accountsets::ZtRow z;
            z.id = r.value(0, 0).toLongLong();
            z.sn = QStringLiteral("100002");
            z.name = r.text(0, 1);
            z.note = r.text(0, 2);
            z.dbName = r.text(0, 3);
            workstation::say(accountsets::deleteAccountSet(z));
            db::closeAll();
        } else if (line.startsWith(QLatin1String("restore "))) {
            dbbackup::RestoreSteps steps;
            steps.beforeReplace = [] {
                workstation::say(QStringLiteral("backing up"));
                QString never;
                workstation::readLine(&never);
            };
            dbbackup::restoreBackup(line.mid(8), QStringLiteral("jxc.mdb"), steps);
        }
        return true;
    });
}

// Set "分店" made on the catalogue, as the manager's list shows it.
accountsets::ZtRow branchSet()
{
    accountsets::ZtRow row;
    row.sn = accountsets::createAccountSet(QStringLiteral("分店"), QString());
    row.id = db::getSqlValueZt(QStringLiteral("select id from jxc_xtzt where zt_sn=?"), {row.sn}).toLongLong();
    row.name = QStringLiteral("分店");
    row.dbName = QStringLiteral("jxc_") + row.sn + QStringLiteral(".mdb");
    return row;
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }

    void clickOk(QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("btnOK"))->click(); }

    // A restore from file is refused as no backup, having written less than `bound`
    // bytes, and nothing beside the databases changed.
    void refusedUncopied(const QString &file, qint64 bound)
    {
        const QString data = testenv::programDir() + QStringLiteral("data/");
        const QStringList before = testenv::fileSnapshot(data);
        const qint64 writtenBefore = bytesWritten();
        try {
            restoreCurrentDatabase(file);
            QFAIL("the file was restored");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("所选文件不是本系统的备份文件，不能恢复！"));
        }
        if (writtenBefore >= 0)
            QVERIFY(bytesWritten() - writtenBefore < bound);
        QCOMPARE(testenv::fileSnapshot(data), before);
    }

    // Two workstations on the server: goods A1 stands at 5 in the books and at 10 in the
    // returned backup, a catalogue is there for the start-up, this workstation is on no
    // database, and the other one is started ("" when it did not come up).
    QString twoWorkstations(workstation::Child &other)
    {
        addGoods(QStringLiteral("A1"), 10);
        const QString file = backupInto(m_dir.path(), curDbName, curZtName);
        db::runSql(QStringLiteral("update jxc_goods set g_kc=5 where g_sn='A1'"));
        testenv::freshCatalogue();
        db::closeAll();
        return other.start() ? file : QString();
    }

private slots:
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        schema::registerFlagColumns();
    }
    void init()
    {
        testenv::freshBusinessDatabase();
        // Books as a login leaves them: up to date, so a restore of their backup has no
        // upgrade step to run on them.
        db::runSql(QStringLiteral("update jxc_xtcs set cs_employdate=?"), {upgrade::stepKeys().last()});
        curDbName = QStringLiteral("jxc.mdb");
        curZtName = QStringLiteral("总店");
        curAdmin = QStringLiteral("admin");
        curRole = QStringLiteral("100001");
        loadSysPara();
        msg::clearShown();
        seams::resetTestSeams();
        seams::setFixedNow(QDateTime(QDate(2016, 11, 3), QTime(14, 5, 9)));
        for (const QString &f : QDir(folder()).entryList(QDir::Files))
            QFile::remove(folder() + f);
        // The automatic backups before a restore, when no backup folder is stored.
        for (const QString &f : datFiles(testenv::programDir()))
            QFile::remove(testenv::programDir() + f);
    }
    void cleanup() { seams::resetTestSeams(); }

    void backupFileName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder without separator") << "/b/bak" << "总店" << "/b/bak/总店16_11_03_14_05_09.DAT";
        QTest::newRow("folder with separator") << "/b/bak/" << "总店" << "/b/bak/总店16_11_03_14_05_09.DAT";
        QTest::newRow("slash in the set name") << "/b/bak" << "总店/一" << "/b/bak/总店_一16_11_03_14_05_09.DAT";
    }
    void backupFileName()
    {
        QFETCH(QString, folder);
        QFETCH(QString, set);
        QFETCH(QString, expected);
        QCOMPARE(::backupFileName(folder, set, seams::now()), expected);
    }

    // The backup tab stores its settings (flags 1/0) and the session's backup values, backs
    // up at once and then prunes.
    void backupWindowSavesAndBacksUp()
    {
        TF_Backup w;
        w.show();
        auto *path = w.findChild<QLineEdit *>(QStringLiteral("tPath"));
        QCOMPARE(path->text(), QString());
        QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("comDays"))->currentText(), QStringLiteral("7"));
        QVERIFY(!w.findChild<QSpinBox *>(QStringLiteral("tsj"))->isEnabled());

        clickOk(&w);
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("备份路径必须填写！")});
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_backup")), QStringLiteral("0"));

        msg::clearShown();
        path->setText(QStringLiteral("  ") + m_dir.path() + QStringLiteral("  "));
        w.findChild<QCheckBox *>(QStringLiteral("chkAuto"))->click();
        QVERIFY(w.findChild<QSpinBox *>(QStringLiteral("tsj"))->isEnabled());
        w.findChild<QSpinBox *>(QStringLiteral("tsj"))->setValue(3);
        w.findChild<QComboBox *>(QStringLiteral("comDays"))->setCurrentText(QStringLiteral("10"));
        w.findChild<QCheckBox *>(QStringLiteral("chkExit"))->setChecked(true);
        clickOk(&w);
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("备份完成！")});
        QCOMPARE(datFiles(folder()), QStringList{QStringLiteral("总店16_11_03_14_05_09.DAT")});
        dbbackup::checkBackup(folder() + QStringLiteral("总店16_11_03_14_05_09.DAT"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_backup")), QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("select back_auto from jxc_backup")), QStringLiteral("True"));
        QCOMPARE(value(QStringLiteral("select back_exit from jxc_backup")), QStringLiteral("True"));
        QCOMPARE(value(QStringLiteral("select back_sj from jxc_backup")), QStringLiteral("3"));
        QCOMPARE(value(QStringLiteral("select back_days from jxc_backup")), QStringLiteral("10"));
        QCOMPARE(value(QStringLiteral("select back_path from jxc_backup")), m_dir.path());
        QCOMPARE(SysPara.back_auto, QStringLiteral("1"));
        QCOMPARE(SysPara.back_exit, QStringLiteral("1"));
        QVERIFY(w.progressTimer()->isActive());

        // The next activation shows what was stored; unchecking stores 0.
        w.hide();
        w.show();
        QCOMPARE(path->text(), m_dir.path());
        QVERIFY(w.findChild<QCheckBox *>(QStringLiteral("chkAuto"))->isChecked());
        QCOMPARE(w.findChild<QSpinBox *>(QStringLiteral("tsj"))->value(), 3);
        QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("comDays"))->currentText(), QStringLiteral("10"));
        w.findChild<QCheckBox *>(QStringLiteral("chkAuto"))->click();
        w.findChild<QCheckBox *>(QStringLiteral("chkExit"))->setChecked(false);
        clickOk(&w);
        QCOMPARE(value(QStringLiteral("select back_auto from jxc_backup")), QStringLiteral("False"));
        QCOMPARE(value(QStringLiteral("select back_exit from jxc_backup")), QStringLiteral("False"));
        QCOMPARE(SysPara.back_auto, QStringLiteral("0"));
        QCOMPARE(SysPara.back_exit, QStringLiteral("0"));
    }

    // A folder longer than the settings keep (characters counted, not UTF-16 units) still
    // takes the backup at hand; it is not stored, the operator is told, and the timed and
    // exit backups then say that they have no folder instead of stopping unnoticed.
    void longBackupFolder_data()
    {
        QTest::addColumn<int>("characters");
        QTest::addColumn<QString>("filler");
        QTest::addColumn<bool>("kept");
        QTest::newRow("128 characters") << 128 << "a" << true;
        QTest::newRow("129 characters") << 129 << "a" << false;
        QTest::newRow("150 characters") << 150 << "帐" << false;
        QTest::newRow("128 characters outside the basic plane") << 128 << "\U00020000" << true;
    }
    void longBackupFolder()
    {
        QFETCH(int, characters);
        QFETCH(QString, filler);
        QFETCH(bool, kept);
        // Folders of 50 characters each: a name of the system stays within its 255 bytes.
        QString long_ = m_dir.path() + QLatin1Char('/');
        for (int inName = 0; long_.toUcs4().size() < characters; ++inName) {
            const bool next = inName == 50 && long_.toUcs4().size() < characters - 1;
            long_ += next ? QStringLiteral("/") : filler;
            inName = next ? -1 : inName;
        }
        QCOMPARE(long_.toUcs4().size(), characters);
        QVERIFY(QDir().mkpath(long_));
        BackupSettings before;
        before.path = m_dir.path();   // a folder stored earlier
        saveBackupSettings(before);

        TF_Backup w;
        w.show();
        w.findChild<QLineEdit *>(QStringLiteral("tPath"))->setText(long_);
        w.findChild<QCheckBox *>(QStringLiteral("chkAuto"))->click();
        w.findChild<QCheckBox *>(QStringLiteral("chkExit"))->setChecked(true);
        clickOk(&w);
        QCOMPARE(datFiles(long_ + QLatin1Char('/')), QStringList{QStringLiteral("总店16_11_03_14_05_09.DAT")});
        QCOMPARE(msg::shownTexts(),
                 QStringList{kept ? QStringLiteral("备份完成！")
                                  : QStringLiteral("备份完成！\r\n\r\n备份路径超过128个字符，不能保存：自动备份和系统"
                                                   "退出时的备份不会进行。请选择较短的备份路径，再按“确定(F5)”保存！")});
        QCOMPARE(value(QStringLiteral("select back_path from jxc_backup")), kept ? long_ : QString());
        QCOMPARE(value(QStringLiteral("select back_auto from jxc_backup")), QStringLiteral("True"));
        QCOMPARE(SysPara.back_auto, QStringLiteral("1"));

        // The next timed backup.
        msg::clearShown();
        seams::setFixedNow(QDateTime(QDate(2016, 11, 3), QTime(16, 0, 0)));
        backupDatabase();
        QCOMPARE(datFiles(long_ + QLatin1Char('/')).size(), kept ? 2 : 1);
        QCOMPARE(msg::shownTexts(), kept ? QStringList()
                                         : QStringList{QStringLiteral("自动备份失败：没有保存备份路径，请在“备份/恢复数据库”"
                                                                      "窗口选择不超过128个字符的备份路径并保存！")});
        QVERIFY(QDir(long_).removeRecursively());
    }

    // F5 confirms; Esc first hides the explanation panel, then closes.
    void keysAndExplanationPanel()
    {
        TF_Backup w;
        w.show();
        auto *panel = w.findChild<QWidget *>(QStringLiteral("RzPanel_Msg"));
        QVERIFY(!panel->isVisible());
        w.findChild<QToolButton *>(QStringLiteral("Image1"))->click();
        QVERIFY(panel->isVisible());
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("备份路径必须填写！")});
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        QVERIFY(w.isVisible());
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    void failedBackupIsReported()
    {
        TF_Backup w;
        w.show();
        w.findChild<QLineEdit *>(QStringLiteral("tPath"))->setText(folder() + QStringLiteral("missing"));
        clickOk(&w);
        QCOMPARE(msg::shownTexts().size(), 1);
        QVERIFY(msg::shownTexts().constFirst().startsWith(QStringLiteral("备份失败：备份目录不存在：")));
        QCOMPARE(w.findChild<QProgressBar *>(QStringLiteral("progressBar"))->value(), 0);
        QVERIFY(!QFileInfo::exists(folder() + QStringLiteral("missing")));
    }

    void wizardBackupKeepsEverythingAndLeavesTheSession()
    {
        TF_Backup2 w;
        w.show();
        clickOk(&w);
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("备份路径必须填写！")});
        msg::clearShown();
        const QString old = folder() + QStringLiteral("总店16_01_01_10_00_00.DAT");
        touch(old, QDateTime(QDate(2016, 1, 1), QTime(10, 0)));
        SysPara.back_auto = QStringLiteral("1");
        w.findChild<QLineEdit *>(QStringLiteral("tPath"))->setText(m_dir.path());
        w.findChild<QCheckBox *>(QStringLiteral("chkExit"))->setChecked(true);
        clickOk(&w);
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("备份完成！")});
        QCOMPARE(datFiles(folder()).size(), 2);   // no pruning
        QCOMPARE(value(QStringLiteral("select back_days from jxc_backup")), QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("select back_auto from jxc_backup")), QStringLiteral("False"));
        QCOMPARE(value(QStringLiteral("select back_exit from jxc_backup")), QStringLiteral("True"));
        QCOMPARE(value(QStringLiteral("select back_sj from jxc_backup")), QString());
        QCOMPARE(SysPara.back_auto, QStringLiteral("1"));   // unchanged until the next load
        QCOMPARE(SysPara.back_exit, QString());
    }

    void pruning_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("left");
        const QStringList all{QStringLiteral("other.DAT"), QStringLiteral("总店16_10_26_23_59_00.DAT"),
                              QStringLiteral("总店16_10_27_10_00_00.DAT"), QStringLiteral("分店16_10_01_10_00_00.DAT")};
        QStringList seven = all;
        seven.removeAll(QStringLiteral("总店16_10_26_23_59_00.DAT"));
        QTest::newRow("7 days") << 7 << seven;
        QTest::newRow("0 keeps all") << 0 << all;
    }
    // Only this set's backups go, and only those older than the days kept before today's
    // midnight.
    void pruning()
    {
        QFETCH(int, days);
        QFETCH(QStringList, left);
        BackupSettings s;
        s.days = days;
        s.path = m_dir.path();
        saveBackupSettings(s);
        touch(folder() + QStringLiteral("总店16_10_26_23_59_00.DAT"), QDateTime(QDate(2016, 10, 26), QTime(23, 59)));
        touch(folder() + QStringLiteral("总店16_10_27_10_00_00.DAT"), QDateTime(QDate(2016, 10, 27), QTime(10, 0)));
        touch(folder() + QStringLiteral("分店16_10_01_10_00_00.DAT"), QDateTime(QDate(2016, 10, 1), QTime(10, 0)));
        touch(folder() + QStringLiteral("other.DAT"), QDateTime(QDate(2016, 1, 1), QTime(10, 0)));
        deleteBackupFiles(m_dir.path());
        left.sort();
        QCOMPARE(datFiles(folder()), left);
    }

    // The backup is taken from a connection of its own: a transaction open on the
    // window's connection (an audit half-way) is neither in it nor blocks it.
    void backupDuringAnAuditRestoresConsistently()
    {
        addGoods(QStringLiteral("A1"), 10);
        QString file;
        {
            Transaction t;
            db::runSql(QStringLiteral("update jxc_goods set g_kc=20 where g_sn='A1'"));
            db::runSql(QStringLiteral("insert into jxc_goodslist (g_sn,gl_djh,gl_sl,gl_kdrq) values "
                                      "('A1','CJ16110310001',10,'2016-11-03')"));
            file = backupInto(m_dir.path(), curDbName, curZtName);
            t.commit();
        }
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A1'")), QStringLiteral("20"));
        restoreCurrentDatabase(file);
        QCOMPARE(db::currentDbFile(), QStringLiteral("jxc.mdb"));
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A1'")), QStringLiteral("10"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist")), QStringLiteral("0"));
    }

    // A backup holds what was committed last (still in the books' write-ahead log, not yet
    // in their file), is the owner's alone, and is a file of its own: it says it has no
    // log, so reading it leaves nothing beside it.
    void backupHoldsTheLogsCommitsAndStandsAlone()
    {
        if (testenv::isPg())
            QSKIP("the books' own files on SQLite");
        addGoods(QStringLiteral("A1"), 10);
        db::runSql(QStringLiteral("update jxc_goods set g_kc=33 where g_sn='A1'"));
        QVERIFY(QFileInfo(testenv::programDir() + QStringLiteral("data/jxc.mdb-wal")).size() > 0);
        const QString file = backupInto(m_dir.path(), curDbName, curZtName);
        QCOMPARE(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                  QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.read(20).mid(18), QByteArray("\x01\x01", 2));
        }
        QCOMPARE(fileValue(file, QStringLiteral("select g_kc from jxc_goods where g_sn='A1'")), QStringLiteral("33"));
        QCOMPARE(fileValue(file, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-shm")));
        dbbackup::checkBackup(file);
    }

    // Backup, change, restore through the window: the data of the backup are back, the
    // parameters reloaded, and new rows continue after the restored ids.
    void restoreRoundTrip()
    {
        addGoods(QStringLiteral("A1"), 10);
        addGoods(QStringLiteral("A2"), 5);
        db::runSql(QStringLiteral("update jxc_xtcs set cs_mryt=0"));
        const QString file = backupInto(m_dir.path(), curDbName, curZtName);
        const QString maxId = value(QStringLiteral("select max(id) from jxc_goods"));
        db::runSql(QStringLiteral("delete from jxc_goods where g_sn like 'A%'"));
        db::runSql(QStringLiteral("update jxc_xtcs set cs_mryt=1"));
        loadSysPara();

        TF_Backup w;
        w.show();
        auto *page = w.findChild<QTabWidget *>(QStringLiteral("cxPage"));
        page->setCurrentIndex(1);
        clickOk(&w);
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("恢复路径必须填写！")});
        msg::clearShown();
        seams::setFileAnswer(file);
        w.findChild<QToolButton *>(QStringLiteral("btnRestore"))->click();
        clickOk(&w);
        QCOMPARE(msg::shownTexts().size(), 2);   // the question, then:
        QCOMPARE(msg::shownTexts().last(), QStringLiteral("恢复完成！"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goods where g_sn like 'A%'")), QStringLiteral("2"));
        QCOMPARE(SysPara.cs_mryt, QStringLiteral("False"));
        const qint64 id = db::insertRow(QStringLiteral("jxc_goods"), {{QStringLiteral("g_sn"), QStringLiteral("A3")}});
        QVERIFY(id > maxId.toLongLong());
        if (!testenv::isPg())
            QCOMPARE(QFileInfo(testenv::programDir() + QStringLiteral("data/jxc.mdb")).permissions() &
                         (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                     QFileDevice::Permissions());
        QVERIFY(!QFileInfo::exists(testenv::programDir() + QStringLiteral("data/jxc.mdb.restore")));
        QVERIFY(!db::databaseExists(QStringLiteral("jxc_restore.mdb")));
        QVERIFY(!db::databaseExists(QStringLiteral("jxc_keep.mdb")));
    }

    // Files that are no backup this program can put back: refused before anything is
    // written (no automatic backup either); the books stay row for row (and on SQLite byte
    // for byte) as they were. What the file's header and schema tell is refused before the
    // question, which names the time of a backup: only values read through the whole file
    // are found after it.
    void restoreRefusesWhatIsNoBackup_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("edits");   // statements run on a real backup
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("asked");
        const QString notOurs = QStringLiteral("恢复失败：所选文件不是本系统的备份文件，不能恢复！");
        const auto edited = [&](const char *name, const QStringList &edits) {
            QTest::newRow(name) << "backup" << edits << notOurs << false;
        };
        // A backup of this program with a value its column cannot take is damaged, and
        // the message says where.
        const auto odd = [](const char *name, const QString &edit, const QString &where) {
            QTest::newRow(name) << "backup" << QStringList{edit}
                                << QStringLiteral("恢复失败：备份文件已损坏，不能恢复：数据表 ") + where << true;
        };
        QTest::newRow("text file") << "这不是数据库\n" << QStringList() << notOurs << false;
        QTest::newRow("empty file") << "" << QStringList() << notOurs << false;
        QTest::newRow("missing file") << "-" << QStringList() << "恢复失败：恢复文件不存在：" << false;
        QTest::newRow("a folder") << "folder" << QStringList() << "恢复失败：所选的是一个文件夹，不是备份文件，不能恢复："
                                  << false;
        QTest::newRow("a FIFO") << "fifo" << QStringList()
                                << "恢复失败：所选的恢复文件不是普通文件（而是管道、设备等），不能恢复：" << false;
        QTest::newRow("another program's database") << "sqlite" << QStringList() << notOurs << false;
        QTest::newRow("truncated backup") << "cut" << QStringList() << "恢复失败：" << false;
        QStringList allButXtcs;
        for (const schema::Table &t : schema::businessTables())
            if (t.name != QLatin1String("jxc_xtcs"))
                allButXtcs << QStringLiteral("drop table ") + t.name;
        edited("only jxc_xtcs", allButXtcs);
        edited("goods and operators dropped", {"drop table jxc_goods", "drop table jxc_admin"});
        edited("column dropped", {"alter table jxc_goods drop column g_sccs"});
        // What the last upgrade step brings is missing from a file that names today's schema.
        edited("column of the last step dropped", {"alter table jxc_goodslist drop column gl_cbzt"});
        edited("schema date gone", {"alter table jxc_xtcs drop column cs_employdate"});
        edited("text column of a number type", {"alter table jxc_goods drop column g_bz",
                                                "alter table jxc_goods add column g_bz REAL"});
        edited("trigger", {"create trigger t_wipe after insert on jxc_lsxsd begin delete from jxc_ysyfk; end"});
        edited("view", {"create view v_goods as select * from jxc_goods"});
        edited("computed column", {"alter table jxc_goods add column g_x TEXT GENERATED ALWAYS AS (g_name) VIRTUAL"});
        odd("'True' in a flag column", "update jxc_goods set g_jy='True' where g_sn='A1'",
            "jxc_goods 的字段 g_jy 有 1 个值不符合该字段的类型或范围，如 id 为 ");
        odd("1.5 in a whole-number column", "update jxc_goods set g_zdkc=1.5 where g_sn='A1'", "jxc_goods 的字段 g_zdkc ");
        odd("text in a number column", "update jxc_goods set g_kc='abc' where g_sn='A1'", "jxc_goods 的字段 g_kc ");
        odd("whole number beyond the server's column", "update jxc_goods set g_zdkc=3000000000 where g_sn='A1'",
            "jxc_goods 的字段 g_zdkc ");
        odd("amount beyond the server's column", "update jxc_goods set g_kc=1e30 where g_sn='A1'", "jxc_goods 的字段 g_kc ");
        QTest::newRow("text longer than its column")
            << "backup"
            << QStringList{"PRAGMA ignore_check_constraints=ON",
                           "update jxc_goods set g_sn='" + QString(40, 'A') + "' where g_sn='A1'"}
            << QStringLiteral("恢复失败：备份文件已损坏，不能恢复：数据表 jxc_goods 的字段 g_sn ") << true;
        odd("NUL character in text", "update jxc_goods set g_name='a' || char(0) || 'b' where g_sn='A1'",
            "jxc_goods 的字段 g_name ");
        // The schema date must agree with the layout: today's layout went through every
        // step, so an older date would run their one-time data steps again.
        // The layout shows the date of the last step that adds a table or a column (a step
        // that only adds an index cannot be told from it).
        const QString today = upgrade::stepKeys().last();
        const QString layoutDate = upgrade::datedByLayout([](const QString &) { return true; });
        const QString dateOf = QStringLiteral("恢复失败：备份文件已损坏，不能恢复：数据表 jxc_xtcs 的字段 cs_employdate 的值 ");
        QTest::newRow("schema date older than the layout")
            << "backup" << QStringList{"update jxc_xtcs set cs_employdate='2013-01-01'"}
            << dateOf + QStringLiteral("2013-01-01 早于该文件的数据结构所示的 ") + layoutDate << false;
        QTest::newRow("older date, a later step's column dropped")
            << "backup"
            << QStringList{"update jxc_xtcs set cs_employdate='2015-02-21'", "alter table jxc_jhsp drop column jh_zsl"}
            << dateOf + QStringLiteral("2015-02-21 早于该文件的数据结构所示的 ") + layoutDate << false;
        QTest::newRow("schema date not a date") << "backup" << QStringList{"update jxc_xtcs set cs_employdate=' " + today + "'"}
                                                << dateOf + QStringLiteral("“ ") + today + QStringLiteral("” 不是日期") << false;
        QTest::newRow("schema date of a later program")
            << "backup" << QStringList{"update jxc_xtcs set cs_employdate='2099-01-01'"}
            << QStringLiteral("恢复失败：备份文件的数据结构日期 2099-01-01 晚于本程序的 ") + today << false;
        QTest::newRow("repeated id") << "backup"
                                     << QStringList{"create table dw2 as select * from jxc_dw", "drop table jxc_dw",
                                                    "alter table dw2 rename to jxc_dw",
                                                    "insert into jxc_dw select * from jxc_dw"}
                                     << QStringLiteral("恢复失败：备份文件已损坏，不能恢复：数据表 jxc_dw 的字段 id 有重复的值")
                                     << true;
    }
    void restoreRefusesWhatIsNoBackup()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, edits);
        QFETCH(QString, message);
        QFETCH(bool, asked);
        addGoods(QStringLiteral("A1"), 10);
        const QString file = folder() + QStringLiteral("x.DAT");
        if (kind == "sqlite") {
            editFile(file, {QStringLiteral("create table t (a int)")});
        } else if (kind == "cut" || kind == "backup") {
            const QString good = backupInto(m_dir.path(), curDbName, curZtName);
            QVERIFY(QFile::rename(good, file));
            if (kind == "cut") {
                QFile g(file);
                QVERIFY(g.open(QIODevice::ReadWrite));
                QVERIFY(g.resize(g.size() / 2));
            }
            editFile(file, edits);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(file));
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (kind != "-") {
            testenv::writeFile(file, kind.toUtf8());
        }
        const auto removeFile = qScopeGuard([&] {
            if (!QFile::remove(file))
                QDir(file).removeRecursively();
        });
        QVERIFY_THROWS_EXCEPTION(DbError, dbbackup::checkBackup(file));
        db::runSql(QStringLiteral("update jxc_goods set g_kc=7 where g_sn='A1'"));
        const QString books = booksDump();
        const QByteArray bytes = booksBytes();
        seams::setFixedNow(QDateTime(QDate(2016, 11, 3), QTime(15, 0, 0)));

        TF_Backup w;
        w.show();
        w.findChild<QTabWidget *>(QStringLiteral("cxPage"))->setCurrentIndex(1);
        w.findChild<QLineEdit *>(QStringLiteral("tPath1"))->setText(file);
        clickOk(&w);
        const QStringList shown = msg::shownTexts();
        QCOMPARE(shown.size(), asked ? 2 : 1);
        if (asked)
            QVERIFY2(shown.first().startsWith(QStringLiteral("确定要用")), qPrintable(shown.first()));
        QVERIFY2(shown.last().startsWith(message), qPrintable(shown.last()));
        QCOMPARE(db::currentDbFile(), QStringLiteral("jxc.mdb"));
        QCOMPARE(booksBytes(), bytes);
        QCOMPARE(booksDump(), books);
        QCOMPARE(w.findChild<QProgressBar *>(QStringLiteral("progressBar1"))->value(), 0);
        QVERIFY(datFiles(testenv::programDir()).isEmpty());
        QVERIFY(!QFileInfo::exists(testenv::programDir() + QStringLiteral("data/jxc.mdb.restore")));
        QVERIFY(!db::databaseExists(QStringLiteral("jxc_restore.mdb")));
    }

    // The refusal shows the value it found as what it is: a NULL as a word, bytes as bytes
    // (never replacement marks), a text in quotes so its spaces show, a character that
    // cannot be read as its code, a number as its digits.
    void refusalShowsTheValue_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("message");   // %1: the id of goods A1
        const QString misfit = QStringLiteral("备份文件已损坏，不能恢复：数据表 jxc_goods 的字段 %2 有 1 个值不符合该字段的"
                                              "类型或范围，如 id 为 %1 的记录的值为 %3。");
        const auto row = [&](const char *name, const QStringList &edits, const char *column, const QString &shown) {
            QTest::newRow(name) << edits << misfit.arg(QStringLiteral("%1"), QLatin1String(column), shown);
        };
        row("bytes in a text column", {"update jxc_goods set g_name=x'61ff62' where g_sn='A1'"}, "g_name",
            QStringLiteral("二进制数据（3 字节：61 FF 62）"));
        row("many bytes", {"update jxc_goods set g_name=zeroblob(40) where g_sn='A1'"}, "g_name",
            QStringLiteral("二进制数据（40 字节：00 00 00 00 00 00 00 00 …）"));
        row("NUL and a control character in a text",
            {"update jxc_goods set g_name=' a' || char(0) || char(27) || 'b ' where g_sn='A1'"}, "g_name",
            QStringLiteral("“ a[U+0000][U+001B]b ”"));
        row("spaces after a text longer than its column",
            {"PRAGMA ignore_check_constraints=ON",
             "update jxc_goods set g_sn='A1' || '" + QString(31, ' ') + "' where g_sn='A1'"},
            "g_sn", QStringLiteral("“A1") + QString(18, QLatin1Char(' ')) + QStringLiteral("…”"));
        row("a word in a number column", {"update jxc_goods set g_kc=' abc' where g_sn='A1'"}, "g_kc",
            QStringLiteral("“ abc”"));
        row("a number too large", {"update jxc_goods set g_kc=1e30 where g_sn='A1'"}, "g_kc", QStringLiteral("1e+30"));
        QTest::newRow("no id") << QStringList{"create table g2 as select * from jxc_goods", "drop table jxc_goods",
                                              "alter table g2 rename to jxc_goods",
                                              "update jxc_goods set id=NULL where g_sn='A1'"}
                               << QStringLiteral("备份文件已损坏，不能恢复：数据表 jxc_goods 的字段 id 有 1 个值不符合该字段的"
                                                 "类型或范围，如 id 为 空值 的记录的值为 空值。");
        QTest::newRow("a space before the schema date")
            << QStringList{"update jxc_xtcs set cs_employdate=' 2016-11-03'"}
            << QStringLiteral("备份文件已损坏，不能恢复：数据表 jxc_xtcs 的字段 cs_employdate 的值 “ 2016-11-03” 不是日期。");
    }
    void refusalShowsTheValue()
    {
        QFETCH(QStringList, edits);
        QFETCH(QString, message);
        addGoods(QStringLiteral("A1"), 10);
        const QString id = value(QStringLiteral("select id from jxc_goods where g_sn='A1'"));
        const QString file = folder() + QStringLiteral("x.DAT");
        QVERIFY(QFile::rename(backupInto(m_dir.path(), curDbName, curZtName), file));
        editFile(file, edits);
        const auto removeFile = qScopeGuard([&] { QFile::remove(file); });
        try {
            dbbackup::checkBackup(file);
            QFAIL("the file was taken");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), message.contains(QLatin1String("%1")) ? message.arg(id) : message);
        }
    }

    // Books never opened since they were made hold no schema date: a backup of them takes
    // the date its layout shows, and no upgrade step runs again on its data (a purchase
    // paid in full keeps what it owes, a role keeps its rights).
    void undatedBackupTakesItsLayoutsDate_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << "''";
        QTest::newRow("NULL") << "NULL";
    }
    void undatedBackupTakesItsLayoutsDate()
    {
        QFETCH(QString, stored);
        db::runSql(QStringLiteral("insert into jxc_jhd (gl_djh,j_status,j_yfje,j_sfje,j_yhje) values ('JH1',1,100,100,5)"));
        db::runSql(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl) values ('100002','采购','1010','1010')"));
        const QString file = folder() + QStringLiteral("x.DAT");
        QVERIFY(QFile::rename(backupInto(m_dir.path(), curDbName, curZtName), file));
        editFile(file, {QStringLiteral("update jxc_xtcs set cs_employdate=") + stored});
        db::runSql(QStringLiteral("delete from jxc_jhd"));
        restoreCurrentDatabase(file);
        QCOMPARE(value(QStringLiteral("select j_yfje from jxc_jhd")), QStringLiteral("100"));
        QCOMPARE(value(QStringLiteral("select cggl || '/' || xsgl from jxc_role where r_sn='100002'")),
                 QStringLiteral("1010/1010"));
        QCOMPARE(value(QStringLiteral("select cs_employdate from jxc_xtcs")), upgrade::stepKeys().last());
    }

    // What the restored books are made of: a backup of today's books as the program wrote
    // it goes in as it stands; one whose schema holds anything of its own (an index, a
    // column declared otherwise) or whose id counter runs past the server's ids is loaded
    // into books of the program's own schema, its rows kept. The books' schema is then the
    // one a new set gets, and a new row takes the next id after the restored ones.
    void restoredBooksHaveTheProgramsOwnSchema_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::newRow("as written") << QStringList();
        QTest::newRow("an index of its own") << QStringList{"create index ix_own on jxc_goods (g_name)"};
        // An index of a kind the check of each index against its table cannot tell: the
        // file's pages are checked entry by entry instead.
        QTest::newRow("an index over an expression") << QStringList{"create index ix_own on jxc_goods (lower(g_name))"};
        QTest::newRow("a column declared otherwise")
            << QStringList{"alter table jxc_goods drop column g_bz", "alter table jxc_goods add column g_bz VARCHAR(200)"};
        QTest::newRow("id counter past the server's ids")
            << QStringList{"update sqlite_sequence set seq=3000000000 where name='jxc_goods'"};
    }
    void restoredBooksHaveTheProgramsOwnSchema()
    {
        QFETCH(QStringList, edits);
        addGoods(QStringLiteral("A1"), 10);
        const QString schemaSql = QStringLiteral("select type || ' ' || name || ' ' || coalesce(sql,'') from sqlite_master "
                                                 "order by type, name");
        const QString ownSchema = testenv::isPg() ? QString() : booksColumn(schemaSql);
        const QString file = folder() + QStringLiteral("x.DAT");
        QVERIFY(QFile::rename(backupInto(m_dir.path(), curDbName, curZtName), file));
        editFile(file, edits);
        const QString maxId = value(QStringLiteral("select max(id) from jxc_goods"));
        db::runSql(QStringLiteral("delete from jxc_goods where g_sn='A1'"));
        restoreCurrentDatabase(file);
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A1'")), QStringLiteral("10"));
        if (!testenv::isPg())
            QCOMPARE(booksColumn(schemaSql), ownSchema);
        const qint64 id = db::insertRow(QStringLiteral("jxc_goods"), {{QStringLiteral("g_sn"), QStringLiteral("A2")}});
        QCOMPARE(id, maxId.toLongLong() + 1);
    }

    // An index of a backup that no longer matches its table (changed by hand or damaged,
    // its pages and rows sound): its entries keep codes the rows no longer hold, or hold
    // every row but in the reverse order (a search through it misses). The check of the
    // file alone reports it. A restore that takes the file's pages (SQLite, today's
    // layout) builds that index again from its table, so a lookup through the index finds
    // what the rows hold; one that loads the rows (the server) refuses it as damaged.
    void backupWithAStaleIndex_data()
    {
        QTest::addColumn<QStringList>("edits");   // each a run of statements on the file
        QTest::addColumn<QString>("codes");       // the goods' codes afterwards
        // The codes change while SQLite takes the index on g_sn for one on g_jm: its
        // entries keep the old codes.
        const QString fake = QStringLiteral("update sqlite_master set sql=replace(sql,'(%1)','(%2)') "
                                            "where name='ix_jxc_goods_g_sn'");
        QTest::newRow("entries of old codes")
            << QStringList{"PRAGMA writable_schema=ON;" + fake.arg("g_sn", "g_jm"),
                           "update jxc_goods set g_sn='B' || substr(g_sn,2) where g_sn like 'A%'",
                           "PRAGMA writable_schema=ON;" + fake.arg("g_jm", "g_sn")}
            << "B";
        QTest::newRow("entries in the reverse order")
            << QStringList{"drop index ix_jxc_goods_g_sn;create index ix_jxc_goods_g_sn on jxc_goods (g_sn desc)",
                           "PRAGMA writable_schema=ON;" + fake.arg("g_sn desc", "g_sn")}
            << "A";
    }
    void backupWithAStaleIndex()
    {
        QFETCH(QStringList, edits);
        QFETCH(QString, codes);
        for (int i = 1; i <= 40; ++i)
            addGoods(QStringLiteral("A%1").arg(i), i == 1 ? 10 : i == 2 ? 20 : 0);
        const QString file = folder() + QStringLiteral("x.DAT");
        QVERIFY(QFile::rename(backupInto(m_dir.path(), curDbName, curZtName), file));
        for (const QString &run : edits)
            editFile(file, run.split(QLatin1Char(';')));
        const QString lookup = QStringLiteral("select coalesce(sum(g_kc),0) from jxc_goods indexed by ix_jxc_goods_g_sn "
                                              "where g_sn in ('") +
                               codes + QStringLiteral("1','") + codes + QStringLiteral("2')");
        QVERIFY(fileValue(file, lookup) != QStringLiteral("30"));
        QVERIFY_THROWS_EXCEPTION(DbError, dbbackup::checkBackup(file));
        if (testenv::isPg()) {
            try {
                restoreCurrentDatabase(file);
                QFAIL("the file was restored");
            } catch (const DbError &e) {
                QCOMPARE(e.message(), QStringLiteral("备份文件已损坏，不能恢复！"));
            }
            return;
        }
        restoreCurrentDatabase(file);
        QCOMPARE(value(lookup), QStringLiteral("30"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goods where g_sn like '%1%'").arg(codes)),
                 QStringLiteral("40"));
        QCOMPARE(value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    }

    // Values at the edges of what their columns take: text counted in characters (a
    // Chinese character is three bytes), an amount of a NUMERIC(20,6) column below 10^14
    // as a whole number and as a fraction, and what a column of text must not hold.
    void valuesAtTheirColumnsEdges_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("misfit");   // the column named, "" when the file fits
        const QString chinese32 = QString(32, QChar(0x5546));
        const QStringList noCheck{QStringLiteral("PRAGMA ignore_check_constraints=ON")};
        QTest::newRow("32 characters in a 32-character column")
            << QStringList{"update jxc_goods set g_sn='" + chinese32 + "' where g_sn='A1'"} << "";
        QTest::newRow("33 characters in a 32-character column")
            << noCheck + QStringList{"update jxc_goods set g_sn='" + chinese32 + "X' where g_sn='A1'"}
            << "jxc_goods 的字段 g_sn ";
        const QString hhsl = QStringLiteral("insert into jxc_bmlysp (gl_djh,ly_hhsl) values ('LY1',%1)");
        QTest::newRow("whole amount below 10^14") << QStringList{hhsl.arg("99999999999999")} << "";
        QTest::newRow("fraction below 10^14") << QStringList{hhsl.arg("99999999999999.5")} << "";
        QTest::newRow("whole amount of 10^14") << QStringList{hhsl.arg("100000000000000")} << "jxc_bmlysp 的字段 ly_hhsl ";
        QTest::newRow("negative amount of 10^14") << QStringList{hhsl.arg("-1e14")} << "jxc_bmlysp 的字段 ly_hhsl ";
        QTest::newRow("blob in a text column")
            << QStringList{"update jxc_goods set g_name=x'41' where g_sn='A1'"} << "jxc_goods 的字段 g_name ";
        QTest::newRow("no id") << QStringList{"create table g2 as select * from jxc_goods", "drop table jxc_goods",
                                              "alter table g2 rename to jxc_goods", "update jxc_goods set id=NULL"}
                               << "jxc_goods 的字段 id ";
    }
    void valuesAtTheirColumnsEdges()
    {
        QFETCH(QStringList, edits);
        QFETCH(QString, misfit);
        addGoods(QStringLiteral("A1"), 10);
        const QString file = folder() + QStringLiteral("x.DAT");
        QVERIFY(QFile::rename(backupInto(m_dir.path(), curDbName, curZtName), file));
        editFile(file, edits);
        QString told;
        try {
            dbbackup::checkBackup(file);
        } catch (const DbError &e) {
            told = e.message();
        }
        if (misfit.isEmpty())
            QCOMPARE(told, QString());
        else
            QVERIFY2(told.startsWith(QStringLiteral("备份文件已损坏，不能恢复：数据表 ") + misfit), qPrintable(told));
    }

    // A backup of an earlier schema restores, into the books in use or another set's, and
    // the upgrade brings it up to date as at a start, every figure kept. The file of
    // 2026-12-14 is a backup as the program wrote it before the ledger's gl_cbzt; the
    // older one is today's backup without what the upgrade brings after 2015-03-10.
    void olderSchemaBackupRestores_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("otherSet");
        QTest::newRow("2026-12-14, books in use") << "2026-12-14" << false;
        QTest::newRow("2026-12-14, another set") << "2026-12-14" << true;
        QTest::newRow("2015-03-10, books in use") << "2015-03-10" << false;
    }
    void olderSchemaBackupRestores()
    {
        QFETCH(QString, date);
        QFETCH(bool, otherSet);
        const QString file = folder() + QStringLiteral("总店26_12_14_10_00_00.DAT");
        QVERIFY(QFile::copy(qEnvironmentVariable("JXC_SOURCE_DIR") + QStringLiteral("/tests/shell/fixtures/backup_2026-12-14.DAT"),
                            file));
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        if (date != QLatin1String("2026-12-14")) {
            QStringList edits{QStringLiteral("update jxc_xtcs set cs_employdate='%1'").arg(date)};
            const QSet<QString> lacking = upgrade::addedAfter(QStringLiteral("2026-12-14"));
            for (const QString &added : upgrade::addedAfter(date) - lacking) {
                const QStringList tc = added.split(QLatin1Char('.'));
                edits << (tc.size() == 1 ? QStringLiteral("drop table ") + added
                                         : QStringLiteral("alter table %1 drop column %2").arg(tc[0], tc[1]));
            }
            editFile(file, edits);
        }
        QString conn = db::ADOConn;
        if (otherSet) {
            testenv::freshCatalogue();
            const QString sn = accountsets::createAccountSet(QStringLiteral("分店"), QString());
            accountsets::ZtRow row;
            row.id = db::getSqlValueZt(QStringLiteral("select id from jxc_xtzt where zt_sn=?"), {sn}).toLongLong();
            row.sn = sn;
            row.name = QStringLiteral("分店");
            row.dbName = QStringLiteral("jxc_") + sn + QStringLiteral(".mdb");
            restoreAccountSet(file, row);
            conn = QStringLiteral("restoredset");
            db::openNamedConnection(conn, row.dbName);
        } else {
            restoreCurrentDatabase(file);
        }
        const auto closeSet = qScopeGuard([&] {
            if (otherSet)
                db::closeNamedConnection(conn);
        });
        const auto rows = [&conn](const QString &sql) {
            QStringList out;
            const RowSet r = db::readRows(sql, {}, conn);
            for (int i = 0; i < r.rowCount(); ++i) {
                QStringList cells;
                for (int c = 0; c < r.columnCount(); ++c)
                    cells << r.text(i, c);
                out << cells.join(QLatin1Char('|'));
            }
            return out.join(QLatin1Char('/'));
        };
        QCOMPARE(rows(QStringLiteral("select g_sn,g_kc,g_pjjj from jxc_goods where g_sn like 'A%' order by g_sn")),
                 QStringLiteral("A1|12.5|3.456789/A2|333.333333|3703.703711"));
        QCOMPARE(rows(QStringLiteral("select gl_flag,g_sn,gl_sl,gl_dj,gl_zje,gl_cbzt from jxc_goodslist order by id")),
                 QStringLiteral("qc|A1|12.5|3.456789|43.209863|/jh|A2|333.333333|3703.703711|1234567.89|"));
        QCOMPARE(rows(QStringLiteral("select j_yfje,j_sfje from jxc_jhd")), QStringLiteral("1234567.89|1000.01"));
        QCOMPARE(rows(QStringLiteral("select cs_employdate from jxc_xtcs")), upgrade::stepKeys().last());
        // Labels queued at 2026-12-14 already name their goods and stay; older ones go.
        QCOMPARE(rows(QStringLiteral("select tm_code,g_sn from jxc_txm")),
                 date == QLatin1String("2026-12-14") ? QStringLiteral("6901234567892|A1") : QString());
        // Every table and column of today's schema stands.
        for (const schema::Table &t : schema::businessTables()) {
            const QStringList have = db::columnNames(t.name, conn);
            for (const QString &c : t.columnNames())
                QVERIFY2(have.contains(c, Qt::CaseInsensitive), qPrintable(t.name + QLatin1Char('.') + c));
        }
    }

    // The question names the set and the backup's time and where the books in place go
    // first; No leaves everything; Yes backs the books in place up (the stored backup
    // folder, else the program folder) and then restores.
    void restoreAsksAndBacksUpFirst_data()
    {
        QTest::addColumn<bool>("folderStored");
        QTest::newRow("no backup folder stored") << false;
        QTest::newRow("backup folder stored") << true;
    }
    void restoreAsksAndBacksUpFirst()
    {
        QFETCH(bool, folderStored);
        const QString autoFolder = folderStored ? m_dir.path() + QStringLiteral("/auto") : testenv::programDir();
        if (folderStored) {
            QVERIFY(QDir().mkpath(autoFolder));
            BackupSettings s;
            s.path = autoFolder;
            s.days = 0;
            saveBackupSettings(s);
        }
        addGoods(QStringLiteral("A1"), 10);
        const QString file = backupInto(m_dir.path(), curDbName, curZtName);   // 16_11_03_14_05_09
        db::runSql(QStringLiteral("update jxc_goods set g_kc=5 where g_sn='A1'"));
        seams::setFixedNow(QDateTime(QDate(2016, 11, 4), QTime(9, 0, 0)));
        const QString books = booksDump();

        TF_Backup w;
        w.show();
        w.findChild<QTabWidget *>(QStringLiteral("cxPage"))->setCurrentIndex(1);
        w.findChild<QLineEdit *>(QStringLiteral("tPath1"))->setText(file);
        const QString question = QStringLiteral("确定要用2016-11-03 14:05:09的备份恢复帐套“总店”的数据吗？\r\n\r\n"
                                                "恢复前，当前数据将先自动备份到：") +
                                 QDir::toNativeSeparators(autoFolder);
        msg::queueAnswer(msg::Answer::No);
        clickOk(&w);
        QCOMPARE(msg::shownTexts(), QStringList{question});
        QCOMPARE(booksDump(), books);
        QCOMPARE(w.findChild<QProgressBar *>(QStringLiteral("progressBar1"))->value(), 0);

        msg::clearShown();
        clickOk(&w);
        QCOMPARE(msg::shownTexts(), (QStringList{question, QStringLiteral("恢复完成！")}));
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A1'")), QStringLiteral("10"));
        // The automatic backup holds the books as they were before, and restores them.
        const QString autoFile = QDir(autoFolder).filePath(QStringLiteral("总店16_11_04_09_00_00.DAT"));
        dbbackup::checkBackup(autoFile);
        QCOMPARE(fileValue(autoFile, QStringLiteral("select g_kc from jxc_goods where g_sn='A1'")), QStringLiteral("5"));
        seams::setFixedNow(QDateTime(QDate(2016, 11, 4), QTime(9, 1, 0)));
        restoreCurrentDatabase(autoFile);
        QCOMPARE(booksDump(), books);
    }

    // A backup of the books in place that cannot be written stops the restore.
    void failedAutomaticBackupStopsTheRestore()
    {
        addGoods(QStringLiteral("A1"), 10);
        const QString file = backupInto(m_dir.path(), curDbName, curZtName);
        BackupSettings s;
        s.path = folder() + QStringLiteral("gone");
        saveBackupSettings(s);
        db::runSql(QStringLiteral("update jxc_goods set g_kc=5 where g_sn='A1'"));
        seams::setFixedNow(QDateTime(QDate(2016, 11, 4), QTime(9, 0, 0)));
        const QString books = booksDump();
        TF_Backup w;
        w.show();
        w.findChild<QTabWidget *>(QStringLiteral("cxPage"))->setCurrentIndex(1);
        w.findChild<QLineEdit *>(QStringLiteral("tPath1"))->setText(file);
        clickOk(&w);
        QCOMPARE(msg::shownTexts().size(), 2);
        QVERIFY2(msg::shownTexts().last().startsWith(QStringLiteral("恢复失败：恢复前的自动备份没有完成，数据没有恢复：备份目录不存在：")),
                 qPrintable(msg::shownTexts().last()));
        QCOMPARE(db::currentDbFile(), QStringLiteral("jxc.mdb"));
        QCOMPARE(booksDump(), books);
        QVERIFY(!db::databaseExists(QStringLiteral("jxc_restore.mdb")));
    }

    // When the restored books cannot be opened the books that were there go back in place.
    void previousBooksPutBackWhenReconnectingFails()
    {
        addGoods(QStringLiteral("A1"), 10);
        const QString file = backupInto(m_dir.path(), curDbName, curZtName);
        db::runSql(QStringLiteral("update jxc_goods set g_kc=5 where g_sn='A1'"));
        const QString books = booksDump();
        dbbackup::RestoreSteps steps;
        bool reached = false;
        steps.afterReplace = [&reached] {
            reached = true;
            throw DbError(QStringLiteral("连接中断"));
        };
        try {
            dbbackup::restoreBackup(file, QStringLiteral("jxc.mdb"), steps);
            QFAIL("the restore went through");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("恢复的数据无法打开，原来的数据已经放回：连接中断"));
        }
        QVERIFY(reached);
        db::connectDb(QStringLiteral("jxc.mdb"));
        QCOMPARE(booksDump(), books);
        QVERIFY(!db::databaseExists(QStringLiteral("jxc_keep.mdb")));
        QVERIFY(!db::databaseExists(QStringLiteral("jxc_restore.mdb")));
    }

    // A restore stopped half-way (the program killed) leaves the copy of the backup file and
    // half-loaded books beside the databases, for whichever set it restored; the next start
    // removes them and nothing else: the books and the books a swap kept aside stay.
    void restoreLeftoversGoAtTheNextStart()
    {
        addGoods(QStringLiteral("A1"), 10);
        const QString backup = backupInto(m_dir.path(), curDbName, curZtName);
        const QString books = booksDump();
        const QString data = testenv::programDir() + QStringLiteral("data/");
        const QString setBooks = QStringLiteral("jxc_100002.mdb");
        const QString kept = QStringLiteral("jxc_keep.mdb");
        const auto dropMade = qScopeGuard([&] {
            for (const QString &f : {kept, QStringLiteral("codeinfo.dll")})
                if (db::databaseExists(f))
                    db::dropDatabase(f);
        });
        testenv::freshCatalogue();
        db::runSqlZt(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_dbname) "
                                    "values ('100002','分店',0,0,?)"),
                     {setBooks});
        db::closeZtDb();
        for (const QString &base : {QStringLiteral("jxc"), QStringLiteral("jxc_100002")}) {
            QVERIFY(QFile::copy(backup, data + base + QStringLiteral(".mdb.restore")));
            const QString loaded = base + QStringLiteral("_restore.mdb");
            db::createDatabase(loaded);
            db::openNamedConnection(QStringLiteral("halfloaded"), loaded);
            db::runSqlOn(QStringLiteral("halfloaded"), QStringLiteral("create table jxc_dw (id integer, dw_name varchar(20))"));
            db::runSqlOn(QStringLiteral("halfloaded"), QStringLiteral("insert into jxc_dw values (1,'个')"));
            db::closeNamedConnection(QStringLiteral("halfloaded"));
        }
        db::copyDatabase(curDbName, kept);
        const bool setHadBooks = db::databaseExists(setBooks);
        db::closeAll();

        startup::prepareDataFolder();
        for (const QString &base : {QStringLiteral("jxc"), QStringLiteral("jxc_100002")}) {
            QVERIFY(!QFileInfo::exists(data + base + QStringLiteral(".mdb.restore")));
            QVERIFY(!db::databaseExists(base + QStringLiteral("_restore.mdb")));
        }
        QVERIFY(db::databaseExists(kept));
        QCOMPARE(db::databaseExists(setBooks), setHadBooks);
        db::connectDb(curDbName);
        QCOMPARE(booksDump(), books);
        // The removed leftovers do not stand in the way of the next restore.
        restoreCurrentDatabase(backup);
        QCOMPARE(booksDump(), books);
    }

    // A power cut after a restore's swap, before it removed the books it kept aside,
    // leaves <books>_keep.mdb: a whole copy of the replaced books. The next start removes it
    // where nothing can be in it alone: a second name of the books themselves (cut between
    // the link and the rename; the loaded books go as a leftover), or beside restored books
    // that are whole. Beside books that fail the check it stays, and so do the books.
    void keptBooksGoAtTheNextStart_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("removed");
        QTest::newRow("cut between the link and the rename") << "linked" << true;
        QTest::newRow("cut after the rename") << "swapped" << true;
        QTest::newRow("restored books fail the check") << "damaged" << false;
    }
    void keptBooksGoAtTheNextStart()
    {
        QFETCH(QString, state);
        QFETCH(bool, removed);
        if (testenv::isPg())
            QSKIP("a server's kept books stay until the next restore, as the operator is told");
        addGoods(QStringLiteral("A1"), 10);
        const QString backup = backupInto(m_dir.path(), curDbName, curZtName);
        db::runSql(QStringLiteral("update jxc_goods set g_kc=5 where g_sn='A1'"));
        const QString data = testenv::programDir() + QStringLiteral("data/");
        const QString books = data + QStringLiteral("jxc_100002.mdb");
        const QString kept = data + QStringLiteral("jxc_100002_keep.mdb");
        const QString loaded = data + QStringLiteral("jxc_100002_restore.mdb");
        const auto removeMade = [&] {
            db::closeAll();
            for (const QString &f : {books, kept, loaded})
                QFile::remove(f);
        };
        removeMade();
        const auto removeAfter = qScopeGuard([&] {
            removeMade();
            db::dropDatabase(QStringLiteral("codeinfo.dll"));
        });
        testenv::freshCatalogue();
        db::runSqlZt(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_dbname) "
                                    "values ('100002','分店',0,0,'jxc_100002.mdb')"));
        db::closeAll();
        const QString old = data + QStringLiteral("jxc.mdb");   // the set's books before the restore
        if (state == QLatin1String("linked")) {
            QVERIFY(QFile::copy(old, books));
            QCOMPARE(::link(QFile::encodeName(books).constData(), QFile::encodeName(kept).constData()), 0);
            QVERIFY(QFile::copy(backup, loaded));
        } else {
            QVERIFY(QFile::copy(backup, books));
            QVERIFY(QFile::copy(old, kept));
            if (state == QLatin1String("damaged")) {
                // A page in the middle of the restored books overwritten.
                QFile f(books);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.seek(f.size() / 2 / 4096 * 4096));
                QVERIFY(f.write(QByteArray(4096, '\xa5')) == 4096);
            }
        }
        const auto hashOf = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                               : QByteArray();
        };
        const QByteArray before = hashOf(books);

        db::forgetIntegrityChecks();   // as a new start of the program
        startup::prepareDataFolder();
        db::closeAll();
        QCOMPARE(QFileInfo::exists(kept), !removed);
        QVERIFY(!QFileInfo::exists(loaded));
        QCOMPARE(hashOf(books), before);
        if (state != QLatin1String("damaged")) {
            db::openNamedConnection(QStringLiteral("set"), QStringLiteral("jxc_100002.mdb"));
            QCOMPARE(db::getSqlValueOn(QStringLiteral("set"), QStringLiteral("select g_kc from jxc_goods where g_sn='A1'")),
                     state == QLatin1String("linked") ? QStringLiteral("5") : QStringLiteral("10"));
            db::closeNamedConnection(QStringLiteral("set"));
        }
    }

    // A copy of books in WAL mode holds its latest commits in its -wal, and one in rollback
    // mode taken in the middle of a transaction needs its -journal to undo it: the restore
    // puts back what SQLite reads as the file, its log taken in, from a folder it may not
    // write into, and neither the file nor its log changes. A log it cannot read refuses
    // the file, naming the log, with the books as they were.
    void restoreTakesInTheLog_data()
    {
        QTest::addColumn<QString>("how");   // see liveCopy
        QTest::addColumn<QString>("log");   // "file", or what stands in its place
        QTest::addColumn<QString>("stock"); // A1's stock restored
        QTest::newRow("last commits in the -wal") << "commits" << "file" << "42";
        QTest::newRow("every table in the -wal") << "whole" << "file" << "42";
        QTest::newRow("-journal of a transaction cut off") << "cut" << "file" << "10";
        QTest::newRow("-journal holding page 1 twice") << "twice" << "file" << "10";
        QTest::newRow("-wal a FIFO") << "commits" << "fifo" << "";
        QTest::newRow("-wal a folder") << "commits" << "folder" << "";
    }
    void restoreTakesInTheLog()
    {
        QFETCH(QString, how);
        QFETCH(QString, log);
        QFETCH(QString, stock);
        addGoods(QStringLiteral("A1"), 10);
        const QString backup = backupInto(m_dir.path(), curDbName, curZtName);
        const QString dir = folder() + QStringLiteral("copied");
        QVERIFY(QDir().mkpath(dir));
        const QString file = dir + QStringLiteral("/jxc.mdb");
        const auto removeDir = qScopeGuard([&] {
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QDir(dir).removeRecursively();
        });
        const bool twice = how == QLatin1String("twice");
        liveCopy(backup, file, twice ? QStringLiteral("cut") : how);
        if (twice)
            QVERIFY(page1Twice(file + QStringLiteral("-journal"), file));
        if (log != QLatin1String("file")) {
            QVERIFY(QFile::remove(file + QStringLiteral("-wal")));
            if (log == QLatin1String("fifo"))
                QCOMPARE(::mkfifo(QFile::encodeName(file + QStringLiteral("-wal")).constData(), 0600), 0);
            else
                QVERIFY(QDir().mkpath(file + QStringLiteral("-wal")));
        }
        QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QStringList chosen = folderHashes(dir);
        db::runSql(QStringLiteral("update jxc_goods set g_kc=5 where g_sn='A1'"));
        const QString books = booksDump();

        if (log == QLatin1String("file")) {
            restoreCurrentDatabase(file);
            QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A1'")), stock);
            const bool committed = how != QLatin1String("cut") && !twice;
            QCOMPARE(value(QStringLiteral("select g_name from jxc_goods where g_sn='A9'")),
                     committed ? QStringLiteral("九") : QString());
            QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A9'")),
                     committed ? QStringLiteral("9") : QString());
            QCOMPARE(value(QStringLiteral("select count(*) from jxc_log where log_note like 'xxx%'")), QStringLiteral("0"));
            QVERIFY_THROWS_NO_EXCEPTION(dbbackup::checkBackup(file));
        } else {
            try {
                restoreCurrentDatabase(file);
                QFAIL("restored without its log");
            } catch (const DbError &e) {
                QCOMPARE(e.message(), QStringLiteral("恢复文件旁的日志文件无法读取（它可能存有最近的数据），不能恢复：") +
                                          file + QStringLiteral("-wal"));
            }
            QCOMPARE(booksDump(), books);
        }
        QCOMPARE(folderHashes(dir), chosen);
        QCOMPARE(db::currentDbFile(), QStringLiteral("jxc.mdb"));
        const QString data = testenv::programDir() + QStringLiteral("data/");
        for (const char *suffix : {"", "-wal", "-journal", "-shm"})
            QVERIFY(!QFileInfo::exists(data + QStringLiteral("jxc.mdb.restore") + QLatin1String(suffix)));
    }

    // A large file that is no backup is refused from its first page: nothing of it is
    // copied beside the databases.
    void largeNonBackupRefusedBeforeAnythingIsWritten()
    {
        const QString file = folder() + QStringLiteral("big.DAT");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(qint64(2) << 30));   // sparse: takes no room on the disk
        }
        const auto removeFile = qScopeGuard([&] { QFile::remove(file); });
        refusedUncopied(file, 1 << 20);
        QCOMPARE(db::currentDbFile(), QStringLiteral("jxc.mdb"));
    }

    // A large file that is no backup, with a valid log beside it (a commit in its -wal, or
    // a transaction cut off half-way in its -journal): its schema is read as SQLite would
    // read it with the log, and it is refused before anything of it is copied.
    // So is a file of an SQLite header alone (then zeros) beside a valid log that holds no
    // page 1: its schema cannot be read from the file and its log.
    void largeNonBackupWithALogRefusedBeforeItIsCopied_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<bool>("headerAlone");
        QTest::newRow("-wal") << "-wal" << false;
        QTest::newRow("-journal") << "-journal" << false;
        QTest::newRow("header alone, -wal without page 1") << "-wal" << true;
        QTest::newRow("header alone, -journal without page 1") << "-journal" << true;
    }
    void largeNonBackupWithALogRefusedBeforeItIsCopied()
    {
        QFETCH(QString, log);
        QFETCH(bool, headerAlone);
        const bool wal = log == QLatin1String("-wal");
        const QString file = folder() + QStringLiteral("big.DAT");
        const QString small = file + QStringLiteral(".small");
        const auto removeFiles = qScopeGuard([&] {
            for (const QString &f : {file, small})
                for (const char *suffix : {"", "-wal", "-journal"})
                    QFile::remove(f + QLatin1String(suffix));
        });
        // Another program's books, with two tables named as ours.
        editFile(small, {QStringLiteral("create table jxc_goods (g_sn TEXT, g_name TEXT, g_kc REAL)"),
                         QStringLiteral("create table jxc_log (log_note TEXT)"),
                         QStringLiteral("insert into jxc_goods values ('A1','一',1)")});
        liveCopy(small, file, wal ? QStringLiteral("commits") : QStringLiteral("cut"));
        if (headerAlone) {
            QVERIFY(withoutPage1(file + log));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const QByteArray header = f.read(100);
            QVERIFY(f.resize(0) && f.write(header) == 100);
        }
        {
            // 2 GB, sparse, all of it declared in the header as the database's.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(qint64(2) << 30));
            const quint32 pages = quint32((qint64(2) << 30) / 4096);
            const char count[4] = {char(pages >> 24), char(pages >> 16), char(pages >> 8), char(pages)};
            QVERIFY(f.seek(28) && f.write(count, 4) == 4);
        }
        refusedUncopied(file, qint64(64) << 20);
    }

    // A log beside the chosen file is read only as far as its header and frames are valid:
    // an empty one or one of zeros holds nothing SQLite would take, so a large file that is
    // no backup is still refused from its first pages, and a good backup with a 2 GB log of
    // zeros is restored without copying the log.
    void logBesideIsReadOnlyAsFarAsValid_data()
    {
        QTest::addColumn<bool>("backup");   // a good backup, or a 2 GB SQLite file of another program
        QTest::addColumn<QString>("log");
        QTest::addColumn<qint64>("logSize");   // of zeros, sparse
        QTest::newRow("no backup, empty -journal") << false << "-journal" << qint64(0);
        QTest::newRow("no backup, empty -wal") << false << "-wal" << qint64(0);
        QTest::newRow("no backup, 2 GB -wal of zeros") << false << "-wal" << (qint64(2) << 30);
        QTest::newRow("no backup, 2 GB -journal of zeros") << false << "-journal" << (qint64(2) << 30);
        QTest::newRow("backup, 2 GB -wal of zeros") << true << "-wal" << (qint64(2) << 30);
        QTest::newRow("backup, -journal of zeros") << true << "-journal" << qint64(1 << 20);
    }
    void logBesideIsReadOnlyAsFarAsValid()
    {
        QFETCH(bool, backup);
        QFETCH(QString, log);
        QFETCH(qint64, logSize);
        addGoods(QStringLiteral("A1"), 10);
        const QString dir = folder() + QStringLiteral("logs/");
        QVERIFY(QDir().mkpath(dir));
        const auto removeDir = qScopeGuard([&] { QDir(dir).removeRecursively(); });
        QString file = dir + QStringLiteral("chosen.DAT");
        if (backup) {
            QVERIFY(QFile::rename(backupInto(m_dir.path(), curDbName, curZtName), file));
        } else {
            editFile(file, {QStringLiteral("create table other (x integer)"),
                            QStringLiteral("insert into other values (1)")});
            // A header whose page count SQLite does not trust (written by an older program):
            // the file's size is its own.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(92));
            QVERIFY(f.write(QByteArray::fromHex("ffffffff")) == 4);
            QVERIFY(f.resize(qint64(2) << 30));   // sparse
        }
        {
            QFile f(file + log);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(logSize));
        }
        db::runSql(QStringLiteral("update jxc_goods set g_kc=5 where g_sn='A1'"));
        const QString data = testenv::programDir() + QStringLiteral("data/");
        // The open books' shared-memory index changes as they are read.
        const auto snapshot = [&data] {
            QStringList files = testenv::fileSnapshot(data);
            files.removeIf([](const QString &f) { return f.startsWith(QLatin1String("jxc.mdb-shm ")); });
            return files;
        };
        const QStringList before = snapshot();
        const qint64 writtenBefore = bytesWritten();
        if (backup) {
            restoreCurrentDatabase(file);
            QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A1'")), QStringLiteral("10"));
        } else {
            try {
                restoreCurrentDatabase(file);
                QFAIL("the file was restored");
            } catch (const DbError &e) {
                QCOMPARE(e.message(), QStringLiteral("所选文件不是本系统的备份文件，不能恢复！"));
            }
            QCOMPARE(snapshot(), before);
        }
        if (writtenBefore >= 0)
            QVERIFY(bytesWritten() - writtenBefore < (qint64(64) << 20));
        QCOMPARE(QFileInfo(file + log).size(), logSize);
        for (const char *suffix : {"", "-wal", "-journal", "-shm"})
            QVERIFY(!QFileInfo::exists(data + QStringLiteral("jxc.mdb.restore") + QLatin1String(suffix)));
    }

    // A backup cut off half-way leaves its temporary file and SQLite's journal beside it;
    // the next backup into that folder removes them, and so does the next start for the
    // program folder (where the automatic backup before a restore goes by default). A
    // temporary file that a backup is still writing (it holds the file's lock) stays, and
    // so do other files.
    void backupLeftoversGo_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("next backup") << false;
        QTest::newRow("next start") << true;
    }
    void backupLeftoversGo()
    {
        QFETCH(bool, atStart);
        const QString dir = atStart ? testenv::programDir() : folder();
        const QString cut = dir + QStringLiteral("总店16_11_02_10_00_00.DAT.tmp");
        const QString writing = dir + QStringLiteral("分店16_11_03_14_05_09.DAT.tmp");
        const QStringList left = {cut, cut + QStringLiteral("-journal"),
                                  dir + QStringLiteral("总店16_11_01_10_00_00.DAT.tmp-wal")};
        const QStringList others = {writing, dir + QStringLiteral("notes.tmp"), dir + QStringLiteral("x.DAT.tmp.txt")};
        for (const QString &f : left + others)
            testenv::writeFile(f, "half a backup");
        const auto removeAll = qScopeGuard([&] {
            for (const QString &f : left + others)
                QFile::remove(f);
        });
        const int fd = ::open(QFile::encodeName(writing).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        QCOMPARE(::flock(fd, LOCK_EX), 0);

        if (atStart) {
            const bool hadCatalogue = db::databaseExists(QStringLiteral("codeinfo.dll"));
            db::closeAll();
            startup::prepareDataFolder();
            db::connectDb(curDbName);
            if (!hadCatalogue)
                db::dropDatabase(QStringLiteral("codeinfo.dll"));
        } else {
            backupInto(dir, curDbName, curZtName);
        }
        for (const QString &f : left)
            QVERIFY2(!QFileInfo::exists(f), qPrintable(f));
        for (const QString &f : others)
            QVERIFY2(QFileInfo::exists(f), qPrintable(f));
    }

    // Workstation A restores; while it takes the automatic backup of the books in place,
    // workstation B starts the program. B's start-up leaves A's half-loaded books alone
    // (A's restore holds its lock), and A's restore goes through.
    void serverStartUpLeavesARestoreInProgress()
    {
        if (!testenv::isPg())
            QSKIP("server only: on SQLite one program works in a folder");
        workstation::Child other;
        const QString file = twoWorkstations(other);
        const auto dropCatalogue = qScopeGuard([] { db::dropDatabase(QStringLiteral("codeinfo.dll")); });
        QVERIFY(!file.isEmpty());
        QString started;
        bool loadedStayed = false;
        dbbackup::RestoreSteps steps;
        steps.beforeReplace = [&] {
            other.tell(QStringLiteral("start"));
            started = other.line();
            loadedStayed = db::databaseExists(QStringLiteral("jxc_restore.mdb"));
            backupInto(m_dir.path(), curDbName, curZtName);
        };
        seams::setFixedNow(QDateTime(QDate(2016, 11, 4), QTime(9, 0, 0)));
        dbbackup::restoreBackup(file, curDbName, steps);
        other.quit();
        QCOMPARE(started, QStringLiteral("started"));
        QVERIFY(loadedStayed);
        db::connectDb(curDbName);
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A1'")), QStringLiteral("10"));
        QVERIFY(!db::databaseExists(QStringLiteral("jxc_restore.mdb")));
    }

    // A restore killed during its automatic backup: while it runs no other restore of the
    // set starts; its half-loaded books go at the next start, and the books are those that
    // were there.
    void serverKilledRestoreLeftoversGoAtTheNextStart()
    {
        if (!testenv::isPg())
            QSKIP("server only: on SQLite one program works in a folder");
        workstation::Child other;
        const QString file = twoWorkstations(other);
        const auto dropCatalogue = qScopeGuard([] { db::dropDatabase(QStringLiteral("codeinfo.dll")); });
        QVERIFY(!file.isEmpty());
        other.tell(QStringLiteral("restore ") + file);
        QCOMPARE(other.line(), QStringLiteral("backing up"));
        QVERIFY(db::databaseExists(QStringLiteral("jxc_restore.mdb")));
        // Meanwhile the set is restored by one workstation only.
        try {
            dbbackup::restoreBackup(file, curDbName);
            QFAIL("a second restore ran");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("其他工作站正在恢复该帐套的数据，请稍后再试！"));
        }
        other.kill();
        // The server ends the killed program's sessions, and its locks with them, as soon
        // as it sees their connections closed.
        db::connectDb(curDbName);
        for (int i = 0; i < 200 && value(QStringLiteral("select count(*) from pg_locks where locktype='advisory' "
                                                            "and classid=7405")) != QLatin1String("0");
             ++i)
            QThread::msleep(50);
        db::closeAll();

        startup::prepareDataFolder();
        QVERIFY(!db::databaseExists(QStringLiteral("jxc_restore.mdb")));
        db::connectDb(curDbName);
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A1'")), QStringLiteral("5"));
    }

    // On the server a restore waits until no other workstation is on the database.
    void serverRestoreRefusedWhileAnotherWorkstationIsConnected()
    {
        if (!testenv::isPg())
            QSKIP("server only");
        addGoods(QStringLiteral("A1"), 10);
        const QString file = backupInto(m_dir.path(), curDbName, curZtName);
        db::runSql(QStringLiteral("update jxc_goods set g_kc=5 where g_sn='A1'"));
        {
            const DbSettings &s = DbSettings::current();
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("workstation2"));
            other.setHostName(s.host);
            other.setPort(s.port);
            other.setUserName(s.user);
            other.setPassword(s.password);
            other.setDatabaseName(s.serverDatabaseName(curDbName));
            QVERIFY(other.open());
            QVERIFY_THROWS_EXCEPTION(DbError, restoreCurrentDatabase(file));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("workstation2"));
        QCOMPARE(db::currentDbFile(), QStringLiteral("jxc.mdb"));
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A1'")), QStringLiteral("5"));
        restoreCurrentDatabase(file);
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A1'")), QStringLiteral("10"));
    }

    // Activation starts the timed backup (hours); its tick and the exit backup write a file.
    void mainWindowTimerAndExitBackup()
    {
        BackupSettings s;
        s.autoOn = true;
        s.hours = 2;
        s.exitOn = true;
        s.days = 7;
        s.path = m_dir.path();
        saveBackupSettings(s);
        TF_MainForm mf;
        QVERIFY(!mf.timerBackUp()->isActive());
        mf.FormActivate();
        QVERIFY(mf.timerBackUp()->isActive());
        QCOMPARE(mf.timerBackUp()->interval(), 2 * 3600000);
        QCOMPARE(mf.timerBackUp()->objectName(), QStringLiteral("TimerBackUp"));

        QMetaObject::invokeMethod(mf.timerBackUp(), "timeout");
        QCOMPARE(datFiles(folder()), QStringList{QStringLiteral("总店16_11_03_14_05_09.DAT")});

        seams::setFixedNow(QDateTime(QDate(2016, 11, 3), QTime(16, 0, 0)));
        msg::queueAnswer(msg::Answer::No);
        mf.close();
        QCOMPARE(datFiles(folder()).size(), 1);   // staying: no backup
        mf.close();                               // the queue is empty: Yes
        QCOMPARE(datFiles(folder()),
                 (QStringList{QStringLiteral("总店16_11_03_14_05_09.DAT"), QStringLiteral("总店16_11_03_16_00_00.DAT")}));
    }

    void mainWindowLeavesTheTimerOffWithoutAutoBackup()
    {
        TF_MainForm mf;
        mf.FormActivate();
        QVERIFY(!mf.timerBackUp()->isActive());
        // A timed backup without a stored folder does nothing.
        backupDatabase();
        QVERIFY(datFiles(folder()).isEmpty());
        QVERIFY(msg::shownTexts().isEmpty());
    }

    // --- account sets ---

    // Set 100002 as the manager's list showed it, deleted since on another workstation:
    // its restore is refused with nothing made, and its backup is told as deleted.
    void deletedSetIsNeitherRestoredNorBackedUp()
    {
        testenv::freshCatalogue();
        addGoods(QStringLiteral("A1"), 10);
        const QString file = backupInto(m_dir.path(), curDbName, curZtName);
        const accountsets::ZtRow row = branchSet();
        QCOMPARE(accountsets::deleteAccountSet(row), QString());   // the other workstation
        msg::clearShown();
        {
            TF_Ztgl_Restore d(row);
            d.show();
            d.tPath()->setText(file);
            clickOk(&d);
            QCOMPARE(msg::shownTexts().size(), 2);   // the question, then:
            QCOMPARE(msg::shownTexts().last(), recordguard::changedText());
        }
        QVERIFY(!db::databaseExists(row.dbName));
        QVERIFY(!db::databaseExists(QStringLiteral("jxc_") + row.sn + QStringLiteral("_restore.mdb")));
        QCOMPARE(db::getSqlValueZt(QStringLiteral("select count(*) from jxc_xtzt")), QStringLiteral("1"));
        msg::clearShown();
        {
            TF_Ztgl_BackUp d(row);
            d.show();
            d.tPath()->setText(m_dir.path());
            clickOk(&d);
            QCOMPARE(msg::shownTexts(), QStringList{accountsets::setGoneText()});
        }
    }

    // Set 100002 deleted on another workstation just before its restore, its books half
    // gone (the drop under way): the first step that meets them, the look for their backup
    // folder ahead of the restore's lock, tells that the set is gone, as the row read
    // under the lock would.
    void restoreOfASetDeletedJustBeforeSaysSo()
    {
        testenv::freshCatalogue();
        addGoods(QStringLiteral("A1"), 10);
        const QString file = backupInto(m_dir.path(), curDbName, curZtName);
        const accountsets::ZtRow row = branchSet();
        const auto dropSet = qScopeGuard([&row] {
            if (db::databaseExists(row.dbName))
                db::dropDatabase(row.dbName);
        });
        const QString half = QStringLiteral("half");
        db::openNamedConnection(half, row.dbName);
        db::runSqlOn(half, QStringLiteral("drop table jxc_backup"));
        db::closeNamedConnection(half);
        db::runSqlZt(QStringLiteral("delete from jxc_xtzt where id=?"), {row.id});   // the other workstation
        try {
            restoreAccountSet(file, row);
            QFAIL("restored");
        } catch (const RestoreRefused &e) {
            QCOMPARE(e.message(), recordguard::changedText());
        }
    }

    // Workstation A restores set 100002; while it takes the automatic backup of the set's
    // books, workstation B deletes the set: refused, and the set stays listed with the
    // restored books.
    void serverDeleteWaitsForTheSetsRestore()
    {
        if (!testenv::isPg())
            QSKIP("server only: on SQLite one program works in a folder");
        workstation::Child other;
        const QString file = twoWorkstations(other);
        const auto dropCatalogue = qScopeGuard([] { db::dropDatabase(QStringLiteral("codeinfo.dll")); });
        QVERIFY(!file.isEmpty());
        db::connectZtDb();
        const accountsets::ZtRow row = branchSet();
        const auto dropSet = qScopeGuard([&row] {
            if (db::databaseExists(row.dbName))
                db::dropDatabase(row.dbName);
        });
        QString answer;
        seams::setFixedNow(QDateTime(QDate(2016, 11, 4), QTime(9, 0, 0)));
        restoreWithBackup(file, row.dbName, row.name, {}, [&] {
            QCOMPARE(accountsets::listedRowChange(row), QString());
            other.tell(QStringLiteral("deleteset"));
            answer = other.line();
        });
        other.quit();
        QCOMPARE(answer, QStringLiteral("其他工作站正在使用帐套“分店”（100002）的数据，请其他工作站退出后再试！"));
        QCOMPARE(db::getSqlValueZt(QStringLiteral("select zt_dbname from jxc_xtzt where zt_sn='100002'")), row.dbName);
        db::openNamedConnection(QStringLiteral("newset"), row.dbName);
        QCOMPARE(db::getSqlValueOn(QStringLiteral("newset"), QStringLiteral("select g_kc from jxc_goods where g_sn='A1'")),
                 QStringLiteral("10"));
        db::closeNamedConnection(QStringLiteral("newset"));
    }

    // The manager's modify onto a set another workstation deleted meanwhile is refused with
    // the dialog open; nothing is written and the default stays where it was.
    void staleAccountSetIsRefused()
    {
        testenv::freshCatalogue();
        db::runSqlZt(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd) "
                                    "values ('100002','分店',0,0,'','jxc_100002.mdb','')"));
        accountsets::ZtRow row;
        row.id = db::getSqlValueZt(QStringLiteral("select id from jxc_xtzt where zt_sn='100002'")).toLongLong();
        row.sn = QStringLiteral("100002");
        row.name = QStringLiteral("分店");
        TF_Ztgl_Modi d(row);
        d.show();
        const QString before = db::getSqlValueZt(QStringLiteral("select zt_sn from jxc_xtzt where zt_default<>0"));
        db::runSqlZt(QStringLiteral("delete from jxc_xtzt where zt_sn='100002'"));   // the other workstation
        msg::clearShown();
        d.tname()->setText(QStringLiteral("分店二"));
        d.chkDefault()->setChecked(true);
        clickOk(&d);
        QCOMPARE(msg::shownTexts(), QStringList{recordguard::changedText()});
        QVERIFY(d.isVisible());
        QCOMPARE(db::getSqlValueZt(QStringLiteral("select count(*) from jxc_xtzt")), QStringLiteral("1"));
        QCOMPARE(db::getSqlValueZt(QStringLiteral("select zt_sn from jxc_xtzt where zt_default<>0")), before);
    }

    void accountSets()
    {
        if (db::databaseExists(QStringLiteral("jxc_100002.mdb")))
            db::dropDatabase(QStringLiteral("jxc_100002.mdb"));
        testenv::freshCatalogue();
        db::closeZtDb();
        addGoods(QStringLiteral("A1"), 10);
        // A copy for a new set cut off half-way (the program killed) left part of a file
        // under its staging name (the server copies in one step): it does not stand in the
        // way, and no half copy ever stands under a set's name.
        const QString cutCopy = testenv::programDir() + QStringLiteral("data/") +
                                db::stagingName(QStringLiteral("jxc_100002.mdb"));
        if (!testenv::isPg())
            testenv::writeFile(cutCopy, QByteArray("SQLite format 3\0", 16) + QByteArray(1000, '\0'));

        // Payment-log rows this workstation kept for a set of that code before: none goes
        // into the new set's log.
        const QString waiting = paylogqueue::filePath(QStringLiteral("jxc_100002.mdb"));
        testenv::writeFile(waiting, QByteArray("{}"));

        TF_Ztgl z;
        z.show();
        QCOMPARE(db::currentDbFile(), QString());   // closed while the manager is open
        QCOMPARE(z.grid()->rowCount(), 1);
        QCOMPARE(z.grid()->footerText(QStringLiteral("zt_sn")), QStringLiteral("合计:"));
        QCOMPARE(z.grid()->footerText(QStringLiteral("zt_name")), QStringLiteral("1"));

        // Create: refused without a name, then a copy of the default database.
        whenModal([this](QWidget *w) {
            auto *d = qobject_cast<TF_Ztgl_Add *>(w);
            QVERIFY(d);
            clickOk(d);
            QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("帐套名称必须填写！")});
            d->tname()->setText(QStringLiteral(" 分店 "));
            d->tnote()->setText(QStringLiteral("it's"));
            clickOk(d);
        });
        z.btn_AddClick();
        QCOMPARE(z.grid()->rowCount(), 2);
        QCOMPARE(db::getSqlValueZt(QStringLiteral("select zt_dbname from jxc_xtzt where zt_sn='100002'")),
                 QStringLiteral("jxc_100002.mdb"));
        QCOMPARE(db::getSqlValueZt(QStringLiteral("select zt_name from jxc_xtzt where zt_sn='100002'")),
                 QStringLiteral("分店"));
        QCOMPARE(db::getSqlValueZt(QStringLiteral("select zt_default from jxc_xtzt where zt_sn='100002'")),
                 QStringLiteral("False"));
        db::openNamedConnection(QStringLiteral("newset"), QStringLiteral("jxc_100002.mdb"));
        QCOMPARE(db::getSqlValueOn(QStringLiteral("newset"), QStringLiteral("select g_kc from jxc_goods where g_sn='A1'")),
                 QStringLiteral("10"));
        db::closeNamedConnection(QStringLiteral("newset"));
        QVERIFY(!QFileInfo::exists(cutCopy));
        QVERIFY(!QFileInfo::exists(waiting));

        // Making the new set default clears the flag elsewhere; clearing the only default
        // gives it back to 100001.
        z.grid()->setCurrentRow(1);
        QCOMPARE(z.currentRow().sn, QStringLiteral("100002"));
        whenModal([this](QWidget *w) {
            auto *d = qobject_cast<TF_Ztgl_Modi *>(w);
            QVERIFY(d);
            QCOMPARE(d->tname()->text(), QStringLiteral("分店"));
            d->chkDefault()->setChecked(true);
            clickOk(d);
        });
        z.btn_ModiClick();
        QCOMPARE(db::getSqlValueZt(QStringLiteral("select zt_sn from jxc_xtzt where zt_default<>0")), QStringLiteral("100002"));
        QCOMPARE(db::getSqlValueZt(QStringLiteral("select count(*) from jxc_xtzt where zt_default<>0")), QStringLiteral("1"));
        msg::clearShown();
        z.btn_DeleClick();
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("默认帐套不能删除！")});
        whenModal([this](QWidget *w) {
            auto *d = qobject_cast<TF_Ztgl_Modi *>(w);
            QVERIFY(d->chkDefault()->isChecked());
            d->chkDefault()->setChecked(false);
            clickOk(d);
        });
        z.btn_ModiClick();
        QCOMPARE(db::getSqlValueZt(QStringLiteral("select zt_sn from jxc_xtzt where zt_default<>0")), QStringLiteral("100001"));

        z.grid()->setCurrentRow(0);
        msg::clearShown();
        z.btn_DeleClick();
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("默认帐套不能删除！")});
        // The built-in set cannot go even when it is not the default, nor can the set in use.
        QCOMPARE(accountsets::deleteRefusal(QStringLiteral("100001"), false, QStringLiteral("jxc.mdb")),
                 QStringLiteral("系统内置帐套不能删除！"));
        QCOMPARE(accountsets::deleteRefusal(QStringLiteral("100005"), false, QStringLiteral("jxc.mdb")),
                 QStringLiteral("该帐套为当前正在使用帐套，不能删除！"));

        // Backing up a set: its own name and the time.
        seams::setFixedNow(QDateTime(QDate(2017, 3, 1), QTime(9, 30, 0)));
        z.grid()->setCurrentRow(0);
        whenModal([this](QWidget *w) {
            auto *d = qobject_cast<TF_Ztgl_BackUp *>(w);
            QVERIFY(d);
            d->tPath()->setText(m_dir.path());
            clickOk(d);
        });
        z.btn_BackUpClick();
        QCOMPARE(datFiles(folder()), QStringList{QStringLiteral("总店17_03_01_09_30_00.DAT")});

        // Restoring the set in use is refused here.
        msg::clearShown();
        z.btn_RestoreClick();
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("该帐套为当前正在使用帐套，请在软件“系统维护”窗口，\r\n\r\n"
                                                               "打开“备份恢复数据”窗口进行恢复操作！")});

        // Another set is restored from the backup of 总店 (after a change there): the
        // question names that set, and its own books are backed up first.
        db::openNamedConnection(QStringLiteral("newset"), QStringLiteral("jxc_100002.mdb"));
        db::runSqlOn(QStringLiteral("newset"), QStringLiteral("update jxc_goods set g_kc=99 where g_sn='A1'"));
        db::closeNamedConnection(QStringLiteral("newset"));
        seams::setFixedNow(QDateTime(QDate(2017, 3, 1), QTime(9, 45, 0)));
        z.grid()->setCurrentRow(1);
        msg::clearShown();
        whenModal([this](QWidget *w) {
            auto *d = qobject_cast<TF_Ztgl_Restore *>(w);
            QVERIFY(d);
            d->tPath()->setText(folder() + QStringLiteral("总店17_03_01_09_30_00.DAT"));
            clickOk(d);
        });
        z.btn_RestoreClick();
        QCOMPARE(msg::shownTexts(),
                 (QStringList{QStringLiteral("确定要用2017-03-01 09:30:00的备份恢复帐套“分店”的数据吗？\r\n\r\n"
                                             "恢复前，当前数据将先自动备份到：") +
                                  QDir::toNativeSeparators(testenv::programDir()),
                              QStringLiteral("恢复完成！")}));
        const QString setBackup = testenv::programDir() + QStringLiteral("分店17_03_01_09_45_00.DAT");
        QCOMPARE(fileValue(setBackup, QStringLiteral("select g_kc from jxc_goods where g_sn='A1'")), QStringLiteral("99"));
        db::openNamedConnection(QStringLiteral("newset"), QStringLiteral("jxc_100002.mdb"));
        QCOMPARE(db::getSqlValueOn(QStringLiteral("newset"), QStringLiteral("select g_kc from jxc_goods where g_sn='A1'")),
                 QStringLiteral("10"));
        db::closeNamedConnection(QStringLiteral("newset"));

        // Deleting a set after the question takes its database with it, and the rows its
        // log was still to get.
        testenv::writeFile(waiting, QByteArray("{}"));
        z.grid()->setCurrentRow(1);
        msg::clearShown();
        z.btn_DeleClick();
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("删除帐套后，该帐套所包含的数据也将一起被删除，\r\n\r\n"
                                                               "确定要删除所选的帐套信息吗？")});
        QCOMPARE(z.grid()->rowCount(), 1);
        QVERIFY(!db::databaseExists(QStringLiteral("jxc_100002.mdb")));
        QVERIFY(!QFileInfo::exists(waiting));

        // Closing the manager reconnects the business database.
        z.close();
        QCOMPARE(db::currentDbFile(), QStringLiteral("jxc.mdb"));
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='A1'")), QStringLiteral("10"));
    }

    void cleanupTestCase() { testenv::dropAll(); }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (workstation::isChild())
        return childMain();
    TestBackup t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_backup.moc"
