// A year-end closing on one workstation beside a write of goods or party ledger rows on
// another. The closing reads the whole ledger and writes back what it read; a write that
// came between its read and its write-back would be lost (an opening stock back to what it
// was, an opening row left under a goods' old number or for goods and customers that are
// gone). The second workstation is this program started again as a child process on the
// same books; it runs its step in a transaction that stays open a moment while this one
// runs the other step. Whichever order they start in, the books end as the two steps run
// one after the other in that order leave them.

#include "core/database/db.h"
#include "core/database/dberror.h"
#include "core/database/transaction.h"
#include "core/posting/balance.h"
#include "core/session/session.h"
#include "masterdata/goodscatalogue.h"
#include "masterdata/goodsentry.h"
#include "masterdata/goodsmodify.h"
#include "masterdata/partners.h"
#include "shell/yearend.h"
#include "tests/common/goodsentrytest.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/common/workstation.h"

#include <QApplication>
#include <QThread>
#include <QtTest>

using stockfixture::rows;

namespace {

const QString kFile = QStringLiteral("jxc.mdb");
const QString kCustomer = QStringLiteral("300009");

// The goods as the modification window loads it.
goodsmodify::GoodsEdit opened(const QString &sn)
{
    goodsmodify::GoodsEdit e;
    e.goods = testenv::newGoods(sn);
    const RowSet g = db::readRows(QStringLiteral("select id,g_jj,g_pjjj from jxc_goods where g_sn=?"), {sn});
    e.id = g.value(0, 0).toLongLong();
    e.goods.jj = g.number(0, QStringLiteral("g_jj"));
    e.goods.pjjj = g.number(0, QStringLiteral("g_pjjj"));
    e.goods.kc = goodsmodify::openingOf(sn).qty;
    e.oldSn = sn;
    e.stockEditable = !goodsmodify::hasPostedLine(sn);
    e.loaded = e.goods;
    return e;
}

// One workstation's step; "" when it went through, else what it was told.
QString act(const QString &step)
{
    const QStringList w = step.split(QLatin1Char(' '));
    const QString verb = w.value(0);
    try {
        if (verb == QLatin1String("close"))
            return yearend::closeYear(QStringLiteral("2016")) == yearend::Result::Closed ? QString()
                                                                                        : QStringLiteral("closed before");
        if (verb == QLatin1String("stock") || verb == QLatin1String("renumber")) {
            goodsmodify::GoodsEdit e = opened(QStringLiteral("A"));
            if (verb == QLatin1String("stock"))
                e.goods.kc = w.value(1).toDouble();
            else
                e.goods.sn = w.value(1);
            return goodsmodify::modifyGoods(e, curAdmin, 2);
        }
        if (verb == QLatin1String("delete"))
            return goodscatalogue::deleteGoods(QStringLiteral("A"));
        if (verb == QLatin1String("delcustomer"))
            return partners::deletePartner(partners::Kind::Customer, kCustomer);
    } catch (const DbError &e) {
        return e.message();
    }
    qFatal("unknown step %s", qPrintable(step));
    return QString();
}

// "hold <ms> <step>": the step inside a transaction that stays open that long.
int childMain()
{
    return workstation::serve(kFile, workstation::otherOperator, [](const QString &line) {
        const QStringList w = line.split(QLatin1Char(' '));
        if (w.value(0) != QLatin1String("hold"))
            return false;
        {
            Transaction tx;
            workstation::say(workstation::encode({true, {act(w.mid(2).join(QLatin1Char(' ')))}}));
            QThread::msleep(w.value(1).toInt());
            tx.commit();
        }
        workstation::say(QStringLiteral("committed"));
        return true;
    });
}

// Goods A with an opening stock of 10 at 5 and no other row; a customer whose opening
// balance of 30 is its only ledger row.
void books()
{
    for (const char *t : {"jxc_goodslist", "jxc_ysyfk", "jxc_nj", "jxc_khxx", "jxc_log"})
        db::runSql(QStringLiteral("delete from ") + QLatin1String(t));
    db::runSql(QStringLiteral("delete from jxc_goods where g_sn<>'00000000'"));
    goodsentry::NewGoods g = testenv::newGoods(QStringLiteral("A"));
    g.kc = 10;
    g.jj = 5;
    g.pjjj = 5;
    QCOMPARE(goodsentry::addGoods(g, curAdmin, 2), QString());
    stockfixture::customer(kCustomer);
    db::insertRow(QStringLiteral("jxc_ysyfk"), {{"k_type", "kh"}, {"k_ghskh", kCustomer}, {"k_djtxt", "期初金额"},
                                                {"k_rq", "2016-11-01"}, {"k_qcje", 30}, {"k_yfje", 0}, {"k_sfje", 0}});
    recalcBalance(kCustomer, QStringLiteral("kh"), QString());
}

// What the write was told, and the goods, customers and both ledgers.
QString outcome(const QString &told)
{
    return told + QLatin1Char('|') + rows(QStringLiteral("select g_sn,g_kc,g_pjjj from jxc_goods where g_sn<>'00000000' order by g_sn")) +
           QLatin1Char('|') + rows(QStringLiteral("select g_sn,gl_flag,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist order by g_sn,gl_kdrq,id")) +
           QLatin1Char('|') + rows(QStringLiteral("select kh_sn from jxc_khxx order by kh_sn")) + QLatin1Char('|') +
           rows(QStringLiteral("select k_ghskh,k_ljje from jxc_ysyfk order by k_ghskh,id"));
}

} // namespace

class TestClosingRace : public QObject
{
    Q_OBJECT
    workstation::Child m_child;

    // The two steps on this workstation alone, one after the other.
    QString serial(const QString &write, bool writeFirst)
    {
        books();
        QString told;
        if (writeFirst)
            told = act(write);
        act(QStringLiteral("close"));
        if (!writeFirst)
            told = act(write);
        return outcome(told);
    }

    // The child takes the first step and holds it uncommitted a moment while this side
    // takes the other; "together": both at once.
    QString race(const QString &write, const QString &order)
    {
        books();
        const bool together = order == QLatin1String("together");
        const bool childWrites = order != QLatin1String("closing first");
        m_child.tell(QStringLiteral("hold ") + (together ? QStringLiteral("0 ") : QStringLiteral("400 ")) +
                     (childWrites ? write : QStringLiteral("close")));
        QString theirs;
        if (!together)
            theirs = workstation::decode(m_child.line()).messages.value(0);
        const QString mine = act(childWrites ? QStringLiteral("close") : write);
        if (together)
            theirs = workstation::decode(m_child.line()).messages.value(0);
        const QString done = m_child.line();
        if (done != QLatin1String("committed"))
            qWarning("child said %s", qPrintable(done));
        return outcome(childWrites ? theirs : mine);
    }

private slots:
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        testenv::freshGoodsEntry();
        QVERIFY(m_child.start());
    }
    void cleanupTestCase()
    {
        m_child.quit();
        testenv::dropAll();
    }

    void closingBesideAWrite_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("order");
        for (const char *write : {"stock 20", "renumber B", "delete", "delcustomer"})
            for (const char *order : {"write first", "closing first", "together"})
                QTest::addRow("%s, %s", write, order) << QString::fromLatin1(write) << QString::fromLatin1(order);
    }
    void closingBesideAWrite()
    {
        QFETCH(QString, write);
        QFETCH(QString, order);
        const QString writeThenClose = serial(write, true), closeThenWrite = serial(write, false);
        const QString raced = race(write, order);
        if (order == QLatin1String("write first"))
            QCOMPARE(raced, writeThenClose);
        else if (order == QLatin1String("closing first"))
            QCOMPARE(raced, closeThenWrite);
        else if (raced != closeThenWrite)
            QCOMPARE(raced, writeThenClose);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (workstation::isChild())
        return childMain();
    TestClosingRace t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_closingrace.moc"
