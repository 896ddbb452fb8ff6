/*
 * Stores a list query's SQL and parameters, so reopen reruns the stored statement on its
 * connection and swaps in the rows it returns.
 */
#include "core/database/listquery.h"

#include "core/database/db.h"

ListQuery::ListQuery(const QString &name, const QString &conn, QObject *parent)
    : DataSet(name, parent), m_conn(conn)
{
}

void ListQuery::setSql(const QString &sql, const QVariantList &params)
{
    m_sql = sql;
    m_params = params;
}

void ListQuery::open(const QString &sql, const QVariantList &params)
{
    setSql(sql, params);
    // Runs only after setSql, so the new text is what runs.
    reopen();
}

void ListQuery::reopen() { setRows(db::readRows(m_sql, m_params, m_conn)); }
