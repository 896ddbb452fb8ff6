// A goods already on a pending receipt or sale, added again from its pending page: after
// the repeat question is answered 是, the line dialog may open without being the active
// window (the focus follows the pointer, the message box has just gone). The quantity
// typed there is the quantity the line gets.

#include "core/database/db.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "docframe/docpending.h"
#include "docframe/docwindow.h"
#include "docframe/linedialogbase.h"
#include "docframe/pickerwindow.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "tests/common/pickerinput.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/trading.h"

#include <QTabWidget>
#include <QtTest>

namespace {

const QString kRepeat = QStringLiteral("该商品已添加，需要重复添加吗？");

// Runs f on the first modal window of class W to come up.
template <class W>
void whenModalIs(std::function<void(W *)> f)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, f] {
        auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!w && ++*tries < 400)
            return;
        timer->stop();
        timer->deleteLater();
        QVERIFY(w);
        f(w);
    });
    timer->start(5);
}

} // namespace

class TestRepeatLine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockfixture::freshSession();
        modules::reset();
        trading::registerWindows();
        menuOpen = QStringLiteral("0");
        SysPara.cs_shdj = QStringLiteral("False");
        SysPara.cs_cgdj = QStringLiteral("0");
        SysPara.cs_hcj = QStringLiteral("False");
        SysPara.cs_tmzdsc = QStringLiteral("False");
        SysPara.cs_zjews = QStringLiteral("False");
        SysPara.cs_kc = QStringLiteral("True");
        SysPara.cs_fzdw = QStringLiteral("False");
        showCostPrice = true;
        showSalePrice = true;
        stockfixture::goods(QStringLiteral("A"), 100, 2);
        db::runSql(QStringLiteral("update jxc_goods set g_jy=0,g_jj=2,g_sj=5"));
        stockfixture::supplier(QStringLiteral("100002"));
        stockfixture::customer(QStringLiteral("100003"));
    }
    void cleanup()
    {
        modules::reset();
        addMode.clear();
        seleMode.clear();
        curGoodsSn.clear();
        msg::clearShown();
    }

    void typedQuantityIsSaved_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("lines");   // the line table and its quantity column
        QTest::newRow("purchase receipt") << "TF_Cgjh" << "jxc_jhsp.jh_sl";
        QTest::newRow("sale") << "TF_Spxs" << "jxc_lsxssp.ls_sl";
    }
    void typedQuantityIsSaved()
    {
        QFETCH(QString, window);
        QFETCH(QString, lines);
        const bool sale = window == QLatin1String("TF_Spxs");
        const QString number = sale ? QStringLiteral("XS16110100001") : QStringLiteral("CJ16110100001");
        if (sale) {
            stockfixture::sale(number, QStringLiteral("100003"), QStringLiteral("2016-11-01"), 5, 0);
            stockfixture::saleLine(number, QStringLiteral("A"), 1, 5, 2);
        } else {
            stockfixture::purchase(number, QStringLiteral("100002"), QStringLiteral("2016-11-01"), 2, 0);
            stockfixture::purchaseLine(number, QStringLiteral("A"), 1, 2);
        }
        auto *w = qobject_cast<DocWindow *>(modules::window(window, nullptr));
        QVERIFY(w);
        w->resize(1000, 700);
        w->show();
        w->cxPage()->setCurrentIndex(1);
        DocPending *pending = w->findChild<DocPending *>();
        QVERIFY(pending);
        QCOMPARE(pending->selectedNumber(), number);

        QString shownInDialog;
        bool focusedInDialog = true;
        whenModalIs<GoodsPickerWindow>([&](GoodsPickerWindow *picker) {
            msg::queueAnswer(msg::Answer::Yes);
            whenModalIs<LineDialog>([&](LineDialog *d) {
                // Another window takes the activation, as the pointer would; the dialog
                // keeps its focus widget, selected as it opened, and takes the typing.
                QWidget other(d, Qt::Window);
                other.show();
                QVERIFY(QTest::qWaitForWindowExposed(&other));
                // The dialog's own activation may still be queued: let it pass first, so
                // that the other window stays the active one.
                QCoreApplication::processEvents();
                other.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&other));
                QTRY_COMPARE(QApplication::activeWindow(), &other);
                d->tsl()->setFocus();
                d->tsl()->selectAll();
                QTest::keyClicks(d->tsl(), QStringLiteral("20"));
                shownInDialog = d->tsl()->text();
                focusedInDialog = d->tsl()->hasFocus();
                QTest::keyClick(d, Qt::Key_F5);
            });
            pickerinput::selectRows(picker->gridGoods1(), {QStringLiteral("A")});
            picker->btnSeleClick();
            picker->btnOKClick();
        });
        pending->addGoodsClick();
        QCOMPARE(msg::shownTexts().value(0), kRepeat);
        QCOMPARE(shownInDialog, QStringLiteral("20"));
        QVERIFY(!focusedInDialog);
        const QString table = lines.section(QLatin1Char('.'), 0, 0), qty = lines.section(QLatin1Char('.'), 1);
        const RowSet r = db::readRows(QStringLiteral("select ") + qty + QStringLiteral(" from ") + table +
                                      QStringLiteral(" where gl_djh=? order by id"),
                                      {number});
        QCOMPARE(r.rowCount(), 2);
        QCOMPARE(r.text(1, 0), QStringLiteral("20"));
        delete w;
    }
};

QTEST_MAIN(TestRepeatLine)
#include "tst_repeatline.moc"
