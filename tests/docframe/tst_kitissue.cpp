// Kits: the kit-selection dialog (the kit list, the price column each opener sees, the
// choice following the focused row, the refusals and the sets handed back) and the kit
// sale of the sale window (the components' stock question, the operator's lines replaced
// by the components at their base sale price and cost, the note, the rounding, the
// number check, one transaction).

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "docframe/kitissue.h"
#include "docframe/spxs_clsele.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/spxs.h"
#include "trading/trading.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using stockfixture::row;
using stockfixture::rows;
using stockfixture::value;

namespace {

// The question the kit sale asks when the sets chosen need more of a component than it has in
// stock; the tests queue an answer for it and expect it in msg::shownTexts in the order it is
// asked.
const QString kShort = QStringLiteral("配料库存数量小于出库数量，出库后将产生负库存，继续出库吗?");
// The refusal the dialog's OK shows for a kit with zero stock when cs_kc is "False" or "0"; the
// dialog then stays open and retValue stays empty.
const QString kNoStock = QStringLiteral("库存为零不能销售！");
// The refusal for zero or negative sets, shown before any stock check.
const QString kNotPositive = QStringLiteral("数量不能为0或负数，重新输入！");

// Adds one component row for a kit, owned by admin; nothing stops the same component being added
// twice, which componentListedTwiceAddsUp relies on.
void component(const QString &kit, const QString &goods, double perSet)
{
    db::insertRow(QStringLiteral("jxc_plxx"), {{"g_sn", kit}, {"pl_gsn", goods}, {"pl_sl", perSet}, {"a_name", "admin"}});
}

} // namespace

// Each test gets a fresh session, the kit and component goods below and a shown sale window w;
// cleanup deletes the window and clears the globals the dialog hands its result through.
class TestKitIssue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockfixture::freshSession();
        stockfixture::saleDefaults();
        // Kits: K (stock 4) of 2 C and 1 D per set; Z (stock 0) of 1 C; E (stock 3) without components.
        stockfixture::goods(QStringLiteral("K"), 4, 50);
        stockfixture::goods(QStringLiteral("Z"), 0, 10);
        stockfixture::goods(QStringLiteral("E"), 3, 10);
        stockfixture::goods(QStringLiteral("C"), 10, 3.3);
        stockfixture::goods(QStringLiteral("D"), 1, 1.25);
        // g_tssp=1 marks the three goods the dialog lists as kits; the barcode becomes the serial
        // plus "-code", which is why component lines carry "C-code" and "D-code".
        db::runSql(QStringLiteral("update jxc_goods set g_jy=0,g_tssp=0,g_sj=0,g_sptm=g_sn||'-code'"));
        db::runSql(QStringLiteral("update jxc_goods set g_tssp=1,g_sj=99 where g_sn in ('K','Z','E')"));
        // g_xspl 9 against Z's 5 puts K first and Z below it; the short code TLK is what the
        // search test types.
        db::runSql(QStringLiteral("update jxc_goods set g_name='Kit K',g_jm='TLK',g_xspl=9 where g_sn='K'"));
        db::runSql(QStringLiteral("update jxc_goods set g_xspl=5 where g_sn='Z'"));
        // These sale prices are what the component lines are sold at (6 C at 7.125 = 42.75); the
        // third goods argument above gives the cost, 3.3 and 1.25, read back as ls_cbj.
        db::runSql(QStringLiteral("update jxc_goods set g_sj=7.125 where g_sn='C'"));
        db::runSql(QStringLiteral("update jxc_goods set g_sj=2 where g_sn='D'"));
        component(QStringLiteral("K"), QStringLiteral("C"), 2);
        component(QStringLiteral("K"), QStringLiteral("D"), 1);
        component(QStringLiteral("Z"), QStringLiteral("C"), 1);
        // The module registry is reset and the trading windows registered again, so moduleWindow
        // and the kit button find the selection dialog in every test.
        modules::reset();
        trading::registerWindows();
        w = new TF_Spxs;
        w->resize(1000, 700);
        w->show();
        QVERIFY(w->isVisible());
    }
    // retValue, seleMode and the shown-message list are globals, so they are cleared here;
    // otherwise a test's message comparison would also see the previous test's texts.
    void cleanup()
    {
        delete w;
        w = nullptr;
        modules::reset();
        curAdmin = QStringLiteral("admin");
        retValue.clear();
        seleMode.clear();
        msg::clearShown();
    }

    void dialogListsKitsWithTheOpenersPrice_data();
    void dialogListsKitsWithTheOpenersPrice();
    void choiceFollowsTheFocusedRow();
    void confirmation_data();
    void confirmation();
    void kitSaleReplacesTheOperatorsLines();
    void linesEnteredGiveWayOnlyOnYes_data();
    void linesEnteredGiveWayOnlyOnYes();
    void shortComponentsAsk_data();
    void shortComponentsAsk();
    void componentListedTwiceAddsUp_data();
    void componentListedTwiceAddsUp();
    void amountsRoundedWithTwoPlaces();
    void kitWithoutComponentsChangesNothing();
    void kitSaleIsOneTransaction();
    void numberHeldByAnotherOperator();

private:
    // The kit button, with the dialog driven by act.
    void kitButton(std::function<void(TF_Spxs_Clsele *)> act)
    {
        // The handler has to be in place before the click, because btnAddNewClick opens the dialog
        // modally and only returns after act has closed it.
        testenv::inModal<TF_Spxs_Clsele>(act);
        w->btnAddNewClick();
    }
    // If the kit is not in the grid no row is set and the current row stays where it was (K when
    // first shown); OK is clicked whatever the checks will say, so refusals leave the dialog open.
    static void choose(TF_Spxs_Clsele *d, const QString &kit, double sets)
    {
        for (int i = 0; i < d->cxGrid()->rowCount(); ++i)
            if (d->cxGrid()->text(i, QStringLiteral("g_sn")) == kit)
                d->cxGrid()->setCurrentRow(i);
        d->tsl()->setValue(sets);
        d->btnOKClick();
    }
    TF_Spxs *w = nullptr;
};

// The opener's mode decides the price column: "spxs" shows the sale price g_sj and "bmly" the cost
// g_pjjj.
void TestKitIssue::dialogListsKitsWithTheOpenersPrice_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("saleShown");
    QTest::newRow("sale") << QStringLiteral("spxs") << true;
    QTest::newRow("department issue") << QStringLiteral("bmly") << false;
}

void TestKitIssue::dialogListsKitsWithTheOpenersPrice()
{
    QFETCH(QString, mode);
    QFETCH(bool, saleShown);
    auto *d = testenv::moduleWindow<TF_Spxs_Clsele>("TF_Spxs_Clsele");
    QVERIFY(d);
    // The mode is set before show, so the dialog can read it when it lays out its columns.
    seleMode = mode;
    d->show();
    QCOMPARE(d->windowTitle(), QStringLiteral("商品套料选择"));
    DataGrid *g = d->cxGrid();
    QCOMPARE(g->column(QStringLiteral("g_sj"))->isVisible(), saleShown);
    QCOMPARE(g->column(QStringLiteral("g_pjjj"))->isVisible(), !saleShown);
    // Kits only, most sold first; the first is chosen at once with its components.
    QCOMPARE(g->rowCount(), 3);
    QCOMPARE(g->text(0, QStringLiteral("g_sn")), QStringLiteral("K"));
    QCOMPARE(d->gsn()->text(), QStringLiteral("K"));
    QCOMPARE(d->gname()->text(), QStringLiteral("Kit K"));
    QCOMPARE(d->tsl()->value(), 1.0);
    QCOMPARE(d->cxGrid1()->rowCount(), 2);
    QCOMPARE(d->cxGrid1()->text(0, QStringLiteral("pl_gsn")), QStringLiteral("C"));
    QCOMPARE(g->footerText(QStringLiteral("g_sn")), QStringLiteral("记录数："));
    // The search looks at the short code too, and keeps the choice.
    d->tkey()->setText(QStringLiteral(" tlk "));
    QCOMPARE(g->rowCount(), 1);
    QCOMPARE(d->gsn()->text(), QStringLiteral("K"));
    d->tkey()->clear();
    // Cancelling hands back nothing: retValue stays empty.
    d->reject();
    QVERIFY(retValue.isEmpty());
}

void TestKitIssue::choiceFollowsTheFocusedRow()
{
    auto *d = testenv::moduleWindow<TF_Spxs_Clsele>("TF_Spxs_Clsele");
    seleMode = QStringLiteral("spxs");
    d->show();
    // The arrow key moves the focus, and the choice with it: the kit tested is the kit
    // handed back.
    d->cxGrid()->view()->setFocus();
    QTest::keyClick(d->cxGrid()->view(), Qt::Key_Down);
    QCOMPARE(d->gsn()->text(), QStringLiteral("Z"));
    QCOMPARE(d->cxGrid1()->text(0, QStringLiteral("pl_gsn")), QStringLiteral("C"));
    QCOMPARE(d->cxGrid1()->rowCount(), 1);
    d->btnOKClick();
    // Z has stock 0, so OK is refused with kNoStock and the dialog stays visible until K is chosen
    // again.
    QCOMPARE(msg::shownTexts(), QStringList{kNoStock});
    QVERIFY(d->isVisible());
    QTest::keyClick(d->cxGrid()->view(), Qt::Key_Up);
    QCOMPARE(d->gsn()->text(), QStringLiteral("K"));
    d->btnOKClick();
    QCOMPARE(retValue, QStringLiteral("ok"));
    QVERIFY(!d->isVisible());
}

void TestKitIssue::confirmation_data()
{
    QTest::addColumn<QString>("kc");
    QTest::addColumn<QString>("kit");
    QTest::addColumn<double>("sets");
    QTest::addColumn<QString>("shown");
    // cs_kc "False" and "0" refuse a zero-stock kit, while "True" and an empty value let it
    // through; 2.5 sets is accepted as a positive count.
    QTest::newRow("stock 0, cs_kc off") << QStringLiteral("False") << QStringLiteral("Z") << 1.0 << kNoStock;
    QTest::newRow("stock 0, cs_kc 0") << QStringLiteral("0") << QStringLiteral("Z") << 1.0 << kNoStock;
    QTest::newRow("stock 0, cs_kc on") << QStringLiteral("True") << QStringLiteral("Z") << 1.0 << QString();
    QTest::newRow("stock 0, cs_kc empty") << QString() << QStringLiteral("Z") << 1.0 << QString();
    QTest::newRow("0 sets") << QStringLiteral("False") << QStringLiteral("K") << 0.0 << kNotPositive;
    QTest::newRow("negative sets") << QStringLiteral("False") << QStringLiteral("K") << -1.0 << kNotPositive;
    QTest::newRow("2.5 sets") << QStringLiteral("False") << QStringLiteral("K") << 2.5 << QString();
}

void TestKitIssue::confirmation()
{
    QFETCH(QString, kc);
    QFETCH(QString, kit);
    QFETCH(double, sets);
    QFETCH(QString, shown);
    SysPara.cs_kc = kc;
    auto *d = testenv::moduleWindow<TF_Spxs_Clsele>("TF_Spxs_Clsele");
    seleMode = QStringLiteral("spxs");
    d->show();
    choose(d, kit, sets);
    QCOMPARE(msg::shownTexts(), shown.isEmpty() ? QStringList() : QStringList{shown});
    QCOMPARE(retValue, shown.isEmpty() ? QStringLiteral("ok") : QString());
    // The dialog closes only when nothing was shown; a refusal keeps it visible.
    QCOMPARE(d->isVisible(), !shown.isEmpty());
    if (shown.isEmpty()) {
        QCOMPARE(d->gsn()->text(), kit);
        QCOMPARE(d->tsl()->value(), sets);
    }
    d->hide();
}

void TestKitIssue::kitSaleReplacesTheOperatorsLines()
{
    const QString number = w->number();
    // The operator's own line, D 1 at 2, which the kit sale has to replace.
    stockfixture::saleLine(number, QStringLiteral("D"), 1, 2, 1.25);
    w->refreshEntry();
    QCOMPARE(w->entryLineCount(), 1);
    SysPara.cs_kc = QStringLiteral("False");
    // The line entered gives way (asked first); 3 sets of K take 6 C (10 in stock) and
    // 3 D (1 in stock): asked, Yes.
    msg::queueAnswer(msg::Answer::Yes);
    msg::queueAnswer(msg::Answer::Yes);
    kitButton([](TF_Spxs_Clsele *d) {
        QCOMPARE(seleMode, QStringLiteral("spxs"));
        choose(d, QStringLiteral("K"), 3);
    });
    QCOMPARE(msg::shownTexts(), (QStringList{kitissue::replaceQuestion(), kShort}));
    QVERIFY(retValue.isEmpty() && seleMode.isEmpty());
    // C: 6 at 7.125 = 42.75 with cost 6 × 3.3 = 19.8; D: 3 at 2 = 6 with cost 3 × 1.25 = 3.75. The
    // due amount checked below is 42.75 + 6 = 48.75.
    QCOMPARE(rows(QStringLiteral("select gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_dzl,ls_zhje,ls_zsl,g_zhxs,dw_name,g_sptm,ls_cbj,"
                                 "ls_zcb,t_zp,t_ph,a_name from jxc_lsxssp order by id")),
             number + QStringLiteral(":C:7.125:6:42.75:1:42.75:6:1:个:C-code:3.3:19.8:::admin/") + number +
                 QStringLiteral(":D:2:3:6:1:6:3:1:个:D-code:1.25:3.75:::admin"));
    QCOMPARE(w->tnote()->text(), QStringLiteral("Kit K：【数量：3】 配料出库。"));
    QCOMPARE(w->entryLineCount(), 2);
    QCOMPARE(w->tyfje()->value(), 48.75);
    // A fractional number of sets in the note as typed.
    msg::queueAnswer(msg::Answer::Yes);
    msg::queueAnswer(msg::Answer::Yes);
    kitButton([](TF_Spxs_Clsele *d) { choose(d, QStringLiteral("K"), 2.5); });
    QCOMPARE(w->tnote()->text(), QStringLiteral("Kit K：【数量：2.5】 配料出库。"));
    QCOMPARE(rows(QStringLiteral("select g_sn,ls_sl from jxc_lsxssp order by id")), QStringLiteral("C:5/D:2.5"));
}

void TestKitIssue::linesEnteredGiveWayOnlyOnYes_data()
{
    QTest::addColumn<bool>("entered");
    QTest::addColumn<int>("answer");   // -1: no question expected
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("note");
    const QString kitNote = QStringLiteral("Kit K：【数量：1】 配料出库。");
    // One set of K: 2 C at 7.125 = 14.25 and 1 D at 2 = 2, so 16.25 is due; 1 D against a stock of
    // 1 raises no stock question.
    QTest::newRow("nothing entered: no question") << false << -1 << QStringLiteral("C:2:7.125/D:1:2") << kitNote;
    QTest::newRow("No keeps the document") << true << int(msg::Answer::No) << QStringLiteral("D:5:10.5")
                                           << QStringLiteral("typed");
    QTest::newRow("Yes replaces the lines") << true << int(msg::Answer::Yes) << QStringLiteral("C:2:7.125/D:1:2")
                                            << kitNote;
}

// A kit replaces the lines the operator has entered: the question comes first, and No
// leaves lines, note and totals as they were.
void TestKitIssue::linesEnteredGiveWayOnlyOnYes()
{
    QFETCH(bool, entered);
    QFETCH(int, answer);
    QFETCH(QString, lines);
    QFETCH(QString, note);
    if (entered) {
        stockfixture::saleLine(w->number(), QStringLiteral("D"), 5, 10.5, 1.25);
        w->refreshEntry();
    }
    // The typed note shows whether the kit's note replaced it: it does on Yes and when nothing was
    // entered, and it does not on No.
    w->tnote()->setText(QStringLiteral("typed"));
    const double due = w->tyfje()->value();
    if (answer >= 0)
        msg::queueAnswer(msg::Answer(answer));
    kitButton([](TF_Spxs_Clsele *d) { choose(d, QStringLiteral("K"), 1); });
    QCOMPARE(msg::shownTexts(), answer >= 0 ? QStringList{kitissue::replaceQuestion()} : QStringList());
    QCOMPARE(rows(QStringLiteral("select g_sn,ls_sl,ls_dj from jxc_lsxssp order by id")), lines);
    QCOMPARE(w->tnote()->text(), note);
    if (answer == int(msg::Answer::No))
        QCOMPARE(w->tyfje()->value(), due);
    else
        QCOMPARE(w->tyfje()->value(), 16.25);
}

// Two sets need 4 C of 10 and 2 D of 1, so the stock question always comes after the replace
// question; only Yes writes the components.
void TestKitIssue::shortComponentsAsk_data()
{
    QTest::addColumn<QString>("kc");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("lines");
    // The question comes whatever cs_kc says.
    QTest::newRow("cs_kc off, No") << QStringLiteral("False") << int(msg::Answer::No) << QStringLiteral("D:1");
    QTest::newRow("cs_kc on, No") << QStringLiteral("True") << int(msg::Answer::No) << QStringLiteral("D:1");
    QTest::newRow("cs_kc on, Yes") << QStringLiteral("True") << int(msg::Answer::Yes) << QStringLiteral("C:4/D:2");
}

void TestKitIssue::shortComponentsAsk()
{
    QFETCH(QString, kc);
    QFETCH(int, answer);
    QFETCH(QString, lines);
    SysPara.cs_kc = kc;
    stockfixture::saleLine(w->number(), QStringLiteral("D"), 1, 2, 1.25);
    const QString note = w->tnote()->text();
    msg::queueAnswer(msg::Answer::Yes);
    msg::queueAnswer(msg::Answer(answer));
    kitButton([](TF_Spxs_Clsele *d) { choose(d, QStringLiteral("K"), 2); });
    // On No the operator's line D:1 and the note stay as they were.
    QCOMPARE(msg::shownTexts(), (QStringList{kitissue::replaceQuestion(), kShort}));
    QCOMPARE(rows(QStringLiteral("select g_sn,ls_sl from jxc_lsxssp order by id")), lines);
    if (answer == int(msg::Answer::No))
        QCOMPARE(w->tnote()->text(), note);
    QVERIFY(retValue.isEmpty());
}

// Kit W lists C (stock 10) twice at 3 a set: the question weighs both lines together.
void TestKitIssue::componentListedTwiceAddsUp_data()
{
    QTest::addColumn<double>("sets");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("lines");
    QTest::newRow("1 set: 6 of 10") << 1.0 << QStringList() << QStringLiteral("C:3/C:3");
    QTest::newRow("2 sets: 12 of 10, though 6 a line") << 2.0 << QStringList{kShort} << QString();
}

void TestKitIssue::componentListedTwiceAddsUp()
{
    QFETCH(double, sets);
    QFETCH(QStringList, asked);
    QFETCH(QString, lines);
    // W is a kit through g_tssp=1; its two rows of C at 3 a set are weighed together, so 2 sets
    // need 12 against 10.
    stockfixture::goods(QStringLiteral("W"), 1, 10);
    db::runSql(QStringLiteral("update jxc_goods set g_jy=0,g_tssp=1 where g_sn='W'"));
    component(QStringLiteral("W"), QStringLiteral("C"), 3);
    component(QStringLiteral("W"), QStringLiteral("C"), 3);
    // With 1 set no question is asked and this answer goes unused; with 2 sets No leaves no lines
    // at all.
    msg::queueAnswer(msg::Answer::No);
    kitButton([sets](TF_Spxs_Clsele *d) { choose(d, QStringLiteral("W"), sets); });
    QCOMPARE(msg::shownTexts(), asked);
    QCOMPARE(rows(QStringLiteral("select g_sn,ls_sl from jxc_lsxssp order by id")), lines);
}

void TestKitIssue::amountsRoundedWithTwoPlaces()
{
    SysPara.cs_zjews = QStringLiteral("True");
    db::runSql(QStringLiteral("update jxc_goods set g_pjjj=3.335 where g_sn='C'"));
    // One set: 2 C at 7.125 = 14.25, cost 6.67; a set of one C more would not change the rule.
    kitButton([](TF_Spxs_Clsele *d) { choose(d, QStringLiteral("K"), 1); });
    QCOMPARE(rows(QStringLiteral("select ls_dj,ls_zje,ls_cbj,ls_zcb from jxc_lsxssp where g_sn='C'")),
             QStringLiteral("7.125:14.25:3.335:6.67"));
    // The second kit sale replaces the first one's lines, so the query sees a single C row.
    db::runSql(QStringLiteral("update jxc_plxx set pl_sl=0.3 where pl_gsn='C'"));
    kitButton([](TF_Spxs_Clsele *d) { choose(d, QStringLiteral("K"), 1); });
    // 0.3 × 7.125 = 2.1375 → 2.14; 0.3 × 3.335 = 1.0005 → 1.
    QCOMPARE(rows(QStringLiteral("select ls_zje,ls_zcb from jxc_lsxssp where g_sn='C'")), QStringLiteral("2.14:1"));
}

void TestKitIssue::kitWithoutComponentsChangesNothing()
{
    stockfixture::saleLine(w->number(), QStringLiteral("D"), 1, 2, 1.25);
    w->tnote()->setText(QStringLiteral("kept"));
    // E has no components: no question is asked, and the operator's line and the note stay
    // untouched.
    kitButton([](TF_Spxs_Clsele *d) { choose(d, QStringLiteral("E"), 1); });
    QCOMPARE(rows(QStringLiteral("select g_sn,ls_sl from jxc_lsxssp")), QStringLiteral("D:1"));
    QCOMPARE(w->tnote()->text(), QStringLiteral("kept"));
    // Cancelled: nothing either.
    kitButton([](TF_Spxs_Clsele *d) { d->btnCancelClick(); });
    QCOMPARE(rows(QStringLiteral("select g_sn,ls_sl from jxc_lsxssp")), QStringLiteral("D:1"));
    QVERIFY(msg::shownTexts().isEmpty());
}

void TestKitIssue::kitSaleIsOneTransaction()
{
    const QString number = w->number();
    stockfixture::saleLine(number, QStringLiteral("D"), 1, 2, 1.25);
    // Every insert of D into jxc_lsxssp now fails; C is written first and then D fails, so seeing
    // no C row afterwards shows that the removal and the inserts were undone together.
    QVERIFY(testenv::injectFailure(QStringLiteral("jxc_lsxssp"), QStringLiteral("INSERT"), QStringLiteral("NEW.g_sn = 'D'")));
    msg::queueAnswer(msg::Answer::Yes);
    bool failed = false;
    try {
        kitButton([](TF_Spxs_Clsele *d) { choose(d, QStringLiteral("K"), 1); });
    } catch (const std::exception &) {
        failed = true;
    }
    // The failure reaches the caller as an exception from the kit button.
    QVERIFY(failed);
    // The operator's line stays; no component went in.
    QCOMPARE(rows(QStringLiteral("select gl_djh,g_sn,ls_sl from jxc_lsxssp")), number + QStringLiteral(":D:1"));
}

void TestKitIssue::numberHeldByAnotherOperator()
{
    // Only another operator's lines stand under the number: the kit goes under a fresh
    // one, and those lines stay.
    SysPara.cs_kc = QStringLiteral("True");
    const QString number = w->number();
    db::insertRow(QStringLiteral("jxc_lsxssp"), {{"gl_djh", number}, {"g_sn", "D"}, {"ls_sl", 7}, {"a_name", "other"}});
    kitButton([](TF_Spxs_Clsele *d) { choose(d, QStringLiteral("Z"), 1); });
    QVERIFY(w->number() != number);
    // The other operator's D:7 stays under the old number, and Z's one C per set goes under the
    // new one.
    QCOMPARE(rows(QStringLiteral("select gl_djh,g_sn,ls_sl,a_name from jxc_lsxssp order by id")),
             number + QStringLiteral(":D:7:other/") + w->number() + QStringLiteral(":C:1:admin"));
}

QTEST_MAIN(TestKitIssue)
#include "tst_kitissue.moc"
