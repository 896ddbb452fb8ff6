// The cancels of production receipts, reworks, department issues and returns and
// stocktakings, on hand-made documents and ledger rows: each kind's own rules.

#include "core/database/db.h"
#include "core/posting/ledger.h"
#include "core/posting/unaudit.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QtTest>

using namespace stockfixture;

// Each slot builds its own goods, documents and ledger rows on a fresh session, calls one cancel
// function, then checks the goods rows, ledger rows, header fields, shown messages and the last
// log note.
class TestUnaudit : public QObject
{
    Q_OBJECT

    static QString goodsRow(const QString &sn)
    {
        // The comparisons read this as stock, average price and purchase count joined by "/", for
        // example "7/5/0".
        return row(QStringLiteral("select g_kc,g_pjjj,g_cgpl from jxc_goods where g_sn=?"), {sn});
    }
    // The row with the highest id is the note written last, that is, by the cancel just run.
    static QString lastLog() { return value(QStringLiteral("select log_note from jxc_log order by id desc LIMIT 1")); }
    static int ledgerRows(const QString &number)
    {
        // A count of 0 after a cancel means every ledger row of that document number was deleted.
        return value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {number}).toInt();
    }
    // An audited production/rework document, or department issue/return.
    static void production(const QString &number)
    {
        // Status 1 with a checker and a check date is the audited state. The cancel resets it to
        // status 0 with both fields empty ("0//").
        db::insertRow(QStringLiteral("jxc_scrkd"), {{"gl_djh", number}, {"sc_rq", "2016-11-03"}, {"sc_status", 1},
                                                    {"sc_checker", "admin"}, {"sc_chkrq", "2016-11-03"}});
    }
    static void productionLine(const QString &number, const QString &goods, double qty)
    {
        db::insertRow(QStringLiteral("jxc_scrksp"), {{"gl_djh", number}, {"g_sn", goods}, {"sc_zsl", qty}, {"g_zhxs", 1}});
    }
    static void department(const QString &number)
    {
        db::insertRow(QStringLiteral("jxc_bmlyd"), {{"gl_djh", number}, {"ly_rq", "2016-11-03"}, {"ly_status", 1},
                                                    {"ly_checker", "admin"}, {"ly_chkrq", "2016-11-03"}});
    }
    // Returns the new row id so that return lines can point at their issue line through `id2`.
    // `ly_hhsl` holds the quantity returned so far.
    static qint64 departmentLine(const QString &number, const QString &goods, double qty, double factor,
                                 double returned = 0, qint64 id2 = 0)
    {
        return db::insertRow(QStringLiteral("jxc_bmlysp"), {{"gl_djh", number}, {"g_sn", goods}, {"ly_zsl", qty},
                                                            {"g_zhxs", factor}, {"ly_hhsl", returned}, {"id2", id2}});
    }
    // A ledger row posted the way the windows post theirs: inserted, then re-run.
    static qint64 posted(const QString &flag, const QString &number, const QString &goods, double qty, double amount,
                         double price, qint64 id2 = 0)
    {
        const qint64 id = ledgerRow(flag, number, QStringLiteral("2016-11-03"), goods, qty, amount, price, id2);
        recalcGoodsList(QString::number(id), QStringLiteral("0"));
        return id;
    }

    // Goods W: opening stock 10 at 5, then an audited issue of 3.
    static void issueOf3(const QString &ly)
    {
        goods(QStringLiteral("W"));
        opening(QStringLiteral("W"), QStringLiteral("2016-11-01"), 10, 5);
        department(ly);
        departmentLine(ly, QStringLiteral("W"), 3, 1);
        // Issuing 3 at price 5 (amount 15) from 10 on hand leaves "7/5/0" in the goods row.
        posted(QStringLiteral("ly"), ly, QStringLiteral("W"), 3, 15, 5);
    }

private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // Each slot starts on a fresh session, so earlier slots do not carry over into the next one.
    void init() { freshSession(); }

    // SC: with no stock left the average becomes the row's price (T); with stock left it
    // is backed out and rounded "+0.0005" at 2 places (U: 0.6646 gives 0.67, not 0.66).
    // Neither goods has another ledger row, so the re-run keeps what the cancel wrote.
    void productionReceipt()
    {
        const QString sc = QStringLiteral("SC16110310001");
        goods(QStringLiteral("T"), 5, 9);
        goods(QStringLiteral("U"), 20, 2);
        // Both goods start with a purchase count of 1, and the cancel brings it back to 0.
        db::runSql(QStringLiteral("update jxc_goods set g_cgpl=1"));
        production(sc);
        productionLine(sc, QStringLiteral("T"), 5);
        productionLine(sc, QStringLiteral("U"), 10);
        // `ledgerRow` is called directly here rather than through `posted()`, so no re-run touches
        // the goods rows before the cancel.
        ledgerRow(QStringLiteral("sc"), sc, QStringLiteral("2016-11-03"), QStringLiteral("T"), 5, 12, 2.4);
        // The 0.6646 in the class comment is (20×2 − 33.354) / (20 − 10). It becomes 0.67 only
        // because of the +0.0005 before rounding.
        ledgerRow(QStringLiteral("sc"), sc, QStringLiteral("2016-11-03"), QStringLiteral("U"), 10, 33.354, 3.3354);

        QVERIFY(unauditScrk(sc));
        // A successful cancel sets `unChkResult` to "ok". In the No case further down it stays
        // empty.
        QCOMPARE(unChkResult, QStringLiteral("ok"));
        QCOMPARE(goodsRow(QStringLiteral("T")), QStringLiteral("0/2.4/0"));
        QCOMPARE(goodsRow(QStringLiteral("U")), QStringLiteral("0/0.67/0"));
        QCOMPARE(ledgerRows(sc), 0);
        QCOMPARE(row(QStringLiteral("select sc_status,sc_checker,sc_chkrq from jxc_scrkd where gl_djh=?"), {sc}),
                 QStringLiteral("0//"));
        QCOMPARE(lastLog(), QStringLiteral("取消审核生产入库单：SC16110310001"));
    }

    // ST: as a purchase return: stock back, purchase count up, the average recomputed.
    void defectiveRework()
    {
        const QString st = QStringLiteral("ST16110310001");
        goods(QStringLiteral("V"));
        opening(QStringLiteral("V"), QStringLiteral("2016-11-01"), 10, 5);
        production(st);
        productionLine(st, QStringLiteral("V"), 2);
        // The negative row takes 2 worth 12 from 10 worth 50, leaving 8 worth 38, an average of
        // 4.75.
        posted(QStringLiteral("st"), st, QStringLiteral("V"), -2, -12, 6);
        QCOMPARE(goodsRow(QStringLiteral("V")), QStringLiteral("8/4.75/0"));

        QVERIFY(unauditSctk(st));
        // The cancel restores 10 at 5 and raises the purchase count from 0 to 1.
        QCOMPARE(goodsRow(QStringLiteral("V")), QStringLiteral("10/5/1"));
        QCOMPARE(lastLog(), QStringLiteral("取消审核次品返工单：ST16110310001"));
    }

    // LY in the stocktaking's batch mode: no question; the discount goods' row goes with
    // the others but its stock and count stay.
    void departmentIssueInBatchMode()
    {
        const QString ly = QStringLiteral("LY16110310001");
        issueOf3(ly);
        // This is the discount goods row: quantity 1, amount −1, price 0. It is never re-run, so
        // that goods row stays at zero.
        ledgerRow(QStringLiteral("ly"), ly, QStringLiteral("2016-11-03"), QStringLiteral("00000000"), 1, -1, 0);
        QCOMPARE(goodsRow(QStringLiteral("W")), QStringLiteral("7/5/0"));

        retValue = QStringLiteral("kcpd");
        QVERIFY(unauditBmly(ly));
        QCOMPARE(msg::shownTexts(), QStringList());
        QCOMPARE(goodsRow(QStringLiteral("W")), QStringLiteral("10/5/0"));
        QCOMPARE(goodsRow(QStringLiteral("00000000")), QStringLiteral("0/0/0"));
        QCOMPARE(ledgerRows(ly), 0);
        QCOMPARE(lastLog(), QStringLiteral("取消审核部门领用单：LY16110310001"));
    }

    // LT: the issue lines lose the returned quantity in their own unit (quantity / factor,
    // a factor of 0 counting as 1).
    void departmentReturn()
    {
        const QString ly = QStringLiteral("LY16110210001"), lt = QStringLiteral("LT16110310001");
        goods(QStringLiteral("W"));
        opening(QStringLiteral("W"), QStringLiteral("2016-11-01"), 30, 1);
        // Line x issued 24 at factor 12 with 1 returned. Line y issued 5 at factor 0 with all 5
        // returned.
        const qint64 x = departmentLine(ly, QStringLiteral("W"), 24, 12, 1);
        const qint64 y = departmentLine(ly, QStringLiteral("W"), 5, 0, 5);
        department(lt);
        departmentLine(lt, QStringLiteral("W"), 12, 12, 0, x);
        departmentLine(lt, QStringLiteral("W"), 2, 0, 0, y);
        posted(QStringLiteral("lt"), lt, QStringLiteral("W"), -12, -12, 1, x);
        posted(QStringLiteral("lt"), lt, QStringLiteral("W"), -2, -2, 1, y);
        // The two return rows add 12 and 2 to the opening 30, giving 44.
        QCOMPARE(goodsRow(QStringLiteral("W")), QStringLiteral("44/1/0"));

        QVERIFY(unauditBmth(lt));
        QCOMPARE(goodsRow(QStringLiteral("W")), QStringLiteral("30/1/0"));
        QCOMPARE(value(QStringLiteral("select ly_hhsl from jxc_bmlysp where id=?"), {x}), QStringLiteral("0"));
        // For x, 1 − 12/12 = 0. For y, the factor 0 counts as 1, so 5 − 2/1 = 3.
        QCOMPARE(value(QStringLiteral("select ly_hhsl from jxc_bmlysp where id=?"), {y}), QStringLiteral("3"));
        QCOMPARE(lastLog(), QStringLiteral("取消审核部门退回单：LT16110310001"));
    }

    // PD: refused while any document is dated after the stocktaking; then its own question.
    void stocktaking()
    {
        const QString pd = QStringLiteral("PD16110310001"), xs = QStringLiteral("XS16110410001");
        goods(QStringLiteral("P"));
        opening(QStringLiteral("P"), QStringLiteral("2016-11-01"), 10, 5);
        db::insertRow(QStringLiteral("jxc_kcpd"), {{"gl_djh", pd}, {"pd_rq", "2016-11-03"}, {"pd_status", 1},
                                                   {"pd_checker", "admin"}, {"pd_chkrq", "2016-11-03"}});
        posted(QStringLiteral("pd"), pd, QStringLiteral("P"), -2, 0, 0);
        // This sale is dated 2016-11-04, after the stocktaking's 2016-11-03. It is the document
        // the refusal message names.
        const qint64 later = ledgerRow(QStringLiteral("xs"), xs, QStringLiteral("2016-11-04"), QStringLiteral("P"), 1, 8, 8);
        recalcGoodsList(QString::number(later), QStringLiteral("0"));
        QCOMPARE(goodsRow(QStringLiteral("P")), QStringLiteral("7/5/0"));

        QVERIFY(!unauditKcpd(pd));
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("在【2016-11-03】日期之后盘点商品已发生业务，\r\n\r\n"
                                                               "单号为：【XS16110410001】，\r\n\r\n"
                                                               "该盘点单 PD16110310001 不能撤销！")});
        // The refused cancel leaves the stocktaking's ledger row in place.
        QCOMPARE(ledgerRows(pd), 1);

        // After this sale row is re-run with "1" instead of "0", the same cancel is let through.
        recalcGoodsList(QString::number(later), QStringLiteral("1"));
        // Clearing the shown texts here leaves only the confirmation question to be compared
        // below.
        msg::clearShown();
        QVERIFY(unauditKcpd(pd));
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("您的操作将取消当前的单据，确认吗？")});
        QCOMPARE(goodsRow(QStringLiteral("P")), QStringLiteral("10/5/0"));
        QCOMPARE(value(QStringLiteral("select pd_status from jxc_kcpd where gl_djh=?"), {pd}), QStringLiteral("0"));
        QCOMPARE(lastLog(), QStringLiteral("取消审核库存盘点单：PD16110310001"));
    }

    // Answering No to the confirmation changes nothing.
    void confirmationNo()
    {
        const QString ly = QStringLiteral("LY16110310001");
        issueOf3(ly);
        // The queued No answers the next confirmation, so the cancel returns false before changing
        // anything.
        msg::queueAnswer(msg::Answer::No);
        QVERIFY(!unauditByNumber(ly));
        QCOMPARE(unChkResult, QString());
        QCOMPARE(goodsRow(QStringLiteral("W")), QStringLiteral("7/5/0"));
        QCOMPARE(ledgerRows(ly), 1);
    }
};

// `QTEST_MAIN` supplies `main`, and the moc include builds the `Q_OBJECT` class declared in this
// file.
QTEST_MAIN(TestUnaudit)
#include "tst_unaudit.moc"
