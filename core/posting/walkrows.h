#pragma once
// The rows of many re-run walks at once (the stock-ledger and the balance re-runs), each
// walk its own key (a goods item or a party, and where it starts), in ledger order, the
// walks one after the other. Each walk learns where its rows lie in `rows` (first, count)
// and whether it has them all (allRead: fewer than `limit` came; limit 0 reads all).
//
// On the server one statement reads all of them (a table of the keys, joined laterally);
// SQLite has no round trip to save, and one prepared statement run per walk reads exactly
// its rows.

#include "core/database/db.h"
#include "core/database/dialect.h"

#include <QSqlQuery>
#include <functional>
#include <vector>

namespace walkrows {

struct Select {
    QString columns;       // what the row reader takes, from column `at` on
    QString table;
    QString where;         // over the keys as %1, %2, %3
    QString dateColumn;    // the walk's order: this column, then id
    QStringList keyTypes;  // of the three keys (dialect types)
};

template <class Walk, class Row>
void read(const Select &s, const std::vector<Walk *> &walks, qsizetype limit, std::vector<Row> &rows,
          const std::function<db::Params(const Walk &)> &keys,
          const std::function<Row(const QSqlQuery &, int at)> &readRow)
{
    rows.clear();
    const QString tail = QStringLiteral(" order by ") + s.dateColumn + QStringLiteral(",id") +
                         (limit > 0 ? dialect::limit(int(limit)) : QString());
    auto place = [&](Walk &w, size_t first, size_t count) {
        w.first = first;
        w.count = count;
        w.allRead = limit <= 0 || qsizetype(count) < limit;
    };
    if (!dialect::isPg()) {
        db::Statement select(QStringLiteral("select ") + s.columns + QStringLiteral(" from ") + s.table +
                             QStringLiteral(" where ") +
                             s.where.arg(QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")) + tail);
        for (Walk *w : walks) {
            const size_t first = rows.size();
            select.exec(keys(*w));
            QSqlQuery &it = select.query();
            while (it.next())
                rows.push_back(readRow(it, 0));
            db::checkRows(it);
            place(*w, first, rows.size() - first);
        }
        return;
    }
    db::Params values;
    for (size_t i = 0; i < walks.size(); ++i)
        values << qint64(i) << keys(*walks[i]);
    std::vector<size_t> firsts(walks.size(), 0), counts(walks.size(), 0);
    db::forEachRow(
        QStringLiteral("with ") +
            db::columnsTable(QStringLiteral("v"),
                            {QStringLiteral("n"), QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral("k3")},
                            QStringList{dialect::intType()} + s.keyTypes, &values) +
            QStringLiteral(" select v.n,r.* from v cross join lateral (select ") + s.columns + QLatin1Char(',') +
            s.dateColumn + QStringLiteral(" from ") + s.table + QStringLiteral(" where ") +
            s.where.arg(QStringLiteral("v.k1"), QStringLiteral("v.k2"), QStringLiteral("v.k3")) + tail +
            QStringLiteral(") r order by v.n,r.") + s.dateColumn + QStringLiteral(",r.id"),
        values,
        [&](const QSqlQuery &it) {
            const size_t n = size_t(it.value(0).toLongLong());
            if (counts[n]++ == 0)
                firsts[n] = rows.size();
            rows.push_back(readRow(it, 1));
        },
        true);
    for (size_t i = 0; i < walks.size(); ++i)
        place(*walks[i], counts[i] > 0 ? firsts[i] : rows.size(), counts[i]);
}

} // namespace walkrows
