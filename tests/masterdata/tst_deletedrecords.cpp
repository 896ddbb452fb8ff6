// A goods, customer or supplier deleted on one workstation while another still shows it:
// a kit chooser, a goods picker, a line dialog, a scan, the label queue, a quote window,
// a document being entered, a registration. The second workstation is this program
// started again as a child process on the same books; it deletes the record and keeps
// its transaction open a moment, and the write here runs meanwhile. The write must wait
// for the delete, be refused with its message and write nothing; a record given the freed
// code afterwards starts with no rows it did not make.

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/docdate.h"
#include "core/posting/recordguard.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "docframe/docentry.h"
#include "docframe/dockinds.h"
#include "docframe/goodspicker.h"
#include "docframe/linedialog.h"
#include "masterdata/goodscatalogue.h"
#include "masterdata/dictionaries.h"
#include "masterdata/goodssides.h"
#include "masterdata/labels.h"
#include "masterdata/partners.h"
#include "masterdata/plimport.h"
#include "masterdata/quotes.h"
#include "platform/system/messages.h"
#include "production/bmlyentry.h"
#include "stock/registration.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/common/workstation.h"
#include "trading/cgjhentry.h"
#include "trading/spxsentry.h"
#include "trading/tradepickers.h"

#include <QApplication>
#include <QtTest>

using namespace stockfixture;

namespace {

const QString kFile = QStringLiteral("jxc.mdb");
const QDate kDay(2016, 11, 3);
const QString kWritten = QStringLiteral("written");

// The codes of one case: the record deleted, the other goods and parties it needs, and a
// document number.
struct Codes {
    QString goods, customer, supplier, other, department, number;
    explicit Codes(int n)
        : goods(QStringLiteral("G%1").arg(n)), customer(QStringLiteral("K%1").arg(n)),
          supplier(QStringLiteral("S%1").arg(n)), other(QStringLiteral("A%1").arg(n)),
          department(QStringLiteral("D%1").arg(n)),
          number(QStringLiteral("CJ161103%1").arg(10000 + n))
    {
    }
};

// What the operator read from a write that throws its refusal, or kWritten.
template <typename Fn>
QString refusalOf(Fn &&write)
{
    try {
        write();
        return kWritten;
    } catch (const recordguard::Gone &gone) {
        return gone.text();
    }
}
QString orWritten(const QString &refusal) { return refusal.isEmpty() ? kWritten : refusal; }

// The screen as it stood before the delete.
void prepare(const QString &write, const Codes &c)
{
    goods(c.goods);
    goods(c.other);
    customer(c.customer);
    supplier(c.supplier);
    department(c.department);
    if (write == QLatin1String("picker") || write == QLatin1String("pending picker"))
        goodspicker::addDirect(goodspicker::purchasePicker(), c.goods);
    if (write == QLatin1String("kit import"))
        db::insertRow(QStringLiteral("jxc_tempspxf"), {{"g_sn", c.goods}, {"ts_sl", 2}, {"ts_dzl", 0},
                                                       {"ts_note", QStringLiteral("可顺利导入")}, {"a_name", curAdmin}});
    if (write == QLatin1String("pending picker") || write == QLatin1String("party change")) {
        const QString other = QStringLiteral("S0") + c.supplier;
        supplier(other);
        purchase(c.number, other, QStringLiteral("2016-11-03"), 1, 1);
        purchaseLine(c.number, c.other, 1, 1);
    }
}

// The write of the screen, run while the other workstation's delete is uncommitted.
QString runWrite(const QString &write, const Codes &c)
{
    const docframe::DocWindowKind &cj = docframe::docWindowKind(QStringLiteral("CJ"));
    if (write == QLatin1String("kit being entered"))
        return orWritten(goodssides::addComponent(QStringLiteral("-1"), c.goods, 2, curAdmin));
    if (write == QLatin1String("kit being modified"))
        return orWritten(goodssides::addComponent(c.other, c.goods, 2, curAdmin));
    if (write == QLatin1String("kit import")) {
        const QString done = plimport::importRows({1, 0}, c.other, curAdmin);
        return done.startsWith(QLatin1String("导入完毕")) ? kWritten : done;
    }
    if (write == QLatin1String("picker"))
        return refusalOf([&] { goodspicker::copyBasket(goodspicker::purchasePicker(), c.number, kDay); });
    if (write == QLatin1String("pending picker")) {
        const qint64 header = value(QStringLiteral("select id from jxc_jhd where gl_djh=?"), {c.number}).toLongLong();
        return goodspicker::copyBasketTo(goodspicker::purchasePicker(), c.number, header) ? kWritten
                                                                                           : msg::shownTexts().join(QLatin1Char('|'));
    }
    if (write == QLatin1String("line dialog"))
        return refusalOf([&] {
            linedialog::Line l;
            l.goodsSn = c.goods;
            l.qty = 2;
            l.price = 3;
            l.amount = 6;
            docframe::entry::writeLines(cj, c.number, kDay, [&](const QString &n) {
                linedialog::writePurchaseLine(QStringLiteral("cgjh_new"), linedialog::complete(l), n, 0);
            });
        });
    if (write == QLatin1String("scan"))
        return refusalOf([&] { cgjh::addScannedLine(c.number, kDay, c.goods); });
    if (write == QLatin1String("label queue"))
        return orWritten(labels::queueLabels(c.goods, 5));
    if (write == QLatin1String("quote of a deleted goods"))
        return orWritten(quotes::addQuote(c.customer, c.goods, 3.5, QString()));
    if (write == QLatin1String("quote"))
        return orWritten(quotes::addQuote(c.customer, c.other, 3.5, QString()));
    if (write == QLatin1String("sale"))
        return refusalOf([&] { spxs::save({c.number, kDay, c.customer, 6, 6, 1, QString()}, 1, true); });
    if (write == QLatin1String("registration"))
        return refusalOf([&] {
            registration::addRegistration(registration::ys(), c.customer, QStringLiteral("客户"), kDay, 100, QString());
        });
    if (write == QLatin1String("purchase"))
        return refusalOf([&] { cgjh::save({c.number, kDay, c.supplier, 6, 6, 1, QString()}, 1, true); });
    if (write == QLatin1String("department issue"))
        return refusalOf([&] { bmly::save({c.number, kDay, c.department, 6, QString()}, 1, true); });
    if (write == QLatin1String("party change"))
        return refusalOf([&] { saveDocDate(c.number, c.number, QStringLiteral("2016-11-03"), c.supplier); });
    return QStringLiteral("no such write");
}

// "goods|kh|ghs|dept <code> <ms>": deletes the record in a transaction kept open that long,
// or until the other side waits for it (workstation::holdOpen);
// "write <write> <case> <ms>": runs the case's write so.
int childMain()
{
    return workstation::serve(kFile, workstation::otherOperator, [](const QString &line) {
        const QStringList w = line.split(QLatin1Char(' '));
        Transaction tx;
        const QString refusal =
            w.value(0) == QLatin1String("write")
                ? (runWrite(w.value(1).replace(QLatin1Char('_'), QLatin1Char(' ')), Codes(w.value(2).toInt())) == kWritten
                       ? QString()
                       : QStringLiteral("refused"))
            : w.value(0) == QLatin1String("goods")
                ? goodscatalogue::deleteGoods(w.value(1))
            : w.value(0) == QLatin1String("dept")
                ? dictionaries::deleteEntry(dictionaries::Kind::Department,
                                            value(QStringLiteral("select id from jxc_dept where de_sn=?"), {w.value(1)})
                                                .toLongLong())
                : partners::deletePartner(w.value(0) == QLatin1String("kh") ? partners::Kind::Customer
                                                                            : partners::Kind::Supplier,
                                          w.value(1));
        workstation::say(workstation::encode({refusal.isEmpty(), {refusal}}));
        workstation::holdOpen(db::ADOConn, w.value(2).toInt());
        tx.commit();
        workstation::say(QStringLiteral("committed"));
        return true;
    });
}

// Every row that names the code of that kind of record.
int rowsNaming(const QString &record, const QString &code)
{
    static const QList<std::pair<const char *, QStringList>> tables{
        {"goods",
         {"jxc_plxx where g_sn=? or pl_gsn=?", "jxc_jhsp where g_sn=?", "jxc_lsxssp where g_sn=?", "jxc_tm where g_sn=?",
          "jxc_khbj where g_sn=?", "jxc_goodslist where g_sn=?",
          // The operator's baskets; a kit import's row marked not importable (2) stays to be seen.
          "jxc_tempspxf where g_sn=? and ts_dzl<>2"}},
        {"kh",
         {"jxc_khbj where kh_sn=?", "jxc_lsxsd where kh_sn=?", "jxc_xsthd where kh_sn=?",
          "jxc_ysyfk_dj where k_ghskh=?", "jxc_ysyfk where k_ghskh=?"}},
        {"ghs", {"jxc_jhd where ghs_sn=?", "jxc_thd where ghs_sn=?", "jxc_ysyfk_dj where k_ghskh=?"}},
        {"dept", {"jxc_bmlyd where de_sn=?", "jxc_scrkd where de_sn=?"}},
    };
    int n = 0;
    for (const auto &[kind, froms] : tables) {
        if (record != QLatin1String(kind))
            continue;
        for (const QString &from : froms)
            n += value(QStringLiteral("select count(*) from ") + from,
                       db::Params(from.count(QLatin1Char('?')), code)).toInt();
    }
    return n;
}

} // namespace

class TestDeletedRecords : public QObject
{
    Q_OBJECT
    workstation::Child m_child;

private slots:
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        freshSession();
        QVERIFY(m_child.start());
    }
    void cleanupTestCase()
    {
        m_child.quit();
        testenv::dropAll();
    }
    void init() { msg::clearShown(); }

    void writeWhileDeleted_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("record");   // what the other workstation deletes
        QTest::addColumn<QString>("message");
        const QString goodsGone = recordguard::goodsGoneText();
        const QString customerGone = recordguard::partyGoneText(QStringLiteral("kh"));
        const QString supplierGone = recordguard::partyGoneText(QStringLiteral("ghs"));
        const auto row = [](const char *write, const char *record, const QString &message) {
            QTest::newRow(write) << QString::fromLatin1(write) << QString::fromLatin1(record) << message;
        };
        row("kit being entered", "goods", goodsGone);
        row("kit being modified", "goods", goodsGone);
        row("kit import", "goods", goodsGone);
        row("picker", "goods", goodsGone);
        row("pending picker", "goods", goodsGone);
        row("line dialog", "goods", goodsGone);
        row("scan", "goods", goodsGone);
        row("label queue", "goods", labels::notFoundText());
        row("quote of a deleted goods", "goods", goodsGone);
        row("quote", "kh", customerGone);
        row("sale", "kh", customerGone);
        row("registration", "kh", customerGone);
        row("purchase", "ghs", supplierGone);
        row("party change", "ghs", supplierGone);
        row("department issue", "dept", recordguard::departmentGoneText());
    }
    void writeWhileDeleted()
    {
        QFETCH(QString, write);
        QFETCH(QString, record);
        QFETCH(QString, message);
        static int caseNo = 0;
        const Codes c(++caseNo);
        prepare(write, c);
        const QString code = record == QLatin1String("goods") ? c.goods
                             : record == QLatin1String("kh")  ? c.customer
                             : record == QLatin1String("dept") ? c.department
                                                              : c.supplier;
        m_child.tell(record + QLatin1Char(' ') + code + QStringLiteral(" 400"));
        const workstation::Outcome deleted = workstation::decode(m_child.line());
        QVERIFY2(deleted.done, qPrintable(deleted.messages.join(QLatin1Char('|'))));
        const QString got = runWrite(write, c);
        QCOMPARE(m_child.line(), QStringLiteral("committed"));
        QCOMPARE(got, message);

        // The next record given the freed code starts with nothing.
        if (record == QLatin1String("goods"))
            goods(code);
        else if (record == QLatin1String("kh"))
            customer(code);
        else if (record == QLatin1String("dept"))
            department(code);
        else
            supplier(code);
        QCOMPARE(rowsNaming(record, code), 0);
    }


    // The other way round: the write holds its transaction open and the delete comes
    // meanwhile. The delete waits for it, then refuses when the write left a row that
    // bars it, or takes that row with it.
    void deleteWhileWritten_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("refusal");   // the delete's; empty when it goes through
        QTest::newRow("kit being entered") << QStringLiteral("kit being entered") << QStringLiteral("goods")
                                           << goodscatalogue::componentRefusal(QStringLiteral("-1"));
        QTest::newRow("sale") << QStringLiteral("sale") << QStringLiteral("kh")
                              << partners::spec(partners::Kind::Customer).hasBusiness;
        QTest::newRow("quote") << QStringLiteral("quote") << QStringLiteral("kh") << QString();
    }
    void deleteWhileWritten()
    {
        QFETCH(QString, write);
        QFETCH(QString, record);
        QFETCH(QString, refusal);
        static int caseNo = 100;
        const Codes c(++caseNo);
        prepare(write, c);
        const QString code = record == QLatin1String("goods") ? c.goods : c.customer;
        m_child.tell(QStringLiteral("write ") + QString(write).replace(QLatin1Char(' '), QLatin1Char('_')) +
                     QStringLiteral(" %1 400").arg(caseNo));
        const workstation::Outcome written = workstation::decode(m_child.line());
        const QString got = record == QLatin1String("goods")
                                ? goodscatalogue::deleteGoods(code)
                                : partners::deletePartner(partners::Kind::Customer, code);
        QCOMPARE(m_child.line(), QStringLiteral("committed"));
        QVERIFY(written.done);
        QCOMPARE(got, refusal);
        if (refusal.isEmpty()) {
            customer(code);
            QCOMPARE(rowsNaming(record, code), 0);
        }
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (workstation::isChild())
        return childMain();
    TestDeletedRecords t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_deletedrecords.moc"
