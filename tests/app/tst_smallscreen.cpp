// On a 1024x768 screen, by keyboard: the goods entry with its components stays within
// the screen and shrinks back after the save; the sale and gift pickers show the stock
// whole, the margin statistics the margin; after a module window closes Enter opens
// nothing on the main window, whose caption names the company of the books now open; the
// production pending list's cost reads as an amount; the supplier chooser's search hint
// shows whole. JXC_WINDOW_SHOTS=<folder> keeps a picture of each window there.

#include "core/database/db.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "docframe/docpending.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "shell/mainform.h"
#include "shell/modules.h"
#include "stock/stock.h"
#include "stock/statswindows.h"
#include "tests/common/goodsentrytest.h"
#include "tests/common/modal.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/production/prodtest.h"
#include "trading/cgjh.h"
#include "trading/partypanel.h"
#include "trading/spxs.h"
#include "trading/spxs_add.h"
#include "trading/spxs_add2.h"
#include "trading/trading.h"
#include "production/scrk.h"
#include "masterdata/classtree.h"
#include "masterdata/spxxgl_sele.h"
#include "platform/widgets/currencyedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using prodtest::keepShot;
using stockfixture::value;

namespace {

// Where the window's frame would stand on its screen, with the room the window manager's
// frame takes.
bool withinScreen(QWidget *w)
{
    const QRect area = w->screen()->availableGeometry();
    return w->width() + 16 <= area.width() && w->height() + 40 <= area.height();
}

// The column's cells and caption are shown whole in the grid's viewport: it is scrolled
// into nothing, and its width holds its caption and every cell's text.
QString columnWhole(DataGrid *g, const QString &field)
{
    QTableView *v = g->view();
    int col = -1;
    for (int i = 0; i < g->columnCount(); ++i)
        if (g->columnAt(i).field() == field)
            col = i;
    if (col < 0)
        return QStringLiteral("no column ") + field;
    const int left = v->columnViewportPosition(col);
    const int width = v->columnWidth(col);
    if (left < 0 || left + width > v->viewport()->width())
        return QStringLiteral("%1 at %2..%3 of a %4 wide view").arg(field).arg(left).arg(left + width).arg(v->viewport()->width());
    const QFontMetrics fm(v->font());
    const QString caption = g->columnAt(col).caption();
    if (v->horizontalHeader()->fontMetrics().horizontalAdvance(caption) + 8 > width)
        return QStringLiteral("caption %1 cut at %2").arg(caption).arg(width);
    for (int r = 0; r < g->rowCount(); ++r) {
        const QString text = v->model()->index(r, col).data().toString();
        if (fm.horizontalAdvance(text) + 6 > width)
            return QStringLiteral("%1 cut at %2").arg(text).arg(width);
    }
    return QString();
}

} // namespace

class TestSmallScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        testenv::freshGoodsEntry();
        stockfixture::saleDefaults();
        trading::registerWindows();
        stock::registerWindows();
        production::registerWindows();
        showCostPrice = showSalePrice = true;
    }
    void cleanup()
    {
        modules::reset();
        msg::clearShown();
    }

    void goodsEntryWithComponents();
    void pickersShowTheStockWhole_data();
    void pickersShowTheStockWhole();
    void marginShownWhole();
    void enterAfterAModuleClosesOpensNothing();
    void captionFollowsTheBooks();
    void productionCostReadsAsAnAmount();
    void supplierSearchHintWhole();

    void cleanupTestCase() { testenv::dropAll(); }
};

// Ticking 该商品由其他配料组成 by keyboard shows the components below the entry and keeps
// the window, the components' footer included, on the screen; after the save the next
// goods starts at the height the entry had.
void TestSmallScreen::goodsEntryWithComponents()
{
    stockfixture::goods(QStringLiteral("A"));
    db::runSql(QStringLiteral("update jxc_goods set g_jy=0, g_tssp=0, g_name='螺母'"));
    TF_Spxxgl_Add *w = testenv::shownGoodsEntry();
    QVERIFY(withinScreen(w));
    const int height = w->height();
    w->classTree()->selectClass(2);
    w->classPick();
    const QString sn = w->gSn()->text();
    w->gName()->setText(QStringLiteral("套装"));
    w->chkTssp()->setFocus();
    QTest::keyClick(w->chkTssp(), Qt::Key_Space);
    QVERIFY(w->componentGroup()->isVisible());
    QCoreApplication::processEvents();
    keepShot(w, QStringLiteral("goods-entry-components"));
    QVERIFY2(withinScreen(w), qPrintable(QStringLiteral("%1x%2").arg(w->width()).arg(w->height())));
    DataGrid *g = w->componentGrid();
    const QPoint footer = g->mapTo(w, QPoint(0, g->height()));
    QVERIFY2(footer.y() <= w->height(), qPrintable(QString::number(footer.y())));

    w->btnGoodsSeleClick();
    testenv::inModal<TF_Spxxgl_Sele>([](TF_Spxxgl_Sele *d) {
        d->tsl()->setValue(2);
        QTest::keyClick(d, Qt::Key_F5);
    });
    QTest::keyClick(w->goodsGrid(), Qt::Key_F5);
    QCOMPARE(w->componentGrid()->rowCount(), 1);
    QTest::keyClick(w->gName(), Qt::Key_F5);
    QCOMPARE(value(QStringLiteral("select g_tssp from jxc_goods where g_sn=?"), {sn}), QStringLiteral("True"));
    QCoreApplication::processEvents();
    QVERIFY(!w->componentGroup()->isVisible());
    QCOMPARE(w->height(), height);
    w->reject();
}

void TestSmallScreen::pickersShowTheStockWhole_data()
{
    QTest::addColumn<QString>("picker");
    QTest::newRow("sale") << QStringLiteral("TF_Spxs_Add");
    QTest::newRow("gift") << QStringLiteral("TF_Spxs_Add2");
}

// The sale's pickers list a price beside the stock; at 1024 pixels the stock of the goods
// list (商品清单) still shows whole, a large one too, as in the purchase pickers.
void TestSmallScreen::pickersShowTheStockWhole()
{
    QFETCH(QString, picker);
    stockfixture::goods(QStringLiteral("A"), 123456.5, 4);
    stockfixture::goods(QStringLiteral("B"), 8, 2);
    db::runSql(QStringLiteral("update jxc_goods set g_jy=0,gc_sn='1000',g_sj=1234.5,g_iszp=1,g_name='不锈钢六角螺栓组合套装'"));
    auto *sale = testenv::moduleWindow<TF_Spxs>("TF_Spxs");
    sale->show();
    addMode = QStringLiteral("xs");
    auto *p = qobject_cast<GoodsPickerWindow *>(modules::window(picker, sale));
    QVERIFY(p);
    p->show();
    QCoreApplication::processEvents();
    keepShot(p, picker);
    QVERIFY(withinScreen(p));
    QCOMPARE(p->gridGoods1()->rowCount(), 2);
    QVERIFY2(columnWhole(p->gridGoods1(), QStringLiteral("kc_sl")).isEmpty(),
             qPrintable(columnWhole(p->gridGoods1(), QStringLiteral("kc_sl"))));
    p->hide();
    sale->hide();
}

// The margin statistics: 毛利 stands whole in the list as it opens.
void TestSmallScreen::marginShownWhole()
{
    stockfixture::goods(QStringLiteral("A"), 100, 2);
    db::runSql(QStringLiteral("update jxc_goods set gc_sn='1000',g_name='不锈钢六角螺栓组合套装'"));
    stockfixture::customer(QStringLiteral("300"));
    stockfixture::sale(QStringLiteral("XS16110310001"), QStringLiteral("300"), QStringLiteral("2016-11-03"), 24690, 24690);
    stockfixture::saleLine(QStringLiteral("XS16110310001"), QStringLiteral("A"), 20, 1234.5, 2);
    QCOMPARE(auditDocument(QStringLiteral("XS"), QStringLiteral("XS16110310001")), AuditResult::Posted);
    auto *w = testenv::moduleWindow<TF_Xsmltj>("TF_Xsmltj");
    QString problem = QStringLiteral("not shown");
    testenv::inModal<TF_Xsmltj>([&problem](TF_Xsmltj *m) {
        QCoreApplication::processEvents();
        keepShot(m, QStringLiteral("xsmltj"));
        QCOMPARE(m->grid()->rowCount(), 1);
        problem = withinScreen(m) ? columnWhole(m->grid(), QStringLiteral("xslr")) : QStringLiteral("off screen");
    });
    w->exec();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// A module opened by keyboard and closed: Enter then opens nothing (the first button,
// 便签记录, does not hold the focus), and F2 still reaches the main window.
void TestSmallScreen::enterAfterAModuleClosesOpensNothing()
{
    modules::registerWindow(QStringLiteral("TF_Cgth"), [](QWidget *owner) {
        auto *d = new QDialog(owner);
        d->setObjectName(QStringLiteral("TF_Cgth"));
        return d;
    });
    TF_MainForm mf;
    mf.show();
    mf.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&mf));
    auto *tile = mf.findChild<QToolButton *>(QStringLiteral("btn_Menu1_Btn2"));
    tile->setFocus(Qt::TabFocusReason);
    {
        testenv::ModalCloser closer;
        QTest::keyClick(tile, Qt::Key_Return);
        QCOMPARE(closer.closed(), QStringList{QStringLiteral("TF_Cgth")});
    }
    // Where the focus stands when the main window is active again.
    QWidget *focus = mf.focusWidget();
    QVERIFY(focus);
    QVERIFY2(!qobject_cast<QAbstractButton *>(focus), qPrintable(focus->objectName()));
    keepShot(&mf, QStringLiteral("mainform-after-module"));
    testenv::ModalCloser closer;
    QTest::keyClick(focus, Qt::Key_Return);
    QVERIFY2(closer.closed().isEmpty(), qPrintable(closer.closed().join(QLatin1Char(','))));
    QTest::keyClick(focus, Qt::Key_F2);
    QCOMPARE(closer.closed(), QStringList{QStringLiteral("TF_Xtsd")});
}

// A restore (here: what it does to the session) in a module window: when it closes, the
// caption names the company of the restored books.
void TestSmallScreen::captionFollowsTheBooks()
{
    modules::registerWindow(QStringLiteral("TF_Backup"), [](QWidget *owner) {
        auto *d = new QDialog(owner);
        d->setObjectName(QStringLiteral("TF_Backup"));
        return d;
    });
    TF_MainForm mf;
    mf.FormActivate();
    QVERIFY(mf.windowTitle().contains(QLatin1Char('[') + SysPara.c_jc + QLatin1Char(']')));
    testenv::whenModal([](QWidget *d) {
        db::runSql(QStringLiteral("update jxc_company set c_jc='分店公司'"));
        loadSysPara();
        static_cast<QDialog *>(d)->reject();
    });
    auto *tile = mf.findChild<QToolButton *>(QStringLiteral("btn_Menu6_BtnA"));
    QVERIFY(tile);
    tile->click();
    QVERIFY2(mf.windowTitle().contains(QStringLiteral("[分店公司]")), qPrintable(mf.windowTitle()));
    mf.hide();
}

// The production pending list: 生产成本 in the amount format like the other amounts.
void TestSmallScreen::productionCostReadsAsAnAmount()
{
    stockfixture::goods(QStringLiteral("A"), 0, 2);
    stockfixture::department(QStringLiteral("100002"));
    stockfixture::productionDoc(QStringLiteral("SC16110310001"), QStringLiteral("100002"), QStringLiteral("2016-11-03"));
    stockfixture::productionLine(QStringLiteral("SC16110310001"), QStringLiteral("A"), 20, 3);
    auto *w = prodtest::openWindow<TF_Scrk>("TF_Scrk");
    w->resize(1024, 700);
    QTest::keyClick(w->cxPage()->tabBar(), Qt::Key_Right);
    QCOMPARE(w->cxPage()->currentIndex(), 1);
    DataGrid *list = w->findChild<DocPending *>()->listGrid();
    keepShot(w, QStringLiteral("scrk-pending"));
    int row = -1;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->text(r, QStringLiteral("gl_djh")) == QLatin1String("SC16110310001"))
            row = r;
    QVERIFY(row >= 0);
    QCOMPARE(list->text(row, QStringLiteral("sc_yfje")), QStringLiteral("￥60.00"));
    w->hide();
}

// The purchase window's supplier chooser, opened by keyboard: its search hint is not cut.
void TestSmallScreen::supplierSearchHintWhole()
{
    auto *w = testenv::moduleWindow<TF_Cgjh>("TF_Cgjh");
    w->show();
    w->resize(w->screen()->availableGeometry().size() - QSize(16, 40));
    w->btnSeleGhs()->setFocus();
    QTest::keyClick(w->btnSeleGhs(), Qt::Key_Space);
    PartyPanel *panel = w->ghsPanel();
    QVERIFY(panel->isVisible());
    QCoreApplication::processEvents();
    keepShot(w, QStringLiteral("cgjh-supplier-panel"));
    QLineEdit *key = panel->tkey();
    QVERIFY(key->text().isEmpty());
    // The text area of the edit, as QLineEdit paints its hint into it.
    QStyleOptionFrame opt;
    opt.initFrom(key);
    opt.lineWidth = key->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, key);
    const QRect text = key->style()->subElementRect(QStyle::SE_LineEditContents, &opt, key).marginsRemoved(key->textMargins());
    // QLineEdit paints the hint elided to that area less its margins and the font's bearings.
    const QFontMetrics fm = key->fontMetrics();
    const int room = text.width() - 4 - std::max(0, -fm.minLeftBearing()) - std::max(0, -fm.minRightBearing());
    QCOMPARE(fm.elidedText(key->placeholderText(), Qt::ElideRight, room), key->placeholderText());
    // The panel's buttons stay inside it.
    for (QPushButton *b : panel->findChildren<QPushButton *>())
        QVERIFY2(b->geometry().right() <= panel->width(), qPrintable(b->text()));
    QVERIFY(panel->geometry().right() <= w->entryPage()->width());
    QTest::keyClick(key, Qt::Key_Escape);
    w->hide();
}

JXC_TEST_MAIN_1024(TestSmallScreen)
#include "tst_smallscreen.moc"
