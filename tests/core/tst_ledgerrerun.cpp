// The stock-ledger re-run on random ledgers. Each ledger is posted as the audits and the
// cancels post it (a row written, then re-run from itself; a row re-run away and deleted);
// then a re-run from a random row over garbled running values, and a full re-run from the
// first row, must give the rows as posted, and the full re-run must write nothing.
// A failing case names its seed; JXC_LEDGER_SEED=<seed> runs that case alone.

#include "core/database/db.h"
#include "core/posting/ledger.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

const QStringList dates{"2016-11-01", "2016-11-02", "2016-11-03", "2016-11-04", "2016-11-05", "2016-11-06"};

void rerun(const QVariant &id, const char *mode = "0")
{
    recalcGoodsList(id.toString(), QString::fromLatin1(mode));
}

// Every row and goods record as text: "goods date id | before | stock/average/value".
QStringList snapshot()
{
    QStringList out;
    const RowSet r = db::readRows(QStringLiteral("select g_sn,gl_kdrq,id,gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje "
                                                 "from jxc_goodslist order by g_sn,gl_kdrq,id"));
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, 0) + ' ' + r.text(i, 1) + ' ' + r.text(i, 2) + QStringLiteral(" | ") + r.text(i, 3) + '/' +
                   r.text(i, 4) + QStringLiteral(" | ") + r.text(i, 5) + '/' + r.text(i, 6) + '/' + r.text(i, 7);
    const RowSet g = db::readRows(QStringLiteral("select g_sn,g_kc,g_pjjj from jxc_goods where g_sn like 'P%' order by g_sn"));
    for (int i = 0; i < g.rowCount(); ++i)
        out << g.text(i, 0) + QStringLiteral(" goods ") + g.text(i, 1) + '/' + g.text(i, 2);
    return out;
}

// The first line where two snapshots part, for the failure message.
QString firstDifference(const QStringList &a, const QStringList &b)
{
    for (int i = 0; i < qMax(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return QStringLiteral("\"%1\" instead of \"%2\"").arg(b.value(i), a.value(i));
    return QString();
}

// What the rows say of themselves, independent of how the re-run computes: each row's
// before-values are the after-values of the row before it (0/0 first), and the goods
// record holds the last row's stock and average.
QString chainFault(const QStringList &snap)
{
    QString goods, previous;
    QHash<QString, QString> last;
    for (const QString &line : snap) {
        const QStringList parts = line.split(QStringLiteral(" | "));
        if (parts.size() < 3) {
            const QString sn = line.section(' ', 0, 0), held = line.section(' ', 2);
            const QString want = last.contains(sn) ? last.value(sn) : QString();
            if (!want.isEmpty() && held != want)
                return line + QStringLiteral(" (last row: ") + want + ')';
            continue;
        }
        const QString sn = parts[0].section(' ', 0, 0);
        const QString before = sn == goods ? previous : QStringLiteral("0/0");
        if (parts[1] != before)
            return line + QStringLiteral(" (before-values ") + before + QStringLiteral(" expected)");
        goods = sn;
        previous = parts[2].section('/', 0, 0) + '/' + parts[2].section('/', 2, 2);
        last[sn] = parts[2].section('/', 0, 1);
    }
    return QString();
}

int writes()
{
    return db::getSqlValue(QStringLiteral("select n from t_ledgerwrites")).toInt();
}

class Ledger
{
public:
    explicit Ledger(quint32 seed) : rng(seed) {}

    // Goods P1..P3, each with a purchase price or none, an opening row or none; then
    // postings and cancels in random order over six days.
    void post()
    {
        const int goodsCount = 1 + int(rng.bounded(3));
        for (int g = 1; g <= goodsCount; ++g) {
            const QString sn = QStringLiteral("P%1").arg(g);
            stockfixture::goods(sn);
            db::runSql(QStringLiteral("update jxc_goods set g_jj=? where g_sn=?"), {chance(3) ? 0.0 : price(), sn});
            goods << sn;
            if (!chance(5)) {
                const double cost = chance(3) ? 0 : price();
                openingRow(sn, chance(6) ? dates[int(rng.bounded(int(dates.size())))] : dates[0], qty(), cost);
            }
        }
        const int events = 4 + int(rng.bounded(20));
        for (int e = 0; e < events; ++e) {
            const RowSet posted = db::readRows(QStringLiteral("select id,g_sn from jxc_goodslist where gl_flag<>'qc' "
                                                              "order by id"));
            if (posted.rowCount() > 0 && chance(8)) {
                const int pick = int(rng.bounded(posted.rowCount()));
                callersUpdate(posted.text(pick, 1));
                rerun(posted.value(pick, 0), "1");
                continue;
            }
            postingRow();
        }
    }

    // A row of the given goods from which to re-run, and garbled running values from its
    // date on (an opening row's stock, average and value are its own figures and stay).
    QVariant garbleFromRandomRow()
    {
        const RowSet ids = db::readRows(QStringLiteral("select id,g_sn,gl_kdrq from jxc_goodslist order by id"));
        const int pick = int(rng.bounded(ids.rowCount()));
        const QVariant sn = ids.value(pick, 1), date = ids.value(pick, 2);
        db::runSql(QStringLiteral("update jxc_goodslist set gl_sqsl=?,gl_sqje=NULL where g_sn=? and gl_kdrq>=?"),
                   {price(), sn, date});
        db::runSql(QStringLiteral("update jxc_goodslist set gl_kc=?,gl_pjjj=?,gl_kczje=? where g_sn=? and gl_kdrq>=? "
                                  "and gl_flag<>'qc'"),
                   {qty(), chance(2) ? 0.0 : price(), -price(), sn, date});
        callersUpdate(sn.toString());
        return ids.value(pick, 0);
    }

    QStringList goods;

private:
    bool chance(int oneIn) { return rng.bounded(oneIn) == 0; }
    double qty() { return int(rng.bounded(25)) / 2.0; }
    double price() { return 1 + int(rng.bounded(40)) / 4.0; }

    // An audit writes its own stock and average into the goods record before the re-run.
    void callersUpdate(const QString &sn)
    {
        db::runSql(QStringLiteral("update jxc_goods set g_kc=?,g_pjjj=? where g_sn=?"), {qty(), price(), sn});
    }

    void openingRow(const QString &sn, const QString &date, double q, double cost)
    {
        const qint64 id = db::insertRow(QStringLiteral("jxc_goodslist"),
                                        {{"gl_flag", "qc"}, {"gl_djh", ""}, {"gl_kdrq", date}, {"g_sn", sn},
                                         {"gl_sl", q}, {"gl_dj", cost}, {"gl_zje", q * cost}, {"gl_kc", q},
                                         {"gl_pjjj", cost}, {"gl_kczje", q * cost}, {"gl_sqsl", 0}, {"gl_sqje", 0}});
        callersUpdate(sn);
        rerun(id);
    }

    // Signs as the postings store them: purchase and production returns, customer and
    // department returns negative; stocktaking the signed difference.
    void postingRow()
    {
        static const char *const kinds[] = {"cj", "cj", "cj", "ct", "sc", "st", "pd", "xs", "xs", "xs",
                                            "xt", "ly", "lt", "qc"};
        const QString sn = goods[int(rng.bounded(goods.size()))];
        const QString date = dates[int(rng.bounded(int(dates.size())))];
        const QString flag = QString::fromLatin1(kinds[rng.bounded(int(std::size(kinds)))]);
        const double q = qty();
        if (flag == QLatin1String("qc")) {
            openingRow(sn, date, q, chance(2) ? 0 : price());
            return;
        }
        double p = price();
        if ((flag == QLatin1String("cj") || flag == QLatin1String("sc")) && chance(6))
            p = 0;   // received free
        const bool negative = flag == QLatin1String("ct") || flag == QLatin1String("st") || flag == QLatin1String("xt") ||
                              flag == QLatin1String("lt") || (flag == QLatin1String("pd") && chance(2));
        const double sl = negative ? -q : q;
        const qint64 id = stockfixture::ledgerRow(flag, flag.toUpper() + date, date, sn, sl,
                                                  flag == QLatin1String("pd") ? 0 : sl * p, p);
        callersUpdate(sn);
        rerun(id);
    }

    QRandomGenerator rng;
};

} // namespace

class TestLedgerRerun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }

    // 200 ledgers, in rows of 25 seeds that ctest runs side by side.
    void anyRowGivesTheFullRerun_data()
    {
        QTest::addColumn<quint32>("first");
        QTest::addColumn<quint32>("count");
        bool one = false;
        const quint32 only = qEnvironmentVariableIntValue("JXC_LEDGER_SEED", &one);
        if (one) {
            QTest::addRow("seed %u", only) << only << 1u;
            return;
        }
        for (quint32 first = 20161103; first < 20161103 + 200; first += 25)
            QTest::addRow("seeds %u-%u", first, first + 24) << first << 25u;
    }
    void anyRowGivesTheFullRerun()
    {
        QFETCH(quint32, first);
        QFETCH(quint32, count);
        stockfixture::freshSession();   // decimals 2
        countLedgerWrites();
        for (quint32 seed = first; seed < first + count; ++seed) {
            db::runSql(QStringLiteral("delete from jxc_goodslist"));
            db::runSql(QStringLiteral("delete from jxc_goods where g_sn like 'P%'"));
            const QByteArray where = "ledger seed " + QByteArray::number(seed) + ": ";

            Ledger ledger(seed);
            ledger.post();
            const QStringList posted = snapshot();
            const QString fault = chainFault(posted);
            QVERIFY2(fault.isEmpty(), (where + "as posted, " + fault.toUtf8()).constData());

            if (!posted.filter(QStringLiteral(" | ")).isEmpty()) {
                rerun(ledger.garbleFromRandomRow());
                const QStringList fromRow = snapshot();
                QVERIFY2(fromRow == posted, (where + "re-run from a random row gives " +
                                             firstDifference(posted, fromRow).toUtf8()).constData());
            }

            db::runSql(QStringLiteral("update t_ledgerwrites set n=0"));
            for (const QString &sn : ledger.goods) {
                const QVariant firstRow = db::getSqlValue(QStringLiteral("select id from jxc_goodslist where g_sn=? "
                                                                         "order by gl_kdrq,id LIMIT 1"), {sn});
                if (!firstRow.toString().isEmpty())
                    rerun(firstRow);
            }
            const QStringList full = snapshot();
            QVERIFY2(full == posted, (where + "the full re-run gives " + firstDifference(posted, full).toUtf8()).constData());
            QVERIFY2(writes() == 0, (where + "the full re-run wrote " + QByteArray::number(writes()) + " rows").constData());
        }
    }

    // A long ledger of one goods, posted row by row as the audits post it, then its running
    // values garbled, all of them or every third row: a re-run from the first row puts back
    // the rows as posted and writes each garbled row once. More rows change than one write
    // statement carries, in runs with gaps.
    void longLedgerRerun()
    {
        stockfixture::freshSession();
        countLedgerWrites();
        stockfixture::goods(QStringLiteral("L1"));
        for (int i = 0; i < 400; ++i) {
            const QString date = QStringLiteral("2016-11-%1").arg(1 + i / 20, 2, 10, QLatin1Char('0'));
            const bool receipt = i % 3 != 1;
            const double qty = receipt ? 4 + i % 7 : 3 + i % 5, price = 5 + (i % 11) / 4.0;
            rerun(stockfixture::ledgerRow(receipt ? QStringLiteral("cj") : QStringLiteral("xs"), QStringLiteral("D%1").arg(i),
                                          date, QStringLiteral("L1"), qty, receipt ? qty * price : qty * 9, price));
        }
        const QStringList posted = snapshot();
        QCOMPARE(chainFault(posted), QString());
        const QVariant first = db::getSqlValue(QStringLiteral("select id from jxc_goodslist order by gl_kdrq,id LIMIT 1"));

        for (const int every : {1, 3}) {
            const int garbled = db::runSql(QStringLiteral("update jxc_goodslist set gl_sqsl=1,gl_sqje=NULL,gl_pjjj=2,"
                                                          "gl_kc=3,gl_kczje=4 where id%") + QString::number(every) +
                                           QStringLiteral("=0"));
            db::runSql(QStringLiteral("update t_ledgerwrites set n=0"));
            rerun(first);
            QCOMPARE(firstDifference(posted, snapshot()), QString());
            QCOMPARE(writes(), garbled);
        }
    }

private:
    // A trigger counts the updates of ledger rows.
    static void countLedgerWrites()
    {
        db::runSql(QStringLiteral("create table t_ledgerwrites (n integer)"));
        db::runSql(QStringLiteral("insert into t_ledgerwrites (n) values (0)"));
        if (testenv::isPg()) {
            db::runSql(QStringLiteral("create function t_countwrite() returns trigger language plpgsql as "
                                      "'begin update t_ledgerwrites set n=n+1; return null; end'"));
            db::runSql(QStringLiteral("create trigger t_countwrite after update on jxc_goodslist "
                                      "for each row execute function t_countwrite()"));
        } else {
            db::runSql(QStringLiteral("create trigger t_countwrite after update on jxc_goodslist "
                                      "begin update t_ledgerwrites set n=n+1; end"));
        }
    }
};

QTEST_MAIN(TestLedgerRerun)
#include "tst_ledgerrerun.moc"
