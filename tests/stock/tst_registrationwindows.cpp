// The registration and party-ledger windows driven as an operator would: choosing the
// party through the list, the entry dialog's checks, audit and cancel from the buttons
// and the row menu, the guards on audited rows, audit on save of a registration dated
// outside the list, the ledger's views and the recompute dialog with its refusal.

#include "core/database/db.h"
#include "core/session/session.h"
#include "docframe/partylist.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "stock/partyledgerwindow.h"
#include "stock/partyrecalcdialog.h"
#include "stock/registrationdialog.h"
#include "stock/registrationwindow.h"
#include "tests/common/modal.h"
#include "tests/common/shippedreport.h"
#include "tests/common/testenv.h"
#include "tests/stock/stockwindows.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using stockfixture::value;

namespace {

// Inserts a customer with a zero balance (kh_lwje) and not forbidden; the code and initials are
// read as Latin-1 while the name goes through UTF-8, so Chinese names such as 乙客户 keep their
// characters.
void customer(const char *sn, const char *name, const char *jm)
{
    db::insertRow(QStringLiteral("jxc_khxx"), {{"kh_sn", QLatin1String(sn)}, {"kh_name", QString::fromUtf8(name)},
                                               {"kh_jm", QLatin1String(jm)}, {"kh_lwje", 0}, {"kh_forbid", 0}});
}

// Types text key by key, as the party list reacts to released keys.
void type(QLineEdit *field, const QString &text)
{
    // Each character is a separate press-and-release with Qt::Key_unknown carrying the character
    // as text, so the list sees one released key per character; an empty text sends nothing.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Joins the field's text from every grid row with commas, so a whole column is compared as one
// string; an empty grid gives an empty string.
QString column(const DataGrid *g, const char *field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->text(r, QLatin1String(field));
    return out.join(QLatin1Char(','));
}

// Types the text, goes to the party of that code among those listed and takes it (F5).
void chooseParty(PartyListPanel *list, QLineEdit *field, const QString &text, const QString &sn)
{
    // Typing must bring the party list up; a check that fails here ends only this helper, and the
    // test is recorded as failed.
    type(field, text);
    QVERIFY(list->isVisible());
    DataGrid *g = list->grid();
    // The code column is the list's prefix plus "_sn"; a prefix of kh would give kh_sn. The loop
    // makes the last matching row current, and if no row matches, the current row stays where it
    // was.
    const QString code = list->config().prefix + QStringLiteral("_sn");
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->text(r, code) == sn)
            g->setCurrentRow(r);
    QVERIFY(list->windowKey(Qt::Key_F5));
    QVERIFY(!list->isVisible());
}

} // namespace

class TestRegistrationWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    // Runs before each test function, so every test starts with a fresh session, audit on save
    // turned off and the same two customers, K01 and K02.
    void init()
    {
        stockwindows::freshSession();
        SysPara.cs_shdj = QStringLiteral("0");
        customer("K01", "K", "K");
        customer("K02", "乙客户", "YKH");
    }
    void cleanup() { modules::reset(); }

    // Add through the dialog (zero refused), audit from the button, the guards on the
    // audited row, the row menu's cancel, the print of the list.
    void receivableWindow()
    {
        QVERIFY(testenv::useShippedReport(QStringLiteral("yskdjb.fr3")));
        auto *w = testenv::moduleWindow<TF_Yskdj>("TF_Yskdj");
        // The handler is registered before the window is opened by exec at the end of the test;
        // nested inModal calls likewise register a dialog's handler before the click that opens
        // it.
        testenv::inModal<TF_Yskdj>([](TF_Yskdj *m) {
            QCOMPARE(m->windowTitle(), QStringLiteral("应收款登记"));
            QCOMPARE(m->partyName()->objectName(), QStringLiteral("tKhName1"));
            QVERIFY(m->btnCheck()->isEnabled());
            // Adding with no party chosen shows only the "choose a customer" message and opens no
            // dialog.
            m->btn_AddClick();
            QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("请选择客户！")});

            chooseParty(m->partyList(), m->partyName(), QStringLiteral("K"), QStringLiteral("K01"));
            QCOMPARE(m->partyName()->text(), QStringLiteral("K"));
            QCOMPARE(curKhSn, QStringLiteral("K01"));
            msg::clearShown();
            testenv::inModal<RegistrationDialog>([](RegistrationDialog *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("增加应收款"));
                // The new number is YS, then the yymmdd of the day, then the first serial 10001;
                // dated 2016-11-20, this gives YS16112010001.
                QCOMPARE(d->gldjh()->text(), QStringLiteral("YS16112010001"));
                QCOMPARE(d->partyNameLabel()->text(), QStringLiteral("K"));
                QCOMPARE(d->balanceLabel()->text(), QString());
                d->btnOKClick();
                // A zero amount is refused and the dialog stays open; the second OK, with 50,
                // saves.
                QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("应收款不能为0！")});
                QVERIFY(d->isVisible());
                d->tgsj()->setValue(50);
                d->btnOKClick();
            });
            m->btn_AddClick();
            QCOMPARE(seleMode, QString());
            DataGrid *g = m->grid();
            QCOMPARE(column(g, "gl_djh"), QStringLiteral("YS16112010001"));
            QCOMPARE(column(g, "k_check"), QStringLiteral("False"));
            QCOMPARE(g->footerText("gl_djh"), QStringLiteral("记录数：1"));

            msg::clearShown();
            // Audit asks for confirmation, takes the default answer, and posts a ledger row whose
            // running balance is the 50 just registered.
            m->btn_CheckClick();
            QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("您确定要审核该应收款信息吗！")});
            QCOMPARE(column(g, "k_check"), QStringLiteral("True"));
            QCOMPARE(value(QStringLiteral("select k_ljje from jxc_ysyfk")), QStringLiteral("50"));

            msg::clearShown();
            m->btn_ModiClick();
            m->btn_DeleClick();
            // On an audited row, modify and delete each show a refusal and check shows nothing, so
            // exactly two texts are recorded.
            m->btn_CheckClick();   // already audited: nothing
            QCOMPARE(msg::shownTexts(),
                     (QStringList{QStringLiteral("该单据已审核，不能修改！"), QStringLiteral("该单据已审核，不能删除！")}));
            m->prepareRowMenu();
            QCOMPARE(m->checkAction()->text(), QStringLiteral("取消审核(&Z)"));
            // For an audited row the row menu's check action reads as cancel, and the menu's
            // second entry is disabled.
            QVERIFY(!m->rowMenu()->actions().at(1)->isEnabled());

            msg::clearShown();
            // The queued No answers only the first cancel, which leaves the row audited; the
            // second cancel takes the default answer. Both confirmations are recorded, and
            // cancelling removes the posted ledger row.
            msg::queueAnswer(msg::Answer::No);
            m->btnRCheckClick();
            QCOMPARE(column(g, "k_check"), QStringLiteral("True"));
            m->btnRCheckClick();
            QCOMPARE(msg::shownTexts().size(), 2);
            QCOMPARE(msg::shownTexts().at(1), QStringLiteral("您确定要取消审核该应收款信息吗！"));
            QCOMPARE(column(g, "k_check"), QStringLiteral("False"));
            QCOMPARE(value(QStringLiteral("select count(*) from jxc_ysyfk")), QStringLiteral("0"));

            // Modify: the dialog takes the registration's number and keeps it.
            testenv::inModal<RegistrationDialog>([](RegistrationDialog *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("修改应收款"));
                QCOMPARE(d->tgsj()->value(), 50.0);
                d->dateCg()->setDate(QDate(2016, 11, 18));
                QCOMPARE(d->gldjh()->text(), QStringLiteral("YS16111810001"));
                d->tgsj()->setValue(60);
                d->btnOKClick();
            });
            m->btn_ModiClick();
            QCOMPARE(column(g, "gl_djh"), QStringLiteral("YS16112010001"));
            QCOMPARE(column(g, "k_rq"), QStringLiteral("2016-11-18"));
            QCOMPARE(g->footerText("k_yfje"), QStringLiteral("60.00"));

            m->btn_PrinClick();
            QCOMPARE(report::recorded().size(), 1);
            const QString text = report::recorded().at(0).text;
            // The print carries the list's start date and the registration's number.
            QVERIFY(text.contains(QStringLiteral("2016-11-01")));
            QVERIFY(text.contains(QStringLiteral("YS16112010001")));

            // A name typed but not chosen lists nothing.
            m->FormActivate();
            QCOMPARE(g->rowCount(), 1);
            m->partyName()->setText(QStringLiteral("无此客户"));
            m->btnSearch1Click();
            QCOMPARE(g->rowCount(), 0);
        });
        w->exec();
    }

    // With audit on save a registration dated before the list's range is audited all the
    // same; the payment window's texts and settlement column.
    void auditOnSave()
    {
        // With cs_shdj at "1", saving also audits. The supplier starts with a zero balance.
        SysPara.cs_shdj = QStringLiteral("1");
        db::insertRow(QStringLiteral("jxc_ghsxx"), {{"ghs_sn", QStringLiteral("G01")}, {"ghs_name", QStringLiteral("甲供货商")},
                                                    {"ghs_jm", QStringLiteral("JGHS")}, {"ghs_lwje", 0}, {"ghs_forbid", 0}});
        auto *w = testenv::moduleWindow<TF_Yfkfk>("TF_Yfkfk");
        testenv::inModal<TF_Yfkfk>([](TF_Yfkfk *m) {
            QCOMPARE(m->partyName()->objectName(), QStringLiteral("tkey"));
            QVERIFY(m->grid()->column(QStringLiteral("k_fkfs")));
            m->btn_AddClick();
            QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("请选择供货商！")});
            // Typing the code itself is enough for the party list to offer G01.
            chooseParty(m->partyList(), m->partyName(), QStringLiteral("G01"), QStringLiteral("G01"));
            testenv::inModal<RegistrationDialog>([](RegistrationDialog *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("增加付款"));
                // A date of 2016-10-05 falls before the list's range, so the grid stays empty
                // after the save, yet the record below shows it audited by admin.
                d->dateCg()->setDate(QDate(2016, 10, 5));
                d->tgsj()->setValue(30);
                d->btnOKClick();
            });
            m->btn_AddClick();
            QCOMPARE(m->grid()->rowCount(), 0);   // dated before the list's range
        });
        w->exec();
        QCOMPARE(stockfixture::row(QStringLiteral("select gl_djh,k_check,k_checker from jxc_ysyfk_dj")),
                 QStringLiteral("FK16100510001/True/admin"));
        // The payment posts k_sfje 30 and takes the running balance from 0 to −30.
        QCOMPARE(stockfixture::row(QStringLiteral("select k_type,k_sfje,k_ljje from jxc_ysyfk")),
                 QStringLiteral("ghs/30/-30"));
        QCOMPARE(value(QStringLiteral("select log_note from jxc_log order by id desc LIMIT 1")),
                 QStringLiteral("审核付款，供货商：甲供货商，金额：30"));
    }

    // Views, the all-parties box, and the recompute: refused for a typed but unchosen
    // name, a run over every customer otherwise.
    void receivableLedger()
    {
        // The seeded rows are: K01 owed 40; a K01 receipt of 15 whose running balance, 99, does
        // not follow from 40 − 15; and K02 owed 7. Every customer's kh_lwje is then set to 55,
        // which also does not match the rows.
        db::runSql(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_ghskh,k_type,k_djlx,k_djtxt,k_yfje,k_sfje,"
                                  "k_qcje,k_yhje,k_ljje,k_flag) values ('YS16100110001','2016-10-01','K01','kh',"
                                  "'YS','增加应收款',40,0,0,0,40,1),('SK16110210001','2016-11-02','K01','kh','SK',"
                                  "'收款',0,15,0,0,99,-1),('YS16100210001','2016-10-02','K02','kh','YS','增加应收款',"
                                  "7,0,0,0,7,1)"));
        db::runSql(QStringLiteral("update jxc_khxx set kh_lwje=55"));
        QVERIFY(testenv::useShippedReport(QStringLiteral("yshzb.fr3")));
        auto *w = testenv::moduleWindow<TF_Yskgl>("TF_Yskgl");
        testenv::inModal<TF_Yskgl>([](TF_Yskgl *m) {
            QCOMPARE(m->windowTitle(), QStringLiteral("应收款管理"));
            DataGrid *d = m->cxGrid1();
            // The detail view shows the receivables as 期初应收 and the stored 99 unchanged; the
            // opening footer is 40 + 7 = 47.
            QCOMPARE(column(d, "k_djtxt"), QStringLiteral("期初应收,收款,期初应收"));
            QCOMPARE(column(d, "k_ljje"), QStringLiteral("￥40.00,￥99.00,￥7.00"));
            QCOMPARE(d->footerText("k_qcje"), QStringLiteral("47.00"));
            QVERIFY(!m->chkAll()->isVisible());

            // The summary view shows the all-parties box and lists only K01 until the box is
            // ticked. Its unpaid footer, 32 = (40 − 15) + 7, comes from the amounts, not from the
            // 55 or the 99.
            m->rHzb()->click();
            QVERIFY(m->chkAll()->isVisible());
            DataGrid *s = m->cxGrid2();
            QCOMPARE(column(s, "k_ghskh"), QStringLiteral("K01"));
            m->chkAll()->click();
            QCOMPARE(column(s, "k_ghskh"), QStringLiteral("K01,K02"));
            QCOMPARE(s->footerText("wfje"), QStringLiteral("32.00"));
            m->btn_PrinClick();
            QCOMPARE(report::recorded().size(), 1);
            QVERIFY(report::recorded().at(0).text.contains(QStringLiteral("乙客户")));

            // A name typed but never chosen: refused, nothing recomputed.
            m->partyName()->setText(QStringLiteral("无此客户"));
            msg::clearShown();
            testenv::inModal<PartyRecalcDialog>([](PartyRecalcDialog *r) {
                QCOMPARE(r->windowTitle(), QStringLiteral("重新计算应收款"));
                QCOMPARE(r->ghsname()->text(), QStringLiteral("无此客户"));
                QCOMPARE(r->ksrq()->text(), QStringLiteral("2016-11-01"));
                r->btnSaveClick();
            });
            m->btn_CxjsClick();
            QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("请选择客户！")});
            QCOMPARE(value(QStringLiteral("select k_ljje from jxc_ysyfk where k_djlx='SK'")), QStringLiteral("99"));

            // Every customer from the start of the period on.
            m->partyName()->clear();
            msg::clearShown();
            testenv::inModal<PartyRecalcDialog>([](PartyRecalcDialog *r) {
                QCOMPARE(r->ghsname()->text(), QStringLiteral("所有客户"));
                r->btnSaveClick();
            });
            m->btn_CxjsClick();
            QCOMPARE(msg::shownTexts(),
                     (QStringList{QStringLiteral("重新计算可能会修改期末应收金额，\r\n\r\n并且不可恢复。现在是否重新计算？"),
                                  QStringLiteral("重新计算完成！")}));
            QCOMPARE(seleMode, QString());
            QCOMPARE(column(s, "wfje"), QStringLiteral("￥25.00,￥7.00"));
        });
        w->exec();
        // The recompute rewrites kh_lwje for every customer: K01 gets 25 and K02 gets 7, while
        // customer 100001, which has no ledger rows in this test, drops from 55 to 0.
        QCOMPARE(stockfixture::row(QStringLiteral("select a.kh_lwje,b.kh_lwje,c.kh_lwje from jxc_khxx a,jxc_khxx b,"
                                                  "jxc_khxx c where a.kh_sn='K01' and b.kh_sn='K02' and c.kh_sn='100001'")),
                 QStringLiteral("25/7/0"));
    }
};

QTEST_MAIN(TestRegistrationWindows)
#include "tst_registrationwindows.moc"
