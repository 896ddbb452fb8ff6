#pragma once
// The rights of a role as a check tree. Each top-level node is a category holding one of
// the role's right strings; its children, in order, are that string's positions 1, 2, 3 ...
// This table is the one place that says which position of which string means which
// right: hasRight reads the strings character by character, and the main window's gates
// name their positions by it.

#include <QMap>
#include <QString>
#include <QStringList>

class QTreeWidget;

namespace rightstree {

struct Category {
    QString text;      // node text, e.g. "入库管理"
    QString column;    // right string of jxc_role, e.g. "cggl"
    QStringList rights;   // children: positions 1, 2, 3 ...
};

// The six categories in tree order. rcgl has none: no right reads it.
const QList<Category> &categories();
// Every right string column of jxc_role, rcgl included.
const QStringList &rightColumns();

// Right strings by column name.
using Rights = QMap<QString, QString>;

// Clears the tree and builds the six categories with their children, all unchecked.
void setChkTree(QTreeWidget *tree);
// Ticks each child whose character in its category's string is "1"; characters beyond a
// string's end count as "0".
void loadRights(QTreeWidget *tree, const Rights &rights);
// One character per child, "1" when ticked, for each category; rcgl empty. So every role
// saved here has strings of exactly the length of its category.
Rights rightsOf(const QTreeWidget *tree);
// Ticks or clears every node ("全选").
void checkAll(QTreeWidget *tree, bool on);

} // namespace rightstree
