// Auditing production receipts, defective reworks, department issues and returns and
// stocktakings: worked examples with exact figures, the refusals, the number repair, and
// cancels that put everything back.

#include "core/database/db.h"
#include "core/posting/audit.h"
#include "core/posting/auditguards.h"
#include "core/posting/unaudit.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/system/messages.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QtTest>

using namespace stockfixture;

// Qt test class for production receipts, reworks, department issues and returns, and stocktakings.
// init() gives every slot a fresh session and department 01, which all of its documents name.
class TestAuditStockDocs : public QObject
{
    Q_OBJECT

    const QString sc = QStringLiteral("SC16110310001");
    // Fixed document numbers; each test creates only the documents it uses.
    const QString st = QStringLiteral("ST16110310001");
    const QString ly = QStringLiteral("LY16110310001");
    const QString lt = QStringLiteral("LT16110310001");
    const QString pd = QStringLiteral("PD16110310001");

    // The default columns are stock, average and purchase count, the three figures most of the
    // audits here change.
    static QString goodsRow(const QString &sn, const QString &columns = QStringLiteral("g_kc,g_pjjj,g_cgpl"))
    {
        return row(QStringLiteral("select ") + columns + QStringLiteral(" from jxc_goods where g_sn=?"), {sn});
    }
    // Rows come in id order, so the posting order holds when a document has several rows; a goods
    // number narrows the result to that goods.
    static QString ledger(const QString &number, const QString &columns, const QString &goodsSn = QString())
    {
        return goodsSn.isEmpty()
                   ? row(QStringLiteral("select ") + columns + QStringLiteral(" from jxc_goodslist where gl_djh=? order by id"), {number})
                   : row(QStringLiteral("select ") + columns +
                             QStringLiteral(" from jxc_goodslist where gl_djh=? and g_sn=? order by id"),
                         {number, goodsSn});
    }
    // A count of 0 shows that a cancel or a refusal left no ledger rows for the number.
    static int ledgerRows(const QString &number)
    {
        return value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {number}).toInt();
    }
    // The newest log text, taken by the highest id.
    static QString lastLog() { return value(QStringLiteral("select log_note from jxc_log order by id desc LIMIT 1")); }

private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        freshSession();
        // Department 01 stands in the party columns of every document here.
        department(QStringLiteral("01"));
    }

    // Two cartons of twelve at 30 a carton: 24 units at 2.50.
    void productionReceiptPostsAndCancels()
    {
        goods(QStringLiteral("P"));
        productionDoc(sc, QStringLiteral("01"), QStringLiteral("2016-11-03"));
        // Keeps the line's id, which the audit stores as id2 on both the line and the ledger row.
        const qint64 line = productionLine(sc, QStringLiteral("P"), 2, 30, 12);

        QCOMPARE(auditDocument(QStringLiteral("SC"), sc), AuditResult::Posted);
        // 2 cartons × 12 = 24 units; 30 / 12 = 2.5 a unit; 24 × 2.5 = 60. The department fills the
        // supplier columns, and the profit is 0.
        QCOMPARE(ledger(sc, QStringLiteral("gl_flag,gl_sl,gl_dj,gl_zje,gl_sysl,gl_lr,ghs_sn,ghs_name,gl_kdrq")),
                 QStringLiteral("sc/24/2.5/60/24/0/01/部门01/2016-11-03"));
        // The header note, the line note (in t_ph), the operator, the checker and the check date
        // are all copied to the ledger row.
        QCOMPARE(ledger(sc, QStringLiteral("gl_note,t_ph,a_name,gl_checker,gl_chkrq,dw_name")),
                 QStringLiteral("备注/行备注/admin/admin/2016-11-03/个"));
        QCOMPARE(ledger(sc, QStringLiteral("id2")), QString::number(line));
        QCOMPARE(value(QStringLiteral("select id2 from jxc_scrksp where id=?"), {line}), QString::number(line));
        // With no earlier stock, P takes 24 at 2.5, and both its average and its last price become
        // 2.5.
        QCOMPARE(goodsRow(QStringLiteral("P"), QStringLiteral("g_kc,g_pjjj,g_cgpl,g_scjj")),
                 QStringLiteral("24/2.5/1/2.5"));
        QCOMPARE(row(QStringLiteral("select sc_status,sc_checker,sc_chkrq from jxc_scrkd where gl_djh=?"), {sc}),
                 QStringLiteral("1/admin/2016-11-03"));
        QCOMPARE(lastLog(), QStringLiteral("生产入库单") + sc + QStringLiteral("通过审核，共1种商品"));
        // A plain production receipt shows no message.
        QCOMPARE(msg::shownTexts(), QStringList());

        // The cancel empties the stock but leaves the average at 2.5.
        QVERIFY(unauditScrk(sc));
        QCOMPARE(ledgerRows(sc), 0);
        QCOMPARE(goodsRow(QStringLiteral("P")), QStringLiteral("0/2.5/0"));
        QCOMPARE(value(QStringLiteral("select sc_status from jxc_scrkd where gl_djh=?"), {sc}), QStringLiteral("0"));
        // Audited again after the cancel, it posts once more.
        QCOMPARE(auditDocument(QStringLiteral("SC"), sc), AuditResult::Posted);
        // The repeated audit posts a single row again.
        QCOMPARE(ledgerRows(sc), 1);
        QCOMPARE(goodsRow(QStringLiteral("P")), QStringLiteral("24/2.5/1"));
    }

    // The receipt averages with the stock on hand; a unit factor of 0 counts as 1.
    void productionReceiptAverages_data()
    {
        QTest::addColumn<double>("factor");
        QTest::newRow("factor 1") << 1.0;
        QTest::newRow("factor 0") << 0.0;
    }
    // 10 at 2 plus 10 at 3 gives 20 units worth 50, an average of 2.5; a factor of 0 must give the
    // same figures as a factor of 1.
    void productionReceiptAverages()
    {
        QFETCH(double, factor);
        goods(QStringLiteral("A"));
        opening(QStringLiteral("A"), QStringLiteral("2016-11-01"), 10, 2);
        productionDoc(sc, QStringLiteral("01"), QStringLiteral("2016-11-03"));
        const qint64 line = productionLine(sc, QStringLiteral("A"), 10, 3, 1);
        // The factor is changed after the line is created, so the line's other figures stay those
        // of factor 1.
        db::runSql(QStringLiteral("update jxc_scrksp set g_zhxs=? where id=?"), {factor, line});

        QCOMPARE(auditDocument(QStringLiteral("SC"), sc), AuditResult::Posted);
        QCOMPARE(ledger(sc, QStringLiteral("gl_dj,gl_kc,gl_pjjj,gl_kczje")), QStringLiteral("3/20/2.5/50"));
        QCOMPARE(goodsRow(QStringLiteral("A")), QStringLiteral("20/2.5/1"));
    }

    // D at 16 worth 40; four back to rework at 3.
    void reworkPostsAndCancels()
    {
        goods(QStringLiteral("D"));
        // D starts with 16 at 2.5, worth 40.
        opening(QStringLiteral("D"), QStringLiteral("2016-11-01"), 16, 2.5);
        productionDoc(st, QStringLiteral("01"), QStringLiteral("2016-11-03"));
        // Rework takes 4 at 3 out of stock, so the header's due amount is −12.
        productionLine(st, QStringLiteral("D"), 4, 3);
        QCOMPARE(value(QStringLiteral("select sc_yfje from jxc_scrkd where gl_djh=?"), {st}), QStringLiteral("-12"));

        QCOMPARE(auditDocument(QStringLiteral("ST"), st), AuditResult::Posted);
        // The ledger row is negative, −4 and −12, while gl_sysl is 4.
        QCOMPARE(ledger(st, QStringLiteral("gl_flag,gl_sl,gl_zje,gl_sysl,gl_dj,ghs_sn")),
                 QStringLiteral("st/-4/-12/4/3/01"));
        // 16 − 4 = 12 units worth 40 − 12 = 28, an average of 28 / 12 = 2.33 after rounding. The
        // purchase count drops to −1.
        QCOMPARE(goodsRow(QStringLiteral("D")), QStringLiteral("12/2.33/-1"));
        QCOMPARE(lastLog(), QStringLiteral("生产退库单") + st + QStringLiteral("通过审核，共1种商品"));

        // The cancel restores the 16 at 2.5 and the count of 0.
        QVERIFY(unauditSctk(st));
        QCOMPARE(ledgerRows(st), 0);
        QCOMPARE(goodsRow(QStringLiteral("D")), QStringLiteral("16/2.5/0"));
    }

    // Stock 3, a rework of 4: refused with negative stock off, asked with it on.
    void reworkShortOfStock()
    {
        goods(QStringLiteral("D"));
        // D has 3 units, and the rework takes 4.
        opening(QStringLiteral("D"), QStringLiteral("2016-11-01"), 3, 2);
        productionDoc(st, QStringLiteral("01"), QStringLiteral("2016-11-03"));
        productionLine(st, QStringLiteral("D"), 4, 3);

        // With negative stock off, the refusal leaves the header pending and D untouched.
        SysPara.cs_kc = QStringLiteral("False");
        QCOMPARE(auditDocument(QStringLiteral("ST"), st), AuditResult::Refused);
        QCOMPARE(msg::shownTexts(),
                 QStringList{QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“D”：不能退货！")});
        QCOMPARE(ledgerRows(st), 0);
        QCOMPARE(value(QStringLiteral("select sc_status from jxc_scrkd where gl_djh=?"), {st}), QStringLiteral("0"));
        QCOMPARE(goodsRow(QStringLiteral("D")), QStringLiteral("3/2/0"));

        SysPara.cs_kc = QStringLiteral("True");
        msg::clearShown();
        // A No to the question declines the audit and writes nothing.
        msg::queueAnswer(msg::Answer::No);
        QCOMPARE(auditDocument(QStringLiteral("ST"), st), AuditResult::Declined);
        QCOMPARE(ledgerRows(st), 0);
        // With no answer queued, the question is shown again and the audit goes ahead.
        QCOMPARE(auditDocument(QStringLiteral("ST"), st), AuditResult::Posted);
        QCOMPARE(msg::shownTexts().last(),
                 QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“D”：退货将会出现负库存，是否继续？"));
        // Below zero the average becomes the row's own cost.
        QCOMPARE(goodsRow(QStringLiteral("D"), QStringLiteral("g_kc,g_cgpl")), QStringLiteral("-1/-1"));
    }

    // The refusals before anything is written, for every kind.
    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("SC") << QStringLiteral("SC");
        QTest::newRow("ST") << QStringLiteral("ST");
        QTest::newRow("LY") << QStringLiteral("LY");
        QTest::newRow("LT") << QStringLiteral("LT");
        QTest::newRow("PD") << QStringLiteral("PD");
    }
    // Every kind is checked for the missing-goods refusal and the stocktaking barrier, and neither
    // refusal may write rows or log entries.
    void refusals()
    {
        QFETCH(QString, kind);
        // For example "SC" gives SC16110310001.
        const QString number = kind + QStringLiteral("16110310001");
        goods(QStringLiteral("G"));
        opening(QStringLiteral("G"), QStringLiteral("2016-11-01"), 20, 2);
        // X is created through the goods() helper with its extra arguments instead of an opening
        // entry.
        goods(QStringLiteral("X"), 20, 2);
        // Each kind builds its own document with one line of G and one of X. For PD, the two
        // numbers given to a stocktaking line are the count and the book quantity.
        auto build = [&] {
            if (kind == QLatin1String("SC") || kind == QLatin1String("ST")) {
                productionDoc(number, QStringLiteral("01"), QStringLiteral("2016-11-03"));
                productionLine(number, QStringLiteral("G"), 1, 2);
                productionLine(number, QStringLiteral("X"), 1, 2);
            } else if (kind == QLatin1String("LY") || kind == QLatin1String("LT")) {
                departmentDoc(number, QStringLiteral("01"), QStringLiteral("2016-11-03"));
                departmentLine(number, QStringLiteral("G"), 1, 2);
                departmentLine(number, QStringLiteral("X"), 1, 2);
            } else {
                stocktaking(number, QStringLiteral("2016-11-03"));
                stocktakingLine(number, QStringLiteral("G"), 19, 20);
                stocktakingLine(number, QStringLiteral("X"), 19, 20);
            }
        };
        build();
        // G's figures and the log count are saved so that both refusals can be shown to change
        // neither.
        const QString untouched = goodsRow(QStringLiteral("G"));
        const QString logs = value(QStringLiteral("select count(*) from jxc_log"));

        // A line whose goods record is gone.
        db::runSql(QStringLiteral("delete from jxc_goods where g_sn='X'"));
        // X's record was deleted, so any kind is refused for its line.
        QCOMPARE(auditDocument(kind, number), AuditResult::Refused);
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("单据中的商品“X”已不存在，不能审核！")});
        QCOMPARE(ledgerRows(number), 0);
        QCOMPARE(goodsRow(QStringLiteral("G")), untouched);
        // X is recreated so the next audit gets past the goods check and reaches the barrier.
        goods(QStringLiteral("X"), 20, 2);

        // The stocktaking barrier: a pending stocktaking dated after the document; for a
        // stocktaking, business dated after it.
        msg::clearShown();
        // A sale row dated 2016-11-04 is business after the stocktaking's date of 2016-11-03.
        if (kind == QLatin1String("PD")) {
            ledgerRow(QStringLiteral("xs"), QStringLiteral("XS16110410001"), QStringLiteral("2016-11-04"),
                      QStringLiteral("G"), 0, 0, 0);
            QCOMPARE(auditDocument(kind, number), AuditResult::Refused);
            // The refusal text says the stocktaking is voided.
            QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("在【2016-11-03】日期之后已发生业务，不能盘点，该盘点单 ") +
                                                    number + QStringLiteral(" 已作废！\r\n\r\n")});
            QCOMPARE(getPdMsg(number, QStringLiteral("2016-11-04")), QString());
        } else {
            // For the other kinds, a pending stocktaking dated 2016-11-04 blocks the audit.
            stocktaking(QStringLiteral("PD16110410001"), QStringLiteral("2016-11-04"));
            QCOMPARE(auditDocument(kind, number), AuditResult::Refused);
            QCOMPARE(msg::shownTexts(),
                     QStringList{QStringLiteral("还有未审核的库存盘点单，请先审核库存盘点单，\r\n\r\n在库存盘点单未审核之前不能审核任何单据！")});
        }
        QCOMPARE(ledgerRows(number), 0);
        QCOMPARE(goodsRow(QStringLiteral("G")), untouched);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_log")), logs);
    }

    // A second audit, by a stale list or another workstation, posts nothing.
    void secondAuditPostsNothing_data() { refusals_data(); }
    // After a posted audit, a second audit must change nothing, show nothing, and leave exactly
    // one ledger row.
    void secondAuditPostsNothing()
    {
        QFETCH(QString, kind);
        const QString number = kind + QStringLiteral("16110310001");
        goods(QStringLiteral("G"));
        opening(QStringLiteral("G"), QStringLiteral("2016-11-01"), 20, 2);
        if (kind == QLatin1String("SC") || kind == QLatin1String("ST")) {
            productionDoc(number, QStringLiteral("01"), QStringLiteral("2016-11-03"));
            productionLine(number, QStringLiteral("G"), 2, 2);
        } else if (kind == QLatin1String("LY") || kind == QLatin1String("LT")) {
            // A return takes back from an audited issue line.
            qint64 issue = 0;
            // A return needs an audited issue line to take back from.
            if (kind == QLatin1String("LT")) {
                departmentDoc(ly, QStringLiteral("01"), QStringLiteral("2016-11-03"));
                issue = departmentLine(ly, QStringLiteral("G"), 2, 2);
                QCOMPARE(auditDocument(QStringLiteral("LY"), ly), AuditResult::Posted);
            }
            departmentDoc(number, QStringLiteral("01"), QStringLiteral("2016-11-03"));
            // For LY the issue id is 0 and the source number is empty, so the line refers to no
            // issue.
            departmentLine(number, QStringLiteral("G"), 2, 2, 1, issue, issue ? ly : QString());
        } else {
            stocktaking(number, QStringLiteral("2016-11-03"));
            // 18 counted against 20 on the books, so the stocktaking posts a row.
            stocktakingLine(number, QStringLiteral("G"), 18, 20);
        }
        QCOMPARE(auditDocument(kind, number), AuditResult::Posted);
        const QString after = goodsRow(QStringLiteral("G"));
        // The second call sees the audited status and posts nothing.
        QCOMPARE(auditDocument(kind, number), AuditResult::AlreadyAudited);
        QCOMPARE(ledgerRows(number), 1);
        QCOMPARE(goodsRow(QStringLiteral("G")), after);
        QCOMPARE(msg::shownTexts(), QStringList());
    }

    // Two operators' pending documents under one number: the one chosen keeps it and posts
    // only its own lines; the other moves, with its lines, to a fresh number.
    void numberRepair()
    {
        goods(QStringLiteral("A"));
        goods(QStringLiteral("B"));
        // Two pending headers under the same number: the first has A 1 at 5, the second B 3 at 4.
        productionDoc(sc, QStringLiteral("01"), QStringLiteral("2016-11-03"));
        productionLine(sc, QStringLiteral("A"), 1, 5);
        productionDoc(sc, QStringLiteral("01"), QStringLiteral("2016-11-03"));
        const qint64 line = productionLine(sc, QStringLiteral("B"), 3, 4);
        // The chosen header is the second one, the one with the larger id.
        const qint64 chosen = value(QStringLiteral("select max(id) from jxc_scrkd")).toLongLong();
        // The chosen header and its line are marked as zhang's, while the other header and its
        // line keep the fixture's operator.
        db::runSql(QStringLiteral("update jxc_scrkd set a_name='zhang' where id=?"), {chosen});
        db::runSql(QStringLiteral("update jxc_scrksp set a_name='zhang' where id=?"), {line});

        AuditValues v;
        v.headerId = chosen;
        QCOMPARE(auditDocument(QStringLiteral("SC"), sc, v), AuditResult::Posted);
        // Only B's line is posted under the shared number.
        QCOMPARE(row(QStringLiteral("select count(*),max(g_sn) from jxc_goodslist where gl_djh=?"), {sc}), QStringLiteral("1/B"));
        QCOMPARE(row(QStringLiteral("select gl_djh,sc_status from jxc_scrkd where id=?"), {chosen}), sc + QStringLiteral("/1"));
        const QString moved = value(QStringLiteral("select gl_djh from jxc_scrkd where id<>?"), {chosen});
        // The other header moves to the next free number of the same date.
        QCOMPARE(moved, QStringLiteral("SC16110310002"));
        // A's line moves with it.
        QCOMPARE(row(QStringLiteral("select count(*),max(g_sn) from jxc_scrksp where gl_djh=?"), {moved}), QStringLiteral("1/A"));
        // The moved header stays pending.
        QCOMPARE(value(QStringLiteral("select sc_status from jxc_scrkd where gl_djh=?"), {moved}), QStringLiteral("0"));
        // A was not posted, so it has no stock.
        QCOMPARE(goodsRow(QStringLiteral("A"), QStringLiteral("g_kc")), QStringLiteral("0"));
    }

    // An issue of two boxes of five, a return of one box, and both cancelled again.
    void issueAndReturnRoundTrip()
    {
        goods(QStringLiteral("G"));
        opening(QStringLiteral("G"), QStringLiteral("2016-11-01"), 12, 2);
        departmentDoc(ly, QStringLiteral("01"), QStringLiteral("2016-11-03"));
        // 2 boxes of 5 at 10 a box make 10 units at 2, worth 20.
        const qint64 issue = departmentLine(ly, QStringLiteral("G"), 2, 10, 5);
        // Leftovers of an earlier audit that was cancelled.
        db::runSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=7,ly_qxsl=1 where id=?"), {issue});

        // The audit clears the leftover counts the issue line still carried.
        QCOMPARE(auditDocument(QStringLiteral("LY"), ly), AuditResult::Posted);
        QCOMPARE(ledger(ly, QStringLiteral("gl_flag,gl_sl,gl_dj,gl_zje,gl_sysl,ghs_sn,ghs_name")),
                 QStringLiteral("ly/10/2/20/10/01/部门01"));
        QCOMPARE(row(QStringLiteral("select id2,ly_hhsl,ly_qxsl from jxc_bmlysp where id=?"), {issue}),
                 QString::number(issue) + QStringLiteral("/0/0"));
        // 12 − 10 = 2 units are left.
        QCOMPARE(goodsRow(QStringLiteral("G")), QStringLiteral("2/2/0"));
        QCOMPARE(lastLog(), QStringLiteral("部门领用单") + ly + QStringLiteral("通过审核，共1种商品"));

        departmentDoc(lt, QStringLiteral("01"), QStringLiteral("2016-11-03"));
        // A return of 1 box of 5 that points at the issue line and the issue number.
        const qint64 back = departmentLine(lt, QStringLiteral("G"), 1, 10, 5, issue, ly);
        QCOMPARE(auditDocument(QStringLiteral("LT"), lt), AuditResult::Posted);
        // The return posts −5 units worth −10, and its ledger row's id2 is the issue line's id.
        QCOMPARE(ledger(lt, QStringLiteral("gl_flag,gl_sl,gl_zje,gl_sysl,id2")),
                 QStringLiteral("lt/-5/-10/5/") + QString::number(issue));
        // The issue line counts the return in its own unit, 5 / 5 = 1 box.
        QCOMPARE(value(QStringLiteral("select ly_hhsl from jxc_bmlysp where id=?"), {issue}), QStringLiteral("1"));
        // The return line's id2 points at the issue line rather than at itself.
        QCOMPARE(value(QStringLiteral("select id2 from jxc_bmlysp where id=?"), {back}), QString::number(issue));
        // 2 + 5 = 7 units, still at 2.
        QCOMPARE(goodsRow(QStringLiteral("G")), QStringLiteral("7/2/0"));
        QCOMPARE(lastLog(), QStringLiteral("部门退回单") + lt + QStringLiteral("通过审核，共1种商品"));

        // The return is cancelled first, which sets the issue line's returned count back to 0 and
        // the stock back to 2.
        QVERIFY(unauditBmth(lt));
        QCOMPARE(value(QStringLiteral("select ly_hhsl from jxc_bmlysp where id=?"), {issue}), QStringLiteral("0"));
        QCOMPARE(goodsRow(QStringLiteral("G")), QStringLiteral("2/2/0"));
        // The issue is cancelled last, which puts all 12 units back and makes the issue pending.
        QVERIFY(unauditBmly(ly));
        QCOMPARE(ledgerRows(ly), 0);
        QCOMPARE(goodsRow(QStringLiteral("G")), QStringLiteral("12/2/0"));
        QCOMPARE(value(QStringLiteral("select ly_status from jxc_bmlyd where gl_djh=?"), {ly}), QStringLiteral("0"));
    }

    // A return line of factor 0 counts its quantity in units of 1 on the issue line, both
    // at the audit and at its cancel.
    void returnWithFactorZero()
    {
        goods(QStringLiteral("G"));
        opening(QStringLiteral("G"), QStringLiteral("2016-11-01"), 10, 2);
        departmentDoc(ly, QStringLiteral("01"), QStringLiteral("2016-11-03"));
        // An issue of 6 of G at 2.
        const qint64 issue = departmentLine(ly, QStringLiteral("G"), 6, 2);
        QCOMPARE(auditDocument(QStringLiteral("LY"), ly), AuditResult::Posted);
        departmentDoc(lt, QStringLiteral("01"), QStringLiteral("2016-11-03"));
        const qint64 back = departmentLine(lt, QStringLiteral("G"), 4, 2, 1, issue, ly);
        // The return line's factor becomes 0 after it is created.
        db::runSql(QStringLiteral("update jxc_bmlysp set g_zhxs=0 where id=?"), {back});

        QCOMPARE(auditDocument(QStringLiteral("LT"), lt), AuditResult::Posted);
        // The return posts 4 units at 2.
        QCOMPARE(ledger(lt, QStringLiteral("gl_sl,gl_dj")), QStringLiteral("-4/2"));
        // With factor 0 the 4 units count as 4 on the issue line, and the cancel takes off the
        // same 4.
        QCOMPARE(value(QStringLiteral("select ly_hhsl from jxc_bmlysp where id=?"), {issue}), QStringLiteral("4"));
        QVERIFY(unauditBmth(lt));
        QCOMPARE(value(QStringLiteral("select ly_hhsl from jxc_bmlysp where id=?"), {issue}), QStringLiteral("0"));
    }

    // Issuing more than the stock: the department issue's own texts.
    void issueShortOfStock()
    {
        goods(QStringLiteral("G"), 1, 2);
        departmentDoc(ly, QStringLiteral("01"), QStringLiteral("2016-11-03"));
        // Issuing 2 of G is more than its stock.
        departmentLine(ly, QStringLiteral("G"), 2, 2);
        // Negative stock is refused, so the issue's own wording "不能领用" is shown.
        SysPara.cs_kc = QStringLiteral("False");
        QCOMPARE(auditDocument(QStringLiteral("LY"), ly), AuditResult::Refused);
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“G”：不能领用！")});
        QCOMPARE(ledgerRows(ly), 0);
    }

    // A counted 14 (book 14), B counted 13 (book 15) at a cost of 3.
    void stocktakingPostsAndCancels()
    {
        goods(QStringLiteral("A"));
        // A: book 14 at 2, counted 14. B: book 15 at 3, counted 13.
        opening(QStringLiteral("A"), QStringLiteral("2016-11-01"), 14, 2);
        goods(QStringLiteral("B"));
        opening(QStringLiteral("B"), QStringLiteral("2016-11-01"), 15, 3);
        stocktaking(pd, QStringLiteral("2016-11-03"));
        stocktakingLine(pd, QStringLiteral("A"), 14, 14);
        stocktakingLine(pd, QStringLiteral("B"), 13, 15);

        QCOMPARE(auditDocument(QStringLiteral("PD"), pd), AuditResult::Posted);
        // A's count matches its book quantity, yet a row with zero quantity and value is still
        // posted at A's cost of 2.
        QCOMPARE(ledger(pd, QStringLiteral("gl_flag,gl_sl,gl_zje,gl_sysl,gl_dj"), QStringLiteral("A")),
                 QStringLiteral("pd/0/0/0/2"));
        // B's difference is 13 − 15 = −2, valued at −2 × 3 = −6. The row leaves B at 13 at 3, and
        // t_ph is empty.
        QCOMPARE(ledger(pd, QStringLiteral("gl_sl,gl_zje,gl_sysl,gl_dj,ghs_name,gl_note,t_ph,gl_kc,gl_pjjj"), QStringLiteral("B")),
                 QStringLiteral("-2/-6/-2/3/库存盘点/库存盘点//13/3"));
        QCOMPARE(row(QStringLiteral("select pd_status,pd_checker,pd_chkrq from jxc_kcpd where gl_djh=?"), {pd}),
                 QStringLiteral("1/admin/2016-11-03"));
        // A stocktaking does not change the purchase count.
        QCOMPARE(goodsRow(QStringLiteral("A")), QStringLiteral("14/2/0"));
        QCOMPARE(goodsRow(QStringLiteral("B")), QStringLiteral("13/3/0"));
        // The log counts both goods, including the unchanged A.
        QCOMPARE(lastLog(), QStringLiteral("库存盘点单通过") + pd + QStringLiteral("审核，共2个商品"));

        // The cancel removes both rows and returns B to 15 on the books.
        QVERIFY(unauditKcpd(pd));
        QCOMPARE(ledgerRows(pd), 0);
        QCOMPARE(goodsRow(QStringLiteral("B")), QStringLiteral("15/3/0"));
        QCOMPARE(value(QStringLiteral("select pd_status from jxc_kcpd where gl_djh=?"), {pd}), QStringLiteral("0"));
    }
};

// Generates main(), which runs every private slot in turn with init() before each.
QTEST_MAIN(TestAuditStockDocs)
#include "tst_audit_stockdocs.moc"
