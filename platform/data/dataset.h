#pragma once
// Rows that a grid shows or a report prints, by name (the data module's list queries,
// a report's "frxDBDataset1"). Whoever fills it calls setRows(); viewers follow changed().

#include "platform/data/rowset.h"

#include <QObject>

class DataSet : public QObject
{
    Q_OBJECT
public:
    explicit DataSet(const QString &name, QObject *parent = nullptr) : QObject(parent), m_name(name) {}

    const QString &name() const { return m_name; }
    const RowSet &rows() const { return m_rows; }
    bool isOpen() const { return m_open; }
    void setRows(RowSet rows);
    void clearRows();

signals:
    void changed();

private:
    QString m_name;
    RowSet m_rows;
    bool m_open = false;
};
