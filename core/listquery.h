#pragma once
// A named list query of the data module (Q_Jhsp, Q_Khxx ...). It keeps the SQL text last
// put into it, so reopening without new SQL runs that again; grids bind to it and refresh
// when it changes.

#include "core/rowset.h"

#include <QObject>
#include <QVariantList>

class ListQuery : public QObject
{
    Q_OBJECT
public:
    ListQuery(const QString &name, const QString &conn, QObject *parent = nullptr);

    const QString &name() const { return m_name; }
    const QString &sql() const { return m_sql; }
    const QVariantList &params() const { return m_params; }
    const RowSet &rows() const { return m_rows; }
    bool isOpen() const { return m_open; }

    // Puts the text in (without running it), as a window does before its first open.
    void setSql(const QString &sql, const QVariantList &params = {});
    void open(const QString &sql, const QVariantList &params = {});
    void reopen();
    void close();

signals:
    void changed();

private:
    QString m_name;
    QString m_conn;
    QString m_sql;
    QVariantList m_params;
    RowSet m_rows;
    bool m_open = false;
};
