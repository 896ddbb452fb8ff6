/*
 * Holds a named query's SQL, its parameters and its last result rows. open stores the text and
 * runs it, reopen runs the stored text again, and every run or close emits changed.
 */
#include "core/listquery.h"

#include "core/db.h"

ListQuery::ListQuery(const QString &name, const QString &conn, QObject *parent)
    : QObject(parent), m_name(name), m_conn(conn)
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
    reopen();
}

void ListQuery::reopen()
{
    m_rows = db::readRows(m_sql, m_params, m_conn);
    m_open = true;
    emit changed();
}

void ListQuery::close()
{
    m_rows.clear();
    m_open = false;
    emit changed();
}
