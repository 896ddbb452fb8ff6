// The goods catalogue: the class tree (keys, codes, deletion), the goods list with its
// search, class filter, disabled goods, database sort and footer, the delete check and
// deletion of goods, and the two prints.

#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/classcodes.h"
#include "core/session/session.h"
#include "masterdata/classtree.h"
#include "masterdata/goodscatalogue.h"
#include "masterdata/goodsclasses.h"
#include "masterdata/spxxgl.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "shell/modules.h"
#include "tests/common/masterdatatest.h"
#include "tests/common/shippedreport.h"
#include "tests/common/testenv.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QtTest>

namespace {

// Tests the goods catalogue window TF_Spxxgl: its class tree, the goods list and its filters,
// deleting classes and goods, and the two prints. addGoods writes goods straight into jxc_goods.
// shownCatalogue shows the kept window again, so its activation re-reads the list. shownGoods
// reads the grid's g_sn column in display order. Messages are checked through msg::shownTexts and
// answered ahead of time with msg::queueAnswer. Prints are checked through report::recorded.
// init() resets the masterdata tables and the session settings that the window reads.
QString value(const QString &sql, const db::Params &p = {}) { return db::getSqlValue(sql, p); }

// Filled by position in braces: number, name, class code, then jy (1 puts the goods in the
// disabled list), stock, initials, size, barcode, colour, price and level-1 price.
struct Goods {
    QString sn;
    QString name;
    QString classSn = QStringLiteral("1000");
    int jy = 0;
    double kc = 0;
    QString jm = QString();
    QString gg = QString();
    QString tm = QString();
    QString color = QString();
    double sj = 0;
    double sj1 = 0;
};

void addGoods(const Goods &g)
{
    // Every goods gets the unit 个.
    db::insertRow(QStringLiteral("jxc_goods"),
                  {{"g_sn", g.sn}, {"g_name", g.name}, {"g_jm", g.jm}, {"gc_sn", g.classSn}, {"g_jy", g.jy},
                   {"g_kc", g.kc}, {"gg_name", g.gg}, {"g_sptm", g.tm}, {"color_name", g.color}, {"g_sj", g.sj},
                   {"g_sj1", g.sj1}, {"dw_name", QStringLiteral("个")}});
}

// Returns the numbers in the grid's current order, which is why sort tests can compare whole
// lists.
QStringList shownGoods(TF_Spxxgl *w)
{
    QStringList out;
    for (int r = 0; r < w->grid()->rowCount(); ++r)
        out << w->grid()->text(r, QStringLiteral("g_sn"));
    return out;
}

TF_Spxxgl *catalogue()
{
    // qobject_cast gives null if the window made under this name is not a TF_Spxxgl.
    return qobject_cast<TF_Spxxgl *>(modules::window(QStringLiteral("TF_Spxxgl"), nullptr));
}

// Shows the kept catalogue (activation runs) without a modal loop.
TF_Spxxgl *shownCatalogue()
{
    TF_Spxxgl *w = catalogue();
    // Hiding first makes show() take effect even on a window still visible from an earlier test.
    w->hide();
    w->show();
    return w;
}

// Matches the full action text, including the & mnemonic.
void triggerMenu(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text) {
            a->trigger();
            return;
        }
    // QFAIL returns from this helper only, so the calling test goes on after the failure.
    QFAIL(qPrintable(QStringLiteral("no menu item ") + text));
}

} // namespace

class TestSpxxgl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        testenv::freshMasterdata();
        report::recorded().clear();
        // "False" makes the search filter while typing. searchWaitsForEnterWhenAsked switches
        // this.
        SysPara.cs_hcj = QStringLiteral("False");
        // Shows the cost column g_jj. costPriceFollowsTheRight turns it off.
        showCostPrice = true;
        amountDecimals = 2;
        // Two decimals make footers such as the stock total read 13.50.
        qtyDecimals = 2;
    }

    // --- the class tree ---

    void classKeysSkipMultiplesOfTen()
    {
        // The first key handed out is 3. Keys run 3 to 19 (10 included), skip 20 to give 21 to 29,
        // then skip 30 to give 31: 17 + 9 + 1 = 27 keys.
        QList<int> keys;
        for (int i = 0; i < 27; ++i)
            keys << goodsclasses::createClass(goodsclasses::rootCid);
        QCOMPARE(keys.at(16), 19);
        QCOMPARE(keys.at(17), 21);   // the 18th, not 20
        QCOMPARE(keys.at(18), 22);
        QVERIFY(keys.contains(10));
        QVERIFY(!keys.contains(30));
        QCOMPARE(keys.at(25), 29);
        QCOMPARE(keys.at(26), 31);
        // Codes under the root follow on "1000"; initials from the name.
        QCOMPARE(value("select gc_sn from jxc_goodsclass where gc_cid=3"), QStringLiteral("1001"));
        QCOMPARE(value("select gc_jm from jxc_goodsclass where gc_cid=3"), QStringLiteral("XLB"));
        // gc_pid 1 is the root.
        QCOMPARE(value("select gc_pid from jxc_goodsclass where gc_cid=21"), QStringLiteral("1"));
    }

    void treeCreatesRenamesAndSelects()
    {
        TF_Spxxgl *w = shownCatalogue();
        ClassTree *tree = w->classTree();
        // The tree starts on the root.
        QCOMPARE(tree->currentClass().cid, goodsclasses::rootCid);
        tree->selectClass(goodsclasses::defaultCid);
        tree->createClass();
        const goodsclasses::ClassRow made = tree->currentClass();
        // Made under the default class, cid 2. Its code extends that class's code, giving 1000100.
        QCOMPARE(made.cid, 3);
        QCOMPARE(made.pid, 2);
        QCOMPARE(made.sn, QStringLiteral("1000100"));
        QCOMPARE(made.name, QStringLiteral("新类别"));
        QCOMPARE(tree->itemOf(3)->parent(), tree->itemOf(2));

        // Renamed in place: name and initials stored, the list re-read.
        tree->currentItem()->setText(0, QStringLiteral("饮料"));
        QCOMPARE(value("select gc_name from jxc_goodsclass where gc_cid=3"), QStringLiteral("饮料"));
        QCOMPARE(value("select gc_jm from jxc_goodsclass where gc_cid=3"), QStringLiteral("YL"));

        // A long name keeps its initials to their column of 32; a name past the name's
        // column is refused by the database and the node shows the stored name again.
        const QString forty = QString(40, QChar(0x996E));   // 饮
        // Forty characters are stored whole, but the initials are cut to 32.
        tree->currentItem()->setText(0, forty);
        QCOMPARE(value("select gc_name from jxc_goodsclass where gc_cid=3"), forty);
        QCOMPARE(value("select gc_jm from jxc_goodsclass where gc_cid=3"), QString(32, QLatin1Char('Y')));
        // Sixty-five characters throw DbError, and the node goes back to the forty-character name.
        QVERIFY_THROWS_EXCEPTION(DbError, tree->currentItem()->setText(0, QString(65, QChar(0x996E))));
        QCOMPARE(tree->currentItem()->text(0), forty);
        QCOMPARE(tree->currentClass().jm, QString(32, QLatin1Char('Y')));
        tree->currentItem()->setText(0, QStringLiteral("饮料"));

        // The class search: initials while typing, the root from the magnifier when
        // nothing is found.
        tree->selectRoot();
        // false means typing. "y" matches the initials YL and selects that class, and the call
        // returns its name.
        QCOMPARE(tree->searchClass(QStringLiteral("y"), false), QStringLiteral("饮料"));
        QCOMPARE(tree->currentClass().cid, 3);
        // Typing with no match leaves the selection where it was.
        tree->searchClass(QStringLiteral("无此类"), false);
        QCOMPARE(tree->currentClass().cid, 3);
        w->tname()->setText(QStringLiteral("无此类"));
        // The magnifier with no match goes back to the root.
        w->btnSearchClick();
        QCOMPARE(tree->currentClass().cid, goodsclasses::rootCid);
    }

    // The in-place rename editor shows the whole name: as tall as its text needs and as
    // wide as the tree allows.
    void renameEditorShowsTheWholeName()
    {
        TF_Spxxgl *w = shownCatalogue();
        ClassTree *tree = w->classTree();
        tree->selectClass(goodsclasses::defaultCid);
        tree->createClass();
        tree->currentItem()->setText(0, QStringLiteral("进口食品饮料类别"));
        tree->renameClass();
        // Lets the persistent editor get its geometry before it is measured.
        QApplication::processEvents();
        auto *editor = tree->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("进口食品饮料类别"));
        QVERIFY2(editor->height() >= editor->sizeHint().height(), qPrintable(QString::number(editor->height())));
        // The editor's right edge sits on the viewport's last pixel.
        QCOMPARE(editor->geometry().right(), tree->viewport()->width() - 1);
        // Closes the persistent editor so later tests start with none open.
        tree->closePersistentEditor(tree->currentItem());
    }

    void menuStatesFollowTheNode()
    {
        TF_Spxxgl *w = shownCatalogue();
        ClassTree *tree = w->classTree();
        // One digit per edit-menu action, in menu order, 1 when enabled.
        auto states = [tree] {
            QString s;
            for (QAction *a : tree->editMenu()->actions())
                s += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
            return s;
        };
        // The root enables only the first action. The default class enables two, and a new class
        // all three.
        QCOMPARE(states(), QStringLiteral("100"));   // root
        tree->selectClass(goodsclasses::defaultCid);
        QCOMPARE(states(), QStringLiteral("110"));
        tree->createClass();
        QCOMPARE(states(), QStringLiteral("111"));
    }

    void menuOpensFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void menuOpensFromTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TF_Spxxgl *w = shownCatalogue();
        ClassTree *tree = w->classTree();
        tree->selectClass(goodsclasses::defaultCid);
        QMenu *menu = tree->editMenu();
        QVERIFY(!menu->isVisible());
        // The key goes to the tree, not the window.
        QTest::keyClick(tree, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(menu->isVisible());
        // Opened on the current node: rename is there for it, as with the mouse.
        QVERIFY(menu->actions().at(1)->isEnabled());
        menu->hide();
    }

    void classWithGoodsBelowIsNotDeleted()
    {
        const int a = goodsclasses::createClass(goodsclasses::rootCid);
        // b lies under a, so the goods in b block deleting a.
        const int b = goodsclasses::createClass(a);
        const QString bSn = goodsclasses::classOf(b).sn;
        QCOMPARE(bSn, QStringLiteral("1001100"));
        addGoods({"3000001", "可乐", bSn});
        TF_Spxxgl *w = shownCatalogue();
        w->classTree()->selectClass(a);
        w->classTree()->deleteClass();
        QCOMPARE(msg::shownTexts(), QStringList{"该类别下有商品信息，不能删除！"});
        // Four classes remain: root, default, a and b.
        QCOMPARE(value("select count(*) from jxc_goodsclass"), QStringLiteral("4"));

        // Without goods, the class goes with the classes below it after the question.
        db::runSql("delete from jxc_goods where g_sn='3000001'");
        msg::clearShown();
        // The first question is answered No and deletes nothing. The second, with no answer
        // queued, goes ahead.
        msg::queueAnswer(msg::Answer::No);
        w->classTree()->deleteClass();
        QCOMPARE(value("select count(*) from jxc_goodsclass"), QStringLiteral("4"));
        w->classTree()->deleteClass();
        QCOMPARE(msg::shownTexts(), (QStringList{"您确定要删除当前类别吗?", "您确定要删除当前类别吗?"}));
        // a and b are gone, leaving the root and the default class.
        QCOMPARE(value("select count(*) from jxc_goodsclass"), QStringLiteral("2"));
        QVERIFY(!w->classTree()->itemOf(b));

        // "默认类别" stays without a word.
        msg::clearShown();
        w->classTree()->selectClass(goodsclasses::defaultCid);
        w->classTree()->deleteClass();
        // For the default class no message appears and nothing is deleted.
        QVERIFY(msg::shown().isEmpty());
        QCOMPARE(value("select count(*) from jxc_goodsclass"), QStringLiteral("2"));
    }

    // --- the goods list ---

    void searchLooksInSixColumnsIgnoringCase_data()
    {
        // Each case puts XABCY into one column of the second goods.
        QTest::addColumn<QString>("column");
        QTest::newRow("short code") << "g_jm";
        QTest::newRow("name") << "g_name";
        QTest::newRow("number") << "g_sn";
        QTest::newRow("size") << "gg_name";
        QTest::newRow("barcode") << "g_sptm";
        QTest::newRow("colour") << "color_name";
    }
    void searchLooksInSixColumnsIgnoringCase()
    {
        QFETCH(QString, column);
        addGoods({"1000001", "其它"});
        addGoods({"1000002", "别的"});
        db::runSql("update jxc_goods set " + column + "='XABCY' where g_sn='1000002'");
        TF_Spxxgl *w = shownCatalogue();
        QCOMPARE(w->grid()->rowCount(), 2);
        // The key is trimmed and upper-cased. ABC is found inside XABCY regardless of case.
        w->tkey()->setText(QStringLiteral(" abc "));
        QCOMPARE(w->searchKey(), QStringLiteral("ABC"));
        QCOMPARE(w->grid()->rowCount(), 1);
        QVERIFY(!shownGoods(w).contains("1000001"));
        w->tkey()->clear();
        // Clearing the key brings both goods back.
        QCOMPARE(w->grid()->rowCount(), 2);
    }

    void searchWaitsForEnterWhenAsked()
    {
        // "True" makes the search wait for Enter, and the label says so.
        SysPara.cs_hcj = QStringLiteral("True");
        addGoods({"1000001", "苹果", "1000", 0, 0, "PG"});
        addGoods({"1000002", "香蕉", "1000", 0, 0, "XJ"});
        TF_Spxxgl *w = shownCatalogue();
        QCOMPARE(w->label1()->text(), QStringLiteral("输入商品相关信息,回车查询(F6)："));
        w->tkey()->setText(QStringLiteral("xj"));
        // Typing alone does not filter yet.
        QCOMPARE(w->grid()->rowCount(), 2);
        QTest::keyClick(w->tkey(), Qt::Key_Return);
        QCOMPARE(shownGoods(w), QStringList{"1000002"});
        // Refused characters never reach the field.
        w->tkey()->clear();
        // ' and % are dropped as typed, leaving xj.
        QTest::keyClicks(w->tkey(), QStringLiteral("x'%j"));
        QCOMPARE(w->tkey()->text(), QStringLiteral("xj"));
    }

    void classFilterShowsSubClasses()
    {
        const int a = goodsclasses::createClass(goodsclasses::rootCid);
        const int b = goodsclasses::createClass(a);
        addGoods({"1000001", "默认的"});
        addGoods({"3000001", "甲的", goodsclasses::classOf(a).sn});
        addGoods({"4000001", "乙的", goodsclasses::classOf(b).sn});
        TF_Spxxgl *w = shownCatalogue();
        ClassTree *tree = w->classTree();
        // Selects the class, then emits classClicked as the tree does on a click. Only the click
        // filters the list.
        auto click = [tree](int cid) {
            tree->selectClass(cid);
            emit tree->classClicked(tree->currentClass());
        };
        click(a);
        // Class a shows its own goods and those of b beneath it.
        QCOMPARE(shownGoods(w), (QStringList{"3000001", "4000001"}));
        click(b);
        QCOMPARE(shownGoods(w), QStringList{"4000001"});
        click(goodsclasses::rootCid);
        // The root shows all three goods.
        QCOMPARE(w->grid()->rowCount(), 3);

        // "显示该类别商品(&V)": the current goods' class code contained anywhere.
        w->grid()->setCurrentRow(2);
        triggerMenu(w->gridMenu(), QStringLiteral("显示该类别商品(&V)"));
        QCOMPARE(shownGoods(w), QStringList{"4000001"});
    }

    void disablingSwitchesToTheDisabledList()
    {
        addGoods({"1000001", "甲"});
        addGoods({"1000002", "乙"});
        // The third goods is added already disabled.
        addGoods({"1000003", "丙", "1000", 1});
        TF_Spxxgl *w = shownCatalogue();
        QCOMPARE(shownGoods(w), (QStringList{"1000001", "1000002"}));
        QVERIFY(w->locateGoods(QStringLiteral("1000002")));
        QMenu *menu = w->gridMenu();
        QVERIFY(!w->disableAction()->isChecked());
        // Disables the current goods and switches the list to the disabled ones. g_jy reads back
        // as True.
        triggerMenu(menu, QStringLiteral("禁用(&T)"));
        QVERIFY(w->chkDisp()->isChecked());
        QCOMPARE(value("select g_jy from jxc_goods where g_sn='1000002'"), QStringLiteral("True"));
        // The disabled list: never the discount goods.
        QCOMPARE(shownGoods(w), (QStringList{"1000002", "1000003"}));

        // Enabling it there takes it out of that list.
        w->grid()->setCurrentRow(0);
        menu = w->gridMenu();
        QVERIFY(w->disableAction()->isChecked());
        triggerMenu(menu, QStringLiteral("禁用(&T)"));
        QCOMPARE(shownGoods(w), QStringList{"1000003"});
        w->chkDisp()->setChecked(false);
        QCOMPARE(shownGoods(w), (QStringList{"1000001", "1000002"}));
    }

    void headerClickSortsInTheDatabase()
    {
        // The activation query leaves out disabled goods and number 00000000. sortedSql appends
        // the order-by, and true gives desc.
        QCOMPARE(goodscatalogue::sortedSql(goodscatalogue::activationListSql(), "g_name", true),
                 QStringLiteral("select a.*,b.gc_name from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn "
                                "and a.g_jy=0 and a.g_sn<>'00000000' order by g_name desc"));
        addGoods({"1000002", "乙", "1000", 0, 5});
        addGoods({"1000001", "甲", "1000", 0, 7});
        addGoods({"1000003", "丙", "1000", 0, 1.5});
        TF_Spxxgl *w = shownCatalogue();
        // With no sort set, the list comes in insertion order here.
        QCOMPARE(shownGoods(w), (QStringList{"1000002", "1000001", "1000003"}));
        QHeaderView *h = w->grid()->view()->horizontalHeader();
        // Column 0 is g_sn. Sorting re-runs the query with an order-by, as goodsQuery's SQL shows.
        h->setSortIndicator(0, Qt::DescendingOrder);
        QCOMPARE(shownGoods(w), (QStringList{"1000003", "1000002", "1000001"}));
        QVERIFY(TF_Spxxgl::goodsQuery()->sql().endsWith(" order by g_sn desc"));
        h->setSortIndicator(0, Qt::AscendingOrder);
        QCOMPARE(shownGoods(w), (QStringList{"1000001", "1000002", "1000003"}));

        // Footer: caption, count beside it, stock total of the rows shown.
        QCOMPARE(w->grid()->footerText("g_sn"), QStringLiteral("商品合计:"));
        QCOMPARE(w->grid()->footerText("g_name"), QStringLiteral("3"));
        // Stock 5 + 7 + 1.5 = 13.5, shown with two decimals.
        QCOMPARE(w->grid()->footerText("g_kc"), QStringLiteral("13.50"));
        w->tkey()->setText(QStringLiteral("甲"));
        QCOMPARE(w->grid()->footerText("g_name"), QStringLiteral("1"));
        // The footer follows the search: only 甲 remains, with 7.00.
        QCOMPARE(w->grid()->footerText("g_kc"), QStringLiteral("7.00"));
    }

    void costPriceFollowsTheRight()
    {
        showCostPrice = false;
        TF_Spxxgl *w = shownCatalogue();
        QVERIFY(!w->grid()->column("g_jj")->isVisible());
        showCostPrice = true;
        // The cost-column setting is read again on activation, so FormActivate shows g_jj.
        w->FormActivate();
        QVERIFY(w->grid()->column("g_jj")->isVisible());
    }

    // --- deleting goods ---

    void usedGoodsIsNotDeleted_data()
    {
        // The cases also fix the order of checks. A receipt (CJ1) is cited before a sale (XS1). A
        // sale (XS2) is cited before a ledger row (CT9). A ledger row with an empty number is
        // skipped in favour of SC3.
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("number");
        const QString g = "'1000001'";
        QTest::newRow("receipt before sale")
            << QStringList{"insert into jxc_lsxssp (gl_djh,g_sn) values ('XS1'," + g + ")",
                           "insert into jxc_jhsp (gl_djh,g_sn) values ('CJ1'," + g + ")"}
            << "CJ1";
        QTest::newRow("sale before ledger")
            << QStringList{"insert into jxc_goodslist (gl_djh,g_sn,gl_flag) values ('CT9'," + g + ",'ct')",
                           "insert into jxc_lsxssp (gl_djh,g_sn) values ('XS2'," + g + ")"}
            << "XS2";
        QTest::newRow("ledger row with a number")
            << QStringList{"insert into jxc_goodslist (gl_djh,g_sn,gl_flag) values ('',"  + g + ",'qc')",
                           "insert into jxc_goodslist (gl_djh,g_sn,gl_flag) values ('SC3'," + g + ",'sc')"}
            << "SC3";
        QTest::newRow("pending purchase return")
            << QStringList{"insert into jxc_thsp (gl_djh,g_sn) values ('CT4'," + g + ")"} << "CT4";
        QTest::newRow("pending customer return")
            << QStringList{"insert into jxc_xsthsp (gl_djh,g_sn) values ('XT5'," + g + ")"} << "XT5";
        QTest::newRow("pending production")
            << QStringList{"insert into jxc_scrksp (gl_djh,g_sn) values ('SC6'," + g + ")"} << "SC6";
        QTest::newRow("pending department issue")
            << QStringList{"insert into jxc_bmlysp (gl_djh,g_sn) values ('LY7'," + g + ")"} << "LY7";
        QTest::newRow("pending stocktaking")
            << QStringList{"insert into jxc_kcpdsp (gl_djh,g_sn) values ('PD8'," + g + ")"} << "PD8";
    }
    void usedGoodsIsNotDeleted()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, number);
        addGoods({"1000001", "甲"});
        for (const QString &s : statements)
            db::runSql(s);
        TF_Spxxgl *w = shownCatalogue();
        // Tries to delete the current row, the only goods listed.
        w->btnDele2Click();
        QCOMPARE(msg::shownTexts(), QStringList{"该商品已发生过业务，单据号：" + number + " 不能删除！"});
        QCOMPARE(value("select count(*) from jxc_goods where g_sn='1000001'"), QStringLiteral("1"));
    }

    void freeGoodsGoesWithEverythingOnItsNumber()
    {
        // Two goods, each with rows in six tables and a photo. Only the first, the current row, is
        // deleted.
        addGoods({"1000001", "甲"});
        addGoods({"1000002", "乙"});
        for (const char *g : {"1000001", "1000002"}) {
            const QString n = QString::fromLatin1(g);
            db::runSql("insert into jxc_goodslist (gl_djh,g_sn,gl_flag) values ('',?,'qc')", {n});
            db::runSql("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values (?,'1000009',1)", {n});
            db::runSql("insert into jxc_goodsdw (g_sn,dw_name,g_zhxs) values (?,'箱',12)", {n});
            db::runSql("insert into jxc_goodstm (g_sn,g_sptm) values (?,'690')", {n});
            db::runSql("insert into jxc_khbj (g_sn,kh_sn,kb_dj) values (?,'000001',3)", {n});
            db::runSql("insert into jxc_tm (g_sn,tm_sl) values (?,5)", {n});
        }
        QDir().mkpath(apppaths::pictureDir());
        for (const QString &n : {QStringLiteral("1000001"), QStringLiteral("1000002")}) {
            QFile f(goodscatalogue::photoPath(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("jpeg");
        }
        TF_Spxxgl *w = shownCatalogue();
        // No keeps everything. The second question has nothing queued and deletes.
        msg::queueAnswer(msg::Answer::No);
        w->btnDele2Click();
        QCOMPARE(value("select count(*) from jxc_goods"), QStringLiteral("3"));
        w->btnDele2Click();
        QCOMPARE(msg::shownTexts(), (QStringList{"您确定要删除该商品信息吗！", "您确定要删除该商品信息吗！"}));
        // Every row keyed by 1000001 goes from all seven tables, including its own kit lines in
        // jxc_plxx.
        for (const char *t : {"jxc_goods", "jxc_goodslist", "jxc_plxx", "jxc_goodsdw", "jxc_goodstm", "jxc_khbj", "jxc_tm"})
            QCOMPARE(value(QStringLiteral("select count(*) from %1 where g_sn='1000001'").arg(QLatin1String(t))), QStringLiteral("0"));
        for (const char *t : {"jxc_goods", "jxc_goodslist", "jxc_plxx", "jxc_goodsdw", "jxc_goodstm", "jxc_khbj", "jxc_tm"})
            QCOMPARE(value(QStringLiteral("select count(*) from %1 where g_sn='1000002'").arg(QLatin1String(t))), QStringLiteral("1"));
        // The photo file is removed with the goods.
        QVERIFY(!QFile::exists(goodscatalogue::photoPath("1000001")));
        QVERIFY(QFile::exists(goodscatalogue::photoPath("1000002")));
        QCOMPARE(shownGoods(w), QStringList{"1000002"});
    }

    // A component of another kit, stored or still being entered, is not deleted: the kit
    // would list whatever goods gets the number next.
    void componentOfAKitIsNotDeleted_data()
    {
        QTest::addColumn<QString>("kit");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("stored kit") << "1000002" << "该商品是组合商品1000002的配料，不能删除！";
        QTest::newRow("kit being entered") << "-1" << "该商品是正在录入的组合商品的配料，不能删除！";
    }
    void componentOfAKitIsNotDeleted()
    {
        QFETCH(QString, kit);
        QFETCH(QString, refusal);
        addGoods({"1000001", "甲"});
        addGoods({"1000002", "乙"});
        // A line by another operator, 别人, still blocks the deletion, under a stored kit and under
        // "-1" alike.
        db::runSql("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,a_name) values (?,'1000001',2,'别人')", {kit});
        // A row that must survive the refusal, showing that nothing was partly deleted.
        db::runSql("insert into jxc_tm (g_sn,tm_sl) values ('1000001',5)");
        TF_Spxxgl *w = shownCatalogue();
        w->btnDele2Click();
        QCOMPARE(msg::shownTexts(), QStringList{refusal});
        // Asked directly, the deletion refuses the same way and changes nothing.
        QCOMPARE(goodscatalogue::deleteGoods("1000001"), refusal);
        QCOMPARE(value("select count(*) from jxc_goods where g_sn='1000001'"), QStringLiteral("1"));
        QCOMPARE(value("select count(*) from jxc_plxx where pl_gsn='1000001'"), QStringLiteral("1"));
        QCOMPARE(value("select count(*) from jxc_tm where g_sn='1000001'"), QStringLiteral("1"));
    }

    // The number of a deleted goods is handed out again; the new goods starts with nothing
    // of the old one: no kit lists it, no labels, quotes or components of its own.
    void reusedNumberStartsClean()
    {
        // These goods go into class cid 2 with code 1000.
        auto add = [](const QString &sn, const QString &name) {
            db::insertRow(QStringLiteral("jxc_goods"),
                          {{"g_sn", sn}, {"g_name", name}, {"gc_sn", "1000"}, {"gc_cid", 2}, {"dw_name", "个"}});
        };
        add("20000001", "套装");
        add("20000002", "配件");
        db::runSql("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('20000001','20000002',1)");
        db::runSql("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('20000002','20000009',4)");
        db::runSql("insert into jxc_tm (g_sn,tm_sl) values ('20000002',5)");
        db::runSql("insert into jxc_khbj (g_sn,kh_sn,kb_dj) values ('20000002','100002',3.5)");
        // The goods is refused while kit 20000001 lists it.
        QVERIFY(!goodscatalogue::goodsDeleteRefusal("20000002").isEmpty());
        db::runSql("delete from jxc_plxx where g_sn='20000001'");   // the kit drops the component
        QCOMPARE(goodscatalogue::deleteGoods("20000002"), QString());
        // The freed number is the next one handed out under prefix 2.
        QCOMPARE(getNextGoodsSn("2"), QStringLiteral("20000002"));
        add("20000002", "新商品");
        // The new goods inherits no kit lines, labels or customer prices: they went with the old
        // one.
        QCOMPARE(value("select count(*) from jxc_plxx where g_sn='20000002' or pl_gsn='20000002'"), QStringLiteral("0"));
        QCOMPARE(value("select count(*) from jxc_tm where g_sn='20000002'"), QStringLiteral("0"));
        QCOMPARE(value("select count(*) from jxc_khbj where g_sn='20000002'"), QStringLiteral("0"));
    }

    // --- prints ---

    void goodsListPrintsTheFilteredRows()
    {
        // Prints through the shipped list layout, so the recorded text is what a user would get.
        QVERIFY(testenv::useShippedReport(QStringLiteral("spxx.fr3")));
        addGoods({"1000001", "苹果", "1000", 0, 2, "PG"});
        addGoods({"1000002", "香蕉", "1000", 0, 3, "XJ"});
        db::runSql("update jxc_goods set g_jj=8.25 where g_sn='1000002'");
        TF_Spxxgl *w = shownCatalogue();
        // Only 香蕉 matches xj, so only it is printed.
        w->tkey()->setText(QStringLiteral("xj"));
        w->btn_PrinClick();
        QCOMPARE(report::recorded().size(), 1);
        const QString text = report::recorded().at(0).text;
        QVERIFY(text.contains(QStringLiteral("香蕉")));
        QVERIFY(!text.contains(QStringLiteral("苹果")));
        QVERIFY(!text.contains(QStringLiteral("8.25")));   // no cost on the shipped list
    }

    void priceTagsOfSelectedOrAllGoods()
    {
        QVERIFY(testenv::useShippedReport(QStringLiteral("goodsprice.fr3")));
        // The shop name fills the company field on every tag.
        SysPara.c_jc = QStringLiteral("小店");
        const int a = goodsclasses::createClass(goodsclasses::rootCid);
        const int b = goodsclasses::createClass(a);
        addGoods({"1000001", "苹果", "1000", 0, 0, "PG", "", "", "", 3.5});
        addGoods({"3000001", "香蕉", goodsclasses::classOf(a).sn});
        addGoods({"4000001", "橙子", goodsclasses::classOf(b).sn});
        // 3000002 is disabled.
        addGoods({"3000002", "梨", goodsclasses::classOf(a).sn, 1});
        TF_Spxxgl *w = shownCatalogue();
        // Each call clears the recorded prints and then reads the rows Q_GoodsPrin was filled
        // with.
        auto printed = [w](bool all) {
            report::recorded().clear();
            w->printPriceTags(all);
            QStringList names;
            const RowSet &rows = TF_DataModule::instance()->query("Q_GoodsPrin")->rows();
            for (int r = 0; r < rows.rowCount(); ++r)
                names << rows.text(r, "g_name") + "/" + rows.text(r, "company");
            return names;
        };
        // false prints the current goods only, here the first row, 苹果.
        QCOMPARE(printed(false), QStringList{"苹果/小店"});
        QCOMPARE(report::recorded().size(), 1);
        QVERIFY(report::recorded().at(0).text.contains(QStringLiteral("小店")));
        // From the root, every enabled goods is printed. The disabled 梨 is left out.
        QCOMPARE(printed(true), (QStringList{"苹果/小店", "香蕉/小店", "橙子/小店"}));   // root: all
        w->classTree()->selectClass(a);
        // Class a prints its own goods only, not 橙子 from b beneath it, unlike the list filter.
        QCOMPARE(printed(true), QStringList{"香蕉/小店"});   // the class's own goods only
        w->chkDisp()->setChecked(true);
        // With the disabled list checked, class a prints its enabled and its disabled goods.
        QCOMPARE(printed(true), (QStringList{"香蕉/小店", "梨/小店"}));
        w->chkDisp()->setChecked(false);
        w->tkey()->setText(QStringLiteral("pg"));
        QCOMPARE(printed(true), QStringList{"苹果/小店"});   // the search text over every class
    }
};

// Builds a main that runs every TestSpxxgl slot.
QTEST_MAIN(TestSpxxgl)
#include "tst_spxxgl.moc"
