// A stocktaking audited on another workstation holds the stocktaking barrier alone for as
// long as its audit runs. Only postings must wait for it: a write that posts nothing (a
// sale saved as pending, a change on the pending page, a quote, a queued label, a delete)
// goes through while the other workstation still holds it. The other workstation is this
// program started again as a child process; it takes the barrier in an open transaction
// and keeps it until told to let go, so the order of events proves the point, not a clock.
// PostgreSQL only: on SQLite one writer at a time holds the whole file anyway.

#include "core/database/db.h"
#include "core/database/dberror.h"
#include "core/database/dbsettings.h"
#include "core/database/transaction.h"
#include "core/posting/audit.h"
#include "core/posting/pendingedit.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
#include "core/session/session.h"
#include "docframe/docentry.h"
#include "docframe/dockinds.h"
#include "masterdata/goodscatalogue.h"
#include "masterdata/labels.h"
#include "masterdata/partners.h"
#include "masterdata/quotes.h"
#include "platform/system/messages.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/common/workstation.h"
#include "trading/spxsentry.h"

#include <QApplication>
#include <QtTest>

using namespace stockfixture;

namespace {

const QString kFile = QStringLiteral("jxc.mdb");

// "stocktaking": the barrier alone, as a stocktaking's audit takes it, until "release".
int childMain()
{
    return workstation::serve(kFile, workstation::otherOperator, [](const QString &line) {
        if (line != QLatin1String("stocktaking"))
            return false;
        Transaction tx;
        postinglocks::Records r;
        r.stocktaking = true;
        postinglocks::lock(r);
        workstation::say(QStringLiteral("held"));
        QString release;
        workstation::readLine(&release);
        tx.commit();
        workstation::say(QStringLiteral("released"));
        return true;
    });
}

// One write of this workstation; "" when it went through, else what stopped it.
QString write(const QString &what, const QString &tag)
{
    const QString goodsSn = QStringLiteral("G") + tag, customerSn = QStringLiteral("K") + tag;
    try {
        if (what == QLatin1String("pending sale")) {
            const QString number = QStringLiteral("XS161103") + tag;
            const QString used = docframe::entry::writeLines(docframe::docWindowKind(QStringLiteral("XS")), number,
                                                             QDate(2016, 11, 3), [&](const QString &n) {
                                                                 saleLine(n, goodsSn, 2, 10, 5);
                                                             });
            spxs::Header h;
            h.number = used;
            h.date = QDate(2016, 11, 3);
            h.customerSn = customerSn;
            h.due = 20;
            h.received = 20;
            spxs::save(h, 1, true);
            return QString();
        }
        if (what == QLatin1String("pending change")) {
            const QString number = QStringLiteral("XS161103") + tag;
            sale(number, customerSn, QStringLiteral("2016-11-03"), 0, 0);
            pendingedit::Shown shown;
            shown.kind = QStringLiteral("XS");
            shown.number = number;
            const bool done = pendingedit::change(shown, [&] { saleLine(number, goodsSn, 1, 10, 5); });
            return done ? QString() : msg::shownTexts().join(QLatin1Char('|'));
        }
        if (what == QLatin1String("quote"))
            return quotes::addQuote(customerSn, goodsSn, 12, QString());
        if (what == QLatin1String("label"))
            return labels::queueLabels(goodsSn, 3);
        if (what == QLatin1String("goods delete"))
            return goodscatalogue::deleteGoods(goodsSn);
        if (what == QLatin1String("customer delete"))
            return partners::deletePartner(partners::Kind::Customer, customerSn);
    } catch (const DbError &e) {
        return e.message();
    } catch (const recordguard::Gone &e) {
        return e.text();
    }
    qFatal("unknown write %s", qPrintable(what));
    return QString();
}

} // namespace

class TestStocktakingBarrier : public QObject
{
    Q_OBJECT
    workstation::Child m_child;

    // Sends the child into its stocktaking and waits until it holds the barrier.
    void holdBarrier()
    {
        m_child.tell(QStringLiteral("stocktaking"));
        QCOMPARE(m_child.line(), QStringLiteral("held"));
    }
    void releaseBarrier()
    {
        m_child.tell(QStringLiteral("release"));
        QCOMPARE(m_child.line(), QStringLiteral("released"));
    }

private slots:
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        if (!testenv::isPg())
            QSKIP("SQLite admits one writer at a time: there is no barrier to pass");
        freshSession();
        // A write that did wait would give up soon, and say so, instead of holding the run.
        DbSettings s = DbSettings::current();
        s.lockWaitSeconds = 2;
        DbSettings::setCurrent(s);
        db::connectDb(kFile);
        QVERIFY(m_child.start());
    }
    void cleanupTestCase()
    {
        m_child.quit();
        testenv::dropAll();
    }
    void init() { msg::clearShown(); }

    void writesThatPostNothingPass_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("tag");      // the case's own goods G<tag>, customer K<tag> and number
        QTest::addColumn<QString>("stored");   // counted after the write, of `key`
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("count");
        QTest::newRow("pending sale")
            << "pending sale" << "00001"
            << "select count(*) from jxc_lsxsd a,jxc_lsxssp b where a.gl_djh=b.gl_djh and a.kh_sn=?" << "K00001" << 1;
        QTest::newRow("pending change") << "pending change" << "00002" << "select count(*) from jxc_lsxssp where g_sn=?"
                                        << "G00002" << 1;
        QTest::newRow("quote") << "quote" << "00003" << "select count(*) from jxc_khbj where g_sn=?" << "G00003" << 1;
        QTest::newRow("label") << "label" << "00004" << "select count(*) from jxc_tm where g_sn=?" << "G00004" << 1;
        QTest::newRow("goods delete") << "goods delete" << "00005" << "select count(*) from jxc_goods where g_sn=?"
                                      << "G00005" << 0;
        QTest::newRow("customer delete") << "customer delete" << "00006" << "select count(*) from jxc_khxx where kh_sn=?"
                                         << "K00006" << 0;
    }
    void writesThatPostNothingPass()
    {
        QFETCH(QString, what);
        QFETCH(QString, tag);
        QFETCH(QString, stored);
        QFETCH(QString, key);
        QFETCH(int, count);
        goods(QStringLiteral("G") + tag);
        customer(QStringLiteral("K") + tag);
        holdBarrier();
        // Done while the other workstation still holds the barrier: it has not been told to
        // let go yet.
        const QString result = write(what, tag);
        releaseBarrier();
        QCOMPARE(result, QString());
        QCOMPARE(value(stored, {key}).toInt(), count);
    }

    // The barrier still serves the postings: an audit meanwhile does not pass it, and
    // nothing of it is posted.
    void postingStillWaits()
    {
        const QString number = QStringLiteral("XS16110399999");
        goods(QStringLiteral("GP"), 10, 5);
        customer(QStringLiteral("KP"));
        sale(number, QStringLiteral("KP"), QStringLiteral("2016-11-03"), 10, 10);
        saleLine(number, QStringLiteral("GP"), 1, 10, 5);
        holdBarrier();
        AuditResult result = AuditResult::Posted;
        try {
            result = auditDocument(QStringLiteral("XS"), number);
        } catch (const DbError &) {
            result = AuditResult::Refused;
        }
        releaseBarrier();
        QVERIFY(result != AuditResult::Posted);
        QCOMPARE(value(QStringLiteral("select ls_status from jxc_lsxsd where gl_djh=?"), {number}), QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {number}), QStringLiteral("0"));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (workstation::isChild())
        return childMain();
    TestStocktakingBarrier t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_stocktakingbarrier.moc"
