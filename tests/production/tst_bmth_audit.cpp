// Department returns without the window: the audit of a return against its issue lines
// (returned quantity, ledger row, stock, the refusals that keep an issue line within what
// was issued), "取消退回", "整单退回" and the fourth page's lists.

#include "core/database/db.h"
#include "core/posting/audit.h"
#include "core/posting/unaudit.h"
#include "core/session/session.h"
#include "platform/system/messages.h"
#include "production/bmthentry.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QtTest>

using namespace stockfixture;
namespace bmth = production::bmth;

namespace {

const QString ly = QStringLiteral("LY16110210001");
const QString lt = QStringLiteral("LT16110310001");
const QString lt2 = QStringLiteral("LT16110310002");

QString goodsRow(const QString &sn) { return row(QStringLiteral("select g_kc from jxc_goods where g_sn=?"), {sn}); }
QString issueLine(qint64 id)
{
    return row(QStringLiteral("select ly_sl,ly_hhsl,ly_qxsl from jxc_bmlysp where id=?"), {id});
}
QString ledger(const QString &number)
{
    return rows(QStringLiteral("select gl_flag,g_sn,gl_sl,gl_sysl,gl_zje,id2 from jxc_goodslist where gl_djh=? order by id"),
                {number});
}
int ledgerRows(const QString &number)
{
    return value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {number}).toInt();
}
QString lastLog() { return value(QStringLiteral("select log_note from jxc_log order by id desc LIMIT 1")); }
void audit(const QString &kind, const QString &number)
{
    QCOMPARE(auditDocument(kind, number), AuditResult::Posted);
}
// The fourth page's row of the issue: issued, returned, remaining (base units); empty when
// it is not listed.
QString pendingIssue(const QString &number, const QString &dept = QStringLiteral("-1"))
{
    const bmth::Sql s = bmth::pendingIssuesSql(QDate(2016, 11, 1), QDate(2016, 11, 3), QString(), dept);
    const RowSet r = db::readRows(s.text, s.params);
    for (int i = 0; i < r.rowCount(); ++i)
        if (r.text(i, QStringLiteral("gl_djh")) == number)
            return r.text(i, QStringLiteral("zsl")) + QLatin1Char('/') + r.text(i, QStringLiteral("hhsl")) + QLatin1Char('/') +
                   r.text(i, QStringLiteral("dtsl"));
    return QString();
}

} // namespace

class TestBmthAudit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        freshSession();
        department(QStringLiteral("01"));
        department(QStringLiteral("02"));
        goods(QStringLiteral("G"));
        opening(QStringLiteral("G"), QStringLiteral("2016-11-01"), 100, 2);
        goods(QStringLiteral("H"));
        opening(QStringLiteral("H"), QStringLiteral("2016-11-01"), 100, 3);
        db::runSql(QStringLiteral("update jxc_goods set g_jy=0"));
        msg::clearShown();
    }

    void returnOfPartOfAnIssueLine();
    void returnOfACarton();
    void consumedThenReturnCancelled();
    void wholeIssue();
    void wholeIssueRefusesASecondLine();
    void auditRefusals_data();
    void auditRefusals();
    void remainderLeavesOutTheConsumed();
    void settledToTheLastDigit();

private:
    // An audited issue of department 01 with one line; returns the line's id.
    qint64 issue(double qty, double price, double factor = 1)
    {
        departmentDoc(ly, QStringLiteral("01"), QStringLiteral("2016-11-02"));
        const qint64 id = departmentLine(ly, QStringLiteral("G"), qty, price, factor);
        audit(QStringLiteral("LY"), ly);
        return id;
    }
    static qint64 returnLine(const QString &number, qint64 issueLine, double qty, double price, double factor = 1)
    {
        if (value(QStringLiteral("select count(*) from jxc_bmlyd where gl_djh=?"), {number}) == QLatin1String("0"))
            departmentDoc(number, QStringLiteral("01"), QStringLiteral("2016-11-03"));
        return departmentLine(number, QStringLiteral("G"), qty, price, factor, issueLine, ly);
    }
};

// 4 of 10 come back: the issue line has returned 4, the ledger a row of -4 (4 unsigned),
// the stock 4 more, and 6 stay out.
void TestBmthAudit::returnOfPartOfAnIssueLine()
{
    const qint64 id = issue(10, 2);
    QCOMPARE(goodsRow(QStringLiteral("G")), QStringLiteral("90"));
    returnLine(lt, id, 4, 2);
    audit(QStringLiteral("LT"), lt);
    QCOMPARE(issueLine(id), QStringLiteral("10/4/0"));
    QCOMPARE(ledger(lt), QStringLiteral("lt:G:-4:4:-8:") + QString::number(id));
    QCOMPARE(goodsRow(QStringLiteral("G")), QStringLiteral("94"));
    QCOMPARE(pendingIssue(ly), QStringLiteral("10/4/6"));
    QCOMPARE(bmth::remainder(id), 6.0);
}

// One carton of twelve back from two: -12 in the ledger, one carton returned on the line.
void TestBmthAudit::returnOfACarton()
{
    const qint64 id = issue(2, 24, 12);
    returnLine(lt, id, 1, 24, 12);
    audit(QStringLiteral("LT"), lt);
    QCOMPARE(ledger(lt), QStringLiteral("lt:G:-12:12:-24:") + QString::number(id));
    QCOMPARE(issueLine(id), QStringLiteral("2/1/0"));
    QCOMPARE(pendingIssue(ly), QStringLiteral("24/12/12"));
    QCOMPARE(goodsRow(QStringLiteral("G")), QStringLiteral("88"));
}

// "取消退回" declares the rest consumed: no ledger row, logged, the issue leaves the list.
// Cancelling the return's audit afterwards takes back the returned quantity only, so the
// line is out again by what was returned.
void TestBmthAudit::consumedThenReturnCancelled()
{
    const qint64 id = issue(2, 24, 12);
    returnLine(lt, id, 1, 24, 12);
    audit(QStringLiteral("LT"), lt);
    const int ledgerBefore = value(QStringLiteral("select count(*) from jxc_goodslist")).toInt();

    QCOMPARE(bmth::declareConsumed(ly), 1);
    QCOMPARE(issueLine(id), QStringLiteral("2/1/1"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist")).toInt(), ledgerBefore);
    QCOMPARE(goodsRow(QStringLiteral("G")), QStringLiteral("88"));
    QVERIFY(lastLog().contains(ly));
    QVERIFY(lastLog().contains(QStringLiteral("取消退回")));
    QCOMPARE(pendingIssue(ly), QString());
    // Nothing left to declare: nothing changes, nothing is logged.
    const QString log = lastLog();
    QCOMPARE(bmth::declareConsumed(ly), 0);
    QCOMPARE(lastLog(), log);

    QVERIFY(unauditBmth(lt));
    QCOMPARE(issueLine(id), QStringLiteral("2/0/1"));
    QCOMPARE(pendingIssue(ly), QStringLiteral("24/0/24"));
    QCOMPARE(bmth::remainder(id), 1.0);
}

// The window's "整单退回" replaces the operator's lines with one line per outstanding issue
// line, its remainder at the issue's cost, amounts at 2 places; the picker's keeps the
// lines there and leaves the amounts as they come.
void TestBmthAudit::wholeIssue()
{
    departmentDoc(ly, QStringLiteral("01"), QStringLiteral("2016-11-02"));
    const qint64 a = departmentLine(ly, QStringLiteral("G"), 5, 2);
    const qint64 b = departmentLine(ly, QStringLiteral("G"), 3, 2);
    const qint64 c = departmentLine(ly, QStringLiteral("H"), 3, 0.3333, 12);
    audit(QStringLiteral("LY"), ly);
    db::runSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=2 where id=?"), {a});
    db::runSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=3 where id=?"), {b});
    db::runSql(QStringLiteral("update jxc_bmlysp set g_sptm='BOX',dw_name='箱' where id=?"), {c});

    // An earlier line of the operator's goes; another operator's line stays.
    departmentLine(lt, QStringLiteral("H"), 1, 1);
    db::insertRow(QStringLiteral("jxc_bmlysp"), {{"gl_djh", lt}, {"g_sn", "H"}, {"ly_sl", 1}, {"ly_flag", -1}, {"a_name", "other"},
                                                 {"ly_hhsl", 0}, {"ly_qxsl", 0}, {"id2", 0}});
    QCOMPARE(bmth::returnWholeIssue(lt, ly, true, true), QString());
    const QString cols = QStringLiteral("select g_sn,ly_sl,ly_dj,ly_zje,ly_flag,a_name,ly_hhsl,ly_qxsl,gl_djh2,id2,g_zhxs,ly_zsl,"
                                        "dw_name,g_sptm from jxc_bmlysp where gl_djh=? and a_name=? order by id");
    QCOMPARE(rows(cols, {lt, curAdmin}),
             QStringLiteral("G:3:2:6:-1:") + curAdmin + QStringLiteral(":0:0:") + ly + QLatin1Char(':') + QString::number(a) +
                 QStringLiteral(":1:3::/H:3:0.3333:1:-1:") + curAdmin + QStringLiteral(":0:0:") + ly + QLatin1Char(':') +
                 QString::number(c) + QStringLiteral(":12:36:箱:BOX"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_bmlysp where gl_djh=? and a_name='other'"), {lt}),
             QStringLiteral("1"));

    // The picker's, into another return: the amount as it comes.
    QCOMPARE(bmth::returnWholeIssue(lt2, ly, false, false), QString());
    QCOMPARE(value(QStringLiteral("select ly_zje from jxc_bmlysp where gl_djh=? and g_sn='H'"), {lt2}).toDouble(), 0.9999);
}

// A return holds one line per issue line: "整单退回" over a line already collected is
// refused and writes nothing.
void TestBmthAudit::wholeIssueRefusesASecondLine()
{
    const qint64 id = issue(10, 2);
    db::insertRow(QStringLiteral("jxc_bmlysp"), {{"gl_djh", lt}, {"g_sn", "G"}, {"ly_sl", 1}, {"ly_flag", -1}, {"a_name", "other"},
                                                 {"ly_hhsl", 0}, {"ly_qxsl", 0}, {"id2", id}, {"gl_djh2", ly}});
    returnLine(lt2, id, 2, 2);
    const QString text = bmth::returnWholeIssue(lt, ly, true, true);
    QCOMPARE(text, bmth::secondLineText(QStringLiteral("G")));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_bmlysp where gl_djh=?"), {lt}), QStringLiteral("1"));
    // The picker's keeps the lines there: the operator's own line blocks it too.
    QCOMPARE(bmth::returnWholeIssue(lt2, ly, false, false), bmth::secondLineText(QStringLiteral("G")));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_bmlysp where gl_djh=?"), {lt2}), QStringLiteral("1"));
    QVERIFY(bmth::holdsIssueLine(lt2, id));
    QVERIFY(!bmth::holdsIssueLine(lt2, id, value(QStringLiteral("select id from jxc_bmlysp where gl_djh=?"), {lt2}).toLongLong()));
}

// Returns the audit refuses, posting nothing: two lines for one issue line, more than is
// still out (two pending returns each within the bound), an issue no longer audited.
void TestBmthAudit::auditRefusals_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::newRow("two lines for one issue line") << QStringLiteral("twice");
    QTest::newRow("second pending return exceeds") << QStringLiteral("over");
    QTest::newRow("consumed counts") << QStringLiteral("consumed");
    QTest::newRow("issue no longer audited") << QStringLiteral("unaudited");
    QTest::newRow("issue line gone") << QStringLiteral("gone");
    QTest::newRow("issue gone") << QStringLiteral("issue gone");
}

void TestBmthAudit::auditRefusals()
{
    QFETCH(QString, refusal);
    const qint64 id = issue(10, 2);
    QString text;
    if (refusal == QLatin1String("twice")) {
        returnLine(lt, id, 2, 2);
        returnLine(lt, id, 3, 2);
        text = QStringLiteral("退回单中商品“G”有两行退回同一领用明细，请删除其中一行后再审核！");
    } else if (refusal == QLatin1String("over") || refusal == QLatin1String("consumed")) {
        // Both entered within 10; the first audited takes 6.
        returnLine(lt2, id, 6, 2);
        returnLine(lt, id, 5, 2);
        if (refusal == QLatin1String("over"))
            audit(QStringLiteral("LT"), lt2);
        else
            db::runSql(QStringLiteral("update jxc_bmlysp set ly_qxsl=6 where id=?"), {id});
        text = QStringLiteral("退回单中商品“G”的退回数量超过领用单“") + ly + QStringLiteral("”的剩余数量4，不能审核！");
    } else if (refusal == QLatin1String("unaudited")) {
        returnLine(lt, id, 2, 2);
        db::runSql(QStringLiteral("update jxc_bmlyd set ly_status=0 where gl_djh=?"), {ly});
        text = QStringLiteral("退回单中商品“G”的领用单“") + ly + QStringLiteral("”已不是审核状态，不能审核！");
    } else if (refusal == QLatin1String("gone")) {
        returnLine(lt, id, 2, 2);
        db::runSql(QStringLiteral("delete from jxc_bmlysp where id=?"), {id});
        text = QStringLiteral("退回单中商品“G”的领用单“") + ly + QStringLiteral("”已不是审核状态，不能审核！");
    } else {
        // As a closing that let the return stay left it: the issue is not there to be audited.
        returnLine(lt, id, 2, 2);
        db::runSql(QStringLiteral("delete from jxc_bmlysp where gl_djh=?"), {ly});
        db::runSql(QStringLiteral("delete from jxc_bmlyd where gl_djh=?"), {ly});
        text = QStringLiteral("退回单中商品“G”的领用单“") + ly + QStringLiteral("”已不存在，不能审核！");
    }
    const QString stock = goodsRow(QStringLiteral("G"));
    const QString line = issueLine(id);
    msg::clearShown();
    QCOMPARE(auditDocument(QStringLiteral("LT"), lt), AuditResult::Refused);
    QCOMPARE(msg::shownTexts(), QStringList{text});
    QCOMPARE(ledgerRows(lt), 0);
    QCOMPARE(goodsRow(QStringLiteral("G")), stock);
    QCOMPARE(issueLine(id), line);
    QCOMPARE(value(QStringLiteral("select ly_status from jxc_bmlyd where gl_djh=?"), {lt}), QStringLiteral("0"));
}

// The remainder proposed and bounded leaves out what was declared consumed; lines of other
// departments, pending issues and returns are not outstanding issue lines.
void TestBmthAudit::remainderLeavesOutTheConsumed()
{
    const qint64 id = issue(10, 2);
    db::runSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=4,ly_qxsl=1 where id=?"), {id});
    QCOMPARE(bmth::remainder(id), 5.0);
    RowSet r = bmth::outstandingLines(QStringLiteral("01"));
    QCOMPARE(r.rowCount(), 1);
    QCOMPARE(r.text(0, QStringLiteral("id")), QString::number(id));
    QCOMPARE(r.number(0, QStringLiteral("sysl")), 5.0);
    QCOMPARE(bmth::outstandingLines(QStringLiteral("02")).rowCount(), 0);
    QCOMPARE(bmth::outstandingLines(QStringLiteral("01"), QStringLiteral("X")).rowCount(), 0);
    // A pending issue and a return are never listed.
    departmentDoc(QStringLiteral("LY16110310009"), QStringLiteral("01"), QStringLiteral("2016-11-03"));
    departmentLine(QStringLiteral("LY16110310009"), QStringLiteral("G"), 3, 2);
    returnLine(lt, id, 1, 2);
    QCOMPARE(bmth::outstandingLines(QStringLiteral("01")).rowCount(), 1);
    // Settled lines go.
    db::runSql(QStringLiteral("update jxc_bmlysp set ly_qxsl=6 where id=?"), {id});
    QCOMPARE(bmth::outstandingLines(QStringLiteral("01")).rowCount(), 0);
    QCOMPARE(pendingIssue(ly), QString());
}

// Returns of 0.1 and 0.7 settle an issue line of 0.8 on both backends: in doubles the
// returned quantity would be 0.7999999999999999 and the line would stay out by a tail.
void TestBmthAudit::settledToTheLastDigit()
{
    const qint64 id = issue(0.8, 2);
    returnLine(lt, id, 0.1, 2);
    audit(QStringLiteral("LT"), lt);
    returnLine(lt2, id, 0.7, 2);
    audit(QStringLiteral("LT"), lt2);
    QCOMPARE(issueLine(id), QStringLiteral("0.8/0.8/0"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_bmlysp where id=? and ly_hhsl=0.8"), {id}), QStringLiteral("1"));
    QCOMPARE(bmth::outstandingLines(QStringLiteral("01")).rowCount(), 0);
    QCOMPARE(pendingIssue(ly), QString());
    QVERIFY(unauditBmth(lt2));
    QCOMPARE(issueLine(id), QStringLiteral("0.8/0.1/0"));
    QCOMPARE(bmth::outstandingLines(QStringLiteral("01")).rowCount(), 1);
}

QTEST_MAIN(TestBmthAudit)
#include "tst_bmth_audit.moc"
