// The stock ledger against a model of its rules, on random ledgers: receipts free and
// priced, sales before and after them, returns, production, stocktakings, negative stock,
// back-dated rows, cancels, tiny unit costs at 0 to 4 amount decimals, and year-end
// closings in between. The model walks each goods item's rows from the first, in ledger
// order (date, then id), as the rules say; every posting, cancel and closing must leave the
// rows and the goods as it does. A closing must change no figure, and where the later rows
// all come after the closed year, they must be what they are without the closing.
// A failing case names its seed; JXC_MODEL_SEED=<seed> runs that case alone.

#include "core/database/db.h"
#include "core/posting/ledger.h"
#include "core/session/session.h"
#include "platform/data/displayformat.h"
#include "shell/yearend.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <optional>

using displayformat::roundHalfAway;

namespace {

// A ledger row as the model knows it: what the posting wrote, and for an opening row its
// stored stock, average and value.
struct Row {
    qint64 id = 0;
    QString goods, date, flag;
    double sl = 0, zje = 0, dj = 0;
    double kc = 0, pjjj = 0, kczje = 0;
    int cbzt = ledger::Unmarked;   // a closing's opening row: its cost stated or not
};

// Running values after a row, and whether a row up to it has stated a cost.
struct After {
    double sqsl = 0, sqje = 0, kc = 0, pjjj = 0, kczje = 0;
    bool stated = false;
};

bool isAny(const QString &flag, std::initializer_list<const char *> flags)
{
    for (const char *f : flags)
        if (flag == QLatin1String(f))
            return true;
    return false;
}

// The two rules beside the moving average: a row that states a cost (a receipt bringing
// goods in, free ones too; a closing's opening row marked so, by its stored average; a goods
// form's opening row with stock or a price, by its stored average)
// keeps it, and only before any has does an average of 0 fall back on the next stating
// row's cost, else the goods' purchase price, at the amount decimals.
bool states(const Row &r)
{
    if (isAny(r.flag, {"cj", "sc"}))
        return r.sl > 0;
    if (r.flag != QLatin1String("qc"))
        return false;
    return r.cbzt != ledger::Unmarked ? r.cbzt == ledger::Stated : (r.kc != 0 || r.dj > 0);
}

bool statesAverage(const Row &r)
{
    return r.flag == QLatin1String("qc") && states(r);
}

double statedCost(const Row &r, int ad)
{
    if (!statesAverage(r))
        return r.dj;
    // A goods form's row without stock with no average stored: its price.
    if (r.pjjj == 0 && r.cbzt == ledger::Unmarked && r.kc == 0)
        return r.dj;
    return roundHalfAway(r.pjjj, ad);
}

// The rows of one goods in ledger order, walked from the first.
QVector<After> walk(const QVector<Row> &rows, double purchasePrice, int ad, int qd)
{
    QVector<After> out;
    double q = 0, a = 0, v = 0;
    bool stated = false;
    for (int i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        After after;
        after.sqsl = q;
        after.sqje = v;
        if (a == 0 && !stated) {
            a = purchasePrice;
            for (int j = i; j < rows.size(); ++j)
                if (states(rows[j])) {
                    a = statedCost(rows[j], ad);
                    break;
                }
            a = roundHalfAway(a, ad);
        }
        const bool cost = isAny(r.flag, {"cj", "ct", "sc", "st"});
        if (cost || r.flag == QLatin1String("pd"))
            q += r.sl;
        else if (isAny(r.flag, {"xs", "xt", "ly", "lt"}))
            q -= r.sl;
        if (cost && q > 0) {
            q = roundHalfAway(q, qd);
            if (q > 0)
                a = (r.zje + v) / q;
        }
        if (cost && q < 0)
            a = r.dj;
        const bool opening = r.flag == QLatin1String("qc");
        if (opening) {
            q = r.kc;
            if (statesAverage(r))
                a = statedCost(r, ad);
        }
        if (a < 0)
            a = r.dj;
        if (cost && q > 0)
            v = r.zje + v;
        else if (statesAverage(r) && q != 0)
            v = r.kczje;
        else
            v = a * q;
        if (q == 0)
            v = 0;
        a = roundHalfAway(a, ad);
        v = roundHalfAway(v, ad);
        q = roundHalfAway(q, qd);
        stated = stated || states(r);
        after.kc = q;
        after.pjjj = a;
        after.kczje = v;
        after.stated = stated;
        out << after;
    }
    return out;
}

QString text(double d) { return db::numberText(d); }
QString afterText(qint64 id, const After &a)
{
    return QString::number(id) + QStringLiteral(" | ") + text(a.sqsl) + '/' + text(a.sqje) + QStringLiteral(" | ") +
           text(a.kc) + '/' + text(a.pjjj) + '/' + text(a.kczje);
}

const QStringList kGoods{"P1", "P2"};

class Model
{
public:
    int ad = 2, qd = 2;
    QHash<QString, double> purchasePrice;
    QVector<Row> rows;   // every row, in id order

    QVector<Row> ledgerOf(const QString &goods) const
    {
        QVector<Row> of;
        for (const Row &r : rows)
            if (r.goods == goods)
                of << r;
        std::stable_sort(of.begin(), of.end(), [](const Row &x, const Row &y) {
            return x.date != y.date ? x.date < y.date : x.id < y.id;
        });
        return of;
    }

    // "id | before | after" per row of the goods, then the goods' stock and average as
    // the last row leaves them.
    QStringList expected(const QString &goods) const
    {
        const QVector<Row> of = ledgerOf(goods);
        const QVector<After> after = walk(of, purchasePrice.value(goods), ad, qd);
        QStringList out;
        for (int i = 0; i < of.size(); ++i)
            out << afterText(of[i].id, after[i]);
        if (!after.isEmpty())
            out << QStringLiteral("goods ") + text(after.last().kc) + '/' + text(after.last().pjjj);
        return out;
    }

    // After the last row of the goods up to the year (an opening row of a closing has no
    // date, and sorts first); none when there is no such row.
    std::optional<After> afterYear(const QString &goods, const QString &year) const
    {
        const QVector<Row> of = ledgerOf(goods);
        const QVector<After> after = walk(of, purchasePrice.value(goods), ad, qd);
        std::optional<After> last;
        for (int i = 0; i < of.size(); ++i)
            if (of[i].date.left(4) <= year)
                last = after[i];
        return last;
    }

    // A closing keeps the goods' rows up to the year when none of them states a cost and
    // a receipt, return, production or rework is among them, and when none of them is a
    // document's (opening rows alone: no document goes).
    bool keptByClosing(const QString &goods, const QString &year) const
    {
        bool stated = false, costBearing = false, documents = false;
        for (const Row &r : rows)
            if (r.goods == goods && r.date.left(4) <= year) {
                stated = stated || states(r);
                costBearing = costBearing || isAny(r.flag, {"cj", "ct", "sc", "st"});
                documents = documents || r.flag != QLatin1String("qc");
            }
        return (!stated && costBearing) || !documents;
    }
};

// The same from the database.
QStringList posted(const QString &goods)
{
    QStringList out;
    const RowSet r = db::readRows(QStringLiteral("select id,gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist "
                                                 "where g_sn=? order by gl_kdrq,id"),
                                  {goods});
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.text(i, 0) + QStringLiteral(" | ") + r.text(i, 1) + '/' + r.text(i, 2) + QStringLiteral(" | ") +
                   r.text(i, 3) + '/' + r.text(i, 4) + '/' + r.text(i, 5);
    if (r.rowCount() > 0)
        out << QStringLiteral("goods ") + stockfixture::row(QStringLiteral("select g_kc,g_pjjj from jxc_goods where g_sn=?"),
                                                            {goods});
    return out;
}

// The first line where two lists part, for a failure message.
QString firstDifference(const QStringList &want, const QStringList &got)
{
    for (int i = 0; i < qMax(want.size(), got.size()); ++i)
        if (want.value(i) != got.value(i))
            return QStringLiteral("\"%1\" instead of \"%2\"").arg(got.value(i), want.value(i));
    return QString();
}

// One random stream of postings, cancels and closings.
class Stream
{
public:
    Stream(quint32 seed) : rng(seed) {}

    // Empty while the database agrees with the model; else what differs.
    QString run()
    {
        model.ad = withoutClosing.ad = amountDecimals = int(rng.bounded(5));
        model.qd = withoutClosing.qd = qtyDecimals = 2;
        // A clean stream posts after a closing only into later years and cancels only rows
        // that stay, so that it can be compared with the same stream without closings.
        clean = chance(2);
        for (const QString &g : kGoods) {
            stockfixture::goods(g);
            const double jj = chance(3) ? 0 : price();
            db::runSql(QStringLiteral("update jxc_goods set g_jj=? where g_sn=?"), {jj, g});
            model.purchasePrice[g] = withoutClosing.purchasePrice[g] = jj;
            if (chance(2)) {
                // The opening stock a goods form writes: stock and average, value their product.
                const double stock = chance(3) ? 0 : qty(), average = chance(3) ? 0 : roundHalfAway(price(), model.ad);
                opening(g, QStringLiteral("2016-01-01"), stock, average, roundHalfAway(stock * average, 6), jj);
            }
        }
        const int events = 8 + int(rng.bounded(30));
        for (int e = 0; e < events; ++e) {
            QString fault;
            if (closedYears < 2 && chance(10))
                fault = closeNextYear();
            else if (!model.rows.isEmpty() && chance(8))
                fault = cancelOne();
            else
                fault = postOne();
            if (!fault.isEmpty())
                return QStringLiteral("event %1: ").arg(e) + fault;
        }
        return clean ? asWithoutClosing() : QString();
    }

private:
    QRandomGenerator rng;
    Model model;
    Model withoutClosing;   // the same stream, never closed
    bool clean = false;
    int closedYears = 0;

    bool chance(int oneIn) { return rng.bounded(oneIn) == 0; }
    double qty() { return (1 + int(rng.bounded(24))) / 2.0; }
    // A unit cost: mostly in quarters, sometimes tiny with eight places.
    double price()
    {
        if (chance(4))
            return (1 + int(rng.bounded(99999))) / 1e8 * (chance(2) ? 1 : 1000);
        return 1 + int(rng.bounded(40)) / 4.0;
    }
    QString date()
    {
        const int first = clean ? 2016 + closedYears : 2016;
        const int year = first + int(rng.bounded(2018 - first + 1));
        return QStringLiteral("%1-%2-%3").arg(year).arg(1 + int(rng.bounded(12)), 2, 10, QLatin1Char('0'))
            .arg(1 + int(rng.bounded(28)), 2, 10, QLatin1Char('0'));
    }

    void add(const Row &r)
    {
        model.rows << r;
        withoutClosing.rows << r;
    }

    QString check(const QString &goods, const char *after)
    {
        const QString d = firstDifference(model.expected(goods), posted(goods));
        return d.isEmpty() ? QString() : QStringLiteral("%1 %2: %3; %4").arg(QLatin1String(after), goods, d, ledgerText(goods));
    }

    // The ledger as posted, for a failure message.
    QString ledgerText(const QString &goods) const
    {
        QStringList ledger;
        for (const Row &r : model.ledgerOf(goods))
            ledger << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                          .arg(r.id).arg(r.flag, r.date.isEmpty() ? QStringLiteral("-") : r.date, text(r.sl), text(r.zje),
                               text(r.dj), text(r.kc), text(r.pjjj), text(r.kczje));
        return QStringLiteral("purchase price %1; ledger: %2")
            .arg(text(model.purchasePrice.value(goods)), ledger.join(QStringLiteral("; ")));
    }

    void opening(const QString &g, const QString &day, double stock, double average, double value, double dj)
    {
        Row r;
        r.goods = g;
        r.date = day;
        r.flag = QStringLiteral("qc");
        r.sl = r.kc = stock;
        r.pjjj = average;
        r.kczje = value;
        r.dj = dj;
        r.id = db::insertRow(QStringLiteral("jxc_goodslist"),
                             {{"gl_flag", "qc"}, {"gl_djh", ""}, {"gl_kdrq", day}, {"g_sn", g}, {"gl_sl", stock},
                              {"gl_dj", dj}, {"gl_zje", roundHalfAway(stock * dj, 6)}, {"gl_kc", stock},
                              {"gl_pjjj", average}, {"gl_kczje", value}, {"gl_sqsl", 0}, {"gl_sqje", 0}});
        add(r);
        recalcGoodsList(QString::number(r.id), QStringLiteral("0"));
    }

    // A row as the audits write it: the unit cost at 6 places, the amount at the amount
    // decimals; returns, reworks, customer and department returns negative.
    QString postOne()
    {
        static const char *const kinds[] = {"cj", "cj", "cj", "ct", "sc", "st", "pd", "xs", "xs", "xs", "xt", "ly", "lt"};
        const QString g = kGoods[int(rng.bounded(int(kGoods.size())))];
        const QString day = date();
        if (chance(25)) {
            const double stock = chance(3) ? 0 : qty();
            const double average = chance(3) ? 0 : roundHalfAway(price(), model.ad);
            opening(g, day, stock, average, roundHalfAway(stock * average, 6), chance(2) ? 0 : price());
            return check(g, "opening row");
        }
        Row r;
        r.goods = g;
        r.date = day;
        r.flag = QString::fromLatin1(kinds[rng.bounded(int(std::size(kinds)))]);
        const double q = qty();
        double p = price();
        if (isAny(r.flag, {"cj", "sc"}) && chance(4))
            p = 0;   // received free
        const bool negative = isAny(r.flag, {"ct", "st", "xt", "lt"}) || (r.flag == QLatin1String("pd") && chance(2));
        r.sl = negative ? -q : q;
        r.dj = roundHalfAway(p, 6);
        r.zje = r.flag == QLatin1String("pd") ? 0 : roundHalfAway(r.sl * p, model.ad);
        r.id = stockfixture::ledgerRow(r.flag, QString(QLatin1String("")), day, g, r.sl, r.zje, r.dj);
        add(r);
        recalcGoodsList(QString::number(r.id), QStringLiteral("0"));
        return check(g, qPrintable(QStringLiteral("posting %1 %2").arg(r.flag, day)));
    }

    QString cancelOne()
    {
        QVector<int> candidates;
        for (int i = 0; i < model.rows.size(); ++i) {
            const Row &r = model.rows[i];
            if (r.flag != QLatin1String("qc") && (!clean || r.date.left(4).toInt() >= 2016 + closedYears))
                candidates << i;
        }
        if (candidates.isEmpty())
            return postOne();
        const Row r = model.rows.takeAt(candidates[int(rng.bounded(int(candidates.size())))]);
        withoutClosing.rows.removeIf([&r](const Row &x) { return x.id == r.id; });
        recalcGoodsList(QString::number(r.id), QStringLiteral("1"));
        return check(r.goods, "cancel");
    }

    // Closes the next year: its rows give way to one opening row per goods with the stock,
    // average and value they left, and no figure changes.
    QString closeNextYear()
    {
        const QString year = QString::number(2016 + closedYears);
        QHash<QString, QStringList> before;
        QHash<QString, After> left;
        QSet<QString> kept;
        for (const QString &g : kGoods) {
            before[g] = posted(g);
            if (model.keptByClosing(g, year))
                kept << g;
            else if (const std::optional<After> a = model.afterYear(g, year))
                left[g] = *a;
        }
        if (yearend::closeYear(year) != yearend::Result::Closed)
            return QStringLiteral("closing %1 refused").arg(year);
        ++closedYears;
        model.rows.removeIf([&year, &kept](const Row &r) { return r.date.left(4) <= year && !kept.contains(r.goods); });
        for (auto it = left.cbegin(); it != left.cend(); ++it) {
            const After &s = it.value();
            Row r;
            r.goods = it.key();
            r.flag = QStringLiteral("qc");
            r.sl = r.kc = s.kc;
            r.pjjj = s.pjjj;
            r.kczje = s.kczje;
            r.dj = s.pjjj;
            r.cbzt = s.stated ? ledger::Stated : ledger::NotStated;
            r.id = db::getSqlValue(QStringLiteral("select max(id) from jxc_goodslist where g_sn=? and gl_flag='qc' "
                                                  "and gl_kdrq=''"),
                                   {r.goods})
                       .toLongLong();
            model.rows << r;
        }
        for (const QString &g : kGoods) {
            const QString fault = check(g, qPrintable(QStringLiteral("closing %1").arg(year)));
            if (!fault.isEmpty())
                return fault;
            // The same stock, average and value after the last row, and on the goods.
            QStringList was = before[g], now = posted(g);
            auto figures = [](const QStringList &rows) {
                QStringList f;
                for (const QString &line : rows)
                    f << line.section(QStringLiteral(" | "), -1);
                return f.mid(qMax(0, int(f.size()) - 2));
            };
            if (figures(was) != figures(now))
                return QStringLiteral("closing %1 changed %2: %3; %4")
                    .arg(year, g, firstDifference(figures(was), figures(now)), ledgerText(g));
        }
        return QString();
    }

    // Every row after the closed years, and the goods, as they are without the closings.
    QString asWithoutClosing() const
    {
        const QString lastClosed = QString::number(2015 + closedYears);
        for (const QString &g : kGoods) {
            if (closedYears == 0)
                continue;
            QStringList with = model.expected(g), without = withoutClosing.expected(g);
            auto later = [&](const QStringList &rows, const Model &m) {
                QStringList out;
                for (const QString &line : rows) {
                    const qint64 id = line.section(' ', 0, 0).toLongLong();
                    for (const Row &r : m.rows)
                        if (r.id == id && r.date.left(4) > lastClosed)
                            out << line;
                    if (line.startsWith(QLatin1String("goods")))
                        out << line;
                }
                return out;
            };
            const QString d = firstDifference(later(without, withoutClosing), later(with, model));
            if (!d.isEmpty())
                return QStringLiteral("%1 with closings, against the same without: %2").arg(g, d);
        }
        return QString();
    }
};

} // namespace

class TestLedgerModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        stockfixture::freshSession();
    }

    // The seeds in groups of consecutive ones, a row each. Every seed starts on an emptied
    // ledger, so a group (or one seed) runs alone as it runs among the rest, and the
    // program could run as entries side by side (cmake/TestSplit.cmake) should it grow
    // long: as one entry that starts first, its twenty seconds cost less than the start
    // of each entry's program and books would.
    void randomLedgersFollowTheModel_data()
    {
        QTest::addColumn<quint32>("first");
        QTest::addColumn<quint32>("count");
        bool one = false;
        const quint32 only = qEnvironmentVariableIntValue("JXC_MODEL_SEED", &one);
        if (one) {
            QTest::addRow("seed %u", only) << only << 1u;
            return;
        }
        const quint32 first = 84001, seeds = 150, perRow = 19;
        for (quint32 seed = first; seed < first + seeds; seed += perRow) {
            const quint32 count = std::min(perRow, first + seeds - seed);
            QTest::addRow("seeds %u-%u", seed, seed + count - 1) << seed << count;
        }
    }
    void randomLedgersFollowTheModel()
    {
        QFETCH(quint32, first);
        QFETCH(quint32, count);
        for (quint32 seed = first; seed < first + count; ++seed) {
            for (const char *t : {"jxc_goodslist", "jxc_nj"})
                db::runSql(QStringLiteral("delete from ") + QLatin1String(t));
            db::runSql(QStringLiteral("delete from jxc_goods where g_sn like 'P%'"));
            const QString fault = Stream(seed).run();
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("seed %1, amount decimals %2, %3")
                                                     .arg(seed).arg(amountDecimals).arg(fault)));
        }
    }
};

QTEST_MAIN(TestLedgerModel)
#include "tst_ledgermodel.moc"
