// The payment log window: the month's rows at opening (the last seconds of the end day
// included), the wallet filter (an empty trade type counts as WeChat Pay), the search over
// number and operator with its sanitising, the period menu, delete with its question,
// export and the print from the window's own layout, and nothing on an empty list.

#include "core/database/db.h"
#include "core/session/session.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "platform/widgets/period.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/paylog.h"
#include "trading/trading.h"
#include "trading/wxcx.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

namespace {

void logged(const QString &djh, const QString &time, const QString &tradeType, double fee,
            const QString &admin = QStringLiteral("admin"))
{
    db::insertRow(QStringLiteral("jxc_wxfk"), {{"gl_djh", djh},
                                               {"auth_code", QStringLiteral("1345") + djh},
                                               {"out_trade_no", djh},
                                               {"total_fee", fee},
                                               {"trade_type", tradeType},
                                               {"wx_flag", QStringLiteral("spxs")},
                                               {"wx_time", time},
                                               {"a_name", admin}});
}

QString shown(const DataGrid *g)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->text(r, QStringLiteral("gl_djh"));
    return out.join(QLatin1Char(','));
}

} // namespace

class TestWxcx : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockfixture::freshSession();   // today is 2016-11-03
        msg::setScripted(true);
        modules::reset();
        trading::registerWindows();
        report::recorded().clear();
        seams::recorded().dialogsShown.clear();
        // XS1 is logged at 23:59:30 on the end day, so the month's opening rows prove the period
        // runs to the last second of 2016-11-03.
        logged(QStringLiteral("XS1"), QStringLiteral("2016-11-03 23:59:30"), QStringLiteral("pay.weixin.micropay"), 1234);
        // XS2 has an empty trade type; the WeChat filter row expects it, so an empty type counts
        // as WeChat Pay.
        logged(QStringLiteral("XS2"), QStringLiteral("2016-11-01 08:00:00"), QString(), 500);
        // XS3 is the only Alipay row and the only one by operator 李四, so each of those filters
        // isolates it.
        logged(QStringLiteral("XS3"), QStringLiteral("2016-11-02 10:00:00"), QStringLiteral("pay.alipay.micropay"), 100,
               QStringLiteral("李四"));
        // XS0 falls on the day before the month and appears only under the all-time period.
        logged(QStringLiteral("XS0"), QStringLiteral("2016-10-31 12:00:00"), QStringLiteral("pay.weixin.micropay"), 1);
        // On a null window QVERIFY ends init as a failure, so the case body never reads w or g.
        w = testenv::moduleWindow<TF_Wxcx>("TF_Wxcx");
        QVERIFY(w);
        w->show();
        g = w->grid();
    }
    void cleanup()
    {
        w->reject();
        msg::clearShown();
    }

    void opensOnTheMonth()
    {
        QCOMPARE(w->windowTitle(), QStringLiteral("微信支付宝业务查询"));
        QCOMPARE(w->tdate11()->date(), QDate(2016, 11, 1));
        QCOMPARE(w->tdate12()->date(), QDate(2016, 11, 3));
        QCOMPARE(shown(g), QStringLiteral("XS3,XS2,XS1"));
        QCOMPARE(g->footerText(QStringLiteral("gl_djh")), QStringLiteral("记录数：3"));
        // Row 2 is XS1, whose fee of 1234 fen shows as ￥12.34; the footer sums 1234 + 500 + 100 =
        // 1834 fen, shown as 18.34.
        QCOMPARE(g->text(2, QStringLiteral("xsje")), QStringLiteral("￥12.34"));
        QCOMPARE(g->footerText(QStringLiteral("xsje")), QStringLiteral("18.34"));
        // The id and err_code columns exist in the grid but stay hidden.
        QVERIFY(!g->column(QStringLiteral("id"))->isVisible());
        QVERIFY(!g->column(QStringLiteral("err_code"))->isVisible());
        // All time adds XS0 from October at the front; Today keeps only XS1, dated 2016-11-03.
        w->btnMenu1()->choose(period::Shortcut::AllTime);
        QCOMPARE(shown(g), QStringLiteral("XS0,XS3,XS2,XS1"));
        w->btnMenu1()->choose(period::Shortcut::Today);
        QCOMPARE(shown(g), QStringLiteral("XS1"));
    }

    // A payment is whole fen: shown to the fen whatever the amount decimals of the books.
    void amountsToTheFen()
    {
        amountDecimals = 0;
        // FormActivate reloads under the changed global, and 12.34 still shows both fen digits
        // with zero amount decimals.
        w->FormActivate();
        QCOMPARE(g->text(2, QStringLiteral("xsje")), QStringLiteral("￥12.34"));
        QCOMPARE(g->footerText(QStringLiteral("xsje")), QStringLiteral("18.34"));
    }

    void filters_data()
    {
        // wallet is the payment combo index: 0 for all, 1 for WeChat, 2 for Alipay, as the rows
        // below use it.
        QTest::addColumn<int>("wallet");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("rows");
        QTest::newRow("WeChat takes the empty type") << 1 << "" << "XS2,XS1";
        QTest::newRow("Alipay") << 2 << "" << "XS3";
        // The spaces around 李 are trimmed before the key matches the operator of XS3.
        QTest::newRow("operator") << 0 << " 李 " << "XS3";
        // Lower-case xs2 still finds XS2, so the number search ignores case.
        QTest::newRow("number") << 0 << "xs2" << "XS2";
        // A quote and a per-cent sign match nothing; taken as a wildcard, % would match every XS
        // row.
        QTest::newRow("quote and per-cent") << 0 << "X'%" << "";
    }
    void filters()
    {
        QFETCH(int, wallet);
        QFETCH(QString, key);
        w->comZffs()->setCurrentIndex(wallet);
        w->tKey1()->setText(key);
        // F2 on the start date runs the search with the wallet and key set above.
        QTest::keyClick(w->tdate11(), Qt::Key_F2);
        QTEST(shown(g), "rows");
    }

    void deletesAfterTheQuestion()
    {
        g->setCurrentRow(1);   // XS2
        // The queued No leaves XS2 in place; the Yes queued next removes it.
        msg::queueAnswer(msg::Answer::No);
        w->btn_DeleClick();
        QCOMPARE(shown(g), QStringLiteral("XS3,XS2,XS1"));
        msg::queueAnswer(msg::Answer::Yes);
        w->btn_DeleClick();
        QCOMPARE(msg::shownTexts(), QStringList({"您确定要删除该信息吗！", "您确定要删除该信息吗！"}));
        QCOMPARE(shown(g), QStringLiteral("XS3,XS1"));
        // The row is gone from the jxc_wxfk table as well as from the grid.
        QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from jxc_wxfk where gl_djh='XS2'")), QStringLiteral("0"));
    }

    void printsAndExports()
    {
        w->btn_PrinClick();
        // Exactly one report is recorded; its text must hold a row's number, amount and time, the
        // total and an operator.
        QCOMPARE(report::recorded().size(), 1);
        const QString text = report::recorded().at(0).text;
        for (const char *part : {"XS1", "12.34", "2016-11-03 23:59:30", "金额合计：", "18.34", "李四"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        // The page header of the layout the window holds.
        report::Report r;
        // A report is prepared directly from paylog::printLayout with the grid's data set and
        // quoted date variables, so page 1 shows the layout's own header and period line.
        QVERIFY(r.setTemplateText(paylog::printLayout(), QStringLiteral("wx")));
        r.setDataSet(QStringLiteral("frxDBDataset1"), g->dataSet());
        r.setVariable(QStringLiteral("date1"), QStringLiteral("'2016-11-01'"));
        r.setVariable(QStringLiteral("date2"), QStringLiteral("'2016-11-03'"));
        QVERIFY(r.prepare());
        const QString page = r.document().pageText(1);
        for (const char *part : {"微信支付宝付款信息表", "打印日期：2016-11-03 09:30", "2016-11-01 至 2016-11-03"})
            QVERIFY2(page.contains(QString::fromUtf8(part)), qPrintable(page));
        const QString path = testenv::programDir() + QStringLiteral("wx.xls");
        // The scripted file answer supplies the save path, so no dialog opens and the export must
        // create that file.
        seams::setFileAnswer(path);
        w->btn_Export0Click();
        QVERIFY(QFile::exists(path));
    }

    void emptyListDoesNothing()
    {
        // The key matches no number or operator, so the search leaves the grid empty.
        w->tKey1()->setText(QStringLiteral("无此单"));
        w->btnSearch1Click();
        QCOMPARE(g->rowCount(), 0);
        w->btn_DeleClick();
        w->btn_PrinClick();
        w->btn_Export0Click();
        // On the empty list delete, print and export each do nothing: no question, no report, no
        // file dialog.
        QVERIFY(msg::shownTexts().isEmpty());
        QVERIFY(report::recorded().isEmpty());
        QVERIFY(seams::recorded().dialogsShown.isEmpty());
    }

    void escCloses()
    {
        QVERIFY(w->isVisible());
        // Esc in the key field hides the window.
        QTest::keyClick(w->tKey1(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    }

private:
    // init sets both fields for each case, and g is the window's own grid.
    TF_Wxcx *w = nullptr;
    DataGrid *g = nullptr;
};

QTEST_MAIN(TestWxcx)
#include "tst_wxcx.moc"
