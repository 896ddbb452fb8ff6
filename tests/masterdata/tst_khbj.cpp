// Customer quotes: one quote per customer and goods, a price above 0, today's date on a
// modification, the start price and the goods chooser's cost columns by the operator's
// right to see cost prices.

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "masterdata/khbj.h"
#include "masterdata/quotes.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridcolumn.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/partnertest.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

using stockfixture::value;

// Each slot runs after init, which rebuilds the session, goods A and B and customer 300001, so no
// test sees another's quotes.
class TestKhbj : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        testenv::freshPartnerSession();
        stockfixture::goods("A");
        stockfixture::goods("B");
        // Every goods gets purchase price 6.5 and the name 商品 followed by its number: goods B
        // becomes 商品B, and 6.5 is the start price expected when costs are shown.
        db::runSql("update jxc_goods set g_jj=6.5,g_jy=0,g_name='商品'||g_sn");
        // A second customer, used to show that a goods already quoted for 100001 can still be
        // quoted for another customer.
        stockfixture::customer("300001");
    }

    // The chooser reads the catalogue when it first shows after an activation: a goods
    // entered while the window was closed is listed at the next opening.
    void chooserListsTheCatalogueOfThisOpening()
    {
        curKhSn = QStringLiteral("100001");
        auto *w = qobject_cast<TF_Khbj *>(modules::window("TF_Khbj", nullptr));
        // Registers the check to run once the window is modal, then opens it; the scope guard
        // rejects the window even when a QCOMPARE returns early, so exec never hangs.
        const auto chooser = [w](const QStringList &goods) {
            testenv::whenModal([w, goods](QWidget *) {
                const auto close = qScopeGuard([w] { w->reject(); });
                // An empty filter lets the chooser list the whole catalogue.
                w->tname1()->clear();
                w->findChild<QPushButton *>("btnAdd")->click();
                QStringList shown;
                for (int r = 0; r < w->goodsGrid()->rowCount(); ++r)
                    shown << w->goodsGrid()->text(r, QStringLiteral("g_sn"));
                QCOMPARE(shown, goods);
                QCOMPARE(w->goodsGrid()->currentRow(), 0);
            });
            w->exec();
        };
        chooser({"A", "B"});
        // C is made after init's update, so its g_jy is set the same way A and B had theirs set.
        stockfixture::goods("C");
        db::runSql("update jxc_goods set g_jy=0");
        chooser({"A", "B", "C"});
    }

    void quoteRules()
    {
        QCOMPARE(quotes::addQuote("100001", "A", 0, ""), QStringLiteral("商品价格必须大于0，重新输入！"));
        // The note is stored trimmed and with each apostrophe turned into U+2018: " 'vip' " is
        // read back as ‘vip‘.
        QVERIFY(quotes::addQuote("100001", "A", 9.5, " 'vip' ").isEmpty());
        // A second quote for the same customer and goods is refused, whatever its price.
        QCOMPARE(quotes::addQuote("100001", "A", 8, ""), QStringLiteral("商品报价信息已存在，不能加入！"));
        QVERIFY(quotes::addQuote("300001", "A", 8, "").isEmpty());
        // The row's columns come joined by '/': price, date, operator, note.
        QCOMPARE(stockfixture::row("select kb_dj,kb_date,a_name,kb_note from jxc_khbj where kh_sn='100001'"),
                 QStringLiteral("9.5/2016-11-03/admin/\u2018vip\u2018"));
        const qint64 id = value("select id from jxc_khbj where kh_sn='100001'").toLongLong();
        // With the clock fixed, a modification stamps 2016-12-01 over the original date.
        seams::setFixedNow(QDateTime(QDate(2016, 12, 1), QTime(8, 0, 0)));
        QCOMPARE(quotes::modifyQuote(id, "100001", "A", -1, ""), QStringLiteral("商品价格必须大于0，重新输入！"));
        QVERIFY(quotes::modifyQuote(id, "100001", "A", 7, "改").isEmpty());
        QCOMPARE(stockfixture::row("select kb_dj,kb_date,kb_note from jxc_khbj where id=?", {id}),
                 QStringLiteral("7/2016-12-01/改"));
    }

    // Two rows: the test runs once with the cost right and once without it.
    void chooserFollowsTheCostRight_data()
    {
        QTest::addColumn<bool>("costs");
        QTest::newRow("with costs") << true;
        QTest::newRow("without costs") << false;
    }
    // The chooser shows the cost columns only with the right; a new quote starts from
    // the purchase price then, else from 0 (and 0 cannot be saved).
    void chooserFollowsTheCostRight()
    {
        QFETCH(bool, costs);
        // Set before the window is built, since its columns are checked as soon as it is shown.
        showCostPrice = costs;
        curKhSn = QStringLiteral("100001");
        auto *w = qobject_cast<TF_Khbj *>(modules::window("TF_Khbj", nullptr));
        testenv::whenModal([costs](QWidget *top) {
            auto *k = qobject_cast<TF_Khbj *>(top);
            QVERIFY(k);
            // A failed check leaves the window open otherwise.
            const auto close = qScopeGuard([k] { k->reject(); });
            // The goods panel stays hidden until the add button is pressed.
            QVERIFY(!k->goodsPanel()->isVisible());
            QCOMPARE(k->goodsGrid()->column("g_jj")->isVisible(), costs);
            QCOMPARE(k->goodsGrid()->column("g_pjjj")->isVisible(), costs);
            k->findChild<QPushButton *>("btnAdd")->click();
            QVERIFY(k->goodsPanel()->isVisible());
            // The filter "b" leaves one row, goods B.
            k->tname1()->setText(QStringLiteral("b"));
            QCOMPARE(k->goodsGrid()->rowCount(), 1);
            // Registered before btnGoodsOKClick opens the quote dialog, so the handler is in place
            // when that dialog goes modal.
            testenv::inModal<TF_Khbj_Sele>([costs](TF_Khbj_Sele *s) {
                QCOMPARE(s->windowTitle(), QStringLiteral("添加报价"));
                // The start price is B's purchase price, 6.5, only with the right; otherwise it is
                // 0.
                QCOMPARE(s->tbj()->value(), costs ? 6.5 : 0.0);
                s->findChild<QPushButton *>("btnOK")->click();
                // Without the right, the first OK with 0 is refused with a message; the price 3 is
                // then accepted.
                if (!costs) {
                    s->tbj()->setValue(3);
                    s->findChild<QPushButton *>("btnOK")->click();
                }
            });
            k->btnGoodsOKClick();
            QCOMPARE(k->grid()->rowCount(), 1);
            QCOMPARE(k->currentText(QStringLiteral("g_name")), QStringLiteral("商品B"));
        });
        w->exec();
        // The refusal text is shown exactly once, and only in the run without costs.
        QCOMPARE(msg::shownTexts(), costs ? QStringList{} : QStringList{"商品价格必须大于0，重新输入！"});
        QCOMPARE(value("select kb_dj from jxc_khbj where kh_sn='100001' and g_sn='B'"),
                 costs ? QStringLiteral("6.5") : QStringLiteral("3"));
    }
};

QTEST_MAIN(TestKhbj)
#include "tst_khbj.moc"
