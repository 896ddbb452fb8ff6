// Two workstations in the account-set manager at once. The second workstation is this
// program started again as a child process on the same catalogue; it changes or deletes
// set 100002 inside a transaction that stays open a moment, while this one acts on the
// set as its older list or dialog showed it. On PostgreSQL the child's uncommitted work is
// invisible here, so only the catalogue's lock keeps the two apart. Whichever comes
// second is refused with its message when the row is no longer as it was shown: the
// default set never loses its books, and an edit of a deleted set never reports saved.

#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/database/dberror.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
#include "core/schema/dbbackup.h"
#include "core/session/session.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "shell/accountsets.h"
#include "shell/ztgl.h"
#include "tests/common/testenv.h"
#include "tests/common/workstation.h"

#include <QApplication>
#include <QThread>
#include <QtTest>

namespace {

const QString kFile = QStringLiteral("jxc.mdb");
const QString kBooks = QStringLiteral("jxc_100002.mdb");

QString zt(const QString &sql) { return db::getSqlValueZt(sql); }

// The catalogue row of that code as a list shows it now.
accountsets::ZtRow listed(const QString &sn)
{
    const RowSet r = db::readRows(QStringLiteral("select id,zt_sn,zt_name,zt_note,zt_dbname,"
                                                 "case when zt_default<>0 then 1 else 0 end from jxc_xtzt where zt_sn=?"),
                                  {sn}, db::ADOConnZT);
    accountsets::ZtRow z;
    if (r.rowCount() == 0)
        return z;
    z.id = r.value(0, 0).toLongLong();
    z.sn = r.text(0, 1);
    z.name = r.text(0, 2);
    z.note = r.text(0, 3);
    z.dbName = r.text(0, 4);
    z.isDefault = r.value(0, 5).toInt() != 0;
    return z;
}

// One side's step on a set as `row` showed it: "delete", or "modify <name> <default 0|1>".
QString act(const QStringList &w, const accountsets::ZtRow &row)
{
    if (w.value(0) == QLatin1String("delete"))
        return accountsets::deleteAccountSet(row);
    if (w.value(0) == QLatin1String("modify"))
        return accountsets::modifyAccountSet(row.id, row.sn, w.value(1), row.note, w.value(2) == QLatin1String("1"));
    qFatal("unknown step %s", qPrintable(w.join(QLatin1Char(' '))));
    return QString();
}

// Polls the catalogue until `sql` gives 1. The server's view of its sessions is read anew
// each time (a transaction keeps the first one it read).
void waitFor(const QString &sql)
{
    while (true) {
        db::readRows(QStringLiteral("select pg_stat_clear_snapshot()"), {}, db::ADOConnZT);
        if (db::getSqlValueZt(sql) == QLatin1String("1"))
            return;
        QThread::msleep(20);
    }
}

// Whether another session on the catalogue waits for a lock of that kind ("Lock": a row
// another transaction holds; "advisory": the catalogue's lock).
QString othersWaiting(const QString &kind)
{
    return QStringLiteral("select case when count(*)>0 then 1 else 0 end from pg_stat_activity where "
                          "datname=current_database() and pid<>pg_backend_pid() and ") +
           (kind == QLatin1String("advisory") ? QStringLiteral("wait_event='advisory'")
                                              : QStringLiteral("wait_event_type='Lock'"));
}

// The third workstation's step once a delete of set 100002 has taken its row and left
// its books behind a drop that failed: "remove" removes them as leftover books, "add"
// adds a set (which draws the code again), "drop" drops them by hand. Told: what it got.
QString sweep(const QString &what)
{
    if (what == QLatin1String("remove"))
        return accountsets::removeLeftoverBooks({kBooks}).join(QLatin1Char(','));
    if (what == QLatin1String("drop")) {
        db::dropDatabase(kBooks);
        return QStringLiteral("dropped");
    }
    try {
        return accountsets::createAccountSet(QStringLiteral("新店"), QString());
    } catch (const DbError &e) {
        return e.message();
    }
}

// "hold <ms> <step...>": the step on set 100002 as it stands, in a catalogue transaction
// that stays open that long, or until the other side waits for it (workstation::holdOpen).
// "books": the set's books opened (as a workstation logged in to it); "leave": closed
// again. "lock": the catalogue's lock held, as an add or delete holds it, until the parent's
// next line. For a delete racing a workstation that logs in and a third one:
// "rowlock": the set's row locked until a delete waits for it, then its books opened;
// "leave-when-waited": the books left once a delete waits for the catalogue's lock;
// "sweep <what>": once the set's row is gone, under the catalogue's lock and once nobody
// is on its books, sweep(what). Between commands the child is on no database.
int childMain()
{
    const auto setUp = [] {
        workstation::otherOperator();
        db::closeAll();
    };
    return workstation::serve(kFile, setUp, [](const QString &line) {
        const QStringList w = line.split(QLatin1Char(' '));
        if (w.value(0) == QLatin1String("books")) {
            db::openNamedConnection(QStringLiteral("books"), kBooks);
            workstation::say(QStringLiteral("open"));
            return true;
        }
        if (w.value(0) == QLatin1String("leave")) {
            db::closeAll();
            workstation::say(QStringLiteral("left"));
            return true;
        }
        if (w.value(0) == QLatin1String("lock")) {
            db::connectZtDb();
            {
                Transaction tx(db::ADOConnZT);
                postinglocks::lockTables({QStringLiteral("jxc_xtzt")}, db::ADOConnZT);
                workstation::say(QStringLiteral("locked"));
                QString release;
                workstation::readLine(&release);
                tx.commit();
            }
            db::closeAll();
            workstation::say(QStringLiteral("committed"));
            return true;
        }
        if (w.value(0) == QLatin1String("rowlock")) {
            db::connectZtDb();
            Transaction tx(db::ADOConnZT);
            db::readRows(QStringLiteral("select id from jxc_xtzt where zt_sn='100002' for update"), {}, db::ADOConnZT);
            workstation::say(QStringLiteral("locked"));
            waitFor(othersWaiting(QStringLiteral("Lock")));
            db::openNamedConnection(QStringLiteral("books"), kBooks);
            tx.commit();
            workstation::say(QStringLiteral("open"));
            return true;
        }
        if (w.value(0) == QLatin1String("leave-when-waited")) {
            waitFor(othersWaiting(QStringLiteral("advisory")));
            db::closeAll();
            workstation::say(QStringLiteral("left"));
            return true;
        }
        if (w.value(0) == QLatin1String("sweep")) {
            db::connectZtDb();
            waitFor(QStringLiteral("select case when count(*)=0 then 1 else 0 end from jxc_xtzt where zt_sn='100002'"));
            QString told;
            {
                Transaction tx(db::ADOConnZT);
                postinglocks::lockTables({QStringLiteral("jxc_xtzt")}, db::ADOConnZT);
                while (db::otherSessions(kBooks) > 0) {
                }
                told = sweep(w.value(1));
                tx.commit();
            }
            db::closeAll();
            workstation::say(told);
            return true;
        }
        if (w.value(0) != QLatin1String("hold"))
            return false;
        db::connectZtDb();
        {
            Transaction tx(db::ADOConnZT);
            workstation::say(act(w.mid(2), listed(QStringLiteral("100002"))));
            workstation::holdOpen(db::ADOConnZT, w.value(1).toInt());
            tx.commit();
        }
        // Nothing of this workstation stays on the catalogue, which the next case makes anew.
        db::closeAll();
        workstation::say(QStringLiteral("committed"));
        return true;
    });
}

} // namespace

class TestAccountSetRace : public QObject
{
    Q_OBJECT
    workstation::Child m_child;

    // The child runs `theirs` and holds it uncommitted while this side runs `mine` on the
    // row as it was listed before either acted.
    std::pair<QString, QString> race(const QString &theirs, const QString &mine)
    {
        const accountsets::ZtRow older = listed(QStringLiteral("100002"));
        m_child.tell(QStringLiteral("hold 400 ") + theirs);
        const QString child = m_child.line();
        const QString here = act(mine.split(QLatin1Char(' ')), older);
        const QString done = m_child.line();
        if (done != QLatin1String("committed"))
            qWarning("child said %s", qPrintable(done));
        return {child, here};
    }

private slots:
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        testenv::freshBusinessDatabase();
        curDbName = kFile;
        QVERIFY(m_child.start());
    }
    void cleanupTestCase()
    {
        m_child.quit();
        testenv::dropAll();
    }

    // The catalogue: the built-in default set 100001 and set 100002 "分店" with its books.
    void init()
    {
        msg::clearShown();
        if (db::databaseExists(kBooks))
            db::dropDatabase(kBooks);
        db::createDatabase(kBooks);
        testenv::freshCatalogue();
        db::runSqlZt(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd) "
                                    "values ('100002','分店',0,0,'','jxc_100002.mdb','')"));
    }

    void deleteAndModifyInBothOrders_data()
    {
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("defaultSet");   // the one default afterwards
        QTest::addColumn<bool>("setStays");
        const QString changed = recordguard::changedText();
        QTest::newRow("made default, then deleted from the older list")
            << "modify 分店 1" << "delete" << "默认帐套不能删除！" << "100002" << true;
        QTest::newRow("renamed, then deleted from the older list")
            << "modify 分店二 0" << "delete" << changed << "100001" << true;
        QTest::newRow("deleted, then made default in the older dialog")
            << "delete" << "modify 分店 1" << changed << "100001" << false;
        QTest::newRow("deleted, then renamed in the older dialog")
            << "delete" << "modify 分店二 0" << changed << "100001" << false;
        QTest::newRow("deleted from two lists") << "delete" << "delete" << changed << "100001" << false;
    }
    void deleteAndModifyInBothOrders()
    {
        QFETCH(QString, theirs);
        QFETCH(QString, mine);
        QFETCH(QString, refusal);
        QFETCH(QString, defaultSet);
        QFETCH(bool, setStays);
        const auto [child, here] = race(theirs, mine);
        QCOMPARE(child, QString());
        QCOMPARE(here, refusal);
        QCOMPARE(zt(QStringLiteral("select count(*) from jxc_xtzt where zt_default<>0")), QStringLiteral("1"));
        QCOMPARE(zt(QStringLiteral("select zt_sn from jxc_xtzt where zt_default<>0")), defaultSet);
        QCOMPARE(zt(QStringLiteral("select count(*) from jxc_xtzt where zt_sn='100002'")),
                 setStays ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(db::databaseExists(kBooks), setStays);
        if (setStays && mine == QLatin1String("delete"))
            QCOMPARE(zt(QStringLiteral("select zt_name from jxc_xtzt where zt_sn='100002'")),
                     theirs.split(QLatin1Char(' ')).value(1));
    }

    // The manager's list was read before the other workstation made the set the default:
    // the delete asks, then refuses, and the set keeps its books.
    void managerRefusesTheDefaultFromAnOlderList()
    {
        TF_Ztgl z;
        z.show();
        z.grid()->setCurrentRow(1);
        QCOMPARE(z.currentRow().sn, QStringLiteral("100002"));
        QVERIFY(!z.currentRow().isDefault);
        m_child.tell(QStringLiteral("hold 0 modify 分店 1"));
        QCOMPARE(m_child.line(), QString());
        QCOMPARE(m_child.line(), QStringLiteral("committed"));
        z.btn_DeleClick();
        QCOMPARE(msg::shownTexts(),
                 (QStringList{QStringLiteral("删除帐套后，该帐套所包含的数据也将一起被删除，\r\n\r\n确定要删除所选的帐套信息吗？"),
                              QStringLiteral("默认帐套不能删除！")}));
        QVERIFY(db::databaseExists(kBooks));
        QCOMPARE(zt(QStringLiteral("select zt_sn from jxc_xtzt where zt_default<>0")), QStringLiteral("100002"));
        QCOMPARE(z.grid()->rowCount(), 2);
        z.close();
    }

    // Books another workstation has open stay, with a sentence that names the set; once it
    // has left, the set goes.
    void booksInUseOnAnotherWorkstationStay()
    {
        if (!testenv::isPg())
            QSKIP("SQLite: one program works in a folder");
        m_child.tell(QStringLiteral("books"));
        QCOMPARE(m_child.line(), QStringLiteral("open"));
        const QString inUse = QStringLiteral("其他工作站正在使用帐套“分店”（100002）的数据，请其他工作站退出后再试！");
        TF_Ztgl z;
        z.show();
        z.grid()->setCurrentRow(1);
        z.btn_DeleClick();
        QCOMPARE(msg::shownTexts().value(1), inUse);
        QCOMPARE(msg::shownTexts().size(), 2);
        QCOMPARE(z.grid()->rowCount(), 2);
        QVERIFY(db::databaseExists(kBooks));
        // The drop itself, should a workstation log in between the look and the drop.
        try {
            db::dropDatabase(kBooks);
            QFAIL("dropped books in use");
        } catch (const DbError &e) {
            QCOMPARE(e.cause(), DbError::Cause::InUse);
            QCOMPARE(e.message(), QStringLiteral("其他工作站正在使用数据库 jxc_100002.mdb，请其他工作站退出后再试！"));
        }
        m_child.tell(QStringLiteral("leave"));
        QCOMPARE(m_child.line(), QStringLiteral("left"));
        msg::clearShown();
        z.btn_DeleClick();
        QCOMPARE(msg::shownTexts().size(), 1);
        QCOMPARE(z.grid()->rowCount(), 1);
        QVERIFY(!db::databaseExists(kBooks));
        z.close();
    }

    // Three workstations: this one deletes set 100002; a second logs in to its books just
    // after the delete looked whether anyone was on them, so the drop fails and the row is
    // to be put back; meanwhile a third, once the second has left, removes leftover books,
    // adds a set (drawing the code again) or drops the books by hand. The delete holds the
    // set's restore lock until its putting back is done: the books are never dropped as a
    // leftover nor taken by the add, and the set is listed again with them; books gone
    // meanwhile leave the delete done.
    void deleteBesideALoginAndAThirdWorkstation_data()
    {
        QTest::addColumn<QString>("third");
        QTest::addColumn<QString>("thirdTold");
        QTest::addColumn<bool>("setStays");
        QTest::newRow("leftover removal") << "remove" << QString(kBooks) << true;
        QTest::newRow("an add drawing the code again")
            << "add" << QStringLiteral("其他工作站正在删除编号为 100002 的帐套，请稍后再试！") << true;
        QTest::newRow("books dropped by hand") << "drop" << QStringLiteral("dropped") << false;
    }
    void deleteBesideALoginAndAThirdWorkstation()
    {
        if (!testenv::isPg())
            QSKIP("SQLite: one program works in a folder");
        QFETCH(QString, third);
        QFETCH(QString, thirdTold);
        QFETCH(bool, setStays);
        db::closeDb();
        workstation::Child sweeper;
        QVERIFY(sweeper.start());
        const accountsets::ZtRow row = listed(QStringLiteral("100002"));
        m_child.tell(QStringLiteral("rowlock"));
        QCOMPARE(m_child.line(), QStringLiteral("locked"));
        m_child.tell(QStringLiteral("leave-when-waited"));
        sweeper.tell(QStringLiteral("sweep ") + third);
        const QString here = accountsets::deleteAccountSet(row);
        QCOMPARE(m_child.line(), QStringLiteral("open"));
        QCOMPARE(m_child.line(), QStringLiteral("left"));
        QCOMPARE(sweeper.line(), thirdTold);
        sweeper.quit();
        QCOMPARE(here, setStays ? QStringLiteral("其他工作站正在使用帐套“分店”（100002）的数据，请其他工作站退出后再试！")
                                : QString());
        QCOMPARE(zt(QStringLiteral("select count(*) from jxc_xtzt where zt_sn='100002'")),
                 setStays ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(zt(QStringLiteral("select count(*) from jxc_xtzt")), setStays ? QStringLiteral("2") : QStringLiteral("1"));
        QCOMPARE(db::databaseExists(kBooks), setStays);
        db::connectDb(kFile);
    }

    // Books no set lists while another workstation's add or delete holds the catalogue (an
    // add's new books before its row) or a delete still works on them: nothing is offered.
    // A removal that waits for such a step past the lock wait says so in its own words.
    void leftoverBooksAreNotOfferedBesideAnAddOrDelete()
    {
        if (!testenv::isPg())
            QSKIP("SQLite: one program works in a folder");
        db::runSqlZt(QStringLiteral("delete from jxc_xtzt where zt_sn='100002'"));
        m_child.tell(QStringLiteral("lock"));
        QCOMPARE(m_child.line(), QStringLiteral("locked"));
        {
            TF_Ztgl z;
            z.show();
            QCOMPARE(msg::shownTexts(), QStringList());
            z.close();
        }
        DbSettings s = DbSettings::current();
        const int bound = s.lockWaitSeconds;
        s.lockWaitSeconds = 1;
        DbSettings::setCurrent(s);
        db::connectZtDb();
        try {
            accountsets::removeLeftoverBooks({kBooks});
            QFAIL("removed beside the catalogue's lock");
        } catch (const DbError &e) {
            QCOMPARE(e.cause(), DbError::Cause::Busy);
            QCOMPARE(e.message(), accountsets::leftoversBusyText());
        }
        s.lockWaitSeconds = bound;
        DbSettings::setCurrent(s);
        m_child.tell(QStringLiteral("release"));
        QCOMPARE(m_child.line(), QStringLiteral("committed"));
        QVERIFY(db::databaseExists(kBooks));
        {
            // A delete that holds the books' restore lock is still at them.
            const db::ServerLock deleting(dbbackup::restoreLockName(kBooks));
            TF_Ztgl z;
            z.show();
            QCOMPARE(msg::shownTexts(), QStringList());
            z.close();
        }
        msg::queueAnswer(msg::Answer::No);
        {
            TF_Ztgl z;
            z.show();
            QCOMPARE(msg::shownTexts().size(), 1);
            QVERIFY(msg::shownTexts().value(0).startsWith(QStringLiteral("以下数据库不属于任何帐套")));
            z.close();
        }
        QVERIFY(db::databaseExists(kBooks));
        db::connectDb(kFile);
    }

    // Books that no set lists (a delete or an add cut off half-way): the manager finds them
    // when it opens and offers them for removal; books another workstation has open stay,
    // told so, until it has left. The default books and a listed set's are never offered.
    void leftoverBooksAreOfferedWhenTheManagerOpens()
    {
        db::runSqlZt(QStringLiteral("delete from jxc_xtzt where zt_sn='100002'"));
        QCOMPARE(accountsets::leftoverBooks(), QStringList{kBooks});
        const QString question = QStringLiteral("以下数据库不属于任何帐套，是以前删除帐套或建立帐套没有完成时留下的：\r\n\r\n%1"
                                                "\r\n\r\n确定要删除这些数据库吗？")
                                     .arg(accountsets::booksLabel(kBooks));
        if (testenv::isPg()) {
            m_child.tell(QStringLiteral("books"));
            QCOMPARE(m_child.line(), QStringLiteral("open"));
            {
                TF_Ztgl z;
                z.show();
                QCOMPARE(msg::shownTexts(),
                         (QStringList{question, QStringLiteral("以下数据库正在被其他工作站使用，没有删除：\r\n\r\n") +
                                                    accountsets::booksLabel(kBooks)}));
                z.close();
            }
            QVERIFY(db::databaseExists(kBooks));
            m_child.tell(QStringLiteral("leave"));
            QCOMPARE(m_child.line(), QStringLiteral("left"));
            msg::clearShown();
        }
        // Declined: nothing goes.
        msg::queueAnswer(msg::Answer::No);
        {
            TF_Ztgl z;
            z.show();
            QCOMPARE(msg::shownTexts(), QStringList{question});
            z.close();
        }
        QVERIFY(db::databaseExists(kBooks));
        msg::clearShown();
        {
            TF_Ztgl z;
            z.show();
            QCOMPARE(msg::shownTexts(), QStringList{question});
            z.close();
        }
        QVERIFY(!db::databaseExists(kBooks));
        QVERIFY(db::databaseExists(kFile));
        db::connectZtDb();
        QCOMPARE(accountsets::leftoverBooks(), QStringList());
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (workstation::isChild())
        return childMain();
    TestAccountSetRace t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_accountsetrace.moc"
