// Receivable and payable registrations without their windows: what a save writes and
// logs per kind, the audit's ledger row and running balance, a back-dated registration
// and its cancel, double audits and cancels, the guards on audited registrations, the
// numbering beside the ledger, and both postings standing or falling as one.

#include "core/database/db.h"
#include "core/session/session.h"
#include "platform/system/seams.h"
#include "stock/registration.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QtTest>

using namespace registration;
using stockfixture::row;
using stockfixture::value;

namespace {

void party(const RegKind &k, const QString &sn, const QString &name)
{
    if (k.customers())
        db::insertRow(QStringLiteral("jxc_khxx"), {{"kh_sn", sn}, {"kh_name", name}, {"kh_lwje", 0}, {"kh_forbid", 0}});
    else
        db::insertRow(QStringLiteral("jxc_ghsxx"), {{"ghs_sn", sn}, {"ghs_name", name}, {"ghs_lwje", 0}, {"ghs_forbid", 0}});
}

// A posted ledger row of a sale (or purchase) with its running balance.
void ledger(const QString &kind, const QString &partySn, const char *date, const char *number, double yf,
            double sf, double lj)
{
    db::insertRow(QStringLiteral("jxc_ysyfk"),
                  {{"gl_djh", QLatin1String(number)}, {"k_rq", QLatin1String(date)}, {"k_ghskh", partySn},
                   {"k_type", kind}, {"k_djlx", QStringLiteral("XS")}, {"k_yfje", yf}, {"k_sfje", sf},
                   {"k_qcje", 0}, {"k_yhje", 0}, {"k_ljje", lj}, {"k_flag", 1}});
}

QString balances(const QString &partySn, const QString &kind = QStringLiteral("kh"))
{
    const RowSet r = db::readRows(QStringLiteral("select k_ljje from jxc_ysyfk where k_ghskh=? and k_type=? "
                                                 "order by k_rq,id"),
                                  {partySn, kind});
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, 0);
    return out.join(QLatin1Char(','));
}

QString stored(const RegKind &k, const QString &sn)
{
    return value(k.customers() ? QStringLiteral("select kh_lwje from jxc_khxx where kh_sn=?")
                               : QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn=?"),
                 {sn});
}

// The registration of a number, by its id as the list hands it over.
qint64 idOf(const QString &number)
{
    return value(QStringLiteral("select id from jxc_ysyfk_dj where gl_djh=?"), {number}).toLongLong();
}

QString lastLog() { return value(QStringLiteral("select log_note from jxc_log order by id desc LIMIT 1")); }

const QDate today(2016, 11, 3);

} // namespace

class TestRegistration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init() { stockfixture::freshSession(); }

    void firstRegistration_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("record");   // k_type/k_djlx/k_djtxt/k_fkfs/k_flag/k_yfje/k_sfje
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("addLog");
        QTest::addColumn<QString>("auditLog");
        QTest::newRow("YS") << "YS" << "kh/YS/增加应收款/应收款/1/50/0" << "50"
                            << "增加应收款，客户：K，金额：50" << "审核应收款，客户：K，金额：50";
        QTest::newRow("SK") << "SK" << "kh/SK/收款//-1/0/50" << "-50"
                            << "增加收款，客户：K，金额：50" << "审核收款，客户：K，金额：50";
        QTest::newRow("YF") << "YF" << "ghs/YF/增加应付款/应付款/1/50/0" << "50"
                            << "增加未审核应付款，供货商：K，金额：50" << "审核应付款，供货商：K，金额：50";
        QTest::newRow("FK") << "FK" << "ghs/FK/付款//-1/0/50" << "-50"
                            << "增加付款，供货商：K，金额：50" << "审核付款，供货商：K，金额：50";
    }
    // A party without ledger rows: the save writes and logs the registration, the audit
    // posts one row whose running balance is the amount (receipts and payments: minus it)
    // and stores it on the party; a second audit posts nothing.
    void firstRegistration()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, record);
        QFETCH(QString, balance);
        QFETCH(QString, addLog);
        QFETCH(QString, auditLog);
        const RegKind &k = kindOf(prefix);
        party(k, QStringLiteral("K01"), QStringLiteral("K"));
        const QString number = addRegistration(k, QStringLiteral("K01"), QStringLiteral("K"), today, 50,
                                               QStringLiteral("  备注 "));
        QCOMPARE(number, prefix + QStringLiteral("16110310001"));
        QCOMPARE(lastLog(), addLog);
        QCOMPARE(row(QStringLiteral("select k_type,k_djlx,k_djtxt,k_fkfs,k_flag,k_yfje,k_sfje from jxc_ysyfk_dj "
                                    "where gl_djh=?"), {number}),
                 record);
        QCOMPARE(row(QStringLiteral("select k_rq,k_ghskh,k_note,k_check,k_checker,a_name,k_ljje from jxc_ysyfk_dj")),
                 QStringLiteral("2016-11-03/K01/备注/False//admin/0"));
        QCOMPARE(lastBalanceText(k, QStringLiteral("K01")), QString());

        QCOMPARE(checkDJ(k, idOf(number)), Result::Done);
        QCOMPARE(lastLog(), auditLog);
        QCOMPARE(balances(QStringLiteral("K01"), QLatin1String(k.partyKind)), balance);
        QCOMPARE(stored(k, QStringLiteral("K01")), balance);
        QCOMPARE(lastBalanceText(k, QStringLiteral("K01")), balance);
        QCOMPARE(row(QStringLiteral("select gl_djh,k_rq,k_type,k_djlx,k_djtxt,k_fkfs,k_flag,k_yfje,k_sfje,k_note,"
                                    "a_name from jxc_ysyfk")),
                 number + QStringLiteral("/2016-11-03/") + record.section(QLatin1Char('/'), 0, 0) + QLatin1Char('/') +
                     record.section(QLatin1Char('/'), 1, 6) + QStringLiteral("/备注/admin"));
        QCOMPARE(row(QStringLiteral("select k_check,k_checker,k_chkrq from jxc_ysyfk_dj")),
                 QStringLiteral("True/admin/2016-11-03"));

        QCOMPARE(checkDJ(k, idOf(number)), Result::AlreadyInState);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_ysyfk")), QStringLiteral("1"));
        QCOMPARE(lastLog(), auditLog);
        QCOMPARE(checkDJ(kindOf(prefix == QLatin1String("YS") ? QStringLiteral("SK") : QStringLiteral("YS")), idOf(number)),
                 Result::Missing);
    }

    // Dated before the party's later rows: the audit places it by date and re-runs the
    // later balances and the stored one; its cancel takes it out and restores them. A
    // negative amount counts with its sign.
    void backDated()
    {
        const RegKind &k = ys();
        party(k, QStringLiteral("K01"), QStringLiteral("K"));
        ledger(QStringLiteral("kh"), QStringLiteral("K01"), "2016-11-01", "XS1611010001", 100, 0, 100);
        ledger(QStringLiteral("kh"), QStringLiteral("K01"), "2016-11-05", "XS1611050001", 0, 30, 70);
        ledger(QStringLiteral("kh"), QStringLiteral("K01"), "2016-11-10", "XS1611100001", 10, 0, 80);
        db::runSql(QStringLiteral("update jxc_khxx set kh_lwje=80"));
        // Another kind's party of the same code stays as it is.
        ledger(QStringLiteral("ghs"), QStringLiteral("K01"), "2016-11-01", "CJ1611010001", 7, 0, 7);

        const QString number = addRegistration(k, QStringLiteral("K01"), QStringLiteral("K"), QDate(2016, 11, 5),
                                               20, QString());
        QCOMPARE(number, QStringLiteral("YS16110510001"));
        QCOMPARE(checkDJ(k, idOf(number)), Result::Done);
        // On its date it comes after the row already there.
        QCOMPARE(balances(QStringLiteral("K01")), QStringLiteral("100,70,90,100"));
        QCOMPARE(stored(k, QStringLiteral("K01")), QStringLiteral("100"));

        const QString receipt = addRegistration(sk(), QStringLiteral("K01"), QStringLiteral("K"),
                                                QDate(2016, 11, 2), -5, QString());
        QCOMPARE(checkDJ(sk(), idOf(receipt)), Result::Done);
        QCOMPARE(balances(QStringLiteral("K01")), QStringLiteral("100,105,75,95,105"));

        QCOMPARE(unCheck(k, idOf(number)), Result::Done);
        QCOMPARE(lastLog(), QStringLiteral("取消审核应收款，客户：K，金额：20"));
        QCOMPARE(balances(QStringLiteral("K01")), QStringLiteral("100,105,75,85"));
        QCOMPARE(stored(k, QStringLiteral("K01")), QStringLiteral("85"));
        QCOMPARE(row(QStringLiteral("select k_check,k_checker,k_chkrq from jxc_ysyfk_dj where gl_djh=?"), {number}),
                 QStringLiteral("False//"));
        QCOMPARE(unCheck(k, idOf(number)), Result::AlreadyInState);
        QCOMPARE(balances(QStringLiteral("K01")), QStringLiteral("100,105,75,85"));
        QCOMPARE(balances(QStringLiteral("K01"), QStringLiteral("ghs")), QStringLiteral("7"));
    }

    // Modify and delete reach pending registrations only; the number stays when the date
    // changes; a receipt's settlement text is cleared on modify.
    void modifyAndDelete()
    {
        party(sk(), QStringLiteral("K01"), QStringLiteral("K"));
        const QString number = addRegistration(sk(), QStringLiteral("K01"), QStringLiteral("K"), today, 8, QString());
        db::runSql(QStringLiteral("update jxc_ysyfk_dj set k_fkfs='现金',a_name='other'"));
        curAdmin = QStringLiteral("clerk");
        QVERIFY(modifyRegistration(sk(), idOf(number), QStringLiteral("K"), QDate(2016, 11, 9), 12.5, QStringLiteral(" n ")));
        QCOMPARE(lastLog(), QStringLiteral("修改收款，客户：K，金额：12.5"));
        QCOMPARE(row(QStringLiteral("select gl_djh,k_rq,k_sfje,k_yfje,k_note,k_fkfs,a_name from jxc_ysyfk_dj")),
                 number + QStringLiteral("/2016-11-09/12.5/0/n//clerk"));

        QCOMPARE(checkDJ(sk(), idOf(number)), Result::Done);
        QVERIFY(!modifyRegistration(sk(), idOf(number), QStringLiteral("K"), today, 1, QString()));
        QVERIFY(!deleteRegistration(idOf(number)));
        QCOMPARE(value(QStringLiteral("select k_sfje from jxc_ysyfk_dj")), QStringLiteral("12.5"));
        QCOMPARE(unCheck(sk(), idOf(number)), Result::Done);
        QVERIFY(deleteRegistration(idOf(number)));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_ysyfk_dj")), QStringLiteral("0"));
    }

    // Without the dialog's limits a party code or note longer than its column is refused
    // in the dialog's words, nothing written; a note exactly as long is stored.
    void overLongTextRefused_data()
    {
        QTest::addColumn<QString>("partyCode");
        QTest::addColumn<int>("noteLength");
        QTest::addColumn<QString>("message");
        QTest::newRow("note at its limit") << "K01" << 200 << "";
        QTest::newRow("note too long") << "K01" << 201 << "备注不能超过200个字符！";
        QTest::newRow("party code too long") << "K01234567" << 0 << "请选择客户！";
    }
    void overLongTextRefused()
    {
        QFETCH(QString, partyCode);
        QFETCH(int, noteLength);
        QFETCH(QString, message);
        party(ys(), QStringLiteral("K01"), QStringLiteral("K"));
        const QString note(noteLength, QChar(0x5907));
        QString refusal;
        try {
            addRegistration(ys(), partyCode, QStringLiteral("K"), today, 5, note);
        } catch (const DbError &e) {
            refusal = e.message();
        }
        QCOMPARE(refusal, message);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_ysyfk_dj")), message.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
        if (message.isEmpty()) {
            // Changing the stored one is held to the same limit.
            const qint64 id = value(QStringLiteral("select id from jxc_ysyfk_dj")).toLongLong();
            QVERIFY_THROWS_EXCEPTION(DbError, modifyRegistration(ys(), id, QStringLiteral("K"), today, 6,
                                                                 note + QStringLiteral("x")));
            QCOMPARE(value(QStringLiteral("select k_yfje from jxc_ysyfk_dj")), QStringLiteral("5"));
        }
    }

    // Numbers count over the ledger and the pending registrations of the prefix and date;
    // deleting the highest pending one gives its number again.
    void numbering()
    {
        party(yf(), QStringLiteral("S01"), QStringLiteral("S"));
        const QString a = addRegistration(yf(), QStringLiteral("S01"), QStringLiteral("S"), today, 1, QString());
        QCOMPARE(checkDJ(yf(), idOf(a)), Result::Done);
        const QString b = addRegistration(yf(), QStringLiteral("S01"), QStringLiteral("S"), today, 2, QString());
        QCOMPARE(b, QStringLiteral("YF16110310002"));
        QVERIFY(deleteRegistration(idOf(b)));
        QCOMPARE(addRegistration(yf(), QStringLiteral("S01"), QStringLiteral("S"), today, 3, QString()), b);
        QCOMPARE(addRegistration(fk(), QStringLiteral("S01"), QStringLiteral("S"), today, 3, QString()),
                 QStringLiteral("FK16110310001"));
    }

    // Two registrations that came to share a number (saved before numbers were drawn one
    // workstation at a time): each step reaches the row it was given, never its twin.
    void sharedNumberActsOnOneRow()
    {
        party(ys(), QStringLiteral("K01"), QStringLiteral("K"));
        qint64 first = -1, second = -1;
        const QString number = addRegistration(ys(), QStringLiteral("K01"), QStringLiteral("K"), today, 30, QString(), &first);
        addRegistration(ys(), QStringLiteral("K01"), QStringLiteral("K"), today, 100, QString(), &second);
        db::runSql(QStringLiteral("update jxc_ysyfk_dj set gl_djh=?"), {number});
        QCOMPARE(checkDJ(ys(), second), Result::Done);
        QCOMPARE(row(QStringLiteral("select k_yfje,k_ljje from jxc_ysyfk")), QStringLiteral("100/100"));
        QCOMPARE(value(QStringLiteral("select k_check from jxc_ysyfk_dj where id=?"), {first}), QStringLiteral("False"));
        QVERIFY(modifyRegistration(ys(), first, QStringLiteral("K"), today, 40, QString()));
        QCOMPARE(value(QStringLiteral("select k_yfje from jxc_ysyfk_dj where id=?"), {second}), QStringLiteral("100"));
        QCOMPARE(checkDJ(ys(), first), Result::Done);
        QCOMPARE(stored(ys(), QStringLiteral("K01")), QStringLiteral("140"));
        QCOMPARE(unCheck(ys(), second), Result::Done);
        QCOMPARE(row(QStringLiteral("select k_yfje,k_ljje from jxc_ysyfk")), QStringLiteral("40/40"));
        QCOMPARE(stored(ys(), QStringLiteral("K01")), QStringLiteral("40"));
        QVERIFY(deleteRegistration(second));
        QCOMPARE(row(QStringLiteral("select id,k_check from jxc_ysyfk_dj")), QString::number(first) + QStringLiteral("/True"));
    }

    // A failure at the flag's change leaves neither the ledger row nor a recomputed balance
    // (audit), nor a removed row with its balances re-run (cancel).
    void oneTransaction()
    {
        party(ys(), QStringLiteral("K01"), QStringLiteral("K"));
        ledger(QStringLiteral("kh"), QStringLiteral("K01"), "2016-11-10", "XS1611100001", 10, 0, 10);
        db::runSql(QStringLiteral("update jxc_khxx set kh_lwje=10"));
        const QString first = addRegistration(ys(), QStringLiteral("K01"), QStringLiteral("K"), today, 7, QString());
        QCOMPARE(checkDJ(ys(), idOf(first)), Result::Done);
        QCOMPARE(balances(QStringLiteral("K01")), QStringLiteral("7,17"));

        QVERIFY(testenv::injectFailure(QStringLiteral("jxc_ysyfk_dj"), QStringLiteral("UPDATE"), QStringLiteral("NEW.k_check = 0")));
        QVERIFY_THROWS_EXCEPTION(DbError, unCheck(ys(), idOf(first)));
        QCOMPARE(balances(QStringLiteral("K01")), QStringLiteral("7,17"));
        QCOMPARE(stored(ys(), QStringLiteral("K01")), QStringLiteral("17"));

        const QString second = addRegistration(ys(), QStringLiteral("K01"), QStringLiteral("K"), today, 5, QString());
        QVERIFY(testenv::injectFailure(QStringLiteral("jxc_ysyfk_dj"), QStringLiteral("UPDATE"), QStringLiteral("NEW.k_check = 1")));
        QVERIFY_THROWS_EXCEPTION(DbError, checkDJ(ys(), idOf(second)));
        QCOMPARE(balances(QStringLiteral("K01")), QStringLiteral("7,17"));
        QCOMPARE(stored(ys(), QStringLiteral("K01")), QStringLiteral("17"));
        QCOMPARE(value(QStringLiteral("select k_check from jxc_ysyfk_dj where gl_djh=?"), {second}), QStringLiteral("False"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_log where log_note like ?"), {QStringLiteral("审核%")}),
                 QStringLiteral("1"));
    }
};

QTEST_GUILESS_MAIN(TestRegistration)
#include "tst_registration.moc"
