#pragma once
// A named list query of the data module (Q_Jhsp, Q_Khxx ...). It keeps the SQL text last
// put into it, so reopening without new SQL runs that again; grids and reports bind to it
// as a DataSet and refresh when it changes.

#include "platform/data/dataset.h"

#include <QVariantList>

class ListQuery : public DataSet
{
    Q_OBJECT
public:
    ListQuery(const QString &name, const QString &conn, QObject *parent = nullptr);

    const QString &sql() const { return m_sql; }
    const QVariantList &params() const { return m_params; }

    // Puts the text in (without running it), as a window does before its first open.
    void setSql(const QString &sql, const QVariantList &params = {});
    void open(const QString &sql, const QVariantList &params = {});
    void reopen();
    void close() { clearRows(); }

private:
    QString m_conn;
    QString m_sql;
    QVariantList m_params;
};
