// The receivable and payable ledgers without their windows, on a small seeded ledger:
// the detail's opening lines (strictly before the start, the day's last row), the
// summary with and without the parties that did not move, the party filter, disabled
// parties, a supplier sharing a customer's code, and the balance recompute.

#include "core/database/db.h"
#include "stock/partyledger.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QtTest>

using namespace partyledger;
using stockfixture::value;

namespace {

void party(const QString &table, const QString &sn, const QString &name, int forbid = 0, double balance = 0)
{
    const QString p = table == QLatin1String("jxc_khxx") ? QStringLiteral("kh_") : QStringLiteral("ghs_");
    db::insertRow(table, {{p + QStringLiteral("sn"), sn}, {p + QStringLiteral("name"), name},
                          {p + QStringLiteral("lwje"), balance}, {p + QStringLiteral("forbid"), forbid}});
}

void ledger(const char *kind, const char *sn, const char *date, const char *number, double yf, double sf, double lj)
{
    db::insertRow(QStringLiteral("jxc_ysyfk"),
                  {{"gl_djh", QLatin1String(number)}, {"k_rq", QLatin1String(date)}, {"k_ghskh", QLatin1String(sn)},
                   {"k_type", QLatin1String(kind)}, {"k_djlx", QLatin1String(number).left(2)},
                   {"k_djtxt", QStringLiteral("单据")}, {"k_yfje", yf}, {"k_sfje", sf}, {"k_qcje", 0}, {"k_yhje", 0},
                   {"k_ljje", lj}, {"k_flag", 1}});
}

// Customers C1 甲 (rows before and in November; two on its last day before, 75 the
// later one), C2 乙 (only before), C3 丙 (first row in November, one after the period),
// C4 丁 disabled, C5 戊 without rows; a supplier C1 with rows of its own.
void seed()
{
    party(QStringLiteral("jxc_khxx"), QStringLiteral("C1"), QStringLiteral("甲"));
    party(QStringLiteral("jxc_khxx"), QStringLiteral("C2"), QStringLiteral("乙"));
    party(QStringLiteral("jxc_khxx"), QStringLiteral("C3"), QStringLiteral("丙"));
    party(QStringLiteral("jxc_khxx"), QStringLiteral("C4"), QStringLiteral("丁"), 1);
    party(QStringLiteral("jxc_khxx"), QStringLiteral("C5"), QStringLiteral("戊"), 0, 123);
    party(QStringLiteral("jxc_ghsxx"), QStringLiteral("C1"), QStringLiteral("供"));
    ledger("kh", "C1", "2016-10-05", "YS16100510001", 100, 0, 100);
    ledger("kh", "C1", "2016-10-20", "SK16102010001", 0, 30, 70);
    ledger("kh", "C2", "2016-10-10", "XS16101010001", 40, 0, 40);
    ledger("kh", "C1", "2016-10-20", "YS16102010001", 5, 0, 75);
    ledger("kh", "C1", "2016-11-01", "XS16110110001", 10, 0, 85);
    ledger("kh", "C3", "2016-11-05", "YS16110510001", 60, 0, 60);
    ledger("kh", "C1", "2016-11-15", "SK16111510001", 0, 20, 65);
    ledger("kh", "C3", "2016-11-25", "YS16112510001", 1, 0, 61);
    ledger("kh", "C4", "2016-10-01", "YS16100110001", 9, 0, 9);
    ledger("kh", "C4", "2016-11-02", "YS16110210001", 9, 0, 18);
    ledger("ghs", "C1", "2016-10-01", "YF16100110001", 999, 0, 999);
    ledger("ghs", "C1", "2016-11-02", "YF16110210001", 7, 0, 1006);
}

Filter november(bool allParties = false, const QString &party = QString())
{
    Filter f;
    f.start = QDate(2016, 11, 1);
    f.end = QDate(2016, 11, 20);
    f.allParties = allParties;
    f.partyOn = !party.isEmpty();
    f.party = party;
    return f;
}

QString lines(const RowSet &r, std::initializer_list<const char *> fields)
{
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) {
        QStringList parts;
        for (const char *f : fields)
            parts << r.text(i, QLatin1String(f));
        out << parts.join(QLatin1Char('/'));
    }
    return out.join(QLatin1Char('|'));
}

} // namespace

class TestPartyLedger : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockfixture::freshSession();
        seed();
    }

    void detail_data()
    {
        QTest::addColumn<bool>("suppliers");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("expected");   // k_ghskh/name/k_rq/k_djtxt/k_qcje/k_yfje/k_sfje/k_ljje/dsort
        QTest::newRow("customers")
            << false << ""
            << "C1/甲/2016-11-01/期初应收/75/0/0/75/1|C1/甲/2016-11-01/单据/0/10/0/85/2|"
               "C1/甲/2016-11-15/单据/0/0/20/65/2|C2/乙/2016-11-01/期初应收/40/0/0/40/1|"
               "C3/丙/2016-11-05/单据/0/60/0/60/2";
        QTest::newRow("one customer with rows only before") << false << "C2" << "C2/乙/2016-11-01/期初应收/40/0/0/40/1";
        QTest::newRow("the supplier of the same code")
            << true << "" << "C1/供/2016-11-01/期初应付/999/0/0/999/1|C1/供/2016-11-02/单据/0/7/0/1006/2";
    }
    // Opening lines strictly before the start (rows on the start date are period rows),
    // from the day's last row; a party whose first row is in the period has none.
    void detail()
    {
        QFETCH(bool, suppliers);
        QFETCH(QString, party);
        QFETCH(QString, expected);
        const Side &side = suppliers ? partyledger::suppliers() : customers();
        const RowSet r = partyledger::detail(side, november(false, party));
        const char *name = suppliers ? "ghs_name" : "kh_name";
        QCOMPARE(lines(r, {"k_ghskh", name, "k_rq", "k_djtxt", "k_qcje", "k_yfje", "k_sfje", "k_ljje", "dsort"}), expected);
        // The opening line's computed texts and its empty columns.
        if (r.rowCount() > 0 && r.text(0, "dsort") == QLatin1String("1"))
            QCOMPARE(lines(r, {"k_fkfs", "k_djlx", "gl_djh", "k_type", "k_note"}).section(QLatin1Char('|'), 0, 0),
                     QString::fromUtf8(side.opening) + QLatin1Char('/') + QString::fromUtf8(side.opening) +
                         QStringLiteral("///"));
    }

    void summary_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("expected");   // k_ghskh/name/qcje/yfje/sfje/wfje
        QTest::newRow("moved in the period") << false << "" << "C1/甲/75/10/20/65|C3/丙/0/60/0/60";
        QTest::newRow("all customers") << true << "" << "C1/甲/75/10/20/65|C2/乙/40/0/0/40|C3/丙/0/60/0/60";
        QTest::newRow("one that did not move") << false << "C2" << "";
        QTest::newRow("one that did not move, all customers") << true << "C2" << "C2/乙/40/0/0/40";
        QTest::newRow("one that moved, all customers") << true << "C1" << "C1/甲/75/10/20/65";
    }
    void summary()
    {
        QFETCH(bool, all);
        QFETCH(QString, party);
        QFETCH(QString, expected);
        QCOMPARE(lines(partyledger::summary(customers(), november(all, party)),
                       {"k_ghskh", "kh_name", "qcje", "yfje", "sfje", "wfje"}),
                 expected);
    }

    void supplierSummary()
    {
        QCOMPARE(lines(partyledger::summary(suppliers(), november(true)), {"k_ghskh", "ghs_name", "qcje", "yfje", "sfje", "wfje"}),
                 QStringLiteral("C1/供/999/7/0/1006"));
    }

    // Every customer, disabled ones too, from the date: a customer without rows gets 0;
    // rows before the date keep their balances; suppliers are untouched.
    void recalcAll()
    {
        db::runSql(QStringLiteral("update jxc_ysyfk set k_ljje=k_ljje+1000 where k_type='kh'"));
        db::runSql(QStringLiteral("update jxc_ysyfk set k_ljje=5 where k_type='ghs'"));
        QCOMPARE(recalcParties(customers(), false, QString(), QDate(2016, 10, 20)), 6);   // with the seeded customer
        const auto ljje = [](const char *sn) {
            const RowSet r = db::readRows(QStringLiteral("select k_ljje from jxc_ysyfk where k_type='kh' and k_ghskh=? "
                                                         "order by k_rq,id"), {QLatin1String(sn)});
            QStringList out;
            for (int i = 0; i < r.rowCount(); ++i)
                out << r.text(i, 0);
            return out.join(QLatin1Char(','));
        };
        QCOMPARE(ljje("C1"), QStringLiteral("1100,1070,1075,1085,1065"));
        QCOMPARE(ljje("C4"), QStringLiteral("1009,1018"));
        QCOMPARE(value(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='C1'")), QStringLiteral("1065"));
        QCOMPARE(stockfixture::row(QStringLiteral("select c2.kh_lwje,c3.kh_lwje,c4.kh_lwje,c5.kh_lwje from jxc_khxx c2,"
                                                  "jxc_khxx c3,jxc_khxx c4,jxc_khxx c5 where c2.kh_sn='C2' and "
                                                  "c3.kh_sn='C3' and c4.kh_sn='C4' and c5.kh_sn='C5'")),
                 QStringLiteral("1040/61/1018/0"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_ysyfk where k_type='ghs' and k_ljje=5")), QStringLiteral("2"));

        QCOMPARE(recalcParties(customers(), false, QString(), QDate(2010, 1, 1)), 6);
        QCOMPARE(ljje("C1"), QStringLiteral("100,70,75,85,65"));

        // One party alone.
        QCOMPARE(recalcParties(partyledger::suppliers(), true, QStringLiteral("C1"), QDate(2010, 1, 1)), 1);
        QCOMPARE(value(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn='C1'")), QStringLiteral("1006"));
        QCOMPARE(recalcParties(customers(), true, QStringLiteral("nobody"), QDate(2010, 1, 1)), 0);
    }
};

QTEST_GUILESS_MAIN(TestPartyLedger)
#include "tst_partyledger.moc"
