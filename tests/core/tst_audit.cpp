// Auditing purchase receipts, purchase returns, sales and customer returns, and
// cancelling those audits: worked examples with exact figures, refusals, and a failure
// in the middle of a posting.

#include "core/database/db.h"
#include "core/posting/audit.h"
#include "core/posting/ledger.h"
#include "core/posting/unaudit.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace stockfixture;

// Qt test class for the audit and cancel paths of purchase receipts, purchase returns, sales and
// customer returns. Each slot builds its documents with the stockfixture helpers, calls
// auditDocument or an unaudit function, then reads the resulting rows back through value() and
// row(). All its purchase slots share the receipt number held in cj.
class TestAudit : public QObject
{
    Q_OBJECT

    const QString cj = QStringLiteral("CJ16110310001");

    // Builds the select by pasting the column list into the SQL and binds only the goods number.
    // Several columns come back from row() joined with '/', as in "2/1/200001".
    static QString goodsValue(const QString &column, const QString &sn)
    {
        return row(QStringLiteral("select ") + column + QStringLiteral(" from jxc_goods where g_sn=?"), {sn});
    }
    // The newest log entry is the one with the highest id, so this is the text written by the most
    // recent audit or cancel.
    static QString lastLog() { return value(QStringLiteral("select log_note from jxc_log order by id desc LIMIT 1")); }
    // The table name is pasted into the SQL, so this only works for tables that have a gl_djh
    // column. Returns the count as an int, which makes 0 mean that no rows are left.
    static int rows(const QString &table, const QString &number)
    {
        return value(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where gl_djh=?"), {number}).toInt();
    }

    // Goods A: opening stock 10 at 5; goods B without any ledger row; supplier 200001
    // without party rows; the receipt: A 10 at 6, B 2 units of factor 12 at 24.
    void receipt(double due, double paid, int jsfs)
    {
        // Goods A has an opening stock of 10 at 5, worth 50. A's receipt line of 10 at 6 is worth
        // 60. B's line is 2 cartons of factor 12 at 24 a carton, which is 24 base units worth 48.
        // The lines sum to 108, which matches the due amount the callers pass.
        goods(QStringLiteral("A"));
        opening(QStringLiteral("A"), QStringLiteral("2016-11-01"), 10, 5);
        goods(QStringLiteral("B"));
        supplier(QStringLiteral("200001"));
        purchase(cj, QStringLiteral("200001"), QStringLiteral("2016-11-03"), due, paid, jsfs);
        purchaseLine(cj, QStringLiteral("A"), 10, 6);
        purchaseLine(cj, QStringLiteral("B"), 2, 24, 12);
    }

    // Makes every statement that changes goods B fail, as a broken disk or server would.
    static void breakGoodsB() { QVERIFY(testenv::injectFailure(QStringLiteral("jxc_goods"), QStringLiteral("UPDATE"), QStringLiteral("NEW.g_sn = 'B'"))); }

private slots:
    // Runs once before the first slot; the macro prepares the database that every test here uses.
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // Runs before every slot, so each test starts from freshSession() rather than from the
    // previous test's postings.
    void init() { freshSession(); }

    // One full cycle: audit, a repeated audit, the cancel, then a second audit of the same
    // receipt.
    void purchaseReceiptPostsAndCancels()
    {
        // Due 108 and paid 98 with settlement method 1 leave 10 owing to supplier 200001.
        receipt(108, 98, 1);
        QCOMPARE(auditDocument(QStringLiteral("CJ"), cj), AuditResult::Posted);

        // One ledger row per receipt line, both flagged 'cj'.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_flag='cj' and gl_djh=?"), {cj}), QStringLiteral("2"));
        const QString b = QStringLiteral("select %1 from jxc_goodslist where gl_djh=? and g_sn='B'");
        // B's line is posted in base units. The price is 24 / 12 = 2, the quantity is 2 × 12 = 24,
        // and the total stays 48.
        QCOMPARE(value(b.arg("gl_dj"), {cj}), QStringLiteral("2"));
        QCOMPARE(value(b.arg("gl_sl"), {cj}), QStringLiteral("24"));
        QCOMPARE(value(b.arg("gl_zje"), {cj}), QStringLiteral("48"));
        QCOMPARE(value(b.arg("gl_sysl"), {cj}), QStringLiteral("24"));
        // Counts the whole table, so the audit wrote exactly one receivable/payable row and
        // nothing for any other document.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_ysyfk")), QStringLiteral("1"));
        const QString k = QStringLiteral("select %1 from jxc_ysyfk where gl_djh=?");
        QCOMPARE(value(k.arg("k_yfje"), {cj}), QStringLiteral("108"));
        QCOMPARE(value(k.arg("k_sfje"), {cj}), QStringLiteral("98"));
        // The amount still owed is 108 − 98 = 10.
        QCOMPARE(value(k.arg("k_ljje"), {cj}), QStringLiteral("10"));
        QCOMPARE(row(k.arg("k_djlx,k_type,k_djtxt"), {cj}), QStringLiteral("CJ/ghs/采购进货单"));
        // Empty texts, not NULL: the ledger's queries compare them with ''.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_ysyfk where u_sn='' and k_fkfs=''")), QStringLiteral("1"));
        // The discount and opening amounts are 0, k_flag is 1, the date is the document date, and
        // the operator is admin.
        QCOMPARE(row(k.arg("k_yhje,k_qcje,k_flag,k_rq,a_name,k_note"), {cj}),
                 QStringLiteral("0/0/1/2016-11-03/admin/备注"));
        // The supplier's running balance rises by the 10 still owed.
        QCOMPARE(value(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn='200001'")), QStringLiteral("10"));
        // The stock of A is 10 + 10 = 20.
        QCOMPARE(goodsValue("g_kc", "A"), QStringLiteral("20"));
        // A's average is (10 × 5 + 10 × 6) / 20 = 110 / 20 = 5.5.
        QCOMPARE(goodsValue("g_pjjj", "A"), QStringLiteral("5.5"));
        // B had no stock before, so it takes the line's 24 units at their base price of 2.
        QCOMPARE(goodsValue("g_kc", "B"), QStringLiteral("24"));
        QCOMPARE(goodsValue("g_pjjj", "B"), QStringLiteral("2"));
        // B's last purchase price becomes 2, its purchase count becomes 1, and its supplier is set
        // to the receipt's supplier.
        QCOMPARE(goodsValue("g_scjj,g_cgpl,ghs_sn", "B"), QStringLiteral("2/1/200001"));
        // The stock value from the receipt's own average, before the re-run.
        QCOMPARE(goodsValue("g_hyj", "A"), QStringLiteral("110"));
        // The stock value of B is 24 × 2 = 48.
        QCOMPARE(goodsValue("g_hyj", "B"), QStringLiteral("48"));
        // The log counts the receipt's lines, 2 here.
        QCOMPARE(lastLog(), QStringLiteral("进货单CJ16110310001通过审核，共2种商品"));
        // The header becomes audited with admin as checker and the document date as the check
        // date.
        QCOMPARE(row(QStringLiteral("select j_status,j_checker,j_chkrq from jxc_jhd where gl_djh=?"), {cj}),
                 QStringLiteral("1/admin/2016-11-03"));
        // Each receipt line gets id2 set to its own id.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=? and id2=id"), {cj}), QStringLiteral("2"));

        // A second audit (another workstation's, or a second click) posts nothing.
        QCOMPARE(auditDocument(QStringLiteral("CJ"), cj), AuditResult::AlreadyAudited);
        // The AlreadyAudited result left the ledger, the party row and A's stock exactly as after
        // the first audit.
        QCOMPARE(rows(QStringLiteral("jxc_goodslist"), cj), 2);
        QCOMPARE(rows(QStringLiteral("jxc_ysyfk"), cj), 1);
        QCOMPARE(goodsValue("g_kc", "A"), QStringLiteral("20"));

        // Clears the shown texts so the comparison below sees only the cancel's confirmation
        // question.
        msg::clearShown();
        // No answer is queued, yet the cancel goes ahead after asking, and it reports "ok" through
        // unChkResult.
        QVERIFY(unauditCgjh(cj));
        QCOMPARE(unChkResult, QStringLiteral("ok"));
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("您的操作将取消当前选中的已审核单据：CJ16110310001，确认吗？")});
        // The cancel deletes the receipt's ledger and party rows instead of posting reversing
        // rows.
        QCOMPARE(rows(QStringLiteral("jxc_goodslist"), cj), 0);
        QCOMPARE(rows(QStringLiteral("jxc_ysyfk"), cj), 0);
        // The supplier's balance drops back by the 10.
        QCOMPARE(value(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn='200001'")), QStringLiteral("0"));
        QCOMPARE(goodsValue("g_kc", "A"), QStringLiteral("10"));
        // A's average returns to 5, the value before the receipt.
        QCOMPARE(goodsValue("g_pjjj", "A"), QStringLiteral("5"));
        // The purchase count of A drops back to 0.
        QCOMPARE(goodsValue("g_cgpl", "A"), QStringLiteral("0"));
        QCOMPARE(goodsValue("g_kc", "B"), QStringLiteral("0"));
        // B's stock goes to 0, but its average is not reset.
        QCOMPARE(goodsValue("g_pjjj", "B"), QStringLiteral("2"));   // the cost its record held
        // The header becomes pending again, with an empty checker and an empty check date.
        QCOMPARE(row(QStringLiteral("select j_status,j_checker,j_chkrq from jxc_jhd where gl_djh=?"), {cj}),
                 QStringLiteral("0//"));
        QCOMPARE(lastLog(), QStringLiteral("取消审核采购入库单：CJ16110310001"));

        // Pending again, it audits again to the same figures.
        QCOMPARE(auditDocument(QStringLiteral("CJ"), cj), AuditResult::Posted);
        // A repeated audit after the cancel averages to 5.5 again, so the cancel left no trace in
        // the figures.
        QCOMPARE(goodsValue("g_pjjj", "A"), QStringLiteral("5.5"));
        // The supplier's balance is 10 again, not 20, which shows the earlier party row was truly
        // removed.
        QCOMPARE(value(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn='200001'")), QStringLiteral("10"));
    }

    // The audit dialog's values: settled by the amount paid (index 0), discount line method.
    void settledByAmountPaid()
    {
        // The header says 108 due and 108 paid, but the values passed to auditDocument below
        // replace them.
        receipt(108, 108, 1);
        AuditValues v;
        // Paying 98 of 108 with jsfs 0 turns the 10 difference into a discount instead of a debt.
        v.paid = 98;
        v.jsfs = 0;
        QCOMPARE(auditDocument(QStringLiteral("CJ"), cj, v), AuditResult::Posted);
        const QString k = QStringLiteral("select %1 from jxc_ysyfk where gl_djh=?");
        // With this method the due amount becomes the amount paid (98), so nothing is owed.
        QCOMPARE(value(k.arg("k_yfje"), {cj}), QStringLiteral("98"));
        QCOMPARE(value(k.arg("k_sfje"), {cj}), QStringLiteral("98"));
        QCOMPARE(value(k.arg("k_ljje"), {cj}), QStringLiteral("0"));
        // Nothing is owed, so the supplier's balance stays 0.
        QCOMPARE(value(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn='200001'")), QStringLiteral("0"));
        // The header keeps the full 108 as due, records 98 as paid and stores the difference of 10
        // in j_yhje.
        QCOMPARE(row(QStringLiteral("select j_yfje,j_sfje,j_yhje,j_jsfs from jxc_jhd where gl_djh=?"), {cj}),
                 QStringLiteral("108/98/10/0"));
        // The discount becomes a receipt line of the goods numbered 00000000, valued −10.
        QCOMPARE(value(QStringLiteral("select jh_zje from jxc_jhsp where g_sn='00000000' and gl_djh=?"), {cj}),
                 QStringLiteral("-10"));
        // The discount row is posted, but the discount goods keeps stock, cost and count.
        QCOMPARE(value(QStringLiteral("select gl_zje from jxc_goodslist where g_sn='00000000' and gl_djh=?"), {cj}),
                 QStringLiteral("-10"));
        // The discount goods record keeps stock, average and count at 0 even though a ledger row
        // was posted for it.
        QCOMPARE(goodsValue("g_kc,g_pjjj,g_cgpl", "00000000"), QStringLiteral("0/0/0"));
        // The log still counts 2 goods, so the discount line is not counted.
        QCOMPARE(lastLog(), QStringLiteral("进货单CJ16110310001通过审核，共2种商品"));

        QVERIFY(unauditCgjh(cj));
        // The cancel also deletes the discount's ledger row, leaving no rows at all for the
        // number.
        QCOMPARE(rows(QStringLiteral("jxc_goodslist"), cj), 0);
        QCOMPARE(goodsValue("g_kc,g_pjjj,g_cgpl", "00000000"), QStringLiteral("0/0/0"));
    }

    // Sale: stock out at the current average, profit, the customer's address and last price.
    void saleWorkedExample()
    {
        // A starts with 10 at 5, worth 50.
        goods(QStringLiteral("A"));
        opening(QStringLiteral("A"), QStringLiteral("2016-11-01"), 10, 5);
        // The second argument is the customer's address, which the ledger row copies below.
        customer(QStringLiteral("300001"), QStringLiteral("北京路1号"));
        const QString xs = QStringLiteral("XS16110310001");
        // Due 32 and paid 30 leave 2 owing from customer 300001.
        sale(xs, QStringLiteral("300001"), QStringLiteral("2016-11-03"), 32, 30);
        // A sold line of 4 at 8, worth 32.
        saleLine(xs, QStringLiteral("A"), 4, 8, 5);
        // A gift line of 1 unit at price 0; its text argument is appended to the goods name.
        saleLine(xs, QStringLiteral("A"), 1, 0, 5, QStringLiteral("(赠品)"));
        // An older quote of 9 for this customer and goods, dated well before the sale and entered
        // by another operator.
        db::runSql(QStringLiteral("insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name) "
                                  "values ('A','300001',9,'报价','2016-01-01','boss')"));
        QCOMPARE(auditDocument(QStringLiteral("XS"), xs), AuditResult::Posted);

        const QString first = QStringLiteral("select %1 from jxc_goodslist where gl_djh=? order by id LIMIT 1");
        // The cost is 4 × A's average of 5 = 20, and the profit is 32 − 20 = 12.
        QCOMPARE(row(first.arg("gl_flag,gl_sl,gl_zje,gl_lr,gl_zcb,gl_cbj"), {xs}),
                 QStringLiteral("xs/4/32/12/20/5"));
        // After the sold line A has 10 − 4 = 6 left, worth 6 × 5 = 30, and ck_name holds the
        // customer's address.
        QCOMPARE(row(first.arg("gl_kc,gl_pjjj,gl_kczje,ck_name"), {xs}),
                 QStringLiteral("6/5/30/北京路1号"));
        // The last ledger row is the gift line, whose name carries the appended text.
        QCOMPARE(value(QStringLiteral("select g_name from jxc_goodslist where gl_djh=? order by id desc LIMIT 1"), {xs}),
                 QStringLiteral("商品A(赠品)"));
        // Both lines take stock out, 10 − 4 − 1 = 5, the average stays 5, and the sales count
        // g_xspl counts 2 lines.
        QCOMPARE(goodsValue("g_kc,g_pjjj,g_xspl", "A"), QStringLiteral("5/5/2"));
        // 32 − 30 = 2 is owed, and the party type is kh.
        QCOMPARE(row(QStringLiteral("select k_yfje,k_sfje,k_ljje,k_type from jxc_ysyfk where gl_djh=?"), {xs}),
                 QStringLiteral("32/30/2/kh"));
        // The customer's balance rises by the 2 owed.
        QCOMPARE(value(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='300001'")), QStringLiteral("2"));
        // The sold line sets the quote; the gift line of the same goods leaves it.
        QCOMPARE(row(QStringLiteral("select kb_dj,kb_note,kb_date,a_name from jxc_khbj where kh_sn='300001' and g_sn='A'")),
                 QStringLiteral("8/最近交易价/2016-11-03/boss"));
        // The quote row is updated in place; the audit adds no second row.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_khbj")), QStringLiteral("1"));
        QCOMPARE(lastLog(), QStringLiteral("审核销售单XS16110310001，共2种商品"));

        // The cancel puts back both lines' stock and the count, and removes the 2 from the
        // customer's balance.
        QVERIFY(unauditSpxs(xs));
        QCOMPARE(goodsValue("g_kc,g_pjjj,g_xspl", "A"), QStringLiteral("10/5/0"));
        QCOMPARE(value(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='300001'")), QStringLiteral("0"));
        QCOMPARE(lastLog(), QStringLiteral("取消审核商品销售单：XS16110310001"));
    }

    // Purchase return: negative rows, the average recomputed from the stock value, the
    // supplier's balance lowered; its cancel restores stock, count and average.
    void purchaseReturnWorkedExample()
    {
        // A starts with 10 at 5, worth 50.
        goods(QStringLiteral("A"));
        opening(QStringLiteral("A"), QStringLiteral("2016-11-01"), 10, 5);
        supplier(QStringLiteral("200001"));
        const QString ct = QStringLiteral("CT16110310001");
        // A return's header amounts are negative: −12 due and −10 paid.
        purchaseReturn(ct, QStringLiteral("200001"), QStringLiteral("2016-11-03"), -12, -10);
        // The quantity and price on the line are positive: 2 at 6.
        purchaseReturnLine(ct, QStringLiteral("A"), 2, 6);
        QCOMPARE(auditDocument(QStringLiteral("CT"), ct), AuditResult::Posted);

        // The row is negative, −2 and −12. The stock falls to 8 and its value to 50 − 12 = 38.
        QCOMPARE(row(QStringLiteral("select gl_flag,gl_sl,gl_zje,gl_dj,gl_kc,gl_kczje "
                                      "from jxc_goodslist where gl_djh=?"), {ct}),
                 QStringLiteral("ct/-2/-12/6/8/38"));
        // The average is recomputed as 38 / 8 = 4.75. The purchase count drops to −1, and g_scjj
        // reads 0, so a return does not set the last purchase price.
        QCOMPARE(goodsValue("g_kc,g_pjjj,g_cgpl,g_scjj", "A"), QStringLiteral("8/4.75/-1/0"));
        // Owed: −12 − (−10) = −2.
        QCOMPARE(row(QStringLiteral("select k_yfje,k_sfje,k_ljje from jxc_ysyfk where gl_djh=?"), {ct}),
                 QStringLiteral("-12/-10/-2"));
        // The supplier's balance moves by the −2.
        QCOMPARE(value(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn='200001'")), QStringLiteral("-2"));
        QCOMPARE(lastLog(), QStringLiteral("采购退货单CT16110310001通过审核，共1种商品"));

        QVERIFY(unauditCgth(ct));
        // The cancel restores A's stock to 10 and its average to 5, and brings the purchase count
        // back to 0.
        QCOMPARE(goodsValue("g_kc,g_pjjj,g_cgpl", "A"), QStringLiteral("10/5/0"));
        QCOMPARE(value(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn='200001'")), QStringLiteral("0"));
        QCOMPARE(lastLog(), QStringLiteral("取消审核采购退货单：CT16110310001"));
    }

    // Customer return: negative rows raise the stock at the current average.
    void customerReturnWorkedExample()
    {
        // A starts with 10 at 5, worth 50.
        goods(QStringLiteral("A"));
        opening(QStringLiteral("A"), QStringLiteral("2016-11-01"), 10, 5);
        customer(QStringLiteral("300001"));
        const QString xt = QStringLiteral("XT16110310001");
        // A customer return is due −16 and paid −16, so nothing is owed.
        customerReturn(xt, QStringLiteral("300001"), QStringLiteral("2016-11-03"), -16, -16);
        // 2 units at 8 come back.
        customerReturnLine(xt, QStringLiteral("A"), 2, 8, 5);
        QCOMPARE(auditDocument(QStringLiteral("XT"), xt), AuditResult::Posted);

        // The cost is −2 × 5 = −10 at the current average, the profit is −16 − (−10) = −6, and the
        // stock rises to 12, worth 12 × 5 = 60.
        QCOMPARE(row(QStringLiteral("select gl_flag,gl_sl,gl_zje,gl_lr,gl_zcb,gl_kc,gl_kczje "
                                      "from jxc_goodslist where gl_djh=?"), {xt}),
                 QStringLiteral("xt/-2/-16/-6/-10/12/60"));
        // The average stays 5, and the sales count drops to −1.
        QCOMPARE(goodsValue("g_kc,g_pjjj,g_xspl", "A"), QStringLiteral("12/5/-1"));
        QCOMPARE(row(QStringLiteral("select k_yfje,k_sfje,k_ljje,k_djlx from jxc_ysyfk where gl_djh=?"), {xt}),
                 QStringLiteral("-16/-16/0/XT"));
        QCOMPARE(lastLog(), QStringLiteral("顾客退货单XT16110310001通过审核，共1种商品"));

        // The cancel takes the 2 units out again and puts the count back to 0.
        QVERIFY(unauditXsth(xt));
        QCOMPARE(goodsValue("g_kc,g_pjjj,g_xspl", "A"), QStringLiteral("10/5/0"));
        QCOMPARE(lastLog(), QStringLiteral("取消审核顾客退货单：XT16110310001"));
    }

    // Each row names a setup keyword, read by auditRefusals, and the one message the refused audit
    // must show.
    void auditRefusals_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("text");
        // Any pending stocktaking blocks every audit.
        QTest::newRow("pending stocktaking") << "pd0"
            << "还有未审核的库存盘点单，请先审核库存盘点单，\r\n\r\n在库存盘点单未审核之前不能审核任何单据！";
        // An audited stocktaking dated 2016-11-05 falls after the receipt's date of 2016-11-03.
        QTest::newRow("audited stocktaking") << "pd1"
            << "在单据‘CJ16110310001’之后已做过盘点，\r\n\r\n在盘点日期之前不能审核任何单据！";
        QTest::newRow("goods gone") << "goods" << "单据中的商品“B”已不存在，不能审核！";
        QTest::newRow("supplier gone") << "party" << "单据的供货商“200001”已不存在，不能审核！";
        QTest::newRow("no document") << "none" << "单据‘CJ16110310001’不存在，不能审核！";
    }
    // Each refusal must leave nothing behind: no ledger or party rows, no audited header, and A's
    // stock unchanged.
    void auditRefusals()
    {
        QFETCH(QString, setup);
        QFETCH(QString, text);
        receipt(108, 98, 1);
        // Inserts a stocktaking header dated 2016-11-05, pending for pd0 and audited for pd1.
        if (setup.startsWith(QLatin1String("pd")))
            db::insertRow(QStringLiteral("jxc_kcpd"), {{"gl_djh", "PD16110510001"}, {"pd_rq", "2016-11-05"},
                                                       {"pd_status", setup == QLatin1String("pd1") ? 1 : 0}});
        if (setup == QLatin1String("goods"))
            db::runSql(QStringLiteral("delete from jxc_goods where g_sn='B'"));
        if (setup == QLatin1String("party"))
            db::runSql(QStringLiteral("delete from jxc_ghsxx where ghs_sn='200001'"));
        // Deletes every purchase header, so the number no longer refers to any document.
        if (setup == QLatin1String("none"))
            db::runSql(QStringLiteral("delete from jxc_jhd"));
        QCOMPARE(auditDocument(QStringLiteral("CJ"), cj), AuditResult::Refused);
        QCOMPARE(msg::shownTexts(), QStringList{text});
        // Counts only ledger rows with a document number, so the opening row written by the
        // fixture is not counted.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh<>''")), QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_ysyfk")), QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhd where j_status=1")), QStringLiteral("0"));
        // A's stock is still 10.
        QCOMPARE(goodsValue("g_kc", "A"), QStringLiteral("10"));
        // Posting straight away refuses the same way, leaving nothing.
        if (setup == QLatin1String("goods") || setup == QLatin1String("party")) {
            // For a missing goods or supplier record, calling auditCgjh directly throws
            // AuditRefusal before any party row is written.
            QVERIFY_THROWS_EXCEPTION(AuditRefusal, auditCgjh(cj));
            QCOMPARE(value(QStringLiteral("select count(*) from jxc_ysyfk")), QStringLiteral("0"));
        }
    }

    // Sales short of stock: a refusal with cs_kc off, a question with it on.
    void saleShortOfStock()
    {
        goods(QStringLiteral("A"));
        // A has only 3 units, and the line below sells 4.
        opening(QStringLiteral("A"), QStringLiteral("2016-11-01"), 3, 5);
        customer(QStringLiteral("300001"));
        const QString xs = QStringLiteral("XS16110310001");
        sale(xs, QStringLiteral("300001"), QStringLiteral("2016-11-03"), 32, 32);
        saleLine(xs, QStringLiteral("A"), 4, 8, 5);

        // With cs_kc "False", negative stock is refused outright and no question is asked.
        SysPara.cs_kc = QStringLiteral("False");
        QCOMPARE(auditDocument(QStringLiteral("XS"), xs), AuditResult::Refused);
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“A”：不能销售！")});

        // With cs_kc "True" the audit asks instead of refusing.
        SysPara.cs_kc = QStringLiteral("True");
        msg::clearShown();
        // The queued No answers the stock question, so the audit is declined and posts no ledger
        // rows.
        msg::queueAnswer(msg::Answer::No);
        QCOMPARE(auditDocument(QStringLiteral("XS"), xs), AuditResult::Declined);
        QCOMPARE(msg::shownTexts(),
                 QStringList{QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“A”：销售将会出现负库存，是否继续？")});
        QCOMPARE(rows(QStringLiteral("jxc_goodslist"), xs), 0);

        // A Yes to the same question posts the sale.
        msg::queueAnswer(msg::Answer::Yes);
        QCOMPARE(auditDocument(QStringLiteral("XS"), xs), AuditResult::Posted);
        // The stock goes to 3 − 4 = −1, and the average stays at 5.
        QCOMPARE(goodsValue("g_kc,g_pjjj", "A"), QStringLiteral("-1/5"));
    }

    // The prices per base unit and the differences a posting computes are kept to 6
    // places on both backends, so the same documents value the same stock alike: a
    // return that leaves the stock negative values it at its own price per base unit.
    void computedFiguresAtSixPlaces()
    {
        // Amounts are rounded to 4 places, which explains the 0.2089 and −64.3437 read back below.
        amountDecimals = 4;
        // Negative stock is allowed after a question, and each audit below queues a Yes for that
        // question.
        SysPara.cs_kc = QStringLiteral("True");
        goods(QStringLiteral("A"));
        // The opening stock is 4 at 5.3749.
        opening(QStringLiteral("A"), QStringLiteral("2016-11-01"), 4, 5.3749);
        supplier(QStringLiteral("200001"));
        const QString ct = QStringLiteral("CT16110310001");
        // 26 × 2.5069 = 65.1794, so the due amount equals the line total.
        purchaseReturn(ct, QStringLiteral("200001"), QStringLiteral("2016-11-03"), -65.1794, 0);
        // 26 cartons of factor 12 are 312 base units. Returning them from a stock of 4 leaves
        // −308.
        purchaseReturnLine(ct, QStringLiteral("A"), 26, 2.5069, 12);
        msg::queueAnswer(msg::Answer::Yes);
        QCOMPARE(auditDocument(QStringLiteral("CT"), ct), AuditResult::Posted);
        // 2.5069 / 12 = 0.20890833..; -308 * 0.208908 = -64.343664
        QCOMPARE(row(QStringLiteral("select gl_dj,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where gl_djh=?"), {ct}),
                 QStringLiteral("0.208908/-308/0.2089/-64.3437"));

        // A sale in units of 3 at a cost of 1 (a third per piece), with a profit of
        // 0.3 - 0.1 that binary arithmetic does not give exactly.
        customer(QStringLiteral("300001"));
        const QString xs = QStringLiteral("XS16110410001");
        sale(xs, QStringLiteral("300001"), QStringLiteral("2016-11-04"), 0.3, 0.3);
        saleLine(xs, QStringLiteral("A"), 0.1, 3, 1, QString(), 3);
        msg::queueAnswer(msg::Answer::Yes);
        QCOMPARE(auditDocument(QStringLiteral("XS"), xs), AuditResult::Posted);
        // The price of 3 for a unit of 3 is 1 per piece. The cost of 1 per unit of 3 is 1 / 3 per
        // piece, stored to 6 places as 0.333333.
        QCOMPARE(row(QStringLiteral("select gl_dj,gl_cbj from jxc_goodslist where gl_djh=?"), {xs}),
                 QStringLiteral("1/0.333333"));
        // An exact SQL equality with 0.2 matches only if the stored profit carries no binary
        // rounding error.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=? and gl_lr=0.2"), {xs}),
                 QStringLiteral("1"));
    }

    // Two lines of one goods item: the second moves the average on from the first.
    void twoLinesOfOneGoods()
    {
        // The base receipt of A 10 at 6 and B 2 cartons of factor 12 at 24.
        receipt(108, 108, 1);
        // Adds a second line of A, 5 at 8, to the same receipt.
        purchaseLine(cj, QStringLiteral("A"), 5, 8);
        QCOMPARE(auditDocument(QStringLiteral("CJ"), cj), AuditResult::Posted);
        const QString rowsOfA = QStringLiteral("select gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje from jxc_goodslist "
                                               "where g_sn='A' and gl_djh=? order by id");
        // A's first row: before it, 10 units worth 50; after it, 20 worth 110 at 5.5.
        QCOMPARE(row(rowsOfA + QStringLiteral(" LIMIT 1"), {cj}), QStringLiteral("20/5.5/110/10/50"));
        // A's second row starts from the first row's 20 units worth 110. It adds 5 × 8 = 40,
        // giving 25 units worth 150 at an average of 6.
        QCOMPARE(row(rowsOfA + QStringLiteral(" desc LIMIT 1"), {cj}), QStringLiteral("25/6/150/20/110"));
        // A's purchase count rises once per line, to 2.
        QCOMPARE(goodsValue("g_kc,g_pjjj,g_cgpl", "A"), QStringLiteral("25/6/2"));
        // The log counts lines, 3 here, so A is counted twice.
        QCOMPARE(lastLog(), QStringLiteral("进货单CJ16110310001通过审核，共3种商品"));
        // One cancel undoes both of A's lines together.
        QVERIFY(unauditCgjh(cj));
        QCOMPARE(goodsValue("g_kc,g_pjjj,g_cgpl", "A"), QStringLiteral("10/5/0"));
    }

    // Each refusal of a cancel also holds the conditions of every later one, so the text
    // shown proves the order: right, other auditor, stocktaking barrier, stock.
    void cancelRefusalsInOrder_data()
    {
        // A stocktaking ledger row dated after the receipt is the barrier.
        QTest::addColumn<QString>("clerkRights");   // cggl of the current operator's role
        QTest::addColumn<QString>("checker");
        QTest::addColumn<QString>("checkerRights");
        QTest::addColumn<bool>("barrier");
        QTest::addColumn<QString>("text");
        // This refusal appears only when every earlier check passes.
        const QString stock = QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“A”：不能出库！");
        const QString barrier = QStringLiteral("在此单据‘CJ16110310001’之后已做过库存盘点单，\r\n\r\n"
                                               "在库存盘点单之前的单据不能取消审核！");
        // The clerk's cggl of "10" fails the right check, whereas every row with "11" gets past
        // it.
        QTest::newRow("right") << "10" << "other" << "0" << true << "您没有取消审核采购进货单的权限！";
        // The checker is another operator whose cggl of "0" does not let others cancel.
        QTest::newRow("other auditor") << "11" << "other" << "0" << true
                                       << "单据：CJ16110310001，的审核人：other\r\n\r\n不允许其他人取消审核！";
        // The checker's cggl of "000000000001" lets others cancel, so the next check, the
        // stocktaking barrier, is the one that refuses.
        QTest::newRow("auditor lets others") << "11" << "other" << "000000000001" << true << barrier;
        // The clerk is the checker, so the auditor check passes and the barrier still refuses.
        QTest::newRow("barrier") << "11" << "clerk" << "0" << true << barrier;
        // Without the barrier, only the stock check remains.
        QTest::newRow("stock") << "11" << "clerk" << "0" << false << stock;
    }
    // Whichever refusal occurs, the cancel returns false, leaves unChkResult empty, and keeps both
    // rows and the audited status.
    void cancelRefusalsInOrder()
    {
        QFETCH(QString, clerkRights);
        QFETCH(QString, checker);
        QFETCH(QString, checkerRights);
        QFETCH(bool, barrier);
        QFETCH(QString, text);
        receipt(108, 98, 1);
        // The receipt is audited by admin first; the checker is then overwritten below.
        QCOMPARE(auditDocument(QStringLiteral("CJ"), cj), AuditResult::Posted);
        // The clerk's role and the checker's role differ only in their cggl column, taken from the
        // data row.
        db::insertRow(QStringLiteral("jxc_role"), {{"r_sn", "100002"}, {"cggl", clerkRights}});
        db::insertRow(QStringLiteral("jxc_role"), {{"r_sn", "100003"}, {"cggl", checkerRights}});
        db::insertRow(QStringLiteral("jxc_admin"), {{"a_name", "clerk"}, {"r_sn", "100002"}});
        db::insertRow(QStringLiteral("jxc_admin"), {{"a_name", "other"}, {"r_sn", "100003"}});
        // Every receipt header gets the data row's checker.
        db::runSql(QStringLiteral("update jxc_jhd set j_checker=?"), {checker});
        // The cancel runs as clerk, under role 100002.
        curAdmin = QStringLiteral("clerk");
        curRole = QStringLiteral("100002");
        // A stocktaking ledger row of the same date, written after the receipt's rows, is enough
        // to block the cancel.
        if (barrier)
            ledgerRow(QStringLiteral("pd"), QStringLiteral("PD16110310001"), QStringLiteral("2016-11-03"), QStringLiteral("A"), 0, 0, 0);
        // A's stock is forced to 5, so taking back the receipt's 10 units would leave −5.
        db::runSql(QStringLiteral("update jxc_goods set g_kc=5 where g_sn='A'"));
        // Negative stock is refused, so the stock check refuses instead of asking.
        SysPara.cs_kc = QStringLiteral("False");
        msg::clearShown();

        QVERIFY(!unauditCgjh(cj));
        QCOMPARE(msg::shownTexts(), QStringList{text});
        QCOMPARE(unChkResult, QString());
        QCOMPARE(rows(QStringLiteral("jxc_goodslist"), cj), 2);
        QCOMPARE(rows(QStringLiteral("jxc_ysyfk"), cj), 1);
        QCOMPARE(value(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {cj}), QStringLiteral("1"));
    }

    // A document that is not (or no longer) audited is refused, not half taken back.
    void cancelOfAPendingDocument()
    {
        receipt(108, 98, 1);
        // The receipt was never audited, so the cancel refuses with a message and changes nothing.
        QVERIFY(!unauditCgjh(cj));
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("单据：CJ16110310001，不是已审核的单据，不能取消审核！")});
        // A cancel by number also returns false for a number under which nothing was created.
        QVERIFY(!unauditByNumber(QStringLiteral("QC00000000001")));
    }

    // Another operator's draft of a number that is already audited, chosen on the pending
    // page: it is audited as itself under a fresh number of its date.
    void chosenDraftBesideAnAuditedHeader()
    {
        // The receipt is audited under cj first, so that number already has ledger rows.
        receipt(108, 98, 1);
        QCOMPARE(auditDocument(QStringLiteral("CJ"), cj), AuditResult::Posted);
        // Inserts a second, pending header under the same number for operator 李四, with 12 due and
        // paid.
        const qint64 draft = db::insertRow(QStringLiteral("jxc_jhd"),
                                           {{"gl_djh", cj}, {"ghs_sn", "200001"}, {"j_jhrq", "2016-11-03"}, {"j_yfje", 12},
                                            {"j_sfje", 12}, {"a_name", "李四"}, {"j_status", 0}, {"j_jsfs", 1}, {"j_yhje", 0}});
        // Its only line is 2 of A at 6.
        db::insertRow(QStringLiteral("jxc_jhsp"), {{"gl_djh", cj}, {"g_sn", "A"}, {"jh_sl", 2}, {"jh_dj", 6}, {"jh_zje", 12},
                                                   {"jh_zsl", 2}, {"g_zhxs", 1}, {"a_name", "李四"}});
        AuditValues v;
        // headerId picks this exact header out of the two that share the number.
        v.headerId = draft;
        v.note = QStringLiteral("李四");
        // The audit gives the draft a new number instead of refusing it or posting it under cj.
        QCOMPARE(auditDocument(QStringLiteral("CJ"), cj, v), AuditResult::Posted);
        // Reads back the number the draft now carries.
        const QString moved = value(QStringLiteral("select gl_djh from jxc_jhd where id=?"), {draft});
        QVERIFY(moved != cj);
        // The draft is audited, and the note from the audit values is stored on it.
        QCOMPARE(row(QStringLiteral("select j_status,j_note from jxc_jhd where id=?"), {draft}), QStringLiteral("1/李四"));
        // One ledger row is posted under the new number, and the original receipt's two rows under
        // cj stay as they were.
        QCOMPARE(rows(QStringLiteral("jxc_goodslist"), moved), 1);
        QCOMPARE(rows(QStringLiteral("jxc_goodslist"), cj), 2);
    }

    // A write failure partway through the posting must undo every write the audit had already
    // made.
    void failureInTheMiddleLeavesNothing()
    {
        receipt(108, 98, 1);
        // Keeps the log count, so the test can show that the failed audit wrote no log entry.
        const QString logs = value(QStringLiteral("select count(*) from jxc_log"));
        // From here on every update of goods B fails, so the posting breaks when it reaches B's
        // line.
        breakGoodsB();
        // The database error reaches the caller as DbError rather than being turned into an
        // AuditResult.
        QVERIFY_THROWS_EXCEPTION(DbError, auditDocument(QStringLiteral("CJ"), cj));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh<>''")), QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_ysyfk")), QStringLiteral("0"));
        // The header stays pending and no line has its id2 set.
        QCOMPARE(value(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {cj}), QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where id2=id")), QStringLiteral("0"));
        // A's stock, average and count are unchanged, although A's line may have been processed
        // before B's.
        QCOMPARE(goodsValue("g_kc,g_pjjj,g_cgpl", "A"), QStringLiteral("10/5/0"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_log")), logs);
    }

    // A failure partway through a cancel keeps the document fully audited.
    void failureInTheMiddleOfACancel()
    {
        receipt(108, 98, 1);
        QCOMPARE(auditDocument(QStringLiteral("CJ"), cj), AuditResult::Posted);
        breakGoodsB();
        // Updating B fails while the receipt is being taken back.
        QVERIFY_THROWS_EXCEPTION(DbError, unauditCgjh(cj));
        // The result stays empty; it is set to "ok" only after a completed cancel.
        QCOMPARE(unChkResult, QString());
        QCOMPARE(rows(QStringLiteral("jxc_goodslist"), cj), 2);
        QCOMPARE(rows(QStringLiteral("jxc_ysyfk"), cj), 1);
        QCOMPARE(value(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {cj}), QStringLiteral("1"));
        // A keeps the figures of the audit: 20 units at 5.5, counted once.
        QCOMPARE(goodsValue("g_kc,g_pjjj,g_cgpl", "A"), QStringLiteral("20/5.5/1"));
        QCOMPARE(value(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn='200001'")), QStringLiteral("10"));
    }
};

// Generates main(), which runs every private slot in turn with init() before each.
QTEST_MAIN(TestAudit)
#include "tst_audit.moc"
