// Two workstations posting at the same moment. The second workstation is this program
// started again as a child process on the same database (SQLite file or server
// database); it takes one command per line on stdin and answers on stdout. Each round
// hands both sides their command at once; the books afterwards must equal a sequential
// run of what went through, and no driver text may reach the operator.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/database/transaction.h"
#include "core/posting/audit.h"
#include "core/posting/postinglocks.h"
#include "core/posting/unaudit.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/common/workstation.h"

#include <QApplication>
#include <QProcess>
#include <QSqlError>
#include <QtTest>

using namespace stockfixture;

namespace {

const QString kFile = QStringLiteral("jxc.mdb");

// One command of either side: "audit CJ <number>", "cancel <number>".
struct Op {
    QString verb, kind, number;
    QString line() const { return verb + QLatin1Char(' ') + kind + QLatin1Char(' ') + number; }
};

// Runs it as a window would (the cancel in batch mode: no confirmation).
bool runOp(const Op &op)
{
    if (op.verb == QLatin1String("audit"))
        return auditDocument(op.kind, op.number) == AuditResult::Posted;
    retValue = QStringLiteral("kcpd");
    const bool ok = unauditByNumber(op.number);
    retValue.clear();
    return ok;
}

using workstation::decode;
using workstation::encode;
using workstation::Outcome;

using workstation::say;

// The second workstation.
int childMain()
{
    const auto session = [] {
        loadSysPara();
        curAdmin = QStringLiteral("admin");
        curRole = QStringLiteral("100001");
        seams::setFixedNow(QDateTime(QDate(2016, 11, 3), QTime(9, 30, 0)));
    };
    return workstation::serve(kFile, session, [](const QString &line) {
        const QStringList w = line.split(QLatin1Char(' '));
        if (w.value(0) == QLatin1String("hold")) {
            // "hold <goods> <ms>": another workstation keeps the goods record (SQLite: the
            // write lock) for that long, or with 0 until "release" comes.
            Transaction tx;
            if (db::isPostgres())
                db::readRows(QStringLiteral("select g_sn from jxc_goods where g_sn=? for update"), {w.value(1)});
            say(QStringLiteral("held"));
            QString release;
            if (w.value(2).toInt() > 0)
                QThread::msleep(w.value(2).toInt());
            else
                workstation::readLine(&release);
            tx.commit();
            say(QStringLiteral("released"));
            return true;
        }
        msg::clearShown();
        Outcome o;
        o.done = runOp({w.value(0), w.value(1), w.value(2)});
        o.messages = msg::shownTexts();
        say(encode(o));
        return true;
    });
}

// The codes of one round: every round has parties, goods and documents of its own.
struct Round {
    QString supplier, customer, goodsA, goodsB, docA, docB, docP, sale;

    Round(int caseNo, int round)
    {
        const QString tag = QStringLiteral("%1%2").arg(caseNo).arg(round, 3, 10, QLatin1Char('0'));
        supplier = QLatin1Char('S') + tag;
        customer = QLatin1Char('K') + tag;
        goodsA = QStringLiteral("GA") + tag;
        goodsB = QStringLiteral("GB") + tag;
        const auto number = [&](const char *prefix, int i) {
            return QLatin1String(prefix) + QStringLiteral("161103") +
                   QStringLiteral("%1").arg(caseNo * 10000 + round * 10 + i, 5, 10, QLatin1Char('0'));
        };
        docA = number("CJ", 1);
        docB = number("CJ", 2);
        docP = number("CJ", 3);
        sale = number("XS", 4);
    }
    // Codes replaced by their role, so rounds compare with each other.
    QString normal(QString t) const
    {
        const std::pair<const QString *, const char *> roles[] = {
            {&docA, "<A>"}, {&docB, "<B>"}, {&docP, "<P>"}, {&sale, "<X>"}, {&goodsA, "<GA>"},
            {&goodsB, "<GB>"}, {&supplier, "<S>"}, {&customer, "<K>"}};
        for (const auto &r : roles)
            t.replace(*r.first, QLatin1String(r.second));
        return t;
    }
};

QString rowsText(const QString &sql, const db::Params &p)
{
    const RowSet r = db::readRows(sql, p);
    QStringList lines;
    for (int i = 0; i < r.rowCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < r.columnCount(); ++c)
            cells << r.text(i, c);
        lines << cells.join(QLatin1Char('/'));
    }
    return lines.join(QLatin1Char('\n'));
}

// The round's books: goods, ledger rows with running values, party rows with running
// balances, party balances, document status.
QString books(const Round &r)
{
    QString t;
    t += rowsText(QStringLiteral("select g_sn,g_kc,g_pjjj,g_cgpl,g_xspl from jxc_goods where g_sn in (?,?) order by g_sn"),
                  {r.goodsA, r.goodsB});
    t += QStringLiteral("\n--\n");
    t += rowsText(QStringLiteral("select g_sn,gl_flag,gl_djh,gl_kdrq,gl_sl,gl_zje,gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje "
                                 "from jxc_goodslist where g_sn in (?,?) order by g_sn,gl_kdrq,id"),
                  {r.goodsA, r.goodsB});
    t += QStringLiteral("\n--\n");
    t += rowsText(QStringLiteral("select k_ghskh,gl_djh,k_rq,k_yfje,k_sfje,k_ljje from jxc_ysyfk where k_ghskh in (?,?) "
                                 "order by k_type,k_rq,id"),
                  {r.supplier, r.customer});
    t += QStringLiteral("\n--\n");
    t += rowsText(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn=?"), {r.supplier});
    t += QLatin1Char('/') + rowsText(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn=?"), {r.customer});
    t += QStringLiteral("\n--\n");
    t += rowsText(QStringLiteral("select gl_djh,j_status from jxc_jhd where gl_djh in (?,?,?) order by gl_djh"),
                  {r.docA, r.docB, r.docP});
    t += QLatin1Char('/') + rowsText(QStringLiteral("select ls_status from jxc_lsxsd where gl_djh=?"), {r.sale});
    return r.normal(t);
}

} // namespace

class TestConcurrency : public QObject
{
    Q_OBJECT

    workstation::Child m_child;

    QString childLine() { return m_child.line(); }
    void tell(const QString &line) { m_child.tell(line); }

    static void reconnectWithBound(int seconds)
    {
        DbSettings s = DbSettings::current();
        s.lockWaitSeconds = seconds;
        DbSettings::setCurrent(s);
        db::connectDb(kFile);
    }

    // The documents of a case, pending; a case may audit some of them before the race.
    using Setup = void (*)(const Round &);
    struct Case {
        Setup setup;
        Op first, second;   // first: this workstation; second: the other
    };

    static void oneSupplierOneGoods(const Round &r)
    {
        supplier(r.supplier);
        goods(r.goodsA);
        opening(r.goodsA, QStringLiteral("2016-11-01"), 100, 5);
        purchase(r.docA, r.supplier, QStringLiteral("2016-11-03"), 60, 0);
        purchaseLine(r.docA, r.goodsA, 10, 6);
        purchase(r.docB, r.supplier, QStringLiteral("2016-11-03"), 35, 10);
        purchaseLine(r.docB, r.goodsA, 5, 7);
    }
    // The receipt's lines go A, B; the sale's go B, A.
    static void receiptAndSale(const Round &r)
    {
        supplier(r.supplier);
        customer(r.customer);
        for (const QString &g : {r.goodsA, r.goodsB}) {
            goods(g);
            opening(g, QStringLiteral("2016-11-01"), 100, 5);
        }
        purchase(r.docA, r.supplier, QStringLiteral("2016-11-03"), 120, 100);
        purchaseLine(r.docA, r.goodsA, 10, 6);
        purchaseLine(r.docA, r.goodsB, 10, 6);
        sale(r.sale, r.customer, QStringLiteral("2016-11-03"), 45, 40);
        saleLine(r.sale, r.goodsB, 3, 9, 5);
        saleLine(r.sale, r.goodsA, 2, 9, 5);
    }
    // P is audited before the race; then P's cancel and B's audit of the same goods.
    static void cancelAndAudit(const Round &r)
    {
        supplier(r.supplier);
        goods(r.goodsA);
        opening(r.goodsA, QStringLiteral("2016-11-01"), 100, 5);
        purchase(r.docP, r.supplier, QStringLiteral("2016-11-02"), 60, 0);
        purchaseLine(r.docP, r.goodsA, 10, 6);
        purchase(r.docB, r.supplier, QStringLiteral("2016-11-03"), 32, 0);
        purchaseLine(r.docB, r.goodsA, 4, 8);
        QCOMPARE(auditDocument(QStringLiteral("CJ"), r.docP), AuditResult::Posted);
    }
    // A receipt dated two days before a sale of the same goods.
    static void backdatedReceipt(const Round &r)
    {
        supplier(r.supplier);
        customer(r.customer);
        goods(r.goodsA);
        opening(r.goodsA, QStringLiteral("2016-10-31"), 100, 5);
        purchase(r.docA, r.supplier, QStringLiteral("2016-11-01"), 80, 80);
        purchaseLine(r.docA, r.goodsA, 10, 8);
        sale(r.sale, r.customer, QStringLiteral("2016-11-03"), 180, 180);
        saleLine(r.sale, r.goodsA, 20, 9, 5);
    }

    // The operation with its document's role ("<A>") replaced by the round's number.
    static Op forRound(Op op, const Round &r)
    {
        for (const auto &[role, code] : {std::pair{QStringLiteral("<A>"), r.docA}, {QStringLiteral("<B>"), r.docB},
                                         {QStringLiteral("<P>"), r.docP}, {QStringLiteral("<X>"), r.sale}})
            op.number.replace(role, code);
        return op;
    }

    // The books of a sequential run of the operations that go through.
    static QString sequential(const Case &c, int caseNo, int slot, const QList<const Op *> &ops)
    {
        const Round r(caseNo, slot);
        c.setup(r);
        for (const Op *op : ops)
            if (!runOp(forRound(*op, r)))
                return QStringLiteral("sequential run refused: ") + msg::shownTexts().join(QLatin1Char('|'));
        return books(r);
    }

    void race(int caseNo, const Case &c)
    {
        constexpr int rounds = 50;
        // Round numbers from 900 on hold the sequential runs.
        const QString both1 = sequential(c, caseNo, 900, {&c.first, &c.second});
        const QString both2 = sequential(c, caseNo, 901, {&c.second, &c.first});
        const QString onlyFirst = sequential(c, caseNo, 902, {&c.first});
        const QString onlySecond = sequential(c, caseNo, 903, {&c.second});
        QVERIFY2(!both1.startsWith(QLatin1String("sequential")), qPrintable(both1));
        QVERIFY2(!both2.startsWith(QLatin1String("sequential")), qPrintable(both2));
        for (int i = 0; i < rounds; ++i) {
            const Round r(caseNo, i);
            c.setup(r);
            msg::clearShown();
            tell(forRound(c.second, r).line());
            Outcome mine;
            mine.done = runOp(forRound(c.first, r));
            mine.messages = msg::shownTexts();
            const Outcome theirs = decode(childLine());
            // Nothing but the clear message, and only from a side that was refused.
            for (const Outcome *o : {&std::as_const(mine), &theirs})
                for (const QString &m : o->messages)
                    QVERIFY2(!o->done && m == DbError::busyText(), qPrintable(QStringLiteral("round %1: ").arg(i) + m));
            const QString now = books(r);
            QString expected;
            if (mine.done && theirs.done) {
                if (now == both2)
                    continue;
                expected = both1;
            } else {
                expected = mine.done ? onlyFirst : theirs.done ? onlySecond : QString();
                QVERIFY2(!expected.isEmpty(), qPrintable(QStringLiteral("round %1: both refused").arg(i)));
            }
            QVERIFY2(now == expected, qPrintable(QStringLiteral("round %1:\n%2\n-- expected --\n%3").arg(i).arg(now, expected)));
        }
    }

private slots:
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        freshSession();
        QVERIFY(m_child.start());
    }
    void cleanupTestCase()
    {
        m_child.quit();
        testenv::dropAll();
    }
    void init()
    {
        msg::clearShown();
        retValue.clear();
    }

    void sameSupplierSameGoods()
    {
        race(1, {oneSupplierOneGoods, {"audit", "CJ", "<A>"}, {"audit", "CJ", "<B>"}});
    }
    void receiptAgainstSaleOfSameGoods()
    {
        race(2, {receiptAndSale, {"audit", "CJ", "<A>"}, {"audit", "XS", "<X>"}});
    }
    void cancelAgainstAudit()
    {
        race(3, {cancelAndAudit, {"cancel", "CJ", "<P>"}, {"audit", "CJ", "<B>"}});
    }
    void backdatedReceiptAgainstLaterSale()
    {
        race(4, {backdatedReceipt, {"audit", "CJ", "<A>"}, {"audit", "XS", "<X>"}});
    }

    // Another workstation keeps a goods record past the bound: the clear message, and
    // nothing of the audit stored; once it lets go, the same audit goes through.
    void lockHeldPastTheBound()
    {
        const Round r(5, 0);
        oneSupplierOneGoods(r);
        reconnectWithBound(1);
        tell(QStringLiteral("hold ") + r.goodsA + QStringLiteral(" 0"));
        QCOMPARE(childLine(), QStringLiteral("held"));
        const QString before = books(r);
        QCOMPARE(auditDocument(QStringLiteral("CJ"), r.docA), AuditResult::Refused);
        QCOMPARE(msg::shownTexts(), QStringList{DbError::busyText()});
        QCOMPARE(books(r), before);
        tell(QStringLiteral("release"));
        QCOMPARE(childLine(), QStringLiteral("released"));
        msg::clearShown();
        QCOMPARE(auditDocument(QStringLiteral("CJ"), r.docA), AuditResult::Posted);
        QVERIFY(msg::shownTexts().isEmpty());
        reconnectWithBound(15);
    }
    void lockReleasedWithinTheBound()
    {
        const Round r(5, 1);
        oneSupplierOneGoods(r);
        tell(QStringLiteral("hold ") + r.goodsA + QStringLiteral(" 300"));
        QCOMPARE(childLine(), QStringLiteral("held"));
        QCOMPARE(auditDocument(QStringLiteral("CJ"), r.docA), AuditResult::Posted);
        QVERIFY(msg::shownTexts().isEmpty());
        QCOMPARE(childLine(), QStringLiteral("released"));
    }

    // The driver's codes for a lock wait, a deadlock and a serialisation failure become
    // the clear message; other errors keep the driver's text.
    void driverCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("cause");
        if (testenv::isPg()) {
            QTest::newRow("lock wait") << "55P03" << int(DbError::Cause::Busy);
            QTest::newRow("deadlock") << "40P01" << int(DbError::Cause::Conflict);
            QTest::newRow("serialisation") << "40001" << int(DbError::Cause::Conflict);
            QTest::newRow("other") << "23505" << int(DbError::Cause::Other);
        } else {
            QTest::newRow("busy") << "5" << int(DbError::Cause::Busy);
            QTest::newRow("busy snapshot") << "517" << int(DbError::Cause::Busy);
            QTest::newRow("locked") << "6" << int(DbError::Cause::Busy);
            QTest::newRow("other") << "19" << int(DbError::Cause::Other);
        }
    }
    void driverCodes()
    {
        QFETCH(QString, code);
        QFETCH(int, cause);
        const DbError e = DbError::fromSql(QSqlError(QStringLiteral("driver says"), QStringLiteral("x"),
                                                     QSqlError::StatementError, code));
        QCOMPARE(int(e.cause()), cause);
        QCOMPARE(e.message() == DbError::busyText(), cause != int(DbError::Cause::Other));
    }

    // A conflict rolls the whole posting back and runs it again; one that keeps coming
    // reaches the caller after the last attempt; inside a caller's transaction it is not
    // run again.
    void conflictsAreRetried()
    {
        int calls = 0;
        const auto flaky = [&](int failures) {
            return [&calls, failures]() {
                Transaction tx;
                db::runSql(QStringLiteral("update jxc_goods set g_kc=g_kc+1 where g_sn='R1'"));
                if (++calls <= failures)
                    throw DbError(DbError::busyText(), DbError::Cause::Conflict);
                tx.commit();
                return calls;
            };
        };
        goods(QStringLiteral("R1"));
        QCOMPARE(postinglocks::runPosting(flaky(2)), 3);
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='R1'")), QStringLiteral("1"));
        calls = 0;
        QVERIFY_THROWS_EXCEPTION(DbError, postinglocks::runPosting(flaky(postinglocks::kAttempts)));
        QCOMPARE(calls, postinglocks::kAttempts);
        calls = 0;
        {
            Transaction outer;
            QVERIFY_THROWS_EXCEPTION(DbError, postinglocks::runPosting(flaky(1)));
            QCOMPARE(calls, 1);
        }
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='R1'")), QStringLiteral("1"));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (workstation::isChild())
        return childMain();
    TestConcurrency t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_concurrency.moc"
