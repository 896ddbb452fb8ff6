// The price-level picker: it shows the goods of the line dialog that opened it and puts
// the chosen price into that dialog only. Stand-ins take the place of the sale and the
// customer-return line dialogs.

#include "core/database/db.h"
#include "core/session/session.h"
#include "masterdata/openers.h"
#include "masterdata/price.h"
#include "platform/widgets/currencyedit.h"
#include "tests/common/masterdatatest.h"
#include "tests/common/modal.h"
#include "tests/common/testenv.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// A line dialog with the three controls the picker uses.
struct LineDialog {
    // Tests the price-level picker TF_Price with two line dialogs built here, registered under the
    // keys "spxs" and "xsth". Each LineDialog registers a callback that returns its goods label,
    // name label and price edit. openPricePicker takes a key and shows the picker modally. The
    // picker reads the goods from the dialog behind that key and writes the chosen level into that
    // dialog alone. inPicker must be called before openPricePicker, because it queues the actions
    // to run once the modal picker is shown.
    std::unique_ptr<QDialog> window{new QDialog};
    QLabel *gsn = new QLabel(window.get());
    QLabel *gname = new QLabel(window.get());
    CurrencyEdit *tgsj = new CurrencyEdit(window.get());

    LineDialog(const QString &key, const QString &goods, const QString &name, double price)
    {
        gsn->setText(goods);
        gname->setText(name);
        tgsj->setValue(price);
        // The callback captures this, so the LineDialog must still exist when a picker opens for
        // its key.
        masterdata::registerPriceCaller(key, [this] { return masterdata::PriceCaller{gsn, gname, tgsj}; });
    }
};

// What the picker does once shown.
void inPicker(std::function<void(TF_Price *)> act) { testenv::inModal<TF_Price>(std::move(act)); }

} // namespace

class TestPrice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        testenv::freshMasterdata();
        // Two decimals make the picker show level 2, stored as 12.3456, as ￥12.35.
        amountDecimals = 2;
        // Level 4 is never set.
        db::runSql("insert into jxc_goods (g_sn,g_name,g_sj,g_sj1,g_sj2,g_sj3,g_sj5) "
                   "values ('70000001','打印纸',20,18.5,12.3456,11,9)");
    }

    void readsTheSixPricesUnrounded()
    {
        // The six levels come from g_sj and g_sj1 to g_sj5 in order, as stored. The unset level 4
        // reads 0, and an unknown number gives all zeros.
        const std::array<double, 6> p = goodsPriceLevels(QStringLiteral("70000001"));
        QCOMPARE(p, (std::array<double, 6>{20, 18.5, 12.3456, 11, 0, 9}));
        QCOMPARE(goodsPriceLevels(QStringLiteral("nope")), (std::array<double, 6>{}));
    }

    void choiceFromTheReturnLineDialogChangesOnlyItsPrice()
    {
        LineDialog sale(QStringLiteral("spxs"), QStringLiteral("70000001"), QStringLiteral("打印纸"), 1);
        LineDialog ret(QStringLiteral("xsth"), QStringLiteral("70000001"), QStringLiteral("打印纸"), 2);
        QString shownGoods, shownName, shownLevel2;
        // The actions are queued before the picker opens, because openPricePicker does not return
        // until the picker closes.
        inPicker([&](TF_Price *p) {
            // While the picker is open, retValue holds the key it was opened with.
            QCOMPARE(retValue, QStringLiteral("xsth"));
            shownGoods = p->gsn()->text();
            shownName = p->gname()->text();
            shownLevel2 = p->priceEdit(2)->text();
            // Clicking level 2's button chooses that level and closes the picker.
            p->priceButton(2)->click();
        });
        masterdata::openPricePicker(QStringLiteral("xsth"), ret.tgsj, ret.window.get());
        QCOMPARE(shownGoods, QStringLiteral("70000001"));
        QCOMPARE(shownName, QStringLiteral("打印纸"));
        // The displayed level 2 is rounded to two decimals, with the currency sign.
        QCOMPARE(shownLevel2, QStringLiteral("￥12.35"));
        QCOMPARE(ret.tgsj->value(), 12.3456);   // as stored, not as shown
        QCOMPARE(sale.tgsj->value(), 1.0);
        // retValue is cleared once the picker has closed.
        QCOMPARE(retValue, QString());
    }

    void doubleClickFromTheSaleLineDialog()
    {
        LineDialog sale(QStringLiteral("spxs"), QStringLiteral("70000001"), QStringLiteral("打印纸"), 1);
        LineDialog ret(QStringLiteral("xsth"), QStringLiteral("70000001"), QStringLiteral("打印纸"), 2);
        // A double-click on level 1's edit chooses that level, just as its button does.
        inPicker([](TF_Price *p) { QTest::mouseDClick(p->priceEdit(1), Qt::LeftButton); });
        masterdata::openPricePicker(QStringLiteral("spxs"), sale.tgsj, sale.window.get());
        QCOMPARE(sale.tgsj->value(), 18.5);
        QCOMPARE(ret.tgsj->value(), 2.0);
    }

    void escapeOrExitLeavesThePrice_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc") << true;
        QTest::newRow("退出(Esc)") << false;
    }
    void escapeOrExitLeavesThePrice()
    {
        QFETCH(bool, escape);
        LineDialog sale(QStringLiteral("spxs"), QStringLiteral("70000001"), QStringLiteral("打印纸"), 7.25);
        bool closed = false;
        inPicker([&](TF_Price *p) {
            if (escape)
                QTest::keyClick(p, Qt::Key_Escape);
            else
                p->findChild<QPushButton *>(QStringLiteral("btnExit"))->click();
            // Read inside the modal callback, right after the key or button, while the picker
            // object still exists.
            closed = !p->isVisible();
        });
        masterdata::openPricePicker(QStringLiteral("spxs"), sale.tgsj, sale.window.get());
        QVERIFY(closed);
        // Leaving without a choice keeps the line dialog's price as it was.
        QCOMPARE(sale.tgsj->value(), 7.25);
    }

    void aLevelNeverSetWritesZero()
    {
        LineDialog ret(QStringLiteral("xsth"), QStringLiteral("70000001"), QStringLiteral("打印纸"), 5);
        // Any retValue other than "spxs" means the customer-return line dialog.
        inPicker([](TF_Price *p) { p->priceButton(4)->click(); });
        // Key "other" falls to the return dialog. The never-set level 4 writes 0 over its price of
        // 5.
        masterdata::openPricePicker(QStringLiteral("other"), ret.tgsj, ret.window.get());
        QCOMPARE(ret.tgsj->value(), 0.0);
    }
};

QTEST_MAIN(TestPrice)
#include "tst_price.moc"
