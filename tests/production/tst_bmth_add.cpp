// The department return picker and line dialog, driven through the return window: the
// lists hold the chosen department's outstanding issue lines; the dialog proposes and
// bounds what is still out and keeps the issue line's unit, factor, barcode and cost; the
// quick add takes the whole remainder; the copy writes return lines pointing back at
// their issue lines; "整单退回" returns the rest of one issue unrounded; one issue line is
// collected at most once per return; no department, no picker.

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/posting/audit.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "docframe/docpending.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "production/bmth.h"
#include "production/bmth_add.h"
#include "production/bmth_sele.h"
#include "production/bmthentry.h"
#include "tests/common/modal.h"
#include "tests/common/pickerinput.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/production/prodtest.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using stockfixture::row;
using stockfixture::rows;
using stockfixture::value;

namespace {

const QString kIssue = QStringLiteral("LY16110300001");
const QString kOther = QStringLiteral("LY16110300002");

// An issue line's returned and consumed quantities, as returns and "取消退回" left them.
void setTracking(qint64 issueLine, double returned, double consumed)
{
    db::runSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=?,ly_qxsl=? where id=?"), {returned, consumed, issueLine});
}

// The operator's basket, "goods:qty:price:amount:factor:baseqty:unit:barcode:issueline:issue".
QString basket()
{
    return rows(QStringLiteral("select g_sn,ts_sl,ts_dj,ts_zje,g_zhxs,ts_zsl,dw_name,g_sptm,ghs_sn,t_zp from jxc_tempspxf "
                               "where a_name=? order by id"),
                {curAdmin});
}

// The return lines of a number, "goods:qty:price:amount:factor:baseqty:unit:barcode:flag:issueline:issue".
QString returnLines(const QString &number)
{
    return rows(QStringLiteral("select g_sn,ly_sl,ly_dj,ly_zje,g_zhxs,ly_zsl,dw_name,g_sptm,ly_flag,id2,gl_djh2 "
                               "from jxc_bmlysp where gl_djh=? order by id"),
                {number});
}

// The list row of that issue line.
void focusLine(DataGrid *g, qint64 issueLine)
{
    for (int i = 0; i < g->rowCount(); ++i)
        if (g->text(i, QStringLiteral("id")) == QString::number(issueLine)) {
            g->setCurrentRow(i);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("issue line not listed: %1").arg(issueLine)));
}

void selectLines(DataGrid *g, const QList<qint64> &issueLines)
{
    QStringList ids;
    for (qint64 id : issueLines)
        ids << QString::number(id);
    pickerinput::selectRows(g, ids, QStringLiteral("id"));
}

} // namespace

class TestBmthAdd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        prodtest::freshSession();
        SysPara.cs_zjews = QStringLiteral("False");
        SysPara.cs_tmzdsc = QStringLiteral("False");
        SysPara.cs_hcj = QStringLiteral("False");
        SysPara.cs_possk = QStringLiteral("True");
        for (const char *d : {"01", "02"})
            stockfixture::department(QString::fromLatin1(d));
        for (const char *g : {"A", "B", "C"}) {
            stockfixture::goods(QString::fromLatin1(g));
            stockfixture::opening(QString::fromLatin1(g), QStringLiteral("2016-11-01"), 100, 2);
        }
        db::runSql(QStringLiteral("update jxc_goods set g_jy=0"));
    }
    void cleanup()
    {
        modules::reset();
        addMode.clear();
        seleMode.clear();
        curGoodsSn.clear();
        msg::clearShown();
    }

    void listsTheDepartmentsOutstandingIssueLines();
    void dialogProposesAndBoundsTheRemainder_data();
    void dialogProposesAndBoundsTheRemainder();
    void cartonKeepsUnitFactorBarcodeAndCost();
    void quickAddTakesTheWholeRemainder();
    void secondLineForOneIssueLineIsRefused_data();
    void secondLineForOneIssueLineIsRefused();
    void wholeIssueKeepsTheLinesUnrounded();
    void wholeIssueOfASearchedLine();
    void pendingReturnTakesItsOwnDepartment();
    void noPickerWithoutADepartment();

private:
    // An audited issue of department 01 (or dept) with lines of (goods, qty, cost, factor).
    static QList<qint64> auditedIssue(const QString &number, const QList<std::tuple<QString, double, double, double>> &lines,
                                      const QString &dept = QStringLiteral("01"))
    {
        stockfixture::departmentDoc(number, dept, QStringLiteral("2016-11-02"));
        QList<qint64> ids;
        for (const auto &[goods, qty, cost, factor] : lines)
            ids << stockfixture::departmentLine(number, goods, qty, cost, factor);
        if (auditDocument(QStringLiteral("LY"), number) != AuditResult::Posted)
            qWarning("issue not audited");
        return ids;
    }
    // The return window with the department chosen.
    static TF_Bmth *openWindow(const QString &dept = QStringLiteral("01"))
    {
        auto *w = prodtest::openWindow<TF_Bmth>("TF_Bmth");
        QComboBox *c = w->comDept();
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i) == QStringLiteral("部门") + dept)
                c->setCurrentIndex(i);
        return w;
    }
    // F2 on the entry page, act in the picker.
    static void inPicker(TF_Bmth *w, const std::function<void(TF_Bmth_Add *)> &act)
    {
        bool shown = false;
        testenv::whenModal([&](QWidget *d) {
            auto *p = qobject_cast<TF_Bmth_Add *>(d);
            QVERIFY(p);
            shown = true;
            act(p);
            if (p->isVisible())
                p->reject();
        });
        QTest::keyClick(w, Qt::Key_F2);
        QVERIFY(shown);
    }
};

// Issued, partly returned and partly consumed lines of department 01 are listed with what
// was issued and returned; fully returned or consumed lines, pending issues, returns,
// other departments' issues and disabled goods never are; the class tab lists one class.
void TestBmthAdd::listsTheDepartmentsOutstandingIssueLines()
{
    stockfixture::goods(QStringLiteral("D"));
    stockfixture::opening(QStringLiteral("D"), QStringLiteral("2016-11-01"), 100, 2);
    db::runSql(QStringLiteral("update jxc_goods set g_jy=0 where g_sn='D'"));
    db::runSql(QStringLiteral("update jxc_goods set gc_sn='1000' where g_sn<>'D'"));
    const QList<qint64> ids = auditedIssue(kIssue, {{"A", 10, 2, 1}, {"B", 5, 2, 1}, {"C", 4, 2, 1}, {"D", 2, 2, 1}});
    setTracking(ids[0], 4, 0);
    setTracking(ids[1], 3, 2);   // returned 3, consumed 2: nothing out
    const QList<qint64> other = auditedIssue(kOther, {{"A", 7, 2, 1}}, QStringLiteral("02"));
    stockfixture::departmentDoc(QStringLiteral("LY16110300003"), QStringLiteral("01"), QStringLiteral("2016-11-03"));
    stockfixture::departmentLine(QStringLiteral("LY16110300003"), QStringLiteral("A"), 3, 2);
    stockfixture::departmentDoc(QStringLiteral("LT16110300001"), QStringLiteral("01"), QStringLiteral("2016-11-03"));
    stockfixture::departmentLine(QStringLiteral("LT16110300001"), QStringLiteral("A"), 1, 2, 1, ids[0], kIssue);
    db::runSql(QStringLiteral("update jxc_goods set g_jy=1 where g_sn='C'"));

    TF_Bmth *w = openWindow();
    inPicker(w, [&](TF_Bmth_Add *p) {
        QCOMPARE(p->windowTitle(), QStringLiteral("退回商品添加"));
        DataGrid *g = p->gridGoods1();
        QCOMPARE(pickerinput::listed(g), (QStringList{QStringLiteral("A"), QStringLiteral("D")}));
        QCOMPARE(g->text(0, QStringLiteral("id")), QString::number(ids[0]));
        QCOMPARE(g->text(0, QStringLiteral("gl_djh")), kIssue);
        QCOMPARE(g->text(0, QStringLiteral("ly_sl")), QStringLiteral("10.00"));
        QCOMPARE(g->text(0, QStringLiteral("ly_hhsl")), QStringLiteral("4.00"));
        QCOMPARE(g->footerText(QStringLiteral("g_name")), QStringLiteral("2"));
        // The class list: goods of the class chosen in the tree only.
        p->cxPage()->setCurrentIndex(1);
        QCOMPARE(pickerinput::listed(p->gridGoods2()), QStringList{QStringLiteral("A")});
        prodtest::keepShot(p, QStringLiteral("bmth_add"));
    });
    Q_UNUSED(other);
    w->btnCancelClick();
}

// Issued 10 (factor 1), returned and consumed as the row says: the dialog shows the issue
// line, proposes what is still out, refuses one more and takes the proposal; the copy
// writes a return line pointing back at the issue line.
void TestBmthAdd::dialogProposesAndBoundsTheRemainder_data()
{
    QTest::addColumn<double>("returned");
    QTest::addColumn<double>("consumed");
    QTest::addColumn<double>("proposed");
    QTest::newRow("returned 4") << 4.0 << 0.0 << 6.0;
    QTest::newRow("returned 4, consumed 1") << 4.0 << 1.0 << 5.0;
}

void TestBmthAdd::dialogProposesAndBoundsTheRemainder()
{
    QFETCH(double, returned);
    QFETCH(double, consumed);
    QFETCH(double, proposed);
    const qint64 id = auditedIssue(kIssue, {{"A", 10, 2.5, 1}}).constFirst();
    setTracking(id, returned, consumed);
    TF_Bmth *w = openWindow();
    const QString number = w->number();
    inPicker(w, [&](TF_Bmth_Add *p) {
        focusLine(p->gridGoods1(), id);
        testenv::whenModal([&](QWidget *d) {
            auto *s = qobject_cast<TF_Bmth_Sele *>(d);
            QVERIFY(s);
            QCOMPARE(seleMode, QStringLiteral("bmly_add"));
            QCOMPARE(curGoodsSn, QString::number(id));
            QCOMPARE(s->windowTitle(), QStringLiteral("退回商品设置"));
            QCOMPARE(s->gsn()->text(), QStringLiteral("A"));
            QCOMPARE(s->tgldjh()->text(), kIssue);
            QCOMPARE(s->tlysl()->value(), 10.0);
            QCOMPARE(s->thhsl()->value(), returned);
            QCOMPARE(s->tgpjjj()->value(), 2.5);
            QCOMPARE(s->tsl()->value(), proposed);
            prodtest::keepShot(s, QStringLiteral("bmth_sele"));
            s->tsl()->setValue(proposed + 1);
            s->btnOKClick();
            QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("退回数量不能大于剩余数量！")});
            QVERIFY(s->isVisible());
            s->tsl()->setValue(0);
            s->btnOKClick();
            QCOMPARE(msg::shownTexts().constLast(), QStringLiteral("数量不能为0，重新输入！"));
            QVERIFY(s->isVisible());
            s->tsl()->setValue(proposed);
            s->tnote()->setText(QStringLiteral(" 退'回 "));
            s->btnOKClick();
            QVERIFY(!s->isVisible());
        });
        p->btnSeleClick();
        const QString amount = QString::number(proposed * 2.5);
        QCOMPARE(basket(), QStringLiteral("A:%1:2.5:%2:1:%1:::%3:%4").arg(QString::number(proposed), amount,
                                                                          QString::number(id), kIssue));
        p->btnOKClick();
    });
    QCOMPARE(returnLines(number), QStringLiteral("A:%1:2.5:%2:1:%1:::-1:%3:%4")
                                      .arg(QString::number(proposed), QString::number(proposed * 2.5),
                                           QString::number(id), kIssue));
    QCOMPARE(value(QStringLiteral("select t_ph from jxc_bmlysp where gl_djh=?"), {number}),
             textutil::safeText(QStringLiteral("退'回")));
    QCOMPARE(basket(), QString());
    QCOMPARE(w->entryLineCount(), 1);
    w->btnCancelClick();
}

// Two cartons of 12 issued: one carton through the dialog keeps the carton, its factor,
// barcode and cost (the unit text shown with auxiliary units on); changing it from the
// window is bounded and keeps them too; its audit posts -12 and returns one carton on the
// issue line.
void TestBmthAdd::cartonKeepsUnitFactorBarcodeAndCost()
{
    SysPara.cs_fzdw = QStringLiteral("True");
    SysPara.cs_shdj = QStringLiteral("True");
    const qint64 id = auditedIssue(kIssue, {{"A", 2, 24, 12}}).constFirst();
    db::runSql(QStringLiteral("update jxc_bmlysp set dw_name='箱',g_sptm='6900012' where id=?"), {id});
    TF_Bmth *w = openWindow();
    const QString number = w->number();
    inPicker(w, [&](TF_Bmth_Add *p) {
        focusLine(p->gridGoods1(), id);
        testenv::whenModal([&](QWidget *d) {
            auto *s = qobject_cast<TF_Bmth_Sele *>(d);
            QVERIFY(s);
            QVERIFY(s->lDw2()->isVisible());
            QVERIFY(!s->comDw()->isVisible());
            QCOMPARE(s->lDw2()->text(), QStringLiteral("箱"));
            QCOMPARE(s->tsl()->value(), 2.0);
            s->tsl()->setValue(1);
            QCOMPARE(s->tzje()->value(), 24.0);
            s->btnOKClick();
        });
        p->btnSeleClick();
        QCOMPARE(basket(), QStringLiteral("A:1:24:24:12:12:箱:6900012:%1:%2").arg(id).arg(kIssue));
        p->btnOKClick();
    });
    QCOMPARE(returnLines(number), QStringLiteral("A:1:24:24:12:12:箱:6900012:-1:%1:%2").arg(id).arg(kIssue));

    // "修改" on the entry line: the row's quantity, the bound, the issue line's unit kept.
    const qint64 line = value(QStringLiteral("select id from jxc_bmlysp where gl_djh=?"), {number}).toLongLong();
    testenv::whenModal([&](QWidget *d) {
        auto *s = qobject_cast<TF_Bmth_Sele *>(d);
        QVERIFY(s);
        QCOMPARE(seleMode, QStringLiteral("bmly"));
        QCOMPARE(s->tsl()->value(), 1.0);
        s->tsl()->setValue(3);
        s->btnOKClick();
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("退回数量不能大于剩余数量！")});
        s->tsl()->setValue(1);
        s->tnote()->setText(QStringLiteral("改"));
        s->btnOKClick();
    });
    w->cxGrid()->setCurrentRow(0);
    w->btnModiClick();
    QCOMPARE(returnLines(number), QStringLiteral("A:1:24:24:12:12:箱:6900012:-1:%1:%2").arg(id).arg(kIssue));
    QCOMPARE(row(QStringLiteral("select id,t_ph from jxc_bmlysp where gl_djh=?"), {number}),
             QString::number(line) + QStringLiteral("/改"));

    w->btnOKClick();
    QCOMPARE(row(QStringLiteral("select gl_sl,gl_sysl from jxc_goodslist where gl_djh=?"), {number}), QStringLiteral("-12/12"));
    QCOMPARE(value(QStringLiteral("select ly_hhsl from jxc_bmlysp where id=?"), {id}), QStringLiteral("1"));
    w->btnCancelClick();
}

// A quick add (double-click with cs_tmzdsc on) and a selection of several lines take each
// line's whole remainder in its unit, at its cost, without a dialog.
void TestBmthAdd::quickAddTakesTheWholeRemainder()
{
    SysPara.cs_tmzdsc = QStringLiteral("True");
    const QList<qint64> ids = auditedIssue(kIssue, {{"A", 5, 2.5, 12}, {"B", 3, 1, 1}, {"C", 8, 1.5, 1}});
    setTracking(ids[2], 2, 1);
    TF_Bmth *w = openWindow();
    inPicker(w, [&](TF_Bmth_Add *p) {
        focusLine(p->gridGoods1(), ids[0]);
        emit p->gridGoods1()->rowDoubleClicked(p->gridGoods1()->currentRow());
        QCOMPARE(basket(), QStringLiteral("A:5:2.5:12.5:12:60:::%1:%2").arg(ids[0]).arg(kIssue));
        selectLines(p->gridGoods1(), {ids[1], ids[2]});
        p->btnSeleClick();
        QVERIFY(msg::shownTexts().isEmpty());
        QCOMPARE(basket(), QStringLiteral("A:5:2.5:12.5:12:60:::%1:%4/B:3:1:3:1:3:::%2:%4/C:5:1.5:7.5:1:5:::%3:%4")
                               .arg(ids[0])
                               .arg(ids[1])
                               .arg(ids[2])
                               .arg(kIssue));
        // The basket shows every row (return rows keep no discount rate).
        QCOMPARE(p->gridBasket()->rowCount(), 3);
        prodtest::keepShot(p, QStringLiteral("bmth_add_basket"));
    });
    w->btnCancelClick();
}

// One return holds one line per issue line: a second collection of a line the basket or
// the return already holds is refused, whichever way it comes, and nothing is added.
void TestBmthAdd::secondLineForOneIssueLineIsRefused_data()
{
    QTest::addColumn<QString>("first");    // basket, return
    QTest::addColumn<QString>("second");   // quick, dialog, several, whole
    for (const char *first : {"basket", "return"})
        for (const char *second : {"quick", "dialog", "several", "whole"})
            QTest::newRow(qPrintable(QStringLiteral("%1 then %2").arg(first, second))) << first << second;
}

void TestBmthAdd::secondLineForOneIssueLineIsRefused()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    SysPara.cs_tmzdsc = QStringLiteral("True");
    const QList<qint64> ids = auditedIssue(kIssue, {{"A", 10, 2, 1}, {"B", 4, 2, 1}});
    TF_Bmth *w = openWindow();
    const QString number = w->number();
    if (first == QLatin1String("return")) {
        inPicker(w, [&](TF_Bmth_Add *p) {
            focusLine(p->gridGoods1(), ids[0]);
            p->AutoSelect();
            p->btnOKClick();
        });
    }
    const QString linesBefore = returnLines(number);
    const QString refusal = production::bmth::secondLineText(QStringLiteral("A"));
    QVERIFY(!refusal.isEmpty());
    inPicker(w, [&](TF_Bmth_Add *p) {
        if (first == QLatin1String("basket")) {
            focusLine(p->gridGoods1(), ids[0]);
            p->AutoSelect();
        }
        const QString basketBefore = basket();
        msg::clearShown();
        bool dialogShown = false;
        focusLine(p->gridGoods1(), ids[0]);
        if (second == QLatin1String("quick")) {
            p->AutoSelect();
        } else if (second == QLatin1String("dialog")) {
            // A dialog that came up would be closed; the timer goes with this scope.
            QTimer watch;
            connect(&watch, &QTimer::timeout, [&] {
                if (auto *d = qobject_cast<TF_Bmth_Sele *>(QApplication::activeModalWidget())) {
                    dialogShown = true;
                    d->reject();
                }
            });
            watch.start(5);
            p->btnSeleClick();
        } else if (second == QLatin1String("several")) {
            selectLines(p->gridGoods1(), {ids[0], ids[1]});
            p->btnSeleClick();
        } else {
            p->btnZdrkClick();
            QVERIFY(p->isVisible());
        }
        QCOMPARE(msg::shownTexts(), QStringList{refusal});
        QVERIFY(!dialogShown);
        // Of several lines only the one already held is left out.
        if (second == QLatin1String("several"))
            QCOMPARE(value(QStringLiteral("select count(*) from jxc_tempspxf where a_name=? and g_sn='B'"), {curAdmin}),
                     QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_tempspxf where a_name=? and g_sn='A'"), {curAdmin}),
                 first == QLatin1String("basket") ? QStringLiteral("1") : QStringLiteral("0"));
        if (second != QLatin1String("several"))
            QCOMPARE(basket(), basketBefore);
        QCOMPARE(returnLines(number), linesBefore);
        msg::queueAnswer(msg::Answer::No);
    });
    w->btnCancelClick();
}

// The picker's "整单退回" on an issue of three lines, one fully returned: the other two
// join the operator's line of another issue already on the return, each with what is still
// out at the issue line's cost, unrounded even with cs_zjews on; the window shows them and
// its department is then fixed.
void TestBmthAdd::wholeIssueKeepsTheLinesUnrounded()
{
    SysPara.cs_zjews = QStringLiteral("True");
    SysPara.cs_tmzdsc = QStringLiteral("True");
    const QList<qint64> ids = auditedIssue(kIssue, {{"A", 5, 2, 1}, {"B", 3, 2, 1}, {"C", 4, 3.333, 1}});
    setTracking(ids[0], 2, 0);
    setTracking(ids[1], 3, 0);
    const qint64 other = auditedIssue(kOther, {{"A", 1, 2, 1}}).constFirst();
    TF_Bmth *w = openWindow();
    const QString number = w->number();
    inPicker(w, [&](TF_Bmth_Add *p) {
        focusLine(p->gridGoods1(), other);
        p->AutoSelect();
        p->btnOKClick();
    });
    inPicker(w, [&](TF_Bmth_Add *p) {
        focusLine(p->gridGoods1(), ids[2]);
        p->btnZdrkClick();
        QVERIFY(!p->isVisible());
    });
    QCOMPARE(returnLines(number),
             QStringLiteral("A:1:2:2:1:1:::-1:%1:%2/A:3:2:6:1:3:::-1:%3:%4/C:4:3.333:13.332:1:4:::-1:%5:%4")
                 .arg(other)
                 .arg(kOther)
                 .arg(ids[0])
                 .arg(kIssue)
                 .arg(ids[2]));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_bmlysp where gl_djh=? and a_name=?"), {number, curAdmin}),
             QStringLiteral("3"));
    QCOMPARE(w->entryLineCount(), 3);
    QVERIFY(!w->comDept()->isEnabled());
    w->btnCancelClick();
}

// "整单退回" on a line the search narrowed the list to takes that line's issue, not the
// issue of the row at the same place in the whole list.
void TestBmthAdd::wholeIssueOfASearchedLine()
{
    auditedIssue(kIssue, {{"A", 5, 2, 1}, {"B", 3, 2, 1}});
    const qint64 c = auditedIssue(kOther, {{"C", 4, 2, 1}}).constFirst();
    TF_Bmth *w = openWindow();
    const QString number = w->number();
    inPicker(w, [&](TF_Bmth_Add *p) {
        QTest::keyClicks(p->tkey(), QStringLiteral("C"));
        QCOMPARE(p->gridGoods1()->rowCount(), 1);
        p->gridGoods1()->setCurrentRow(0);
        QVERIFY(p->gridGoods1()->sourceRow(0) > 0);
        p->btnZdrkClick();
        QVERIFY(!p->isVisible());
    });
    QCOMPARE(returnLines(number), QStringLiteral("C:4:2:8:1:4:::-1:%1:%2").arg(c).arg(kOther));
    w->btnCancelClick();
}

// The pending page's "新增商品": the pending return's department lists, and the lines go
// under its number unchanged.
void TestBmthAdd::pendingReturnTakesItsOwnDepartment()
{
    const QList<qint64> ids = auditedIssue(kIssue, {{"A", 6, 2, 1}, {"B", 3, 2, 1}}, QStringLiteral("02"));
    const qint64 id = ids[0];
    const QString pending = QStringLiteral("LT16110300009");
    stockfixture::departmentDoc(pending, QStringLiteral("02"), QStringLiteral("2016-11-03"));
    stockfixture::departmentLine(pending, QStringLiteral("B"), 1, 2, 1, ids[1], kIssue);
    TF_Bmth *w = openWindow(QStringLiteral("01"));
    w->cxPage()->setCurrentIndex(1);
    QCOMPARE(w->pending()->selectedNumber(), pending);
    bool shown = false;
    testenv::whenModal([&](QWidget *d) {
        auto *p = qobject_cast<TF_Bmth_Add *>(d);
        QVERIFY(p);
        shown = true;
        QCOMPARE(addMode, QStringLiteral("bmthsh"));
        QCOMPARE(pickerinput::listed(p->gridGoods1()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        SysPara.cs_tmzdsc = QStringLiteral("True");
        focusLine(p->gridGoods1(), id);
        p->AutoSelect();
        p->btnOKClick();
    });
    w->pending()->addGoods(pending);
    QVERIFY(shown);
    QCOMPARE(returnLines(pending), QStringLiteral("B:1:2:2:1:1:::-1:%1:%2/A:6:2:12:1:6:::-1:%3:%2")
                                       .arg(ids[1])
                                       .arg(kIssue)
                                       .arg(id));
    w->btnCancelClick();
}

// With no department chosen the picker does not open.
void TestBmthAdd::noPickerWithoutADepartment()
{
    auditedIssue(kIssue, {{"A", 6, 2, 1}});
    TF_Bmth *w = openWindow();
    w->comDept()->setCurrentIndex(-1);
    testenv::ModalCloser closer;
    QTest::keyClick(w, Qt::Key_F2);
    QVERIFY(closer.closed().isEmpty());
    QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("请选择领用部门！")});
    w->btnCancelClick();
}

QTEST_MAIN(TestBmthAdd)
#include "tst_bmth_add.moc"
