// Settling purchase receipts and sales by the amount paid, in either settlement and
// either balancing method: a spread is made at the save, so the lines carry it and the
// header says due = paid = their sum; the audit balances again only what its own amount
// paid changes; a change of settlement in the audit leaves no discount line of the save
// behind; a cancel leaves the document as the audit found it; pending-page edits keep
// the header equal to the lines; and a gift line never moves a quote.

#include "core/database/db.h"
#include "core/posting/audit.h"
#include "core/posting/balance.h"
#include "core/posting/pendingedit.h"
#include "core/posting/printvars.h"
#include "core/posting/unaudit.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "docframe/dockinds.h"
#include "docframe/docpending.h"
#include "docframe/tradeentry.h"
#include "platform/data/displayformat.h"
#include "platform/system/messages.h"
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
QString priceColumn(const QString &kind) { return isSale(kind) ? QStringLiteral("ls_dj") : QStringLiteral("jh_dj"); }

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
    docframe::trade::Header h;
    h.number = number;
    h.date = QDate::fromString(kDate, Qt::ISODate);
    h.partySn = isSale(kind) ? QStringLiteral("300001") : QStringLiteral("200001");
    h.due = due;
    h.paid = paid;
    h.jsfs = jsfs;
    docframe::trade::save(docframe::docWindowKind(kind), h, 2, true);
}

// The audit dialog's audit.
AuditResult audit(const QString &kind, const QString &number, double paid, int jsfs)
{
    AuditValues v;
    v.paid = paid;
    v.jsfs = jsfs;
    return auditDocument(kind, number, v);
}

bool cancel(const QString &kind, const QString &number)
{
    msg::queueAnswer(msg::Answer::Yes);
    return isSale(kind) ? unauditSpxs(number) : unauditCgjh(number);
}

// due/paid/yhje/jsfs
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

// The document as the pages show it: header with its status, lines with amount and price.
QString document(const QString &kind, const QString &number)
{
    return header(kind, number) + QLatin1Char('|') +
           row(isSale(kind) ? QStringLiteral("select ls_status from jxc_lsxsd where gl_djh=?")
                            : QStringLiteral("select j_status from jxc_jhd where gl_djh=?"),
               {number}) +
           QLatin1Char('|') +
           rows(QStringLiteral("select g_sn,%1,%2 from %3 where gl_djh=? order by id")
                    .arg(amountColumn(kind), priceColumn(kind), linesTable(kind)),
                {number});
}

// What the audit of the number posted: its party row, its stock-ledger rows with their
// running figures, and the stock and average of its goods.
QString books(const QString &kind, const QString &number)
{
    return rows(QStringLiteral("select k_yfje,k_sfje,k_ljje from jxc_ysyfk where gl_djh=?"), {number}) +
           QLatin1Char('|') +
           rows(QStringLiteral("select g_sn,gl_sl,gl_zje,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where gl_djh=? order by id"),
                {number}) +
           QLatin1Char('|') +
           rows(QStringLiteral("select g_sn,g_kc,g_pjjj from jxc_goods where g_sn in (select g_sn from %1 where gl_djh=?) "
                               "order by g_sn")
                    .arg(linesTable(kind)),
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

const QString kGoodsLines = QStringLiteral(" and g_sn<>'00000000'");
const QString kDiscountLine = QStringLiteral(" and g_sn='00000000'");

// The header says what the lines hold, in every settlement and method: the amount due is
// the goods lines' sum; settled by the amount paid, the amount paid is the sum of all
// lines (a discount line included), and a spread leaves no discount line and gives up
// nothing in the header. Posted, the ledger holds the lines and the party row the header;
// pending, nothing is posted. Empty when it holds, else what differs.
QString headerAgreesWithLines(const QString &kind, const QString &number)
{
    const QStringList h = header(kind, number).split(QLatin1Char('/'));
    const double due = roundHalfAway(h.value(0).toDouble(), 6), paid = roundHalfAway(h.value(1).toDouble(), 6);
    const double yhje = roundHalfAway(h.value(2).toDouble(), 6);
    const int jsfs = h.value(3).toInt();
    const double goods = lineSum(kind, number, kGoodsLines), all = lineSum(kind, number);
    const QString status = value(isSale(kind) ? QStringLiteral("select ls_status from jxc_lsxsd where gl_djh=?")
                                              : QStringLiteral("select j_status from jxc_jhd where gl_djh=?"),
                                 {number});
    const QString what = QStringLiteral("header %1, goods lines %2, all lines %3, status %4")
                             .arg(h.join(QLatin1Char('/')), db::numberText(goods), db::numberText(all), status);
    if (due != goods)
        return what + QStringLiteral(": due is not the goods lines");
    const QString negative = QStringLiteral(" and ") + amountColumn(kind) + QStringLiteral("<0") + kGoodsLines;
    if (lineSum(kind, number, negative) != 0)
        return what + QStringLiteral(": a line below zero");
    if (jsfs == 0 && paid != all)
        return what + QStringLiteral(": paid is not the lines");
    // A spread the lines cannot take leaves them as typed beside a discount line.
    const bool spreadMethod = SysPara.cs_xsjgts == QLatin1String("0");
    if (jsfs == 0 && spreadMethod && lineSum(kind, number, kDiscountLine) == 0 && (due != paid || yhje != 0))
        return what + QStringLiteral(": the spread is not in the lines alone");
    if (jsfs != 0 && (yhje != 0 || lineSum(kind, number, kDiscountLine) != 0))
        return what + QStringLiteral(": a remainder on account gives something up");
    const double ledger =
        roundHalfAway(value(QStringLiteral("select sum(gl_zje) from jxc_goodslist where gl_djh=?"), {number}).toDouble(), 6);
    const QString party = row(QStringLiteral("select k_yfje,k_sfje from jxc_ysyfk where gl_djh=?"), {number});
    if (status == QLatin1String("1")) {
        if (ledger != all)
            return what + QStringLiteral(": the ledger holds ") + db::numberText(ledger);
        // Settled by the amount paid, the party is owed what was paid.
        const QStringList p = party.split(QLatin1Char('/'));
        if (roundHalfAway(p.value(0).toDouble(), 6) != (jsfs == 0 ? paid : due) ||
            roundHalfAway(p.value(1).toDouble(), 6) != paid)
            return what + QStringLiteral(": the party row is ") + party;
        if (jsfs == 0 && roundHalfAway(due - yhje, 6) != paid)
            return what + QStringLiteral(": what is given up is not due less paid");
    } else if (!party.isEmpty() || ledger != 0) {
        return what + QStringLiteral(": posted while pending");
    }
    return QString();
}

// A change of a pending document's lines as the pending page makes it: under the posting
// locks, the header recomputed from the lines in the same transaction.
void pendingChange(const QString &kind, const QString &number, const std::function<void()> &write)
{
    pendingedit::Shown shown{kind, number};
    shown.totals = [kind](const QString &n) { docframe::trade::updateHeaderTotals(docframe::docWindowKind(kind), n); };
    QVERIFY(pendingedit::change(shown, write));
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
        for (const char *g : {"A", "B", "C", "D", "E", "F", "G", "H"})
            goods(QString::fromLatin1(g));
        // A's average shows which amount a receipt of A posted.
        opening(QStringLiteral("A"), QStringLiteral("2016-10-01"), 100, 5);
        for (const char *g : {"B", "C", "D", "E", "F", "G", "H"})
            opening(QString::fromLatin1(g), QStringLiteral("2016-10-01"), 1000, 1);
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
        QTest::addColumn<QString>("savedHeader");   // due/paid/yhje/jsfs
        QTest::addColumn<QString>("savedLines");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("partyRow");  // k_yfje/k_sfje/k_ljje
        for (const char *kind : {"XS", "CJ"}) {
            const QString k = QString::fromLatin1(kind);
            QTest::addRow("%s discount line, then remainder on account", kind)
                << k << "1" << 90.0 << 0 << 90.0 << 1 << "100/90/0/0" << "95/5/-10" << "100/90/0/1" << "95/5"
                << "100/90/10";
            QTest::addRow("%s spread 95/5 received 80", kind)
                << k << "0" << 80.0 << 0 << 80.0 << 0 << "80/80/0/0" << "75/5" << "80/80/0/0" << "75/5" << "80/80/0";
            // The spread made at the save is part of the document the audit settles.
            QTest::addRow("%s spread, then remainder on account", kind)
                << k << "0" << 80.0 << 0 << 80.0 << 1 << "80/80/0/0" << "75/5" << "80/80/0/1" << "75/5" << "80/80/0";
            QTest::addRow("%s spread, then remainder of 5 on account", kind)
                << k << "0" << 80.0 << 0 << 75.0 << 1 << "80/80/0/0" << "75/5" << "80/75/0/1" << "75/5" << "80/75/5";
            QTest::addRow("%s on account, then by the amount paid", kind)
                << k << "1" << 90.0 << 1 << 90.0 << 0 << "100/90/0/1" << "95/5" << "100/90/10/0" << "95/5/-10"
                << "90/90/0";
            QTest::addRow("%s on account, then spread", kind)
                << k << "0" << 90.0 << 1 << 90.0 << 0 << "100/90/0/1" << "95/5" << "90/90/0/0" << "90/0" << "90/90/0";
            QTest::addRow("%s discount line, then paid in full", kind)
                << k << "1" << 90.0 << 0 << 100.0 << 0 << "100/90/0/0" << "95/5/-10" << "100/100/0/0" << "95/5"
                << "100/100/0";
            QTest::addRow("%s discount line, then paid less", kind)
                << k << "1" << 90.0 << 0 << 85.0 << 0 << "100/90/0/0" << "95/5/-10" << "100/85/15/0" << "95/5/-15"
                << "85/85/0";
            // The audit spreads its own difference over the lines as saved.
            QTest::addRow("%s spread, then paid less", kind)
                << k << "0" << 80.0 << 0 << 70.0 << 0 << "80/80/0/0" << "75/5" << "70/70/0/0" << "70/0" << "70/70/0";
            QTest::addRow("%s spread, then paid more", kind)
                << k << "0" << 80.0 << 0 << 90.0 << 0 << "80/80/0/0" << "75/5" << "90/90/0/0" << "80/10" << "90/90/0";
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
        QFETCH(QString, savedHeader);
        QFETCH(QString, savedLines);
        QFETCH(QString, header);
        QFETCH(QString, lines);
        QFETCH(QString, partyRow);
        SysPara.cs_xsjgts = method;
        const QString number = kind + QStringLiteral("16110310001");
        line(kind, number, QStringLiteral("A"), 1, 95);
        line(kind, number, QStringLiteral("B"), 1, 5);
        save(kind, number, 100, savedPaid, savedJsfs);
        QCOMPARE(::header(kind, number), savedHeader);
        QCOMPARE(lineAmounts(kind, number), savedLines);
        QCOMPARE(audit(kind, number, auditPaid, auditJsfs), AuditResult::Posted);
        QCOMPARE(::header(kind, number), header);
        QCOMPARE(lineAmounts(kind, number), lines);
        QCOMPARE(row(QStringLiteral("select k_yfje,k_sfje,k_ljje from jxc_ysyfk where gl_djh=?"), {number}), partyRow);
        QCOMPARE(headerAgreesWithLines(kind, number), QString());
    }

    // Receipt of A 60, B 60 and C 40, 10 of each, paid 157 and spread: the save gives the
    // lines what the audit posts; a cancel gives back the document it found, so settling
    // it again on account books 157, not 160; and an audit of another amount spreads
    // only its own difference.
    void receiptAuditedCancelledAndAuditedAgain()
    {
        SysPara.cs_xsjgts = QStringLiteral("0");
        const QString cj = QStringLiteral("CJ16110310001");
        line(QStringLiteral("CJ"), cj, QStringLiteral("A"), 10, 60);
        line(QStringLiteral("CJ"), cj, QStringLiteral("B"), 10, 60);
        line(QStringLiteral("CJ"), cj, QStringLiteral("C"), 10, 40);
        save(QStringLiteral("CJ"), cj, 160, 157, 0);
        QCOMPARE(lineAmounts(QStringLiteral("CJ"), cj), QStringLiteral("59/59/39"));
        QCOMPARE(header(QStringLiteral("CJ"), cj), QStringLiteral("157/157/0/0"));
        const QString saved = document(QStringLiteral("CJ"), cj);

        QCOMPARE(audit(QStringLiteral("CJ"), cj, 157, 0), AuditResult::Posted);
        const QString once = books(QStringLiteral("CJ"), cj);
        QVERIFY(cancel(QStringLiteral("CJ"), cj));
        QCOMPARE(document(QStringLiteral("CJ"), cj), saved);
        QCOMPARE(books(QStringLiteral("CJ"), cj), QStringLiteral("||A:100:5/B:1000:1/C:1000:1"));
        QCOMPARE(audit(QStringLiteral("CJ"), cj, 157, 0), AuditResult::Posted);
        QCOMPARE(books(QStringLiteral("CJ"), cj), once);

        QVERIFY(cancel(QStringLiteral("CJ"), cj));
        QCOMPARE(audit(QStringLiteral("CJ"), cj, 157, 1), AuditResult::Posted);
        QCOMPARE(row(QStringLiteral("select k_yfje,k_sfje,k_ljje from jxc_ysyfk where gl_djh=?"), {cj}),
                 QStringLiteral("157/157/0"));
        QCOMPARE(value(QStringLiteral("select sum(gl_zje) from jxc_goodslist where gl_djh=?"), {cj}), QStringLiteral("157"));
        QCOMPARE(value(QStringLiteral("select g_pjjj from jxc_goods where g_sn='A'")), QStringLiteral("5.08"));

        QVERIFY(cancel(QStringLiteral("CJ"), cj));
        QCOMPARE(audit(QStringLiteral("CJ"), cj, 154, 0), AuditResult::Posted);
        QCOMPARE(lineAmounts(QStringLiteral("CJ"), cj), QStringLiteral("58/58/38"));
        QCOMPARE(header(QStringLiteral("CJ"), cj), QStringLiteral("154/154/0/0"));
        QCOMPARE(headerAgreesWithLines(QStringLiteral("CJ"), cj), QString());
    }

    // Sale of A 95 and B 5 received 80 and spread: the slip printed at the save says what
    // the lines carry; a line of 10 added on the pending page keeps the spread, and the
    // audit posts the 90 the lines hold.
    void saleSpreadAtTheSaveThenALineAdded()
    {
        SysPara.cs_xsjgts = QStringLiteral("0");
        const QString xs = QStringLiteral("XS16110310001");
        line(QStringLiteral("XS"), xs, QStringLiteral("A"), 1, 95);
        line(QStringLiteral("XS"), xs, QStringLiteral("B"), 1, 5);
        save(QStringLiteral("XS"), xs, 100, 80, 0);
        QCOMPARE(lineAmounts(QStringLiteral("XS"), xs), QStringLiteral("75/5"));
        QCOMPARE(header(QStringLiteral("XS"), xs), QStringLiteral("80/80/0/0"));
        const PrintVars slip = printVariables(xs, QStringLiteral("spxs"));
        QCOMPARE(slip.value(QStringLiteral("xxyf")) + QLatin1Char('/') + slip.value(QStringLiteral("xxsf")) +
                     QLatin1Char('/') + slip.value(QStringLiteral("xxyh")),
                 QStringLiteral("80/80/0"));
        // The pending list owes nothing.
        QCOMPARE(value(QStringLiteral("select ls_yfje-ls_sfje-ls_yhje from jxc_lsxsd where gl_djh=?"), {xs}).toDouble(), 0.0);

        pendingChange(QStringLiteral("XS"), xs, [&] { line(QStringLiteral("XS"), xs, QStringLiteral("C"), 1, 10); });
        QCOMPARE(header(QStringLiteral("XS"), xs), QStringLiteral("90/90/0/0"));
        QCOMPARE(auditDocument(QStringLiteral("XS"), xs), AuditResult::Posted);
        QCOMPARE(lineAmounts(QStringLiteral("XS"), xs), QStringLiteral("75/5/10"));
        QCOMPARE(row(QStringLiteral("select k_yfje,k_sfje,k_ljje from jxc_ysyfk where gl_djh=?"), {xs}),
                 QStringLiteral("90/90/0"));
        QCOMPARE(value(QStringLiteral("select sum(gl_zje) from jxc_goodslist where gl_djh=?"), {xs}), QStringLiteral("90"));
    }

    // A sale whose only line takes goods back has no line to take a spread: the line
    // keeps its amount, a discount line carries the difference, and the audit keeps what
    // is given up in yhje.
    void spreadWithoutALineToTakeIt()
    {
        SysPara.cs_xsjgts = QStringLiteral("0");
        const QString xs = QStringLiteral("XS16110310001");
        line(QStringLiteral("XS"), xs, QStringLiteral("A"), -1, -3);
        save(QStringLiteral("XS"), xs, -3, -2, 0);
        QCOMPARE(header(QStringLiteral("XS"), xs), QStringLiteral("-3/-2/0/0"));
        QCOMPARE(lineAmounts(QStringLiteral("XS"), xs), QStringLiteral("-3/1"));
        QCOMPARE(auditDocument(QStringLiteral("XS"), xs), AuditResult::Posted);
        QCOMPARE(header(QStringLiteral("XS"), xs), QStringLiteral("-3/-2/-1/0"));
        QCOMPARE(lineAmounts(QStringLiteral("XS"), xs), QStringLiteral("-3/1"));
        QCOMPARE(row(QStringLiteral("select k_yfje,k_sfje,k_ljje from jxc_ysyfk where gl_djh=?"), {xs}),
                 QStringLiteral("-2/-2/0"));
    }

    // A spread at few amount decimals: the remainder goes out one unit at a time, the
    // largest lines first, so no line goes below zero or above what was typed; lines of
    // quantity 1 each. The save, the audit, a cancel and the same audit again all keep the
    // header equal to the lines; where no share exists the lines stay as typed, a discount
    // line carries the difference, and the audit keeps it in yhje.
    void spreadAtTheAmountDecimals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("audited");   // due/paid/yhje/jsfs
        for (const char *kind : {"XS", "CJ"}) {
            const QString k = QString::fromLatin1(kind);
            QTest::addRow("%s five of 1 paid 3", kind) << k << 0 << "1/1/1/1/1" << 3.0 << "0/0/1/1/1" << "3/3/0/0";
            QTest::addRow("%s six of 1 paid 3", kind) << k << 0 << "1/1/1/1/1/1" << 3.0 << "0/0/0/1/1/1" << "3/3/0/0";
            QTest::addRow("%s 1 to 8 paid 30", kind)
                << k << 0 << "1/2/3/4/5/6/7/8" << 30.0 << "1/2/2/3/4/5/6/7" << "30/30/0/0";
            QTest::addRow("%s three of 1 paid 5: each grows", kind) << k << 0 << "1/1/1" << 5.0 << "2/2/1" << "5/5/0/0";
            QTest::addRow("%s nine of 0.2 paid 1.4", kind)
                << k << 1 << "0.2/0.2/0.2/0.2/0.2/0.2/0.2/0.2/0.2" << 1.4 << "0.1/0.1/0.1/0.1/0.2/0.2/0.2/0.2/0.2"
                << "1.4/1.4/0/0";
            QTest::addRow("%s three of 100 paid 290", kind)
                << k << 2 << "100/100/100" << 290.0 << "96.66/96.67/96.67" << "290/290/0/0";
            QTest::addRow("%s three of 1 paid 2.9", kind) << k << 3 << "1/1/1" << 2.9 << "0.966/0.967/0.967" << "2.9/2.9/0/0";
            QTest::addRow("%s three of 1 paid 2.99", kind)
                << k << 4 << "1/1/1" << 2.99 << "0.9966/0.9967/0.9967" << "2.99/2.99/0/0";
            QTest::addRow("%s 1, 1 and 9 paid 1: no share", kind) << k << 0 << "1/1/9" << 1.0 << "1/1/9/-10" << "11/1/10/0";
        }
    }
    void spreadAtTheAmountDecimals()
    {
        QFETCH(QString, kind);
        QFETCH(int, places);
        QFETCH(QString, typed);
        QFETCH(double, paid);
        QFETCH(QString, lines);
        QFETCH(QString, audited);
        SysPara.cs_xsjgts = QStringLiteral("0");
        amountDecimals = places;
        const QString number = kind + QStringLiteral("16110310001");
        const QStringList amounts = typed.split(QLatin1Char('/'));
        const QStringList goodsSn{"B", "C", "D", "E", "F", "G", "H", "B", "C"};
        double due = 0;
        for (qsizetype i = 0; i < amounts.size(); ++i) {
            line(kind, number, goodsSn[i], 1, amounts[i].toDouble());
            due = roundHalfAway(due + amounts[i].toDouble(), 6);
        }
        save(kind, number, due, paid, 0);
        QCOMPARE(lineAmounts(kind, number), lines);
        QCOMPARE(headerAgreesWithLines(kind, number), QString());
        const QString saved = document(kind, number);

        QCOMPARE(auditDocument(kind, number), AuditResult::Posted);
        QCOMPARE(header(kind, number), audited);
        QCOMPARE(lineAmounts(kind, number), lines);
        QCOMPARE(headerAgreesWithLines(kind, number), QString());
        const QString once = books(kind, number);
        QVERIFY(cancel(kind, number));
        QCOMPARE(document(kind, number), saved);
        QCOMPARE(headerAgreesWithLines(kind, number), QString());
        QCOMPARE(auditDocument(kind, number), AuditResult::Posted);
        QCOMPARE(header(kind, number), audited);
        QCOMPARE(books(kind, number), once);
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

    // Settled by the amount paid where the spread finds no share: the lines stay as typed
    // beside a discount line, as under the discount-line method, so a change of lines on
    // the pending page moves the amount paid by exactly that change and keeps what was
    // given up. Both methods then book the same amount received and give up the same;
    // the spread may find a share at the audit and carry it in the lines instead of yhje.
    // A cancel, a line of 5 added and the audit again book 5 more received.
    void noShareKeepsItsDiscountOnThePendingPage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("method");   // cs_xsjgts
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("change");   // "+10" a line added, "2=50" line 2 changed, "-1" line 1 deleted
        QTest::addColumn<QString>("pending");  // due/paid after the change
        QTest::addColumn<double>("received");
        QTest::addColumn<double>("givenUp");
        for (const char *kind : {"XS", "CJ"}) {
            for (const char *method : {"0", "1"}) {
                const QString k = QString::fromLatin1(kind), m = QString::fromLatin1(method);
                QTest::addRow("%s method %s: 60 and 40 paid 5, a line of 10 added", kind, method)
                    << k << m << 2 << "60/40" << 5.0 << "+10" << "110/15" << 15.0 << 95.0;
                QTest::addRow("%s method %s: 60 and 40 paid 5, 40 changed to 50", kind, method)
                    << k << m << 2 << "60/40" << 5.0 << "2=50" << "110/15" << 15.0 << 95.0;
                QTest::addRow("%s method %s: 1, 1 and 9 paid 1, a 1 deleted", kind, method)
                    << k << m << 0 << "1/1/9" << 1.0 << "-1" << "10/0" << 0.0 << 10.0;
                QTest::addRow("%s method %s: 30 and 70 paid 0, a line of 10 added", kind, method)
                    << k << m << 2 << "30/70" << 0.0 << "+10" << "110/10" << 10.0 << 100.0;
            }
        }
    }
    void noShareKeepsItsDiscountOnThePendingPage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, method);
        QFETCH(int, places);
        QFETCH(QString, typed);
        QFETCH(double, paid);
        QFETCH(QString, change);
        QFETCH(QString, pending);
        QFETCH(double, received);
        QFETCH(double, givenUp);
        SysPara.cs_xsjgts = method;
        amountDecimals = places;
        const QString number = kind + QStringLiteral("16110310001");
        const QStringList goodsSn{"B", "C", "D"};
        double due = 0;
        const QStringList amounts = typed.split(QLatin1Char('/'));
        for (qsizetype i = 0; i < amounts.size(); ++i) {
            line(kind, number, goodsSn[i], 1, amounts[i].toDouble());
            due += amounts[i].toDouble();
        }
        save(kind, number, due, paid, 0);
        QCOMPARE(header(kind, number), QStringLiteral("%1/%2/0/0").arg(due).arg(paid));
        QCOMPARE(lineSum(kind, number, kDiscountLine), paid - due);

        const RowSet ids = db::readRows(QStringLiteral("select id from %1 where gl_djh=? and g_sn<>'00000000' order by id")
                                            .arg(linesTable(kind)),
                                        {number});
        const docframe::DocWindowKind &k = docframe::docWindowKind(kind);
        if (change.startsWith(QLatin1Char('+'))) {
            pendingChange(kind, number, [&] { line(kind, number, QStringLiteral("E"), 1, change.mid(1).toDouble()); });
        } else if (change.startsWith(QLatin1Char('-'))) {
            const qint64 headerId =
                value(QStringLiteral("select id from %1 where gl_djh=?").arg(k.doc->header), {number}).toLongLong();
            QCOMPARE(docframe::pending::deleteLine(k, headerId, ids.value(change.mid(1).toInt() - 1, 0).toLongLong(), number,
                                                  [&](const QString &no) { docframe::trade::updateHeaderTotals(k, no); }),
                     docframe::pending::LineDeleted::Line);
        } else {
            const QStringList f = change.split(QLatin1Char('='));
            pendingChange(kind, number, [&] {
                db::runSql(QStringLiteral("update %1 set %2=?,%3=? where id=?").arg(linesTable(kind), amountColumn(kind),
                                                                                      priceColumn(kind)),
                           {f[1].toDouble(), f[1].toDouble(), ids.value(f[0].toInt() - 1, 0)});
            });
        }
        QCOMPARE(header(kind, number).section(QLatin1Char('/'), 0, 1), pending);
        QCOMPARE(headerAgreesWithLines(kind, number), QString());

        // What the audit booked: received, and given up in yhje or in the goods lines.
        const auto booked = [&](double typedGoods, double expectReceived) {
            QCOMPARE(row(QStringLiteral("select k_yfje,k_sfje,k_ljje from jxc_ysyfk where gl_djh=?"), {number}),
                     QStringLiteral("%1/%1/0").arg(expectReceived));
            QCOMPARE(roundHalfAway(value(QStringLiteral("select sum(gl_zje) from jxc_goodslist where gl_djh=?"), {number})
                                       .toDouble(),
                                   6),
                     expectReceived);
            const double yhje = header(kind, number).section(QLatin1Char('/'), 2, 2).toDouble();
            QCOMPARE(roundHalfAway(typedGoods - lineSum(kind, number, kGoodsLines) + yhje, 6), givenUp);
            QCOMPARE(headerAgreesWithLines(kind, number), QString());
        };
        const double typedGoods = pending.section(QLatin1Char('/'), 0, 0).toDouble();
        QCOMPARE(auditDocument(kind, number), AuditResult::Posted);
        booked(typedGoods, received);
        if (QTest::currentTestFailed())
            return;

        QVERIFY(cancel(kind, number));
        pendingChange(kind, number, [&] { line(kind, number, QStringLiteral("F"), 1, 5); });
        QCOMPARE(headerAgreesWithLines(kind, number), QString());
        QCOMPARE(auditDocument(kind, number), AuditResult::Posted);
        booked(typedGoods + 5, received + 5);
    }

    // Random documents at 0 to 4 amount decimals: 2 to 7 lines with amounts of those to 4
    // decimals, each settlement and method, either default of the amount paid, a random
    // amount paid at the save; pending-page edits (a line added, changed or deleted); an
    // audit with the stored values or with another amount and settlement; a cancel;
    // pending edits or none; the audit again. Beside the header agreeing with its lines
    // after every step, a model of its own follows each document: a change of lines moves
    // the amount due by the change, and the amount paid too when the document settles by
    // it (else to the amount due, or not at all when the amount paid starts at zero); an
    // audit books what was paid, gives up due less paid when settled by it, and moves the
    // party's balance by due less paid otherwise; a cancel takes that back and gives
    // back the document the audit found when the audit changed nothing of it. The same
    // audit again after no edit books what the first did.
    void randomDocumentsAddUp()
    {
        QRandomGenerator rnd(20161103);
        const QStringList goods{"B", "C", "D", "E", "F", "G", "H"};
        auto randomAmount = [&]() {
            const int places = amountDecimals + rnd.bounded(5 - amountDecimals);
            const double scale = std::pow(10.0, places);
            return roundHalfAway((1 + rnd.bounded(50000)) / scale * 10, places);
        };
        QHash<QString, double> owed;   // the model's balance of each party
        for (int doc = 0; doc < 60; ++doc) {
            const QString kind = rnd.bounded(2) ? QStringLiteral("XS") : QStringLiteral("CJ");
            SysPara.cs_xsjgts = rnd.bounded(2) ? QStringLiteral("1") : QStringLiteral("0");
            QString &paidStartsAtZero = isSale(kind) ? SysPara.cs_xsje : SysPara.cs_cgje;
            paidStartsAtZero = rnd.bounded(2) ? QStringLiteral("1") : QStringLiteral("0");
            amountDecimals = rnd.bounded(5);
            const QString party = isSale(kind) ? QStringLiteral("300001") : QStringLiteral("200001");
            const QString partyKind = isSale(kind) ? QStringLiteral("kh") : QStringLiteral("ghs");
            const QString number = kind + QStringLiteral("161103%1").arg(doc + 1, 5, 10, QLatin1Char('0'));
            const int n = 2 + rnd.bounded(6);
            double typedDue = 0;
            for (int i = 0; i < n; ++i) {
                const double amount = randomAmount();
                line(kind, number, goods[i], 1 + rnd.bounded(5), amount);
                typedDue = roundHalfAway(typedDue + amount, 6);
            }
            // Paid nothing or little now and then, where a spread often finds no share.
            auto randomPaid = [&]() {
                const int range = rnd.bounded(5);
                return range == 0 ? 0.0 : roundHalfAway(typedDue * rnd.bounded(range == 1 ? 0.2 : 1.2), amountDecimals);
            };
            const double savedPaid = randomPaid();
            const int savedJsfs = rnd.bounded(2);
            QString what = QStringLiteral("%1 method %2 at %7 decimals, %3 lines, due %4, saved %5 under %6, paid from zero %8")
                               .arg(number, SysPara.cs_xsjgts)
                               .arg(n)
                               .arg(typedDue)
                               .arg(savedPaid)
                               .arg(savedJsfs)
                               .arg(amountDecimals)
                               .arg(paidStartsAtZero);
            save(kind, number, typedDue, savedPaid, savedJsfs);
            QVERIFY2(headerAgreesWithLines(kind, number).isEmpty(), qPrintable(what + headerAgreesWithLines(kind, number)));

            // The model: what the header must say. The save keeps the amount paid as typed;
            // a spread made at the save leaves due = paid.
            double due = header(kind, number).section(QLatin1Char('/'), 0, 0).toDouble();
            double paid = savedPaid;
            int jsfs = savedJsfs;
            QVERIFY2(due == typedDue || (SysPara.cs_xsjgts == QLatin1String("0") && jsfs == 0 && due == savedPaid),
                     qPrintable(what + QStringLiteral(": saved due ") + db::numberText(due)));
            const auto expectHeader = [&](const QString &step) {
                const QString h = header(kind, number);
                QVERIFY2(roundHalfAway(h.section(QLatin1Char('/'), 0, 0).toDouble(), 6) == roundHalfAway(due, 6) &&
                             roundHalfAway(h.section(QLatin1Char('/'), 1, 1).toDouble(), 6) == roundHalfAway(paid, 6),
                         qPrintable(what + step + QStringLiteral(": header ") + h +
                                    QStringLiteral(", expected due %1 paid %2").arg(due).arg(paid)));
                QVERIFY2(headerAgreesWithLines(kind, number).isEmpty(),
                         qPrintable(what + step + QStringLiteral(": ") + headerAgreesWithLines(kind, number)));
            };
            expectHeader(QString());

            const auto pendingEdits = [&](int edits) {
                for (; edits > 0 && !QTest::currentTestFailed(); --edits) {
                    const RowSet ids = db::readRows(QStringLiteral("select id,%1 from %2 where gl_djh=? and g_sn<>'00000000' "
                                                                   "order by id")
                                                        .arg(amountColumn(kind), linesTable(kind)),
                                                    {number});
                    const int pick = rnd.bounded(ids.rowCount());
                    const qint64 id = ids.value(pick, 0).toLongLong();
                    const double old = ids.number(pick, amountColumn(kind));
                    const int op = ids.rowCount() > 1 ? rnd.bounded(3) : rnd.bounded(2);
                    double change = 0;
                    if (op == 0) {
                        const double amount = randomAmount();
                        pendingChange(kind, number, [&] { line(kind, number, goods[rnd.bounded(goods.size())], 1, amount); });
                        change = amount;
                        what += QStringLiteral(", line of %1 added").arg(amount);
                    } else if (op == 1) {
                        const double amount = randomAmount();
                        const QString qty = isSale(kind) ? QStringLiteral("ls_sl=1,ls_zsl=1") : QStringLiteral("jh_sl=1,jh_zsl=1");
                        pendingChange(kind, number, [&] {
                            db::runSql(QStringLiteral("update %1 set %2=?,%3=?,%4 where id=?")
                                           .arg(linesTable(kind), amountColumn(kind), priceColumn(kind), qty),
                                       {amount, amount, id});
                        });
                        change = amount - old;
                        what += QStringLiteral(", a line of %1 changed to %2 at quantity 1").arg(old).arg(amount);
                    } else {
                        const docframe::DocWindowKind &k = docframe::docWindowKind(kind);
                        const qint64 headerId =
                            value(QStringLiteral("select id from %1 where gl_djh=?").arg(k.doc->header), {number}).toLongLong();
                        QCOMPARE(docframe::pending::deleteLine(k, headerId, id, number,
                                                              [&](const QString &no) { docframe::trade::updateHeaderTotals(k, no); }),
                                 docframe::pending::LineDeleted::Line);
                        change = -old;
                        what += QStringLiteral(", a line of %1 deleted").arg(old);
                    }
                    due = roundHalfAway(due + change, 6);
                    if (jsfs == 0)
                        paid = roundHalfAway(paid + change, 6);
                    else if (!textutil::strToBool(paidStartsAtZero))
                        paid = due;
                    expectHeader(QString());
                }
            };
            pendingEdits(rnd.bounded(4));
            if (QTest::currentTestFailed())
                return;

            // An audit and what it must book: the party row (received; owed by remainder),
            // the party's balance, the stock ledger, and what is given up.
            double posted = 0;   // what this document moved the party's balance by
            const auto auditAndCheck = [&](bool stored, double typedPaid, int typedJsfs) {
                if (!stored) {
                    paid = typedPaid;
                    jsfs = typedJsfs;
                }
                QVERIFY2((stored ? auditDocument(kind, number) : audit(kind, number, paid, jsfs)) == AuditResult::Posted,
                         qPrintable(what));
                const double givenUp = jsfs == 0 ? roundHalfAway(due - paid, 6) : 0.0;
                posted = jsfs == 0 ? 0.0 : roundHalfAway(due - paid, 6);
                owed[party] = roundHalfAway(owed[party] + posted, 6);
                const QStringList p =
                    row(QStringLiteral("select k_yfje,k_sfje,k_ljje from jxc_ysyfk where gl_djh=?"), {number}).split(QLatin1Char('/'));
                const double ledger =
                    roundHalfAway(value(QStringLiteral("select sum(gl_zje) from jxc_goodslist where gl_djh=?"), {number}).toDouble(), 6);
                const double goodsAfter = lineSum(kind, number, kGoodsLines);
                const double yhje = header(kind, number).section(QLatin1Char('/'), 2, 2).toDouble();
                const QString books = QStringLiteral(": party row %1, balance %2, ledger %3, goods lines %4, yhje %5; "
                                                     "expected due %6 paid %7 owed %8 given up %9")
                                          .arg(p.join(QLatin1Char('/')), getBalance(party, partyKind), db::numberText(ledger),
                                               db::numberText(goodsAfter), db::numberText(yhje))
                                          .arg(due)
                                          .arg(paid)
                                          .arg(owed[party])
                                          .arg(givenUp);
                QVERIFY2(roundHalfAway(p.value(0).toDouble(), 6) == (jsfs == 0 ? paid : due) &&
                             roundHalfAway(p.value(1).toDouble(), 6) == paid &&
                             roundHalfAway(p.value(2).toDouble(), 6) == owed[party] &&
                             roundHalfAway(getBalance(party, partyKind).toDouble(), 2) == roundHalfAway(owed[party], 2) &&
                             ledger == (jsfs == 0 ? paid : due) &&
                             roundHalfAway(due - goodsAfter + yhje, 6) == givenUp,
                         qPrintable(what + books));
                QVERIFY2(headerAgreesWithLines(kind, number).isEmpty(),
                         qPrintable(what + QStringLiteral(": ") + headerAgreesWithLines(kind, number)));
                // The spread the audit made is in the goods lines from now on.
                due = goodsAfter;
            };
            const auto cancelAndCheck = [&] {
                QVERIFY2(cancel(kind, number), qPrintable(what));
                owed[party] = roundHalfAway(owed[party] - posted, 6);
                QVERIFY2(roundHalfAway(getBalance(party, partyKind).toDouble(), 2) == roundHalfAway(owed[party], 2),
                         qPrintable(what + QStringLiteral(", cancelled: balance ") + getBalance(party, partyKind)));
                expectHeader(QStringLiteral(", cancelled"));
            };

            // The audit on save and "审核数据" audit with the stored values; the dialog
            // with what the operator typed.
            const bool stored = rnd.bounded(2);
            const double typedPaid = rnd.bounded(2) ? savedPaid : randomPaid();
            const int typedJsfs = rnd.bounded(2);
            what += stored ? QStringLiteral(", audited as stored")
                           : QStringLiteral(", audited %1 under %2").arg(typedPaid).arg(typedJsfs);
            const QString before = document(kind, number);
            // A discount line the spread could not take at the save goes when the lines
            // as edited since can take it.
            const bool mayRespread = SysPara.cs_xsjgts == QLatin1String("0") && lineSum(kind, number, kDiscountLine) != 0;
            auditAndCheck(stored, typedPaid, typedJsfs);
            if (QTest::currentTestFailed())
                return;
            const QString audited = document(kind, number), once = books(kind, number);

            cancelAndCheck();
            if (QTest::currentTestFailed())
                return;
            if (stored && !mayRespread)
                QCOMPARE(document(kind, number), before);
            const int edits = rnd.bounded(3);
            pendingEdits(edits);
            if (QTest::currentTestFailed())
                return;
            if (edits == 0) {
                auditAndCheck(stored, typedPaid, typedJsfs);
                QCOMPARE(document(kind, number), audited);
                QCOMPARE(books(kind, number), once);
            } else {
                what += QStringLiteral(", audited again as stored");
                auditAndCheck(true, 0, 0);
            }
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_MAIN(TestSettlement)
#include "tst_settlement.moc"
