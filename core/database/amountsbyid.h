#pragma once
// Writes many rows of one table, each row found by its key, each with values of its own:
// how the re-runs (stock ledger, party balances) put back the running values they changed,
// and how an audit moves the goods records of all its lines.
//
//   KeyedUpdate u("jxc_goods", {"g_sn", KeyedUpdate::Text},
//                 {{"qty", KeyedUpdate::Amount}, {"avg", KeyedUpdate::Amount}},
//                 "g_kc=COALESCE(g_kc,0)+v.qty,g_pjjj=v.avg", rows);
//   for (...) u.write({qty, avg, goods});   // the values in their order, then the key
//   u.finish();
//
// The assignments name the row's values as v.<name> and the table's own columns as they
// are; they come from code, never from input. Each key at most once between two finishes.
//
// On the server every statement is a round trip, so a statement carries many rows, as a
// table of values joined on the key. SQLite has no round trip, and a plain update by key
// is its cheapest there: a joined table of values costs it a temporary table per statement.

#include "core/database/db.h"

#include <QStringList>
#include <optional>
#include <utility>

class KeyedUpdate
{
public:
    enum Type { Amount, Int, Text };
    using Column = std::pair<QString, Type>;

    // rows: how many rows will be written in all, so the statements are filled evenly.
    KeyedUpdate(const QString &table, const Column &key, const QList<Column> &values, const QString &assignments,
                qsizetype rows);
    // The values in the order given, then the key.
    void write(const QVariantList &valuesThenKey);
    // Writes the rows still waiting.
    void finish();

protected:
    // For a writer that binds its own: the query whose row `waiting` is bound next, and
    // the placeholder names, row after row.
    QSqlQuery &query() { return m_update->query(); }
    const QString *names() const { return m_names.constData() + m_waiting * m_width; }
    qsizetype width() const { return m_width; }
    // After a row was bound.
    void rowBound();

private:
    qsizetype m_width;          // values a row: the values, then the key
    qsizetype m_perStatement;   // 0 when there is nothing to write
    qsizetype m_waiting = 0;
    QStringList m_names;        // the placeholders, row after row
    std::optional<db::Statement> m_update;
};

// The columns of rows found by their id, each set to a value of the row (amounts):
//
//   AmountsById w("jxc_ysyfk", {"k_ljje"}, changedRows);
//   for (...) w.write(id, values);   // values in the order of the columns
//   w.finish();
class AmountsById : public KeyedUpdate
{
public:
    AmountsById(const QString &table, const QStringList &columns, qsizetype rows);
    void write(qint64 id, const double *values);
};
