// Settling purchase receipts and sales by the amount paid: after the save and after the
// audit, in either settlement and either balancing method, the lines add up to what the
// header says, what is given up is kept in yhje, a change of settlement in the audit
// leaves no balancing of the save behind, and a gift line never moves a quote.

#include "core/database/db.h"
#include "core/posting/audit.h"
#include "core/session/session.h"
#include "docframe/dockinds.h"
#include "docframe/tradeentry.h"
#include "platform/data/displayformat.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QRandomGenerator>
#include <cmath>
#include <QtTest>

using namespace stockfixture;
using displayformat::roundHalfAway;

namespace {

const QString kDate = QStringLiteral("2016-11-03");

bool isSale(const QString &kind) { return kind == QLatin1String("XS"); }
QString linesTable(const QString &kind) { return isSale(kind) ? QStringLiteral("jxc_lsxssp") : QStringLiteral("jxc_jhsp"); }
QString amountColumn(const QString &kind) { return isSale(kind) ? QStringLiteral("ls_zje") : QStringLiteral("jh_zje"); }

void line(const QString &kind, const QString &number, const QString &goodsSn, double qty, double amount)
{
    if (isSale(kind))
        db::insertRow(QStringLiteral("jxc_lsxssp"),
                      {{"gl_djh", number}, {"g_sn", goodsSn}, {"ls_sl", qty}, {"ls_dj", amount / qty},
                       {"ls_zje", amount}, {"ls_zsl", qty}, {"g_zhxs", 1}, {"ls_cbj", 1}, {"ls_zcb", qty},
                       {"ls_dzl", 1}, {"ls_zhje", amount}, {"t_zp", QString("")}, {"a_name", curAdmin}});
    else
        db::insertRow(QStringLiteral("jxc_jhsp"), {{"gl_djh", number}, {"g_sn", goodsSn}, {"jh_sl", qty},
                                                   {"jh_dj", amount / qty}, {"jh_zje", amount}, {"jh_zsl", qty},
                                                   {"g_zhxs", 1}, {"a_name", curAdmin}});
}

// The window's own save of the header (and its balancing).
void save(const QString &kind, const QString &number, double due, double paid, int jsfs)
{
    trading::trade::Header h;
    h.number = number;
    h.date = QDate::fromString(kDate, Qt::ISODate);
    h.partySn = isSale(kind) ? QStringLiteral("300001") : QStringLiteral("200001");
    h.due = due;
    h.paid = paid;
    h.jsfs = jsfs;
    trading::trade::save(trading::docWindowKind(kind), h, 2, true);
}

AuditResult audit(const QString &kind, const QString &number, double paid, int jsfs)
{
    AuditValues v;
    v.paid = paid;
    v.jsfs = jsfs;
    return auditDocument(kind, number, v);
}

QString header(const QString &kind, const QString &number)
{
    return row(isSale(kind) ? QStringLiteral("select ls_yfje,ls_sfje,ls_yhje,ls_jsfs from jxc_lsxsd where gl_djh=?")
                            : QStringLiteral("select j_yfje,j_sfje,j_yhje,j_jsfs from jxc_jhd where gl_djh=?"),
               {number});
}

QString lineAmounts(const QString &kind, const QString &number)
{
    return rows(QStringLiteral("select ") + amountColumn(kind) + QStringLiteral(" from ") + linesTable(kind) +
                    QStringLiteral(" where gl_djh=? order by id"),
                {number});
}

double lineSum(const QString &kind, const QString &number, const QString &where = QString())
{
    return roundHalfAway(value(QStringLiteral("select sum(") + amountColumn(kind) + QStringLiteral(") from ") +
                                   linesTable(kind) + QStringLiteral(" where gl_djh=?") + where,
                               {number})
                             .toDouble(),
                         6);
}

} // namespace

class TestSettlement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        freshSession();
        SysPara.cs_zjews = QStringLiteral("False");
        SysPara.cs_kc = QStringLiteral("False");
        amountDecimals = 2;
        supplier(QStringLiteral("200001"));
        customer(QStringLiteral("300001"));
        for (const char *g : {"A", "B", "C", "D", "E", "F", "G", "H"}) {
            goods(QString::fromLatin1(g));
            opening(QString::fromLatin1(g), QStringLiteral("2016-10-01"), 1000, 1);
        }
    }

    // Lines 95 (A) and 5 (B), due 100: saved, then audited in the audit dialog.
    void settlementAtTheAudit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("method");    // cs_xsjgts
        QTest::addColumn<double>("savedPaid");
        QTest::addColumn<int>("savedJsfs");
        QTest::addColumn<double>("auditPaid");
        QTest::addColumn<int>("auditJsfs");
        QTest::addColumn<QString>("savedLines");
        QTest::addColumn<QString>("header");    // due/paid/yhje/jsfs
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("partyRow");  // k_yfje/k_sfje/k_ljje
        for (const char *kind : {"XS", "CJ"}) {
            const QString k = QString::fromLatin1(kind);
            QTest::addRow("%s discount line, then remainder on account", kind)
                << k << "1" << 90.0 << 0 << 90.0 << 1 << "95/5/-10" << "100/90/0/1" << "95/5" << "100/90/10";
            QTest::addRow("%s spread 95/5 received 80", kind)
                << k << "0" << 80.0 << 0 << 80.0 << 0 << "95/5" << "100/80/20/0" << "75/5" << "80/80/0";
            QTest::addRow("%s spread, then remainder on account", kind)
                << k << "0" << 80.0 << 0 << 80.0 << 1 << "95/5" << "100/80/0/1" << "95/5" << "100/80/20";
            QTest::addRow("%s on account, then by the amount paid", kind)
                << k << "1" << 90.0 << 1 << 90.0 << 0 << "95/5" << "100/90/10/0" << "95/5/-10" << "90/90/0";
            QTest::addRow("%s discount line, then paid in full", kind)
                << k << "1" << 90.0 << 0 << 100.0 << 0 << "95/5/-10" << "100/100/0/0" << "95/5" << "100/100/0";
            QTest::addRow("%s discount line, then paid less", kind)
                << k << "1" << 90.0 << 0 << 85.0 << 0 << "95/5/-10" << "100/85/15/0" << "95/5/-15" << "85/85/0";
            QTest::addRow("%s spread, then paid less", kind)
                << k << "0" << 80.0 << 0 << 70.0 << 0 << "95/5" << "100/70/30/0" << "65/5" << "70/70/0";
        }
    }
    void settlementAtTheAudit()
    {
        QFETCH(QString, kind);
        QFETCH(QString, method);
        QFETCH(double, savedPaid);
        QFETCH(int, savedJsfs);
        QFETCH(double, auditPaid);
        QFETCH(int, auditJsfs);
        QFETCH(QString, savedLines);
        QFETCH(QString, header);
        QFETCH(QString, lines);
        QFETCH(QString, partyRow);
        SysPara.cs_xsjgts = method;
        const QString number = kind + QStringLiteral("16110310001");
        line(kind, number, QStringLiteral("A"), 1, 95);
        line(kind, number, QStringLiteral("B"), 1, 5);
        save(kind, number, 100, savedPaid, savedJsfs);
        QCOMPARE(lineAmounts(kind, number), savedLines);
        QCOMPARE(audit(kind, number, auditPaid, auditJsfs), AuditResult::Posted);
        QCOMPARE(::header(kind, number), header);
        QCOMPARE(lineAmounts(kind, number), lines);
        QCOMPARE(row(QStringLiteral("select k_yfje,k_sfje,k_ljje from jxc_ysyfk where gl_djh=?"), {number}), partyRow);
        // The stock ledger holds what the lines hold: a sale is never both discounted and charged.
        QCOMPARE(value(QStringLiteral("select round(sum(gl_zje),6) from jxc_goodslist where gl_djh=?"), {number}).toDouble(),
                 lineSum(kind, number));
    }

    // A gift line of a goods leaves that customer's quote as it was; the sold line of
    // another goods sets its quote.
    void giftLeavesTheQuote_data()
    {
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QString>("quoteAfter");
        QTest::newRow("quote kept") << true << "9/手工报价";
        QTest::newRow("no quote made") << false << "";
    }
    void giftLeavesTheQuote()
    {
        QFETCH(bool, quoted);
        QFETCH(QString, quoteAfter);
        const QString xs = QStringLiteral("XS16110310001");
        if (quoted)
            db::runSql(QStringLiteral("insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name) "
                                      "values ('A','300001',9,'手工报价','2016-01-01','admin')"));
        sale(xs, QStringLiteral("300001"), kDate, 40, 40);
        saleLine(xs, QStringLiteral("A"), 1, 0, 1, QStringLiteral("(赠品)"));
        saleLine(xs, QStringLiteral("B"), 1, 40, 1);
        QCOMPARE(auditDocument(QStringLiteral("XS"), xs), AuditResult::Posted);
        QCOMPARE(row(QStringLiteral("select kb_dj,kb_note from jxc_khbj where kh_sn='300001' and g_sn='A'")), quoteAfter);
        QCOMPARE(row(QStringLiteral("select kb_dj,kb_note from jxc_khbj where kh_sn='300001' and g_sn='B'")),
                 QStringLiteral("40/最近交易价"));
    }

    // Random documents: 2 to 8 lines with amounts of 2 to 4 decimals, each settlement
    // and method, a random amount paid at the save and another in the audit. After the
    // save and after the audit the lines add up exactly to the header.
    void randomDocumentsAddUp()
    {
        QRandomGenerator rnd(20161103);
        const QStringList goods{"A", "B", "C", "D", "E", "F", "G", "H"};
        for (int doc = 0; doc < 32; ++doc) {
            const QString kind = rnd.bounded(2) ? QStringLiteral("XS") : QStringLiteral("CJ");
            SysPara.cs_xsjgts = rnd.bounded(2) ? QStringLiteral("1") : QStringLiteral("0");
            const QString number = kind + QStringLiteral("161103%1").arg(doc + 1, 5, 10, QLatin1Char('0'));
            const int n = 2 + rnd.bounded(7);
            double due = 0;
            for (int i = 0; i < n; ++i) {
                const int places = 2 + rnd.bounded(3);
                const double scale = std::pow(10.0, places);
                const double amount = roundHalfAway((1 + rnd.bounded(50000)) / scale * 10, places);
                const double qty = 1 + rnd.bounded(5);
                line(kind, number, goods[i], qty, amount);
                due = roundHalfAway(due + amount, 6);
            }
            auto randomPaid = [&]() { return roundHalfAway(due * rnd.bounded(1.2), 2); };
            const double savedPaid = randomPaid();
            const int savedJsfs = rnd.bounded(2);
            const QString what = QStringLiteral("%1 method %2, %3 lines, due %4, saved %5 under %6")
                                     .arg(number, SysPara.cs_xsjgts)
                                     .arg(n)
                                     .arg(due)
                                     .arg(savedPaid)
                                     .arg(savedJsfs);
            save(kind, number, due, savedPaid, savedJsfs);
            if (savedJsfs == 0 && SysPara.cs_xsjgts == QLatin1String("1"))
                QVERIFY2(lineSum(kind, number) == savedPaid, qPrintable(what));
            else
                QVERIFY2(lineSum(kind, number) == due, qPrintable(what));

            const double paid = rnd.bounded(2) ? savedPaid : randomPaid();
            const int jsfs = rnd.bounded(2);
            const QString audited = what + QStringLiteral(", audited %1 under %2").arg(paid).arg(jsfs);
            QVERIFY2(audit(kind, number, paid, jsfs) == AuditResult::Posted, qPrintable(audited));
            const QStringList h = header(kind, number).split(QLatin1Char('/'));
            QCOMPARE(h.value(0).toDouble(), due);
            QCOMPARE(h.value(1).toDouble(), paid);
            if (jsfs == 0) {
                QVERIFY2(lineSum(kind, number) == paid, qPrintable(audited));
                QVERIFY2(roundHalfAway(h.value(0).toDouble() - h.value(2).toDouble(), 6) == paid, qPrintable(audited));
            } else {
                QVERIFY2(lineSum(kind, number) == due, qPrintable(audited));
                QVERIFY2(h.value(2).toDouble() == 0, qPrintable(audited));
                QCOMPARE(lineSum(kind, number, QStringLiteral(" and g_sn='00000000'")), 0.0);
            }
        }
    }
};

QTEST_MAIN(TestSettlement)
#include "tst_settlement.moc"
