#pragma once
// The goods-class tree: the classes of jxc_goodsclass as nodes under the root "所有类别",
// a node with children shown as a folder and a leaf as a page, the selected node's text
// red and bold. Every window that shows the classes uses it: the goods catalogue (which
// also edits the tree), the goods entry, the import wizard, the pickers and the class
// panels of the reports.
//
//   auto *tree = new ClassTree(this);
//   tree->reload();                               // expanded, root selected
//   connect(tree, &ClassTree::classClicked, this, [this](const goodsclasses::ClassRow &c) { ... });
//
// With setEditable(true) a right click offers "创建类别(&X)", "重命名(&Y)", "删除类别(&Z)",
// and names are edited in place; every change goes straight to the database and
// classesChanged() follows.

#include "masterdata/goodsclasses.h"

#include <QTreeWidget>

class QMenu;

class ClassTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit ClassTree(QWidget *parent = nullptr);

    // Reads the classes again; the whole tree expanded and the root selected.
    void reload();

    void setEditable(bool on);
    bool isEditable() const { return m_editable; }

    // The selected class (cid 0 without a selection).
    goodsclasses::ClassRow currentClass() const;
    QTreeWidgetItem *itemOf(int cid) const;
    void selectClass(int cid);
    // Selects and expands the first node (from the top) with exactly that text; false
    // when there is none.
    bool selectByName(const QString &name);
    void selectRoot();

    // The class search: the first class whose initials or name begin with the text is
    // selected and expanded. Nothing found: typing (orRoot false) leaves the selection,
    // the magnifier (orRoot true) selects the root. Returns the name found.
    QString searchClass(const QString &text, bool orRoot);

    // The pop-up menu as it would open on the current node (tests read its states).
    QMenu *editMenu();

public slots:
    // The menu's three actions on the selected node.
    void createClass();
    void renameClass();
    void deleteClass();

signals:
    // A node was clicked (the catalogue filters its goods by it).
    void classClicked(const goodsclasses::ClassRow &cls);
    // A class was created, renamed or deleted.
    void classesChanged();
    void classRenamed(int cid);

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    // The menu also opens from the keyboard (the Menu key, Shift+F10) under the current node.
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    QTreeWidgetItem *makeItem(const goodsclasses::ClassRow &c);
    void updateIcons();
    void nameEdited(QTreeWidgetItem *item, int column);
    void popupAtCurrent();

    bool m_editable = false;
    bool m_loading = false;
    QMenu *m_menu = nullptr;
    QAction *m_create = nullptr;
    QAction *m_rename = nullptr;
    QAction *m_delete = nullptr;
};
