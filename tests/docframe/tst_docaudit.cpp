// The purchase receipt's audit dialog and date/supplier dialog on the pending page: the
// paid amount, settlement mode and note the audit stores, the operator's chosen draft
// audited where two drafts share a number, and re-dating with the supplier (and the
// sale's customer configuration of the same dialog).

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/posting/docdate.h"
#include "core/posting/modidate.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "docframe/docaudit.h"
#include "docframe/docpending.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "trading/cgjh.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

using stockfixture::value;

namespace {
// Receipt number used throughout. Its first eight characters carry the 2016-11-03 date, and
// re-dating to 2016-11-05 yields numbers beginning CJ161105.
const QString cj = QStringLiteral("CJ16110310001");

// Fills the open audit dialog and confirms it with F5.
void auditInDialog(double paid, int jsfs, const QString &note)
{
    // Registers what to do once the audit dialog opens modally. Each caller follows it with
    // p->auditSelected(), which opens the dialog. Only the eight-character prefix is checked, so
    // the helper fits any draft of that day. F5 confirms with the values set here.
    testenv::inModal<TF_Cgjh_Check>([=](TF_Cgjh_Check *d) {
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("gl_djh"))->text().left(8), QStringLiteral("CJ161103"));
        d->findChild<CurrencyEdit *>(QStringLiteral("tsfje"))->setValue(paid);
        d->findChild<QComboBox *>(QStringLiteral("comJsfs"))->setCurrentIndex(jsfs);
        d->findChild<QTextEdit *>(QStringLiteral("tnote"))->setPlainText(note);
        QTest::keyClick(d, Qt::Key_F5);
    });
}
} // namespace

class TestDocAudit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        // Settings affecting the audit are switched off so each test sets only what it checks. The
        // receipt is due 500 from 10 × 30 plus 10 × 20, owed to supplier 200. Supplier 300 is a
        // second choice for the re-dating and shared-number tests.
        stockfixture::freshSession();
        modules::reset();
        menuOpen = QStringLiteral("0");
        SysPara.cs_shdj = QStringLiteral("False");
        SysPara.cs_cgje = QStringLiteral("0");
        SysPara.cs_zjews = QStringLiteral("0");
        stockfixture::goods(QStringLiteral("A"), 0, 30);
        stockfixture::goods(QStringLiteral("B"), 0, 20);
        stockfixture::supplier(QStringLiteral("200"));
        stockfixture::supplier(QStringLiteral("300"));
        // Due 500: 10 × 30 and 10 × 20.
        stockfixture::purchase(cj, QStringLiteral("200"), QStringLiteral("2016-11-03"), 500, 500);
        stockfixture::purchaseLine(cj, QStringLiteral("A"), 10, 30);
        stockfixture::purchaseLine(cj, QStringLiteral("B"), 10, 20);
        w = new TF_Cgjh;
        w->resize(1000, 700);
        w->show();
        // Tab 1 is the pending page, whose list and actions the tests drive through p.
        w->cxPage()->setCurrentIndex(1);
        p = w->pending();
    }
    void cleanup()
    {
        // Deleting the window between tests keeps each init building a fresh one. Shown messages
        // are cleared for the next test's checks.
        delete w;
        w = nullptr;
        msg::clearShown();
    }

    void dialogShowsTheSelectedReceipt();
    void paidSettlementAndBalancing_data();
    void paidSettlementAndBalancing();
    void noteKeepsItsFirst100Characters_data();
    void noteKeepsItsFirst100Characters();
    void cancelStoresNothing();
    void chosenDraftOfASharedNumberIsAudited();
    void auditAllAuditsEachListedDraft();
    void redateWithSupplier();
    void redateEscStoresNothing();
    void customerConfiguration();
    void redateKeepsAForbiddenCustomer();

private:
    // Maps a header id to its row in the pending list, or -1 when it is not listed. This is needed
    // because two drafts can share one number.
    int rowOf(qint64 id) const
    {
        const RowSet &rows = p->listQuery()->rows();
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.text(r, QStringLiteral("id")).toLongLong() == id)
                return r;
        return -1;
    }
    TF_Cgjh *w = nullptr;
    DocPending *p = nullptr;
};

void TestDocAudit::dialogShowsTheSelectedReceipt()
{
    TF_Cgjh_Check d;
    // setDocument finds the pending receipt by header id and reports success.
    QVERIFY(d.setDocument(value(QStringLiteral("select id from jxc_jhd where gl_djh=?"), {cj}).toLongLong()));
    QCOMPARE(d.windowTitle(), QStringLiteral("单据审核确认"));
    QCOMPARE(d.findChild<QLabel *>(QStringLiteral("gl_djh"))->text(), cj);
    QCOMPARE(d.findChild<QLabel *>(QStringLiteral("sh_rq"))->text(), QStringLiteral("2016-11-03"));
    QCOMPARE(d.findChild<QLabel *>(QStringLiteral("ghs_name"))->text(), QStringLiteral("供货商200"));
    QCOMPARE(d.findChild<QLabel *>(QStringLiteral("a_name"))->text(), QStringLiteral("admin"));
    // The amount due in the format of the amount paid beside it.
    QCOMPARE(d.findChild<QLabel *>(QStringLiteral("sh_yfje"))->text(), QStringLiteral("￥500.00"));
    QCOMPARE(d.findChild<CurrencyEdit *>(QStringLiteral("tsfje"))->formattedText(), QStringLiteral("￥500.00"));
    QCOMPARE(d.findChild<CurrencyEdit *>(QStringLiteral("tsfje"))->value(), 500.0);
    auto *jsfs = d.findChild<QComboBox *>(QStringLiteral("comJsfs"));
    QCOMPARE(jsfs->count(), 2);
    // Settlement mode has two entries and opens on index 1.
    QCOMPARE(jsfs->currentIndex(), 1);
    // The note field starts with the receipt's own note.
    QCOMPARE(d.findChild<QTextEdit *>(QStringLiteral("tnote"))->toPlainText(), QStringLiteral("备注"));
    // An audited (or deleted) header is no document for the dialog.
    QVERIFY(!d.setDocument(-5));
}

void TestDocAudit::paidSettlementAndBalancing_data()
{
    // Each row shows how the audit records a 450 payment against 500 due. With settlement 0 and
    // xsjgts "1", the 50 shortfall becomes a discount: j_yhje 50 and a -50 line under g_sn
    // '00000000', goods lines unchanged at 500. With xsjgts "0", the goods lines are scaled to 450
    // and the header owes 450. With settlement 1, the header still owes 500 and no discount is
    // taken.
    QTest::addColumn<QString>("xsjgts");
    QTest::addColumn<int>("jsfs");
    QTest::addColumn<double>("yfje");
    QTest::addColumn<double>("yhje");
    QTest::addColumn<QString>("discountLine");   // its amount, empty for none
    QTest::addColumn<double>("goodsLines");      // the goods lines' total
    QTest::newRow("by payment, discount line") << "1" << 0 << 500.0 << 50.0 << "-50" << 500.0;
    // The lines carry the spread: the header owes what was paid and gives up nothing.
    QTest::newRow("by payment, spread") << "0" << 0 << 450.0 << 0.0 << "" << 450.0;
    QTest::newRow("remainder owed") << "1" << 1 << 500.0 << 0.0 << "" << 500.0;
}

void TestDocAudit::paidSettlementAndBalancing()
{
    QFETCH(QString, xsjgts);
    QFETCH(int, jsfs);
    QFETCH(double, yfje);
    QFETCH(double, yhje);
    QFETCH(QString, discountLine);
    QFETCH(double, goodsLines);
    SysPara.cs_xsjgts = xsjgts;
    // The note is stored trimmed.
    auditInDialog(450, jsfs, QStringLiteral("  审核备注  "));
    p->auditSelected();
    // Status 1 marks the receipt audited, and the checker is the session user.
    QCOMPARE(stockfixture::row(QStringLiteral("select j_status,j_sfje,j_jsfs,j_checker,j_note from jxc_jhd where gl_djh=?"),
                               {cj}),
             QStringLiteral("1/450/%1/admin/审核备注").arg(jsfs));
    QCOMPARE(value(QStringLiteral("select j_yfje from jxc_jhd where gl_djh=?"), {cj}).toDouble(), yfje);
    QCOMPARE(value(QStringLiteral("select j_yhje from jxc_jhd where gl_djh=?"), {cj}).toDouble(), yhje);
    QCOMPARE(value(QStringLiteral("select jh_zje from jxc_jhsp where gl_djh=? and g_sn='00000000'"), {cj}), discountLine);
    QCOMPARE(value(QStringLiteral("select sum(jh_zje) from jxc_jhsp where gl_djh=? and g_sn<>'00000000'"), {cj}).toDouble(),
             goodsLines);
    // Posted: the ledger has the receipt's goods, the pending list no longer the receipt.
    QVERIFY(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {cj}).toInt() >= 2);
    // An audited receipt leaves the pending list.
    QCOMPARE(p->listQuery()->rows().rowCount(), 0);
}

void TestDocAudit::noteKeepsItsFirst100Characters_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("stored");
    // 150 characters; a quote inside the first 100 is sanitised, the rest is cut off.
    const QString note = QStringLiteral("注'") + QString(98, QLatin1Char('x')) + QString(50, QLatin1Char('y'));
    QTest::newRow("150 characters") << note << textutil::safeText(note.left(100));
    // Characters outside the basic plane count once and stay whole.
    const QString extB = QStringLiteral("\U00020000"), emoji = QStringLiteral("\U0001F600");
    const QString x99 = QString(99, QLatin1Char('x'));
    // 99 ASCII characters plus one supplementary character make exactly 100 characters (101 UTF-16
    // units), all kept.
    QTest::newRow("pair as the 100th") << x99 + extB + QStringLiteral("yz") << x99 + extB;
    // The supplementary character would be the 101st character, so it is dropped whole rather than
    // split.
    QTest::newRow("pair across the limit") << x99 + QStringLiteral("x") + extB << x99 + QStringLiteral("x");
    // 120 emoji cut to 100, which is 200 UTF-16 units.
    QTest::newRow("pairs only") << emoji.repeated(120) << emoji.repeated(100);
}

void TestDocAudit::noteKeepsItsFirst100Characters()
{
    QFETCH(QString, note);
    QFETCH(QString, stored);
    auditInDialog(500, 1, note);
    p->auditSelected();
    QCOMPARE(value(QStringLiteral("select j_note from jxc_jhd where gl_djh=?"), {cj}), stored);
    // auditNote trims and applies safeText. With the second argument true, used for returns, the
    // hyphen survives; without it, the hyphen does not come through unchanged.
    QCOMPARE(docframe::docaudit::auditNote(QStringLiteral("  a'b  ")), textutil::safeText(QStringLiteral("a'b")));
    // The returns' notes keep their signs.
    QCOMPARE(docframe::docaudit::auditNote(QStringLiteral(" a-b "), true), QStringLiteral("a-b"));
    QVERIFY(docframe::docaudit::auditNote(QStringLiteral(" a-b ")) != QStringLiteral("a-b"));
}

void TestDocAudit::cancelStoresNothing()
{
    testenv::inModal<TF_Cgjh_Check>([](TF_Cgjh_Check *d) {
        // A change that Escape must discard. The receipt stays pending with its 500 paid and
        // original note.
        d->findChild<CurrencyEdit *>(QStringLiteral("tsfje"))->setValue(1);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    p->auditSelected();
    QCOMPARE(stockfixture::row(QStringLiteral("select j_status,j_sfje,j_note from jxc_jhd where gl_djh=?"), {cj}),
             QStringLiteral("0/500/备注"));
    QCOMPARE(p->listQuery()->rows().rowCount(), 1);
}

// Two operators' drafts under one number: the one chosen on the pending page is audited
// with the dialog's values; the other keeps its lines under a fresh number, still pending.
void TestDocAudit::chosenDraftOfASharedNumberIsAudited()
{
    const qint64 first = value(QStringLiteral("select id from jxc_jhd where gl_djh=?"), {cj}).toLongLong();
    // A second draft under the same number: supplier 300, one line of 3 × 20 = 60. Reassigning its
    // header and its quantity-3 line to another operator separates the two drafts by a_name.
    stockfixture::purchase(cj, QStringLiteral("300"), QStringLiteral("2016-11-03"), 60, 60);
    stockfixture::purchaseLine(cj, QStringLiteral("B"), 3, 20);
    const qint64 second = value(QStringLiteral("select max(id) from jxc_jhd")).toLongLong();
    db::runSql(QStringLiteral("update jxc_jhd set a_name='李四' where id=?"), {second});
    db::runSql(QStringLiteral("update jxc_jhsp set a_name='李四' where gl_djh=? and jh_sl=3"), {cj});
    p->search();
    // The selection is made by id, since the number alone cannot tell the drafts apart.
    p->listGrid()->setCurrentRow(rowOf(second));
    QCOMPARE(p->selectedHeaderId(), second);

    auditInDialog(55, 1, QStringLiteral("李四的单据"));
    p->auditSelected();
    QCOMPARE(stockfixture::row(QStringLiteral("select gl_djh,j_status,j_sfje,j_note,ghs_sn from jxc_jhd where id=?"), {second}),
             cj + QStringLiteral("/1/55/李四的单据/300"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {cj}), QStringLiteral("1"));
    // The first operator's draft moved with its two lines and is untouched otherwise.
    const QString moved = value(QStringLiteral("select gl_djh from jxc_jhd where id=?"), {first});
    // The other draft is renumbered within the same day, keeps its two lines and stays pending. It
    // becomes the only listed and selected entry.
    QVERIFY(moved.startsWith(QStringLiteral("CJ161103")) && moved != cj);
    QCOMPARE(stockfixture::row(QStringLiteral("select j_status,j_sfje,j_note from jxc_jhd where id=?"), {first}),
             QStringLiteral("0/500/备注"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=? and a_name='admin'"), {moved}),
             QStringLiteral("2"));
    QCOMPARE(p->listQuery()->rows().rowCount(), 1);
    QCOMPARE(p->selectedNumber(), moved);
}

// "审核数据" over two drafts of one number: each is audited as itself.
void TestDocAudit::auditAllAuditsEachListedDraft()
{
    // Same two-draft setup as above, but nothing is selected.
    stockfixture::purchase(cj, QStringLiteral("300"), QStringLiteral("2016-11-03"), 60, 60);
    stockfixture::purchaseLine(cj, QStringLiteral("B"), 3, 20);
    const qint64 second = value(QStringLiteral("select max(id) from jxc_jhd")).toLongLong();
    db::runSql(QStringLiteral("update jxc_jhd set a_name='李四' where id=?"), {second});
    db::runSql(QStringLiteral("update jxc_jhsp set a_name='李四' where gl_djh=? and jh_sl=3"), {cj});
    p->enter(true);
    // auditAll asks for confirmation first. The queued Yes lets it audit every listed draft.
    msg::queueAnswer(msg::Answer::Yes);
    p->auditAll();
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhd where j_status=1")), QStringLiteral("2"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhd where j_status=0")), QStringLiteral("0"));
    // Two distinct numbers in the ledger show that the drafts were posted separately, with one
    // renumbered.
    QCOMPARE(value(QStringLiteral("select count(distinct gl_djh) from jxc_goodslist where gl_djh like 'CJ%'")),
             QStringLiteral("2"));
}

void TestDocAudit::redateWithSupplier()
{
    // A receipt already holds the first number of 2016-11-05, so a move to that day must take the
    // next free number, CJ16110510002.
    stockfixture::purchase(QStringLiteral("CJ16110510001"), QStringLiteral("200"), QStringLiteral("2016-11-05"), 1, 1);
    stockfixture::purchaseLine(QStringLiteral("CJ16110510001"), QStringLiteral("A"), 1, 1);
    stockfixture::supplier(QStringLiteral("400"));
    // Supplier 400 is forbidden, so the dialog must not offer it.
    db::runSql(QStringLiteral("update jxc_ghsxx set ghs_forbid=1 where ghs_sn='400'"));
    p->search();
    p->listGrid()->setCurrentRow(1);
    QCOMPARE(p->selectedNumber(), cj);
    testenv::inModal<TF_ModiDateJh>([](TF_ModiDateJh *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("修改开单日期"));
        auto *combo = d->findChild<QComboBox *>(QStringLiteral("comGhs"));
        QVERIFY(combo && combo->isVisible());
        // Not the forbidden supplier; the receipt's own is chosen.
        QCOMPARE(combo->count(), value(QStringLiteral("select count(*) from jxc_ghsxx where ghs_forbid=0")).toInt());
        QCOMPARE(combo->findText(QStringLiteral("供货商400")), -1);
        QCOMPARE(combo->currentText(), QStringLiteral("供货商200"));
        // Another day: that day's next free number at once.
        d->findChild<QDateEdit *>(QStringLiteral("dateCg"))->setDate(QDate(2016, 11, 5));
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("gldjh"))->text(), QStringLiteral("CJ16110510002"));
        combo->setCurrentIndex(combo->findText(QStringLiteral("供货商300")));
        QTest::keyClick(d, Qt::Key_F5);
    });
    // Opens the dialog registered above and applies it.
    p->redate();
    // Header and both lines move to the new number with the chosen supplier, still pending.
    // Nothing is left under the old number, and the list selection follows the move.
    QCOMPARE(stockfixture::row(QStringLiteral("select j_jhrq,ghs_sn,j_status from jxc_jhd where gl_djh='CJ16110510002'")),
             QStringLiteral("2016-11-05/300/0"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh='CJ16110510002'")), QStringLiteral("2"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {cj}), QStringLiteral("0"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhd where gl_djh=?"), {cj}), QStringLiteral("0"));
    QCOMPARE(p->selectedNumber(), QStringLiteral("CJ16110510002"));
    QVERIFY(dateChanged.isEmpty());
}

void TestDocAudit::redateEscStoresNothing()
{
    testenv::inModal<TF_ModiDateJh>([](TF_ModiDateJh *d) {
        // The dialog shows the next number for 2016-11-09. Escape then discards the date, number
        // and supplier choice.
        d->findChild<QDateEdit *>(QStringLiteral("dateCg"))->setDate(QDate(2016, 11, 9));
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("gldjh"))->text(), QStringLiteral("CJ16110910001"));
        auto *combo = d->findChild<QComboBox *>(QStringLiteral("comGhs"));
        combo->setCurrentIndex(combo->findText(QStringLiteral("供货商300")));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    p->redate();
    QCOMPARE(stockfixture::row(QStringLiteral("select gl_djh,j_jhrq,ghs_sn from jxc_jhd")),
             cj + QStringLiteral("/2016-11-03/200"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {cj}), QStringLiteral("2"));
}

// A pending sale whose customer has been forbidden since: the dialog lists that customer
// and chooses it; saving a new date alone leaves the customer as it was.
void TestDocAudit::redateKeepsAForbiddenCustomer()
{
    const QString xs = QStringLiteral("XS16110310001");
    stockfixture::customer(QStringLiteral("400"));
    stockfixture::customer(QStringLiteral("500"));
    stockfixture::sale(xs, QStringLiteral("500"), QStringLiteral("2016-11-03"), 10, 10);
    stockfixture::saleLine(xs, QStringLiteral("A"), 1, 10, 5);
    // Customer 500 is forbidden after the sale was entered. The dialog still lists all customers,
    // this one included, and preselects it.
    db::runSql(QStringLiteral("update jxc_khxx set kh_forbid=1 where kh_sn='500'"));
    const qint64 id = value(QStringLiteral("select id from jxc_lsxsd")).toLongLong();
    testenv::inModal<TF_ModiDateXs>([](TF_ModiDateXs *d) {
        auto *combo = d->findChild<QComboBox *>(QStringLiteral("comKh"));
        QCOMPARE(combo->currentText(), QStringLiteral("客户500"));
        QCOMPARE(d->partyCode(), QStringLiteral("500"));
        QCOMPARE(combo->count(), value(QStringLiteral("select count(*) from jxc_khxx")).toInt());
        d->findChild<QDateEdit *>(QStringLiteral("dateCg"))->setDate(QDate(2016, 11, 5));
        QTest::keyClick(d, Qt::Key_F5);
    });
    // modiDocDate opens the registered dialog and returns the new number for the chosen date. The
    // customer stays 500 because only the date was changed.
    QCOMPARE(modiDocDate(nullptr, xs, QStringLiteral("2016-11-03"), QStringLiteral("客户500"), id),
             QStringLiteral("XS16110510001"));
    QCOMPARE(stockfixture::row(QStringLiteral("select gl_djh,ls_xsrq,kh_sn from jxc_lsxsd")),
             QStringLiteral("XS16110510001/2016-11-05/500"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_lsxssp where gl_djh='XS16110510001'")), QStringLiteral("1"));
}

// The sale's configuration: date and customer, the one transaction with the move.
void TestDocAudit::customerConfiguration()
{
    stockfixture::customer(QStringLiteral("500"));
    stockfixture::customer(QStringLiteral("600"));
    stockfixture::sale(QStringLiteral("XS16110310001"), QStringLiteral("500"), QStringLiteral("2016-11-03"), 10, 10);
    stockfixture::saleLine(QStringLiteral("XS16110310001"), QStringLiteral("A"), 1, 10, 5);
    TF_ModiDateXs d;
    // The customer is chosen by display name. partyCode returns the chosen customer's code.
    d.setDocument(QStringLiteral("XS16110310001"), QDate(2016, 11, 3), QStringLiteral("客户500"));
    auto *combo = d.findChild<QComboBox *>(QStringLiteral("comKh"));
    QVERIFY(combo);
    QCOMPARE(d.findChild<QLabel *>(QStringLiteral("lblParty"))->text(), QStringLiteral("客户名称："));
    QCOMPARE(d.partyCode(), QStringLiteral("500"));
    // A name not in the list: the first customer.
    d.setDocument(QStringLiteral("XS16110310001"), QDate(2016, 11, 3), QStringLiteral("nobody"));
    QCOMPARE(combo->currentIndex(), 0);
    // The dialog's party choice follows the number's prefix: XS gets customers, CJ gets suppliers,
    // and CT gets no party combo.
    QCOMPARE(modiDateDialogFor(QStringLiteral("XS16110310001"))->partyChoice(), TF_ModiDate::PartyChoice::Customer);
    QCOMPARE(modiDateDialogFor(QStringLiteral("CJ16110310001"))->partyChoice(), TF_ModiDate::PartyChoice::Supplier);
    QCOMPARE(modiDateDialogFor(QStringLiteral("CT16110310001"))->partyCombo(), nullptr);

    // saveDocDate moves the number and date and sets the customer in one write, returning the new
    // number.
    QCOMPARE(saveDocDate(QStringLiteral("XS16110310001"), QStringLiteral("XS16110510001"), QStringLiteral("2016-11-05"),
                         QStringLiteral("600")),
             QStringLiteral("XS16110510001"));
    QCOMPARE(stockfixture::row(QStringLiteral("select gl_djh,ls_xsrq,kh_sn from jxc_lsxsd")),
             QStringLiteral("XS16110510001/2016-11-05/600"));
    // A failure on the customer's write leaves number and date where they were.
    QVERIFY(testenv::injectFailure(QStringLiteral("jxc_lsxsd"), QStringLiteral("UPDATE"), QStringLiteral("NEW.kh_sn = '500'")));
    QVERIFY_THROWS_EXCEPTION(DbError, saveDocDate(QStringLiteral("XS16110510001"), QStringLiteral("XS16110310001"),
                                                  QStringLiteral("2016-11-03"), QStringLiteral("500")));
    QCOMPARE(stockfixture::row(QStringLiteral("select gl_djh,ls_xsrq,kh_sn from jxc_lsxsd")),
             QStringLiteral("XS16110510001/2016-11-05/600"));
    QCOMPARE(value(QStringLiteral("select count(*) from jxc_lsxssp where gl_djh='XS16110510001'")), QStringLiteral("1"));
}

QTEST_MAIN(TestDocAudit)
#include "tst_docaudit.moc"
