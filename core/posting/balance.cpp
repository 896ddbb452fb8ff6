#include "core/posting/balance.h"

#include "core/database/amountsbyid.h"
#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "platform/data/displayformat.h"

#include <vector>

QString getBalanceBefore(const QString &party, const QString &kind, const QString &rowId,
                         const QString &date)
{
    QString sql = QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? and k_rq<=?");
    db::Params params{kind, party, date};
    if (!rowId.isEmpty() && rowId != QLatin1String("0")) {
        sql += QStringLiteral(" and id<?");
        params << rowId.toLongLong();
    }
    sql += QStringLiteral(" order by k_rq desc,id desc LIMIT 1");
    const QString v = db::getSqlValue(sql, params);
    return v.isEmpty() ? QStringLiteral("0") : v;
}

QString getBalance(const QString &party, const QString &kind)
{
    const RowSet rs = db::readRows(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
                                                  "order by k_rq desc,id desc LIMIT 1"), {kind, party});
    if (rs.rowCount() == 0)
        return QStringLiteral("0");
    return db::numberText(displayformat::roundHalfAway(rs.value(0, 0).toDouble(), 2));
}

namespace {

struct BalanceRow {
    qint64 id;
    double qc, yf, sf, lj;
    bool ljNull, changed;
};

std::vector<BalanceRow> readBalanceRows(const QString &where, const db::Params &params, qsizetype limit)
{
    std::vector<BalanceRow> rows;
    // Sized first, and the server's decimals read as doubles, as in the stock-ledger re-run.
    rows.reserve(limit > 0 ? size_t(limit)
                           : size_t(db::getSqlValue(QStringLiteral("select count(*)") + where, params).toLongLong()));
    db::forEachRow(QStringLiteral("select id,k_qcje,k_yfje,k_sfje,k_ljje") + where + QStringLiteral(" order by k_rq,id") +
                       (limit > 0 ? QStringLiteral(" LIMIT ") + QString::number(limit) : QString()),
                   params,
                   [&](const QSqlQuery &it) {
                       const QVariant lj = it.value(4);
                       rows.push_back({it.value(0).toLongLong(), it.value(1).toDouble(), it.value(2).toDouble(),
                                       it.value(3).toDouble(), lj.toDouble(), lj.isNull(), false});
                   },
                   true);
    return rows;
}

// The first rows a re-run until settled reads; the rest only when none of them holds its
// balance.
constexpr qsizetype kSettlingRows = 64;

} // namespace

void recalcBalance(const QString &party, const QString &kind, const QString &date, ledger::Reach reach)
{
    Transaction tx;
    postinglocks::lockParty(kind, party);
    double previous = db::getSqlValue(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
                                                     "and k_rq<? order by k_rq desc,id desc LIMIT 1"),
                                      {kind, party, date}).toDouble();
    // Each running balance at the stored decimals, as the server keeps it: in doubles
    // 1000.1 - 986.5 leaves 13.599999999999909, which SQLite would keep.
    previous = displayformat::roundHalfAway(previous, db::storedDecimals);
    const double start = previous;

    const QString rowsFromDate = QStringLiteral(" from jxc_ysyfk where k_type=? and k_ghskh=? and k_rq>=?");
    const db::Params params{kind, party, date};
    const bool untilSettled = reach == ledger::Reach::UntilSettled;
    // A running balance follows from the one before it alone: a row that already holds
    // its balance settles the re-run until settled.
    std::vector<BalanceRow> rows;
    size_t walked = 0;
    qsizetype changed = 0;
    bool settled = false;
    auto walk = [&] {
        previous = start;
        walked = 0;
        changed = 0;
        settled = false;
        for (BalanceRow &r : rows) {
            previous = displayformat::roundHalfAway(r.qc + previous + r.yf - r.sf, db::storedDecimals);
            ++walked;
            if (r.ljNull || r.lj != previous) {
                r.lj = previous;
                r.changed = true;
                ++changed;
            } else if (untilSettled) {
                settled = true;
                break;
            }
        }
    };
    if (untilSettled) {
        rows = readBalanceRows(rowsFromDate, params, kSettlingRows);
        walk();
        if (!settled && qsizetype(rows.size()) == kSettlingRows)
            rows.clear();
    }
    if (rows.empty()) {
        rows = readBalanceRows(rowsFromDate, params, 0);
        walk();
    }
    AmountsById update(QStringLiteral("jxc_ysyfk"), {QStringLiteral("k_ljje")}, changed);
    for (size_t i = 0; i < walked; ++i)
        if (rows[i].changed)
            update.write(rows[i].id, &rows[i].lj);
    update.finish();
    // Settled, the last row holds the balance a whole re-run would end on.
    if (settled)
        previous = db::getSqlValue(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
                                                  "order by k_rq desc,id desc LIMIT 1"),
                                   {kind, party})
                       .toDouble();
    if (kind == QLatin1String("kh"))
        db::runSql(QStringLiteral("update jxc_khxx set kh_lwje=? where kh_sn=?"), {previous, party});
    else if (kind == QLatin1String("ghs"))
        db::runSql(QStringLiteral("update jxc_ghsxx set ghs_lwje=? where ghs_sn=?"), {previous, party});
    tx.commit();
}
