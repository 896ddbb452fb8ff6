#pragma once
// A filter over the rows already loaded (the grids' search boxes, header filters and
// kind menus, and the "grid's current filter" that some prints apply to their data set).
// Conditions sit in groups: a group holds when any (OR) or all (AND) of its conditions
// hold, and a row passes when every group holds. LIKE patterns take % and _ and ignore
// case, a backslash makes the next character literal, and a match costs time in
// proportion to the text whatever the pattern; "equals" compares the cell's text exactly.

#include "platform/data/rowset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class RowFilter
{
public:
    enum class Op { Like, Equals };
    struct Condition {
        QString column;
        Op op = Op::Like;
        QString value;
    };
    struct Group {
        bool any = true;
        QList<Condition> conditions;
    };

    bool isEmpty() const { return m_groups.isEmpty(); }
    void clear() { m_groups.clear(); }
    const QList<Group> &groups() const { return m_groups; }
    void addGroup(const Group &g);
    // The search boxes: one OR group, each column LIKE "%" + key + "%", the key taken
    // literally (a typed % or _ finds itself). An empty key adds nothing, so every row stays.
    void addAnyContains(const QStringList &columns, const QString &key);
    // The same for several forms of one key (as typed and as stored): a row passes when
    // any column contains any of them. Empty and repeated forms add nothing.
    void addAnyContains(const QStringList &columns, const QStringList &keys);
    void addLike(const QString &column, const QString &pattern);
    void addEquals(const QString &column, const QString &value);
    // Both filters at once (a grid's own filter and its header filters).
    RowFilter &operator&=(const RowFilter &other);

    bool accepts(const RowSet &rows, int row) const;
    // Indexes of the rows that pass, in order.
    QVector<int> apply(const RowSet &rows) const;
    // A readable form: (g_name LIKE '%红%' OR g_sn LIKE '%红%') AND gl_flag = 'cj'
    QString text() const;

    static bool like(const QString &value, const QString &pattern);
    // The pattern that matches exactly key: % _ and the backslash escaped.
    static QString literal(const QString &key);

private:
    QList<Group> m_groups;
};
