// The side rows of a goods: auxiliary units, extra barcodes and component lines, through
// their functions (goodssides) and their dialogs.

#include "core/database/db.h"
#include "core/session/session.h"
#include "masterdata/goodssides.h"
#include "masterdata/masterdata.h"
#include "masterdata/openers.h"
#include "masterdata/spxxgl_add.h"
#include "masterdata/spxxgl_dw.h"
#include "masterdata/spxxgl_sele.h"
#include "masterdata/spxxgl_tm.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "tests/common/goodsentrytest.h"
#include "tests/common/modal.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using goodssides::Mode;
using stockfixture::row;
using stockfixture::value;

// Registers goodssides::Mode as a metatype so QTest::addColumn<Mode> and QFETCH can carry it
// through the data tables below.
Q_DECLARE_METATYPE(goodssides::Mode)

namespace {

// Inserts one auxiliary-unit row for goods sn into the given table and returns the id
// db::insertRow reports. Every unit made here has conversion factor 2, whatever its name.
qint64 unitRow(const QString &table, const QString &sn, const QString &unit, const QString &barcode,
               const QString &op = QString())
{
    db::Fields f{{"g_sn", sn}, {"dw_name", unit}, {"g_sptm", barcode}, {"g_zhxs", 2}};
    // isNull rather than isEmpty: only the defaulted QString() leaves a_name out, which init
    // relies on for the stored tables. An empty but non-null operator would still be written.
    if (!op.isNull())
        f << std::pair<QString, QVariant>{"a_name", op};
    return db::insertRow(table, f);
}

// Same pattern as unitRow for an extra barcode: a_name is written only when an operator is passed.
qint64 barcodeRow(const QString &table, const QString &sn, const QString &barcode, const QString &op = QString())
{
    db::Fields f{{"g_sn", sn}, {"g_sptm", barcode}};
    if (!op.isNull())
        f << std::pair<QString, QVariant>{"a_name", op};
    return db::insertRow(table, f);
}


} // namespace

// Exercises the side rows of a goods in two ways: goodssides' save functions are called directly,
// and the dialogs are driven with QTest keys.
class TestGoodsSides : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // Runs before every test function and every data row, so the fixture rows and the ids kept in
    // the members are rebuilt each time.
    void init()
    {
        testenv::freshGoodsEntry();
        // G1 is a stored goods with a unit and an extra barcode; the operator is entering
        // a goods with one unit and one extra barcode in the editing copies.
        db::insertRow("jxc_goods", {{"g_sn", "G1"}, {"g_name", "旧"}, {"g_sptm", "G1-MAIN"}, {"dw_name", "台"}});
        m_storedUnit = unitRow("jxc_goodsdw", "G1", "箱", "G1-BOX");
        m_storedBarcode = barcodeRow("jxc_goodstm", "G1", "G1-EXTRA");
        // "-1" is the goods number the editing copies carry while a goods is being entered. These
        // copies belong to the current operator.
        m_copyUnit = unitRow("jxc_goodsdwtmp", "-1", "盒", "NEW-BOX", curAdmin);
        m_copyBarcode = barcodeRow("jxc_goodstmp", "-1", "NEW-EXTRA", curAdmin);
        // Copies owned by "other" show how another operator's rows count. The unit row is ignored
        // when adding (see "adding: another operator's"), but the barcode row counts as taken.
        unitRow("jxc_goodsdwtmp", "-1", "包", "OTHER-PACK", "other");
        barcodeRow("jxc_goodstmp", "-1", "OTHER-EXTRA", "other");
    }

    // Each row gives a mode, the unit's name, factor and barcode, and the text saveUnit must
    // return. An empty text means the save is accepted.
    void unitRefusals_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("message");
        const QString taken = "您添加的商品条码已经存在，不能重复添加！";
        const QString unitTaken = "您添加的单位已经存在，不能重复添加！";
        QTest::newRow("no unit") << Mode::Add << "" << 2.0 << "X" << "商品单位必须填写！";
        // The combo's "增加新单位..." entry is refused like an empty unit name.
        QTest::newRow("the list item") << Mode::Add << "增加新单位..." << 2.0 << "X" << "商品单位必须填写！";
        QTest::newRow("factor 0") << Mode::Add << "件" << 0.0 << "X" << "转换系数必须大于0！";
        QTest::newRow("no barcode") << Mode::Add << "件" << 2.0 << "  " << "商品条码不能空！";
        // In Add mode the base unit has its own message. In Add2 (row "modifying: base unit") it
        // is reported as a repeated unit instead.
        QTest::newRow("adding: base unit") << Mode::Add << "台" << 2.0 << "X" << "辅助单位不能与主单位重复！";
        // The padded barcode still matches the copy's "NEW-BOX", so the barcode is trimmed before
        // the look-up.
        QTest::newRow("adding: own copy's barcode") << Mode::Add << "件" << 2.0 << " NEW-BOX " << taken;
        QTest::newRow("adding: own copy's unit") << Mode::Add << "盒" << 2.0 << "X" << unitTaken;
        QTest::newRow("adding: another operator's") << Mode::Add << "包" << 2.0 << "OTHER-PACK" << "";
        // The modify rows edit the copy's own row, so keeping its unit and barcode must not clash
        // with itself.
        QTest::newRow("entry modify: unchanged") << Mode::Modify << "盒" << 3.0 << "NEW-BOX" << "";
        QTest::newRow("entry modify: another operator's unit") << Mode::Modify << "包" << 3.0 << "NEW-BOX" << "";
        QTest::newRow("modifying: base unit") << Mode::Add2 << "台" << 2.0 << "X" << unitTaken;
        QTest::newRow("modifying: own unit") << Mode::Add2 << "箱" << 2.0 << "X" << unitTaken;
        QTest::newRow("modifying: main barcode") << Mode::Add2 << "件" << 2.0 << "G1-MAIN" << taken;
        QTest::newRow("modifying: an extra barcode") << Mode::Add2 << "件" << 2.0 << "G1-EXTRA" << taken;
        QTest::newRow("modifying: a unit's barcode") << Mode::Add2 << "件" << 2.0 << "G1-BOX" << taken;
        // While a stored goods is being modified, the operator's entry copies under "-1" are not
        // looked at.
        QTest::newRow("modifying: copies do not count") << Mode::Add2 << "件" << 2.0 << "NEW-BOX" << "";
        QTest::newRow("stored modify: unchanged") << Mode::Modify2 << "箱" << 4.0 << "G1-BOX" << "";
        QTest::newRow("stored modify: main barcode") << Mode::Modify2 << "箱" << 4.0 << "G1-MAIN" << taken;
    }
    // The mode decides the owner. Add2 and Modify2 work on stored goods G1 with its main barcode
    // in the stored table; Add and Modify work on the placeholder in the copy table. A refusal
    // must leave the row count unchanged; an accepted save is read back.
    void unitRefusals()
    {
        QFETCH(Mode, mode);
        QFETCH(QString, unit);
        QFETCH(double, factor);
        QFETCH(QString, barcode);
        QFETCH(QString, message);
        goodssides::Owner o;
        const bool stored = mode == Mode::Add2 || mode == Mode::Modify2;
        o.goodsSn = stored ? "G1" : "-1";
        o.baseUnit = "台";
        o.mainBarcode = stored ? "G1-MAIN" : "";
        goodssides::Unit u;
        u.name = unit;
        u.factor = factor;
        u.barcode = barcode;
        // Seven prices. The expected row shows g_jj, g_cbj, g_scjj and g_pjjj all taking the first
        // price (1), g_sj the second (2) and g_sj5 the last (7).
        u.prices = {1, 2, 3, 4, 5, 6, 7};
        // Id 0 for the adding modes; the modify modes edit the row init created.
        const qint64 id = mode == Mode::Modify ? m_copyUnit : mode == Mode::Modify2 ? m_storedUnit : 0;
        const QString table = stored ? "jxc_goodsdw" : "jxc_goodsdwtmp";
        const QString before = value("select count(*) from " + table);
        QCOMPARE(goodssides::saveUnit(mode, u, o, id, curAdmin), message);
        if (!message.isEmpty()) {
            QCOMPARE(value("select count(*) from " + table), before);
            return;
        }
        // For an added row, the table's largest id is taken as the one just written.
        const qint64 written = id ? id : value("select max(id) from " + table).toLongLong();
        // QString::number(3.0) is "3", so a modified factor must read back as 3, not 3.0.
        const QString expected = QStringList{o.goodsSn, unit, barcode.trimmed(), QString::number(factor),
                                             "1", "1", "1", "1", "2", "7"}.join('/');
        QCOMPARE(row("select g_sn,dw_name,g_sptm,g_zhxs,g_jj,g_cbj,g_scjj,g_pjjj,g_sj,g_sj5 from " + table +
                         " where id=?",
                     {written}),
                 expected);
        // Only an added copy is checked to carry the current operator.
        if (mode == Mode::Add)
            QCOMPARE(value("select a_name from jxc_goodsdwtmp where id=?", {written}), curAdmin);
    }

    // The adding modes report "taken" and the modify modes report "repeated". The empty-barcode
    // text also differs from saveUnit's wording.
    void barcodeRefusals_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("message");
        const QString taken = "您添加的商品条码已经存在，不能重复添加！";
        const QString repeated = "商品条码已经存在，不能重复！";
        QTest::newRow("empty") << Mode::Add << "  " << "商品条码不能为空！";
        QTest::newRow("adding: another operator's copy") << Mode::Add << "OTHER-EXTRA" << taken;
        // While entering a goods, a stored goods' main barcode does not count against the
        // placeholder.
        QTest::newRow("adding: stored goods do not count") << Mode::Add << "G1-MAIN" << "";
        QTest::newRow("entry modify: unchanged") << Mode::Modify << "NEW-EXTRA" << "";
        QTest::newRow("entry modify: repeats a copy") << Mode::Modify << "OTHER-EXTRA" << repeated;
        QTest::newRow("modifying: main barcode") << Mode::Add2 << "G1-MAIN" << taken;
        QTest::newRow("modifying: a unit's barcode") << Mode::Add2 << "G1-BOX" << taken;
        QTest::newRow("modifying: free") << Mode::Add2 << " G1-NEW " << "";
        QTest::newRow("stored modify: unchanged") << Mode::Modify2 << "G1-EXTRA" << "";
        // A stored extra barcode may not be changed to the barcode of one of the same goods'
        // units.
        QTest::newRow("stored modify: a unit's barcode") << Mode::Modify2 << "G1-BOX" << repeated;
    }
    // A refusal is only compared by its text. On success the row is found by its trimmed barcode,
    // and it must belong to the owner's goods number.
    void barcodeRefusals()
    {
        QFETCH(Mode, mode);
        QFETCH(QString, barcode);
        QFETCH(QString, message);
        const bool stored = mode == Mode::Add2 || mode == Mode::Modify2;
        goodssides::Owner o;
        o.goodsSn = stored ? "G1" : "-1";
        o.mainBarcode = stored ? "G1-MAIN" : "";
        const qint64 id = mode == Mode::Modify ? m_copyBarcode : mode == Mode::Modify2 ? m_storedBarcode : 0;
        const QString table = stored ? "jxc_goodstm" : "jxc_goodstmp";
        QCOMPARE(goodssides::saveBarcode(mode, barcode, o, id, curAdmin), message);
        if (message.isEmpty())
            QCOMPARE(value("select g_sn from " + table + " where g_sptm=?", {barcode.trimmed()}), o.goodsSn);
    }

    // --- the dialogs ---

    void newUnitPricesFollowTheFactorOnlyWhileAdding()
    {
        TF_Spxxgl_Add *w = testenv::shownGoodsEntry();   // empties the copies
        w->amountEdit("g_sj")->setValue(10);
        w->amountEdit("g_jj")->setValue(4);
        w->comDw()->setCurrentIndex(w->comDw()->findText("台"));
        // The dialog handler is set up before the button that opens the dialog is pressed. The
        // dialog starts at factor 1; factor 3 turns price 1 into 3 × 10 = 30 from the sale price
        // typed above.
        testenv::inModal<TF_Spxxgl_Dw>([](TF_Spxxgl_Dw *d) {
            QCOMPARE(d->zhxs()->value(), 1.0);
            d->zhxs()->setValue(3);
            QCOMPARE(d->price(1)->value(), 30.0);
            d->comDw()->setCurrentIndex(d->comDw()->findText("台"));
            d->sptm()->setText("BOX-3");
            QTest::keyClick(d, Qt::Key_F5);
            // The base unit is refused and the dialog stays open; a different unit then saves and
            // closes it.
            QCOMPARE(msg::shownTexts(), QStringList{"辅助单位不能与主单位重复！"});
            d->comDw()->setCurrentIndex(d->comDw()->findText("套"));
            QTest::keyClick(d, Qt::Key_F5);
            QVERIFY(!d->isVisible());
        });
        w->btnAdddwClick();
        QCOMPARE(callForm, QStringLiteral("spxxgl_add"));
        QCOMPARE(w->unitGrid()->rowCount(), 1);
        // Derived prices: g_jj and g_pjjj are 3 × 4 = 12, and g_sj is 3 × 10 = 30.
        QCOMPARE(row("select g_sn,dw_name,g_sptm,g_zhxs,g_jj,g_pjjj,g_sj,a_name from jxc_goodsdwtmp where a_name='admin'"),
                 QStringLiteral("-1/套/BOX-3/3/12/12/30/admin"));
        // Modifying it shows the stored values; a new factor keeps the prices as typed.
        testenv::inModal<TF_Spxxgl_Dw>([](TF_Spxxgl_Dw *d) {
            QCOMPARE(d->comDw()->currentText(), QStringLiteral("套"));
            QCOMPARE(d->price(1)->value(), 30.0);
            d->zhxs()->setValue(5);
            QCOMPARE(d->price(1)->value(), 30.0);
            QTest::keyClick(d, Qt::Key_F5);
        });
        w->btnModidwClick();
        // The factor changed to 5 while price 1 stayed at 30.
        QCOMPARE(row("select g_zhxs,g_sj from jxc_goodsdwtmp where a_name='admin'"), QStringLiteral("5/30"));
        // The modification window's new unit does not derive its prices either.
        goodssides::registerOwner(true, [] { return goodssides::Owner{"G1", "台", "G1-MAIN", {4, 10, 0, 0, 0, 0, 0}}; });
        seleMode = QStringLiteral("spxxgl_add2");
        testenv::inModal<TF_Spxxgl_Dw>([](TF_Spxxgl_Dw *d) {
            d->zhxs()->setValue(3);
            QCOMPARE(d->price(1)->value(), 0.0);
        });
        modules::window("TF_Spxxgl_Dw", nullptr)->exec();
        // seleMode is global; it is cleared so later tests do not open dialogs in this mode.
        seleMode.clear();
        w->reject();
    }

    void extraBarcodeThroughTheDialog()
    {
        TF_Spxxgl_Add *w = testenv::shownGoodsEntry();
        testenv::inModal<TF_Spxxgl_Tm>([](TF_Spxxgl_Tm *d) {
            QVERIFY(d->sptm()->text().isEmpty());
            QTest::keyClick(d, Qt::Key_F5);
            // F5 with an empty barcode shows the refusal and keeps the dialog open.
            QCOMPARE(msg::shownTexts(), QStringList{"商品条码不能为空！"});
            d->sptm()->setText(" 690-1 ");
            QTest::keyClick(d, Qt::Key_F5);
        });
        w->btnAddtmClick();
        QCOMPARE(w->barcodeGrid()->rowCount(), 1);
        testenv::inModal<TF_Spxxgl_Tm>([](TF_Spxxgl_Tm *d) {
            // The modify dialog shows the trimmed text that was stored from " 690-1 ".
            QCOMPARE(d->sptm()->text(), QStringLiteral("690-1"));
            d->sptm()->setText("690-2");
            QTest::keyClick(d, Qt::Key_F5);
        });
        w->btnModitmClick();
        QCOMPARE(row("select g_sn,g_sptm,a_name from jxc_goodstmp where a_name='admin'"), QStringLiteral("-1/690-2/admin"));
        // The queued answer is used by the delete confirmation: No keeps the row, Yes removes it.
        msg::queueAnswer(msg::Answer::No);
        w->btnDeletmClick();
        QCOMPARE(w->barcodeGrid()->rowCount(), 1);
        msg::queueAnswer(msg::Answer::Yes);
        w->btnDeletmClick();
        QCOMPARE(w->barcodeGrid()->rowCount(), 0);
        w->reject();
    }

    // The selector dialog is steered by the globals retValue (the kit, K1), seleMode and
    // curGoodsSn (the chosen component). All three are cleared at the end.
    void componentLines()
    {
        stockfixture::goods("A");
        stockfixture::goods("K1");
        db::runSql("update jxc_goods set g_name='螺母', g_bz='M8' where g_sn='A'");
        retValue = QStringLiteral("K1");   // a kit being modified
        seleMode = QStringLiteral("add");
        auto *d = testenv::moduleWindow<TF_Spxxgl_Sele>("TF_Spxxgl_Sele");
        // Choosing the kit itself as its own component is refused with "该配料信息不能加入！".
        curGoodsSn = QStringLiteral("K1");
        testenv::inModal<TF_Spxxgl_Sele>([](TF_Spxxgl_Sele *s) {
            QCOMPARE(s->windowTitle(), QStringLiteral("添加配料"));
            QTest::keyClick(s, Qt::Key_F5);
        });
        d->exec();
        curGoodsSn = QStringLiteral("A");
        testenv::inModal<TF_Spxxgl_Sele>([](TF_Spxxgl_Sele *s) {
            QCOMPARE(s->gname()->text(), QStringLiteral("螺母"));
            QCOMPARE(s->tsl()->value(), 1.0);
            // A quantity of 0 is refused and the dialog stays open; 2.5 then saves.
            s->tsl()->setValue(0);
            QTest::keyClick(s, Qt::Key_F5);
            s->tsl()->setValue(2.5);
            QTest::keyClick(s, Qt::Key_F5);
        });
        d->exec();
        // Adding A to K1 a second time is refused as already existing.
        testenv::inModal<TF_Spxxgl_Sele>([](TF_Spxxgl_Sele *s) { QTest::keyClick(s, Qt::Key_F5); });
        d->exec();
        // All three refusals are collected in order across the three exec calls.
        QCOMPARE(msg::shownTexts(), (QStringList{"该配料信息不能加入！", "配料数量必须大于0，重新输入！",
                                                 "配料信息已存在，不能加入！"}));
        QCOMPARE(row("select g_sn,pl_gsn,pl_sl,a_name from jxc_plxx"), QStringLiteral("K1/A/2.5/admin"));
        seleMode = QStringLiteral("modi");
        // The line is handed over with quantity 0, yet the modify dialog shows the stored 2.5.
        d->setLine({value("select id from jxc_plxx").toLongLong(), QStringLiteral("K1"), 0, QStringLiteral("A")});
        testenv::inModal<TF_Spxxgl_Sele>([](TF_Spxxgl_Sele *s) {
            QCOMPARE(s->windowTitle(), QStringLiteral("修改配料"));
            QCOMPARE(s->tsl()->value(), 2.5);
        });
        d->exec();
        seleMode.clear();
        retValue.clear();
        curGoodsSn.clear();
    }

    // Both operators share the "-1" placeholder. Another operator's line for A does not block the
    // first add, but the operator's own second add of A is refused.
    void sameComponentUnderThePlaceholderForTwoOperators()
    {
        stockfixture::goods("A");
        db::insertRow("jxc_plxx", {{"g_sn", "-1"}, {"pl_gsn", "A"}, {"pl_sl", 1}, {"a_name", "other"}});
        QCOMPARE(goodssides::addComponent("-1", "A", 2, curAdmin), QString());
        QCOMPARE(goodssides::addComponent("-1", "A", 2, curAdmin), QStringLiteral("配料信息已存在，不能加入！"));
    }

private:
    // Ids of the rows init creates; the Modify and Modify2 cases edit these rows.
    qint64 m_storedUnit = 0, m_storedBarcode = 0, m_copyUnit = 0, m_copyBarcode = 0;
};

QTEST_MAIN(TestGoodsSides)
#include "tst_goodssides.moc"
