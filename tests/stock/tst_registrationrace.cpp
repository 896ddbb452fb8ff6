// Two workstations registering on the same day: the second is this program started again
// as a child process on the same database. It saves a registration and keeps its
// transaction open a moment; the registration saved here meanwhile must get the next
// number, and each audit posts its own amount.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/database/transaction.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/system/seams.h"
#include "stock/registration.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/common/workstation.h"

#include <QApplication>
#include <QProcess>
#include <QThread>
#include <QtTest>

using namespace registration;
using stockfixture::value;

namespace {

const QString kFile = QStringLiteral("jxc.mdb");
const QDate kDay(2016, 11, 14);

using workstation::say;

// "hold <party> <amount> <ms>": saves a receivable inside a transaction that stays open
// for that long.
int childMain()
{
    return workstation::serve(kFile, workstation::otherOperator, [](const QString &line) {
        const QStringList w = line.split(QLatin1Char(' '));
        if (w.value(0) != QLatin1String("hold"))
            return false;
        Transaction tx;
        const QString number = addRegistration(ys(), w.value(1), QStringLiteral("K"), kDay, w.value(2).toDouble(), QString());
        say(QStringLiteral("saved ") + number);
        QThread::msleep(w.value(3).toInt());
        tx.commit();
        say(QStringLiteral("committed"));
        return true;
    });
}

} // namespace

class TestRegistrationRace : public QObject
{
    Q_OBJECT
    workstation::Child m_child;

    QString childLine() { return m_child.line(); }

private slots:
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        stockfixture::freshSession();
        QVERIFY(m_child.start());
    }
    void cleanupTestCase()
    {
        m_child.quit();
        testenv::dropAll();
    }

    // The other workstation's registration of the day is saved but not yet committed when
    // this one saves: this one waits for it and takes the next number; both audits post
    // their own amounts and the customer owes 130.
    void sameDayWhileAnotherIsUncommitted()
    {
        db::insertRow(QStringLiteral("jxc_khxx"), {{"kh_sn", QStringLiteral("K01")}, {"kh_name", QStringLiteral("K")},
                                                   {"kh_lwje", 0}, {"kh_forbid", 0}});
        m_child.tell(QStringLiteral("hold K01 30 300"));
        QCOMPARE(childLine(), QStringLiteral("saved YS16111410001"));
        qint64 mine = -1;
        QCOMPARE(addRegistration(ys(), QStringLiteral("K01"), QStringLiteral("K"), kDay, 100, QString(), &mine),
                 QStringLiteral("YS16111410002"));
        QCOMPARE(childLine(), QStringLiteral("committed"));
        const qint64 theirs = value(QStringLiteral("select id from jxc_ysyfk_dj where a_name='other'")).toLongLong();
        QCOMPARE(checkDJ(ys(), mine), Result::Done);
        QCOMPARE(stockfixture::row(QStringLiteral("select gl_djh,k_yfje from jxc_ysyfk")), QStringLiteral("YS16111410002/100"));
        QCOMPARE(value(QStringLiteral("select k_check from jxc_ysyfk_dj where id=?"), {theirs}), QStringLiteral("False"));
        QCOMPARE(checkDJ(ys(), theirs), Result::Done);
        QCOMPARE(value(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='K01'")), QStringLiteral("130"));
        QCOMPARE(value(QStringLiteral("select count(distinct gl_djh) from jxc_ysyfk")), QStringLiteral("2"));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (workstation::isChild())
        return childMain();
    TestRegistrationRace t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_registrationrace.moc"
