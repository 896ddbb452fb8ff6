/*
 * Builds and edits the class tree from goodsclasses rows. Each item keeps its cid, pid, code and
 * jm in data roles, from which currentClass() is rebuilt and nodes are found. m_loading is raised
 * around every change the code makes to items, so the itemChanged handler only acts on a user's
 * in-place rename. Create, rename and delete go to goodsclasses first, then patch the items and
 * emit classesChanged.
 */
#include "masterdata/classtree.h"

#include "platform/system/messages.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

// Item data roles above Qt::UserRole hold the row's cid, pid, code and jm beside the shown name.
enum Role { CidRole = Qt::UserRole + 1, PidRole, SnRole, JmRole };

// The selected node's text in red and bold, every other node in black and regular.
class SelectedNodeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto *view = qobject_cast<const QAbstractItemView *>(parent());
        // The highlight follows the current index, not the selection state, so the red bold node
        // is the one currentClass() reports; currentItemChanged repaints the viewport to move it.
        const bool selected = view && view->currentIndex() == index;
        option->font.setBold(selected);
        const QColor color = selected ? QColor(Qt::red) : QColor(Qt::black);
        option->palette.setColor(QPalette::Text, color);
        option->palette.setColor(QPalette::HighlightedText, color);
        option->palette.setColor(QPalette::Highlight, QColor(0xe8, 0xe8, 0xe8));
    }

    // A row is only as tall as its text and icon; the in-place rename editor draws a frame
    // around its text and would cut the glyphs. It gets the height it needs, centred on
    // the row, and reaches to the tree's right edge so a longer name stays in sight.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        QRect r = editor->geometry();
        // Example: a 16-high editor with a sizeHint of 24, on a row centred at y 40, becomes 24
        // high, from 28 to 51.
        const int h = std::max(r.height(), editor->sizeHint().height());
        r.setTop(r.center().y() - h / 2);
        r.setHeight(h);
        if (const QWidget *area = editor->parentWidget())
            r.setRight(std::max(r.right(), area->width() - 1));
        editor->setGeometry(r);
    }
};

} // namespace

ClassTree::ClassTree(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    header()->hide();
    setItemDelegate(new SelectedNodeDelegate(this));
    // With no edit trigger, renaming starts only through renameClass's editItem; a double-click is
    // left free, and the class panel uses it to take a class.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (item)
            emit classClicked(currentClass());
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { viewport()->update(); });
    // This fires on every item change, including setText, setFlags and setIcon by code; nameEdited
    // ignores those while m_loading is set.
    connect(this, &QTreeWidget::itemChanged, this, &ClassTree::nameEdited);

    m_menu = new QMenu(this);
    m_create = m_menu->addAction(QStringLiteral("创建类别(&X)"), this, &ClassTree::createClass);
    m_rename = m_menu->addAction(QStringLiteral("重命名(&Y)"), this, &ClassTree::renameClass);
    m_delete = m_menu->addAction(QStringLiteral("删除类别(&Z)"), this, &ClassTree::deleteClass);
}

QTreeWidgetItem *ClassTree::makeItem(const goodsclasses::ClassRow &c)
{
    auto *item = new QTreeWidgetItem(QStringList{c.name});
    item->setData(0, CidRole, c.cid);
    item->setData(0, PidRole, c.pid);
    item->setData(0, SnRole, c.sn);
    item->setData(0, JmRole, c.jm);
    Qt::ItemFlags f = item->flags();
    // pid 0 marks the root, which is never editable; other nodes get the flag only while the tree
    // is editable.
    if (m_editable && c.pid != 0)
        f |= Qt::ItemIsEditable;
    item->setFlags(f);
    return item;
}

void ClassTree::reload()
{
    // Raised while building, so the flag and icon changes do not reach nameEdited as renames.
    m_loading = true;
    clear();
    const QList<goodsclasses::ClassRow> rows = goodsclasses::allClasses();
    QHash<int, QTreeWidgetItem *> items;
    QList<std::pair<QTreeWidgetItem *, int>> children;
    for (const goodsclasses::ClassRow &c : rows) {
        QTreeWidgetItem *item = makeItem(c);
        items.insert(c.cid, item);
        children << std::make_pair(item, c.pid);
    }
    // Parents may come after their children in id order; a row whose parent is missing
    // stands at the top rather than vanishing.
    for (const auto &[item, pid] : children) {
        if (QTreeWidgetItem *parent = items.value(pid))
            parent->addChild(item);
        else
            addTopLevelItem(item);
    }
    updateIcons();
    expandAll();
    m_loading = false;
    selectRoot();
}

void ClassTree::updateIcons()
{
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon leaf = style()->standardIcon(QStyle::SP_FileIcon);
    // The previous value is saved and restored because reload, createClass and deleteClass call
    // this with m_loading already raised.
    const bool was = m_loading;
    m_loading = true;
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it)
        (*it)->setIcon(0, (*it)->childCount() ? folder : leaf);
    m_loading = was;
}

void ClassTree::setEditable(bool on)
{
    m_editable = on;
    m_loading = true;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        Qt::ItemFlags f = (*it)->flags() & ~Qt::ItemIsEditable;
        if (on && (*it)->data(0, PidRole).toInt() != 0)
            f |= Qt::ItemIsEditable;
        (*it)->setFlags(f);
    }
    m_loading = false;
}

goodsclasses::ClassRow ClassTree::currentClass() const
{
    const QTreeWidgetItem *item = currentItem();
    // The name is read from the item text, so an in-place edit shows here before goodsclasses has
    // stored it.
    if (!item)
        return {};
    return {item->data(0, CidRole).toInt(), item->data(0, PidRole).toInt(), item->data(0, SnRole).toString(),
            item->text(0), item->data(0, JmRole).toString()};
}

QTreeWidgetItem *ClassTree::itemOf(int cid) const
{
    for (QTreeWidgetItemIterator it(const_cast<ClassTree *>(this)); *it; ++it)
        if ((*it)->data(0, CidRole).toInt() == cid)
            return *it;
    return nullptr;
}

void ClassTree::selectClass(int cid)
{
    if (QTreeWidgetItem *item = itemOf(cid))
        setCurrentItem(item);
}

bool ClassTree::selectByName(const QString &name)
{
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->text(0) == name) {
            setCurrentItem(*it);
            (*it)->setExpanded(true);
            return true;
        }
    return false;
}

void ClassTree::selectRoot()
{
    if (topLevelItemCount())
        setCurrentItem(topLevelItem(0));
}

QString ClassTree::searchClass(const QString &text, bool orRoot)
{
    // goodsclasses does the name lookup; the tree then looks for a node with exactly that text, so
    // with duplicate names the first from the top wins.
    const QString name = goodsclasses::findClassName(text);
    if (!name.isEmpty() && selectByName(name))
        return name;
    // Also reached when a name was found but no node carries it, for example a class created
    // elsewhere after the last reload.
    if (orRoot) {
        selectRoot();
        if (QTreeWidgetItem *root = currentItem())
            root->setExpanded(true);
    }
    return name;
}

QMenu *ClassTree::editMenu()
{
    const goodsclasses::ClassRow c = currentClass();
    m_create->setEnabled(true);
    // The root can only receive children; the default class can be renamed but not deleted.
    m_rename->setEnabled(c.pid != 0);
    m_delete->setEnabled(c.pid != 0 && c.cid != goodsclasses::defaultCid);
    return m_menu;
}

void ClassTree::mouseReleaseEvent(QMouseEvent *e)
{
    QTreeWidget::mouseReleaseEvent(e);
    // editMenu reads the current node each time, so the enabled states match the node the click
    // has made current.
    if (m_editable && e->button() == Qt::RightButton)
        editMenu()->popup(e->globalPosition().toPoint());
}

void ClassTree::keyPressEvent(QKeyEvent *e)
{
    const bool menuKey = e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier);
    if (m_editable && menuKey) {
        popupAtCurrent();
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

void ClassTree::contextMenuEvent(QContextMenuEvent *e)
{
    // The mouse's menu opens on the button's release; the keyboard's comes here.
    if (m_editable && e->reason() == QContextMenuEvent::Keyboard) {
        popupAtCurrent();
        return;
    }
    QTreeWidget::contextMenuEvent(e);
}

void ClassTree::popupAtCurrent()
{
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return;
    const QRect r = visualItemRect(item);
    // The menu opens at the node's bottom left; a node without a visible rectangle, such as one
    // under a collapsed parent, falls back to the viewport's top left.
    editMenu()->popup(viewport()->mapToGlobal(r.isValid() ? r.bottomLeft() : QPoint(0, 0)));
}

void ClassTree::createClass()
{
    QTreeWidgetItem *parent = currentItem();
    if (!parent)
        return;
    const int parentCid = parent->data(0, CidRole).toInt();
    // On 0 the whole tree is read again rather than patched, so every node removed elsewhere
    // disappears at once and the selection returns to the root.
    const int cid = goodsclasses::createClass(parentCid);
    if (cid == 0) {
        // Deleted on another workstation since this tree was read.
        msg::showInfo(goodsclasses::classGoneText(), this);
        reload();
        emit classesChanged();
        return;
    }
    m_loading = true;
    QTreeWidgetItem *item = makeItem(goodsclasses::classOf(cid));
    parent->addChild(item);
    parent->setExpanded(true);
    updateIcons();
    m_loading = false;
    setCurrentItem(item);
    emit classesChanged();
}

void ClassTree::renameClass()
{
    QTreeWidgetItem *item = currentItem();
    if (!item || item->data(0, PidRole).toInt() == 0 || !m_editable)
        return;
    editItem(item, 0);
}

void ClassTree::nameEdited(QTreeWidgetItem *item, int column)
{
    // Only user edits get past this guard, since every change made by the tree's own code runs
    // with m_loading raised.
    if (m_loading || column != 0 || !item)
        return;
    const int cid = item->data(0, CidRole).toInt();
    // The node shows what is stored: the new name, or the old one when the database
    // refused the new (the error then goes on to the application's handler).
    const auto showStored = [&] {
        const goodsclasses::ClassRow stored = goodsclasses::classOf(cid);
        // A stored row of cid 0 leaves the typed text on the node.
        if (stored.cid == 0)
            return;
        m_loading = true;
        item->setText(0, stored.name);
        item->setData(0, JmRole, stored.jm);
        m_loading = false;
    };
    try {
        goodsclasses::renameClass(cid, item->text(0));
    } catch (...) {
        showStored();
        // Rethrown after the node is restored, so the caller's handler still sees the error and no
        // rename signals are emitted.
        throw;
    }
    showStored();
    emit classRenamed(cid);
    emit classesChanged();
}

void ClassTree::deleteClass()
{
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return;
    const goodsclasses::ClassRow c = currentClass();
    // A class holding goods is refused before any question is asked; the root and the default
    // class then stop without a notice.
    if (goodsclasses::classHasGoods(c.sn)) {
        msg::showInfo(goodsclasses::classHasGoodsText(), this);
        return;
    }
    if (c.pid == 0 || c.cid == goodsclasses::defaultCid)
        return;
    if (!msg::askYesNo(QStringLiteral("您确定要删除当前类别吗?"), this))
        return;
    // Asked again as it goes: another workstation may have added a goods into it meanwhile.
    if (const QString refusal = goodsclasses::deleteClassTree(c.cid); !refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    // Deleting the item also deletes its children, matching deleteClassTree; the parent becomes
    // current, and its icon turns to a page if it has no children left.
    m_loading = true;
    QTreeWidgetItem *parent = item->parent();
    delete item;
    updateIcons();
    m_loading = false;
    if (parent)
        setCurrentItem(parent);
    emit classesChanged();
}
