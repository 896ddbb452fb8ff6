#pragma once
// Writes amount columns of many rows of one table, each row found by its id: how the
// re-runs (stock ledger, party balances) put back the running values they changed.
//
//   AmountsById w("jxc_ysyfk", {"k_ljje"}, changedRows);
//   for (...) w.write(id, values);   // values in the order of the columns
//   w.finish();
//
// On the server every statement is a round trip, so a statement carries many rows, as a
// table of values joined on the id. SQLite has no round trip, and a plain update by id is
// its cheapest there: a joined table of values costs it a temporary table per statement.

#include "core/database/db.h"

#include <QStringList>
#include <optional>

class AmountsById
{
public:
    // rows: how many rows will be written in all, so the statements are filled evenly.
    AmountsById(const QString &table, const QStringList &columns, qsizetype rows);
    void write(qint64 id, const double *values);
    // Writes the rows still waiting.
    void finish();

private:
    static QString sql(const QString &table, const QStringList &columns, qsizetype rowsPerStatement);

    qsizetype m_width;          // values a row: the columns, then the id
    qsizetype m_perStatement;   // 0 when there is nothing to write
    qsizetype m_waiting = 0;
    QStringList m_names;        // the placeholders, row after row
    std::optional<db::Statement> m_update;
};
