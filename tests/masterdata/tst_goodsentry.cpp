// Creating goods: the save with its checks, opening-stock row and editing copies
// (goodsentry), and the goods entry window around it.

#include "core/database/db.h"
#include "core/database/dberror.h"
#include "core/session/session.h"
#include "masterdata/classtree.h"
#include "masterdata/goodsentry.h"
#include "masterdata/masterdata.h"
#include "masterdata/openers.h"
#include "masterdata/spxxgl_add.h"
#include "masterdata/spxxgl_sele.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "tests/common/goodsentrytest.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using stockfixture::row;
using stockfixture::value;

namespace {

// Builds the standard new goods through testenv::newGoods with the given number and name; each
// case then overrides only the fields it checks.
goodsentry::NewGoods goods(const QString &sn, const QString &name = QStringLiteral("螺丝"))
{
    return testenv::newGoods(sn, name);
}

// Writes one row keyed by g_sn and g_sptm, so one helper fills both barcode and unit tables.
// a_name is written only when op is not null. dw_name, with g_zhxs fixed at 2, is written only
// when a unit is given. An empty but non-null string would still be written as a value.
void sideRow(const QString &table, const QString &sn, const QString &barcode, const QString &op,
             const QString &unit = QString())
{
    db::Fields f{{"g_sn", sn}, {"g_sptm", barcode}};
    if (!op.isNull())
        f << std::pair<QString, QVariant>{"a_name", op};
    if (!unit.isNull())
        f << std::pair<QString, QVariant>{"dw_name", unit} << std::pair<QString, QVariant>{"g_zhxs", 2};
    db::insertRow(table, f);
}

// One jxc_plxx line: kit g_sn lists component pl_gsn at quantity pl_sl for operator a_name. The
// cases use "-1" as the kit for goods still being entered.
void componentLine(const QString &kit, const QString &component, double qty, const QString &op)
{
    db::insertRow("jxc_plxx", {{"g_sn", kit}, {"pl_gsn", component}, {"pl_sl", qty}, {"a_name", op}});
}

// Lists a kit's lines for one operator, ordered by component number, as "code:qty" joined by
// commas. For example, A at 2 and B at 0.5 give "A:2,B:0.5". No lines give an empty string.
QString components(const QString &kit, const QString &op)
{
    const RowSet r = db::readRows("select pl_gsn,pl_sl from jxc_plxx where g_sn=? and a_name=? order by pl_gsn",
                                  {kit, op});
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, 0) + ":" + r.text(i, 1);
    return out.join(',');
}

// Joins the first column of every row with commas. The callers here expect a single row, so the
// lack of ordering does not matter.
QString column(const QString &sql, const db::Params &p = {})
{
    const RowSet r = db::readRows(sql, p);
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, 0);
    return out.join(',');
}


} // namespace

// initTestCase prepares the database once, and init calls testenv::freshGoodsEntry before each
// function and data row. Each case therefore starts with no opening rows and no pending lines of
// its own.
class TestGoodsEntry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init() { testenv::freshGoodsEntry(); }

    // --- the save ---

    void saveWritesGoodsAndOneOpeningRow_data()
    {
        // stock is the opening quantity, supplier is whether any supplier is left unforbidden, and
        // ledger is the expected opening row joined by slashes.
        QTest::addColumn<double>("stock");
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<QString>("ledger");
        // gl_dj/gl_sl/gl_zje/gl_kc/gl_pjjj/gl_kczje/ghs_sn/ghs_name
        QTest::newRow("stock 4") << 4.0 << true << "3/4/12/4/2.5/10/100001/普通供货商";
        // With stock 0 the amounts are 0, but gl_dj 3 and gl_pjjj 2.5 are still written, and the
        // row itself is still written. With stock 4: 3 × 4 = 12 for gl_zje and 2.5 × 4 = 10 for
        // gl_kczje.
        QTest::newRow("stock 0") << 0.0 << true << "3/0/0/0/2.5/0/100001/普通供货商";
        QTest::newRow("no supplier") << 4.0 << false << "3/4/12/4/2.5/10//";
    }
    void saveWritesGoodsAndOneOpeningRow()
    {
        QFETCH(double, stock);
        QFETCH(bool, supplier);
        QFETCH(QString, ledger);
        // Forbidding every supplier leaves both the goods and its opening row with empty ghs_sn
        // and ghs_name.
        if (!supplier)
            db::runSql("update jxc_ghsxx set ghs_forbid=1");
        // The padded number, name and barcode must come back trimmed: 1000001, 螺丝 and 690.
        goodsentry::NewGoods g = goods(" 1000001 ", " 螺丝 ");
        g.jj = 3;
        g.kc = stock;
        g.pjjj = 2.5;
        g.sptm = " 690 ";
        g.isZp = true;
        // An empty return means the save went through; a refusal comes back as the message text.
        QCOMPARE(goodsentry::addGoods(g, curAdmin, 2), QString());
        // Class, unit and the remaining flags are not set in this case, so the expected values
        // come from testenv::newGoods or from addGoods itself.
        QCOMPARE(row("select g_sn,g_name,g_jm,g_sptm,gc_cid,gc_sn,dw_name,g_iszp,g_tssp,g_jy,g_dzll,ghs_sn "
                      "from jxc_goods where g_sn='1000001'"),
                 QStringLiteral("1000001/螺丝/LS/690/2/1000/台/True/False/False/1/") +
                     (supplier ? "100001" : ""));
        // Exactly one opening row is written whatever the stock, 0 included.
        QCOMPARE(value("select count(*) from jxc_goodslist"), QStringLiteral("1"));
        // The opening row carries the fixed flag and note, the operator's name and zero gl_lr and
        // gl_dqkc, with an empty document number.
        QCOMPARE(row("select gl_flag,gl_djh,gl_kdrq,g_sn,gl_note,a_name,gl_lr,gl_dqkc from jxc_goodslist"),
                 QStringLiteral("qc//2010-01-01/1000001/期初数/admin/0/0"));
        QCOMPARE(row("select gl_dj,gl_sl,gl_zje,gl_kc,gl_pjjj,gl_kczje,ghs_sn,ghs_name from jxc_goodslist"), ledger);
    }

    void saveChecksInOrder_data()
    {
        QTest::addColumn<int>("failing");   // checks before it pass, it and those after fail
        QTest::addColumn<QString>("message");
        // Each row names the first check that fails and the message it must produce.
        QTest::newRow("class") << 0 << "类别名称必须填写！";
        QTest::newRow("number") << 1 << "商品编号必须填写！";
        QTest::newRow("name") << 2 << "商品名称必须填写！";
        QTest::newRow("unit") << 3 << "商品单位错误，请重新填写！";
        QTest::newRow("colour") << 4 << "商品颜色错误，请重新填写！";
        QTest::newRow("number exists") << 5 << "商品编号已经存在，请重新输入！";
    }
    // Each row leaves the earlier fields valid and breaks the failing one and all later ones, so
    // only the first check's message can come back. For example, with failing 3 the class, number
    // and name are fine and the unit placeholder is refused. With failing 5 every field is valid
    // but 1000001 already exists; the padded " 1000001 " is still caught.
    void saveChecksInOrder()
    {
        QFETCH(int, failing);
        QFETCH(QString, message);
        stockfixture::goods("1000001");
        componentLine("-1", "1000001", 1, curAdmin);
        goodsentry::NewGoods g;
        // A class name of spaces only counts as missing.
        g.className = failing > 0 ? "默认类别" : " ";
        g.sn = failing > 1 ? " 1000001 " : "  ";
        g.name = failing > 2 ? "螺丝" : "";
        // The combo placeholders are refused like an unknown unit or colour. The colour one still
        // matches with spaces around it.
        g.dwName = failing > 3 ? "台" : "增加新单位...";
        g.colorName = failing > 4 ? "红色" : " 增加新颜色... ";
        QCOMPARE(goodsentry::addGoods(g, curAdmin, 2), message);
        // A refused save writes no goods and no opening row, and the operator's pending component
        // line under "-1" stays as it was.
        QCOMPARE(value("select count(*) from jxc_goods"), QStringLiteral("2"));   // the discount goods and 1000001
        QCOMPARE(value("select count(*) from jxc_goodslist"), QStringLiteral("0"));
        QCOMPARE(components("-1", curAdmin), QStringLiteral("1000001:1"));
    }

    // Without the window's length limits a text longer than its column is refused in the
    // window's words, nothing written; one exactly as long is stored. Characters count, not
    // UTF-16 units.
    void overLongTextRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("message");
        // Each too-long row is one character over its column's limit; the "at its limit" row is
        // exactly on it.
        QTest::newRow("number at its limit") << "sn" << 32 << "";
        QTest::newRow("number too long") << "sn" << 33 << "商品编号不能超过32个字符！";
        QTest::newRow("name too long") << "name" << 65 << "商品名称不能超过64个字符！";
        // 64 characters outside the basic plane are 128 UTF-16 units and must still be accepted,
        // because the limit counts characters.
        QTest::newRow("name of wide characters") << "wide name" << 64 << "";
        QTest::newRow("barcode too long") << "sptm" << 65 << "商品条码不能超过64个字符！";
        QTest::newRow("note too long") << "bz" << 201 << "备注不能超过200个字符！";
        QTest::newRow("unit too long") << "dw" << 65 << "单位不能超过64个字符！";
    }
    void overLongTextRefused()
    {
        QFETCH(QString, field);
        QFETCH(int, length);
        QFETCH(QString, message);
        goodsentry::NewGoods g = goods("1000001");
        // A run of '9' characters of the row's length.
        const QString text(length, QLatin1Char('9'));
        if (field == "sn")
            g.sn = text;
        else if (field == "name")
            g.name = text;
        else if (field == "wide name")
            g.name = QString::fromUcs4(std::u32string(length, U'\U00020000').c_str(), length);
        else if (field == "sptm")
            g.sptm = text;
        else if (field == "bz")
            g.bz = text;
        else if (field == "dw")
            g.dwName = text;
        QCOMPARE(goodsentry::addGoods(g, curAdmin, 2), message);
        // A success writes its opening row; a refusal writes none.
        QCOMPARE(value("select count(*) from jxc_goodslist"), message.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
        if (message.isEmpty())
            QCOMPARE(value("select count(*) from jxc_goods where g_sn=?", {g.sn}), QStringLiteral("1"));
    }

    void averageCostAndPrice_data()
    {
        QTest::addColumn<double>("jj");
        QTest::addColumn<double>("pjjj");
        QTest::addColumn<QString>("stored");   // g_jj/g_scjj/g_cbj/g_pjjj and the row's gl_dj
        // With no purchase price the average 12.5 becomes every price and the opening row's gl_dj.
        QTest::newRow("average into price") << 0.0 << 12.5 << "12.5/12.5/12.5/12.5/12.5";
        // The average 3.125 is stored as 3.13, rounded half away to two places, while the prices
        // keep jj 4 and gl_dj stays 4.
        QTest::newRow("average rounded half away") << 4.0 << 3.125 << "4/4/4/3.13/4";
        // With no average, g_pjjj takes the purchase price 5.
        QTest::newRow("no average") << 5.0 << 0.0 << "5/5/5/5/5";
    }
    void averageCostAndPrice()
    {
        QFETCH(double, jj);
        QFETCH(double, pjjj);
        QFETCH(QString, stored);
        goodsentry::NewGoods g = goods("1000001");
        g.jj = jj;
        g.pjjj = pjjj;
        // Stock 2 only makes sure there is an opening row for the join to find.
        g.kc = 2;
        QCOMPARE(goodsentry::addGoods(g, curAdmin, 2), QString());
        QCOMPARE(row("select g.g_jj,g.g_scjj,g.g_cbj,g.g_pjjj,l.gl_dj from jxc_goods g,jxc_goodslist l "
                      "where l.g_sn=g.g_sn and g.g_sn='1000001'"),
                 stored);
    }

    // A barcode in use anywhere is dropped from the operator's copies: on a goods row, in the
    // extra-barcode or unit table, in another operator's unit copy, or as the new goods' own
    // barcode. A unit copy for the goods' own base unit is dropped as well. Of six barcode copies
    // only FREE-1 is stored; of five unit copies only 打 is stored.
    void repeatedBarcodesAndUnitsAreDropped()
    {
        // An existing goods whose barcode ON-GOODS must count as taken.
        db::insertRow("jxc_goods", {{"g_sn", "9000001"}, {"g_name", "旧"}, {"g_sptm", "ON-GOODS"}});
        sideRow("jxc_goodstm", "9000001", "ON-EXTRA", QString());
        sideRow("jxc_goodsdw", "9000001", "ON-UNIT", QString(), "箱");
        // Another operator's unit copy holds OTHER-COPY, which makes that barcode taken for this
        // operator too.
        sideRow("jxc_goodsdwtmp", "-1", "OTHER-COPY", "other", "包");
        for (const char *b : {"ON-GOODS", "ON-EXTRA", "ON-UNIT", "OTHER-COPY", "MAIN", "FREE-1"})
            sideRow("jxc_goodstmp", "-1", b, curAdmin);
        // FREE-2 is itself unused; the row goes only because 台 is the goods' unit.
        sideRow("jxc_goodsdwtmp", "-1", "FREE-2", curAdmin, "台");            // the base unit
        sideRow("jxc_goodsdwtmp", "-1", "ON-GOODS", curAdmin, "盒");
        sideRow("jxc_goodsdwtmp", "-1", "ON-EXTRA", curAdmin, "件");
        sideRow("jxc_goodsdwtmp", "-1", "MAIN", curAdmin, "板");
        sideRow("jxc_goodsdwtmp", "-1", "FREE-3", curAdmin, "打");
        goodsentry::NewGoods g = goods("1000001");
        g.sptm = "MAIN";
        QCOMPARE(goodsentry::addGoods(g, curAdmin, 2), QString());
        // FREE-1 is the only barcode copy not taken and not equal to MAIN.
        QCOMPARE(column("select g_sptm from jxc_goodstm where g_sn='1000001'"), QStringLiteral("FREE-1"));
        // 打 moves over with the factor 2 that sideRow gives every unit row.
        QCOMPARE(column("select dw_name from jxc_goodsdw where g_sn='1000001'"), QStringLiteral("打"));
        QCOMPARE(value("select g_zhxs from jxc_goodsdw where g_sn='1000001'"), QStringLiteral("2"));
        // Another operator's copies are not this goods'.
        QCOMPARE(value("select g_sn from jxc_goodsdwtmp where a_name='other'"), QStringLiteral("-1"));
    }

    void componentLinesFollowTheKitBox_data()
    {
        QTest::addColumn<bool>("kit");
        QTest::addColumn<QString>("lines");
        // Ticked, the operator's "-1" lines move to the new goods; unticked, none are stored.
        QTest::newRow("ticked") << true << "A:2,B:0.5";
        QTest::newRow("unticked") << false << "";
    }
    void componentLinesFollowTheKitBox()
    {
        QFETCH(bool, kit);
        QFETCH(QString, lines);
        // The component numbers must exist as goods.
        for (const char *sn : {"A", "B", "C"})
            stockfixture::goods(sn);
        componentLine("-1", "A", 2, curAdmin);
        componentLine("-1", "B", 0.5, curAdmin);
        // Another operator's line, which neither outcome may touch.
        componentLine("-1", "C", 1, "other");
        goodsentry::NewGoods g = goods("1000001");
        g.tssp = kit;
        QCOMPARE(goodsentry::addGoods(g, curAdmin, 2), QString());
        QCOMPARE(components("1000001", curAdmin), lines);
        // After the save the operator's pending lines are gone in both rows.
        QCOMPARE(components("-1", curAdmin), QString());
        QCOMPARE(components("-1", "other"), QStringLiteral("C:1"));
        QCOMPARE(value("select g_tssp from jxc_goods where g_sn='1000001'"), kit ? "True" : "False");
    }

    void failureHalfWayLeavesNothing_data()
    {
        QTest::addColumn<QString>("table");
        // Each row makes one INSERT fail part way through addGoods: the opening row, or the extra
        // barcodes written last.
        QTest::newRow("opening stock") << "jxc_goodslist";
        QTest::newRow("extra barcodes, last") << "jxc_goodstm";
    }
    void failureHalfWayLeavesNothing()
    {
        QFETCH(QString, table);
        stockfixture::goods("A");
        componentLine("-1", "A", 2, curAdmin);
        sideRow("jxc_goodstmp", "-1", "FREE-1", curAdmin);
        // From here an INSERT into the chosen table fails with a DbError.
        QVERIFY(testenv::injectFailure(table, "INSERT"));
        goodsentry::NewGoods g = goods("1000001");
        g.tssp = true;
        g.kc = 3;
        // A database failure is not turned into a message; the DbError reaches the caller.
        QVERIFY_THROWS_EXCEPTION(DbError, goodsentry::addGoods(g, curAdmin, 2));
        // Nothing of the save stays behind. The goods row and opening row are absent, and the
        // pending component line and barcode copy are still under "-1".
        QCOMPARE(value("select count(*) from jxc_goods where g_sn='1000001'"), QStringLiteral("0"));
        QCOMPARE(value("select count(*) from jxc_goodslist"), QStringLiteral("0"));
        QCOMPARE(components("-1", curAdmin), QStringLiteral("A:2"));
        QCOMPARE(value("select g_sn from jxc_goodstmp"), QStringLiteral("-1"));
    }

    // Copies K1's three lines into the pending goods. A is already listed by this operator, so it
    // keeps the typed 7. B is listed only under another operator, so it still arrives with 3, and
    // C arrives with 4.
    void copyFromAKitSkipsOnlyOwnListedComponents()
    {
        stockfixture::goods("K1");
        componentLine("K1", "A", 2, "other");
        componentLine("K1", "B", 3, "other");
        componentLine("K1", "C", 4, "other");
        componentLine("-1", "A", 7, curAdmin);    // listed already: kept as typed
        componentLine("-1", "B", 9, "other");     // another operator's goods being entered
        int added = 0;
        // An empty return is success; added counts only the lines actually inserted, here B and C.
        QCOMPARE(goodsentry::copyComponents("K1", "-1", curAdmin, 0, &added), QString());
        QCOMPARE(added, 2);
        QCOMPARE(components("-1", curAdmin), QStringLiteral("A:7,B:3,C:4"));
    }

    // A kit being modified, copied from a kit that lists it, does not list itself.
    void copyFromAKitNeverListsTheKitItself()
    {
        // K2 lists K1 and B. Copying into K1 skips the K1 line, so added is 1 and only B:3
        // arrives.
        stockfixture::goods("K1");
        stockfixture::goods("K2");
        componentLine("K2", "K1", 1, "other");
        componentLine("K2", "B", 3, "other");
        int added = 0;
        QCOMPARE(goodsentry::copyComponents("K2", "K1", curAdmin, 0, &added), QString());
        QCOMPARE(added, 1);
        QCOMPARE(components("K1", curAdmin), QStringLiteral("B:3"));
    }

    void quickAddOpeningRowHasNoDate()
    {
        // The fixture's second argument, 5, is the stock that comes back as gl_sl.
        stockfixture::goods("1000001", 5, 2);
        // An empty date string leaves gl_kdrq empty instead of filling a date.
        goodsentry::writeOpeningStock("1000001", curAdmin, QString());
        QCOMPARE(row("select gl_flag,gl_kdrq,gl_sl,gl_note from jxc_goodslist"), QStringLiteral("qc//5/期初数"));
    }

    // --- the window ---

    void activationFollowsTheParameters()
    {
        // Each setting here pairs with one visibility check below. The empty cs_chandi keeps the
        // g_sccs field shown.
        SysPara.cs_ys = QStringLiteral("False");
        SysPara.cs_huojia = QStringLiteral("0");
        SysPara.cs_chandi = QString();   // empty counts as on
        SysPara.cs_fzdw = QStringLiteral("0");
        // Leftover rows of an earlier entry for this operator that opening the window must clear.
        componentLine("-1", "A", 1, curAdmin);
        sideRow("jxc_goodstmp", "-1", "OLD", curAdmin);
        TF_Spxxgl_Add *w = testenv::shownGoodsEntry();
        QVERIFY(w->comColor()->isHidden());
        QVERIFY(w->comHjxx()->isHidden());
        QVERIFY(!w->findChild<QLineEdit *>("g_sccs")->isHidden());
        QVERIFY(!w->pageControl()->isTabVisible(1));
        // Opening sets the shared retValue to "-1" and callForm to the window's name; reject
        // empties retValue again.
        QCOMPARE(retValue, QStringLiteral("-1"));
        QCOMPARE(callForm, QStringLiteral("spxxgl_add"));
        // Leftovers of an earlier entry are gone.
        QCOMPARE(value("select count(*) from jxc_plxx"), QStringLiteral("0"));
        QCOMPARE(value("select count(*) from jxc_goodstmp"), QStringLiteral("0"));
        // Unit and colour start without a selection, the shelf on the first shelf.
        QCOMPARE(w->comDw()->currentIndex(), -1);
        QCOMPARE(w->comColor()->currentIndex(), -1);
        // Without a selection of its own, the shelf combo lands on the first shelf, 默认货架.
        QCOMPARE(w->comHjxx()->currentText(), QStringLiteral("默认货架"));
        QVERIFY(w->gcName()->text().isEmpty());
        w->reject();
        QVERIFY(retValue.isEmpty());
    }

    // The total tcbze follows average × stock: 2.5 × 4 = 10. Editing the total divides back by
    // stock: 6.25 / 2 = 3.125. With stock 0 no division is done and the average keeps 3.125.
    void costArithmetic()
    {
        TF_Spxxgl_Add *w = testenv::shownGoodsEntry();
        w->amountEdit("g_pjjj")->setValue(2.5);
        w->amountEdit("g_kc")->setValue(4);
        QCOMPARE(w->amountEdit("tcbze")->value(), 10.0);
        w->amountEdit("g_kc")->setValue(2);
        w->amountEdit("tcbze")->setValue(6.25);
        QCOMPARE(w->amountEdit("g_pjjj")->value(), 3.125);
        w->amountEdit("g_kc")->setValue(0);
        w->amountEdit("tcbze")->setValue(9);   // no stock: the average stays
        QCOMPARE(w->amountEdit("g_pjjj")->value(), 3.125);
        w->reject();
    }

    // Opened without a purchase window waiting, the window numbers goods from the picked class:
    // 20000001, then 20000002 after a save. It stays open, keeps the class and clears the name and
    // amounts. The stored g_jj of 12.5 comes from the average, as in averageCostAndPrice.
    void fromTheCatalogueItStaysOpenWithTheNextNumber()
    {
        TF_Spxxgl_Add *w = testenv::shownGoodsEntry();
        QCOMPARE(w->classTree()->currentClass().name, QStringLiteral("默认类别"));   // the first class
        w->btnClassClick();
        QVERIFY(w->classPanel()->isVisible());
        // The root picks nothing.
        w->classTree()->selectRoot();
        w->classPick();
        QVERIFY(w->gcName()->text().isEmpty());
        QVERIFY(w->classPanel()->isVisible());
        w->classTree()->selectClass(2);
        w->classPick();
        QVERIFY(!w->classPanel()->isVisible());
        QCOMPARE(w->gcName()->text(), QStringLiteral("默认类别"));
        QCOMPARE(w->gSn()->text(), QStringLiteral("20000001"));
        w->gName()->setText(QStringLiteral("螺丝"));
        w->amountEdit("g_pjjj")->setValue(12.5);
        w->btnOKClick();
        // A successful save shows no message box.
        QCOMPARE(msg::shownTexts(), QStringList());
        QVERIFY(w->isVisible());
        QCOMPARE(w->gcName()->text(), QStringLiteral("默认类别"));
        QCOMPARE(w->gSn()->text(), QStringLiteral("20000002"));
        QVERIFY(w->gName()->text().isEmpty());
        QCOMPARE(w->amountEdit("g_pjjj")->value(), 0.0);
        QCOMPARE(row("select g_name,g_jj,gc_cid from jxc_goods where g_sn='20000001'"), QStringLiteral("螺丝/12.5/2"));
        // The same number again is refused, and the entry stays as typed.
        w->gSn()->setText(QStringLiteral("20000001"));
        w->gName()->setText(QStringLiteral("垫片"));
        w->btnOKClick();
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("商品编号已经存在，请重新输入！")});
        QCOMPARE(w->gName()->text(), QStringLiteral("垫片"));
        w->reject();
        // The next opening starts with the class picked last and an empty number.
        w = testenv::shownGoodsEntry();
        QCOMPARE(w->gcName()->text(), QStringLiteral("默认类别"));
        QVERIFY(w->gSn()->text().isEmpty());
        w->reject();
    }

    void fromAPurchaseWindowItClosesAndHandsTheNumberBack()
    {
        // newGoodsSn set to "cgjh" marks an opening from a purchase window. On a save the window
        // closes and newGoodsSn takes the new number.
        newGoodsSn = QStringLiteral("cgjh");
        // cs_spbh "0" turns off numbering from the class, and cs_pyjm "1" derives the number from
        // the trimmed name as it is typed.
        SysPara.cs_spbh = QStringLiteral("0");
        SysPara.cs_pyjm = QStringLiteral("1");
        TF_Spxxgl_Add *w = testenv::shownGoodsEntry();
        w->btnClassClick();
        w->classPick();
        QVERIFY(w->gSn()->text().isEmpty());   // no serial numbering
        w->gName()->setText(QStringLiteral(" 螺丝刀 "));
        QCOMPARE(w->gSn()->text(), QStringLiteral("LSD"));   // pinyin numbering
        w->btnOKClick();
        QVERIFY(!w->isVisible());
        QCOMPARE(newGoodsSn, QStringLiteral("LSD"));
        QCOMPARE(value("select g_name from jxc_goods where g_sn='LSD'"), QStringLiteral("螺丝刀"));
    }

    void keyboardOnlyEntry()
    {
        TF_Spxxgl_Add *w = testenv::shownGoodsEntry();
        // Focus checks and key clicks need the window to be active first.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->gcName()->setFocus();
        QTest::keyClick(w->gcName(), Qt::Key_Space);   // opens the class panel
        QVERIFY(w->classPanel()->isVisible());
        QTest::keyClick(w->classTree(), Qt::Key_Return);   // picks the class under the cursor
        QVERIFY(!w->classPanel()->isVisible());
        QCOMPARE(w->gSn()->text(), QStringLiteral("20000001"));
        QCOMPARE(QApplication::focusWidget(), w->gName());
        QTest::keyClicks(w->gName(), QStringLiteral("Bolt"));
        // Enter in the name moves focus on without saving, so the number has no goods row yet.
        QTest::keyClick(w->gName(), Qt::Key_Return);   // Enter moves on, it does not save
        QVERIFY(QApplication::focusWidget() != w->gName());
        QCOMPARE(value("select count(*) from jxc_goods where g_sn='20000001'"), QStringLiteral("0"));
        // The field that takes focus after the name is the one stored as gg_name, which M8 shows;
        // F5 then saves from there.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("M8"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(row("select g_name,gg_name from jxc_goods where g_sn='20000001'"), QStringLiteral("Bolt/M8"));
        // Escape with no panel up closes the window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

    // While the goods panel is up F5 is its "确定(F5)": the component is picked and the
    // goods is not saved; a kit with no component listed is refused and stays as typed.
    void f5InTheComponentPanelPicksAndAKitNeedsComponents()
    {
        stockfixture::goods("A");
        db::runSql("update jxc_goods set g_jy=0, g_tssp=0, g_name='螺母'");
        TF_Spxxgl_Add *w = testenv::shownGoodsEntry();
        w->classTree()->selectClass(2);
        w->classPick();
        const QString sn = w->gSn()->text();
        w->gName()->setText(QStringLiteral("套装"));
        w->chkTssp()->setChecked(true);
        // Kit ticked with no component: F5 is refused with the message, nothing is saved and both
        // the name and the tick stay.
        QTest::keyClick(w->gName(), Qt::Key_F5);
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("该商品由其他配料组成，请添加配料信息！")});
        QCOMPARE(value("select count(*) from jxc_goods where g_sn=?", {sn}), QStringLiteral("0"));
        QCOMPARE(w->gName()->text(), QStringLiteral("套装"));
        QVERIFY(w->chkTssp()->isChecked());

        // Esc closes the panel, not the window with what was typed.
        w->btnGoodsSeleClick();
        // Escape in the goods grid closes only the panel; the window and the typed name stay.
        QTest::keyClick(w->goodsGrid(), Qt::Key_Escape);
        QVERIFY(!w->goodsPanel()->isVisible());
        QVERIFY(w->isVisible());
        QCOMPARE(w->gName()->text(), QStringLiteral("套装"));
        w->btnGoodsSeleClick();
        QVERIFY(w->goodsPanel()->isVisible());
        bool picked = false;
        // The lambda runs on the quantity dialog that the pick opens. curGoodsSn shows which goods
        // was passed on, and F5 confirms quantity 2.
        testenv::inModal<TF_Spxxgl_Sele>([&picked](TF_Spxxgl_Sele *d) {
            picked = curGoodsSn == QLatin1String("A");
            d->tsl()->setValue(2);
            QTest::keyClick(d, Qt::Key_F5);
        });
        // With the panel up, F5 on the grid goes to its confirm button: a component line is added
        // and the goods is still unsaved.
        QTest::keyClick(w->goodsGrid(), Qt::Key_F5);
        QVERIFY(picked);
        QVERIFY(!w->goodsPanel()->isVisible());
        QCOMPARE(value("select count(*) from jxc_goods where g_sn=?", {sn}), QStringLiteral("0"));
        QCOMPARE(w->componentGrid()->rowCount(), 1);

        // With the panel gone F5 saves again, the kit with its component.
        QTest::keyClick(w->gName(), Qt::Key_F5);
        // The second F5 saves the kit, with g_tssp True and its line moved from "-1" to the new
        // number.
        QCOMPARE(row("select g_name,g_tssp from jxc_goods where g_sn=?", {sn}), QStringLiteral("套装/True"));
        QCOMPARE(components(sn, curAdmin), QStringLiteral("A:2"));
        w->reject();
    }

    // After a save the next goods starts blank: no gift flag, unit, colour or typed value
    // carried over behind the operator's back.
    void everyFieldResetsAfterASave()
    {
        // A second shelf, so a shelf left on B架 can be told apart from one reset to the first.
        db::insertRow("jxc_hjxx", {{"hj_sn", "100002"}, {"hj_name", QStringLiteral("B架")}});
        TF_Spxxgl_Add *w = testenv::shownGoodsEntry();
        w->classTree()->selectClass(2);
        w->classPick();
        // The shelf that a fresh entry starts on, to compare against after the save.
        const int firstShelf = w->comHjxx()->currentIndex();
        const QString first = w->gSn()->text();
        w->gName()->setText(QStringLiteral("赠品杯"));
        w->gSptm()->setText(QStringLiteral("6901"));
        w->comDw()->setCurrentIndex(w->comDw()->findText(QStringLiteral("台")));
        w->comColor()->setCurrentIndex(w->comColor()->findText(QStringLiteral("红色")));
        w->comHjxx()->setCurrentIndex(w->comHjxx()->findText(QStringLiteral("B架")));
        // Every amount is set to 3 so that any value not reset would show as non-zero.
        for (const char *n : {"g_jj", "g_sj", "g_sj1", "g_sj5", "g_zdkc", "g_kc", "g_pjjj"})
            w->amountEdit(QLatin1String(n))->setValue(3);
        w->chkZp()->setChecked(true);
        w->btnOKClick();
        QCOMPARE(msg::shownTexts(), QStringList());
        QCOMPARE(row("select g_iszp,dw_name,color_name,hj_name from jxc_goods where g_sn=?", {first}),
                 QStringLiteral("True/台/红色/B架"));

        // After the save every flag, text and amount is back to its start. The total tcbze is 0,
        // unit and colour have no selection, and the shelf is back on the first one.
        QVERIFY(!w->chkZp()->isChecked());
        QVERIFY(!w->chkTssp()->isChecked());
        QVERIFY(w->gName()->text().isEmpty() && w->gSptm()->text().isEmpty());
        QCOMPARE(w->comDw()->currentIndex(), -1);
        QCOMPARE(w->comColor()->currentIndex(), -1);
        QCOMPARE(w->comHjxx()->currentIndex(), firstShelf);
        for (const char *n : {"g_jj", "g_sj", "g_sj1", "g_sj5", "g_zdkc", "g_kc", "g_pjjj", "tcbze"})
            QCOMPARE(w->amountEdit(QLatin1String(n))->value(), 0.0);
        const QString next = w->gSn()->text();
        w->gName()->setText(QStringLiteral("水杯"));
        w->btnOKClick();
        // The next goods stores no gift flag, stock 0 and no colour, so nothing from the first
        // goods carried over.
        QCOMPARE(row("select g_iszp,g_kc,color_name from jxc_goods where g_sn=?", {next}), QStringLiteral("False/0/"));
        w->reject();
    }

    void componentsThroughThePanel()
    {
        stockfixture::goods("A");
        stockfixture::goods("K1");
        db::runSql("update jxc_goods set g_jy=0, g_tssp=0");
        // K1 is the only goods marked as a kit, so the "从现有成品复制" list has exactly one row.
        db::runSql("update jxc_goods set g_tssp=1, g_name='Kit' where g_sn='K1'");
        componentLine("K1", "A", 2, "other");
        TF_Spxxgl_Add *w = testenv::shownGoodsEntry();
        w->chkTssp()->setChecked(true);
        // Ticking the kit box shows the component group.
        QVERIFY(w->componentGroup()->isVisible());
        // "从现有成品复制" lists only the kits, and copies the kit's lines.
        w->btnInOutClick();
        QVERIFY(w->goodsPanel()->isVisible());
        QCOMPARE(w->goodsGrid()->rowCount(), 1);
        // Confirming the single kit copies its A line at quantity 2, which the pl_sl footer shows
        // as 2.00.
        w->goodsPickConfirm();
        QVERIFY(!w->goodsPanel()->isVisible());
        QCOMPARE(w->componentGrid()->rowCount(), 1);
        QCOMPARE(w->componentGrid()->footerText(QStringLiteral("pl_sl")), QStringLiteral("2.00"));
        // The search box filters the panel while typing.
        QTest::keyClicks(w->tspbh(), QStringLiteral("KI"));
        QVERIFY(w->goodsPanel()->isVisible());
        QCOMPARE(w->goodsGrid()->rowCount(), 1);
        w->goodsPanelExit();
        // The queued Yes answers the delete confirmation, and the only component line is removed.
        msg::queueAnswer(msg::Answer::Yes);
        w->btnDeleClick();
        QCOMPARE(w->componentGrid()->rowCount(), 0);
        w->reject();
    }

    void componentByTypedCode_data()
    {
        // The three ways of confirming a pick in the goods panel: the F5 key, the 确定(F5) button
        // and a double-click on a row.
        QTest::addColumn<QString>("confirm");
        QTest::newRow("F5") << QStringLiteral("F5");
        QTest::newRow("确定(F5)") << QStringLiteral("button");
        QTest::newRow("double-click") << QStringLiteral("double-click");
    }

    // A component code typed into 商品编号 narrows the goods panel to a goods that is not
    // the list's first; after Enter, the confirmation opens the quantity dialog for it, and
    // again for a second component typed over the first one's code.
    void componentByTypedCode()
    {
        // Four goods are created, and each typed code narrows the panel to one row that is not the
        // list's first. Entering C03 at 3 and then B02 at 2 ends with both lines, listed as
        // B02:2,C03:3 because they are sorted by number.
        QFETCH(QString, confirm);
        for (const char *sn : {"A01", "B02", "C03", "D04"})
            stockfixture::goods(QLatin1String(sn));
        db::runSql("update jxc_goods set g_jy=0, g_tssp=0");
        TF_Spxxgl_Add *w = testenv::shownGoodsEntry();
        w->resize(1024, 768);
        // Space on the focused check box ticks the kit box from the keyboard.
        QTest::keyClick(w->chkTssp(), Qt::Key_Space);
        QVERIFY(w->componentGroup()->isVisible());
        const QList<std::pair<QString, double>> picks{{QStringLiteral("C03"), 3}, {QStringLiteral("B02"), 2}};
        w->tspbh()->setFocus();
        for (const auto &[code, qty] : picks) {
            // After a pick the focus is back on the code, whose text the next one replaces.
            QCOMPARE(w->focusWidget(), w->tspbh());
            QTest::keyClicks(w->tspbh(), code);
            QCOMPARE(w->tspbh()->text(), code);
            QVERIFY(w->goodsPanel()->isVisible());
            QCOMPARE(w->goodsGrid()->rowCount(), 1);
            QTest::keyClick(w->tspbh(), Qt::Key_Return);
            bool opened = false;
            // The quantity dialog must show the typed code before the quantity is set and F5
            // confirms it.
            testenv::inModal<TF_Spxxgl_Sele>([&opened, code = code, qty = qty](TF_Spxxgl_Sele *d) {
                opened = true;
                QCOMPARE(d->gsn()->text(), code);
                d->tsl()->setValue(qty);
                QTest::keyClick(d, Qt::Key_F5);
            });
            // Whichever confirmation is used, it must open the quantity dialog and close the
            // panel.
            if (confirm == QLatin1String("F5")) {
                QTest::keyClick(w->focusWidget(), Qt::Key_F5);
            } else if (confirm == QLatin1String("button")) {
                w->findChild<QPushButton *>(QStringLiteral("btnGoodsOK"))->click();
            } else {
                QTableView *v = w->goodsGrid()->view();
                // The double-click is emitted on the first row, which is the only one left after
                // the filter.
                emit v->doubleClicked(v->model()->index(0, 1));
            }
            QVERIFY2(opened, qPrintable(code));
            QVERIFY(!w->goodsPanel()->isVisible());
        }
        QCOMPARE(components("-1", curAdmin), QStringLiteral("B02:2,C03:3"));
        w->reject();
    }
};

QTEST_MAIN(TestGoodsEntry)
#include "tst_goodsentry.moc"
