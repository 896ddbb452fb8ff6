/*
 * Turns a role's right strings into a check tree and back. setChkTree builds the tree from the
 * fixed table in categories(), loadRights ticks children from the strings, rightsOf reads the
 * ticks back into strings, and checkAll sets everything. Each category node keeps its column name
 * in Qt::UserRole, which loadRights and rightsOf use to pair nodes with strings, so setChkTree
 * must run before either.
 */
#include "shell/rightstree.h"

#include <QTreeWidget>

namespace rightstree {

namespace {
// Chinese literals are read as UTF-8 into QString.
const QString L(const char *s) { return QString::fromUtf8(s); }
QStringList words(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *s : list)
        out << QString::fromUtf8(s);
    return out;
}
} // namespace

const QList<Category> &categories()
{
    // Built once, on first call. A right's place in its list is its position in the string: in
    // kcgl, 库存报警 is the fourth child, so it is character 4 (index 3) of kcgl. A right name that
    // appears in several categories, such as 商品库存查询, sits at its own position in each of their
    // strings.
    static const QList<Category> c{
        {L("入库管理"), L("cggl"),
         words({"采购入库录入", "采购入库审核", "采购退货录入", "采购退货审核", "生产入库录入", "生产入库审核",
                "次品返工录入", "次品返工审核", "入库统计", "退货统计", "商品库存查询", "允许他人取消审核"})},
        {L("出库管理"), L("xsgl"),
         words({"商品销售录入", "商品销售审核", "顾客退货录入", "顾客退货审核", "部门领用录入", "部门领用审核",
                "部门退回录入", "部门退回审核", "出库统计", "退库统计", "商品库存查询", "允许他人取消审核",
                "微信支付宝查询"})},
        {L("库存管理"), L("kcgl"), words({"库存盘点录入", "库存盘点审核", "商品库存查询", "库存报警"})},
        {L("统计报表"), L("tjgl"),
         words({"进销存明细表", "进销存汇总表", "收货对帐单", "发货对帐单", "发货成本统计", "销售毛利统计",
                "商品库存查询"})},
        {L("往来帐款"), L("wlzk"),
         words({"应收登记", "收款登记", "应收帐表", "应付登记", "付款登记", "应付帐表", "应收登记审核",
                "收款登记审核", "应付登记审核", "付款登记审核", "商品库存查询"})},
        {L("其它操作"), L("qtcz"),
         words({"商品管理", "供货商设置", "客户设置", "部门管理", "系统设置", "操作员设置", "角色管理", "帐套管理",
                "报表设计", "备份/恢复数据库", "数据清理", "年终结算", "显示商品成本价", "允许更改单据日期",
                "显示商品销售价"})},
    };
    return c;
}

const QStringList &rightColumns()
{
    // Includes rcgl, which no category has, so the tree never reads or writes it but rightsOf
    // still returns it, empty.
    static const QStringList c{L("cggl"), L("xsgl"), L("kcgl"), L("wlzk"), L("tjgl"), L("rcgl"), L("qtcz")};
    return c;
}

void setChkTree(QTreeWidget *tree)
{
    tree->clear();
    tree->setHeaderHidden(true);
    for (const Category &c : categories()) {
        auto *top = new QTreeWidgetItem(tree, QStringList{c.text});
        // A category reflects its children and ticks or clears them all when clicked.
        top->setFlags(top->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        top->setData(0, Qt::UserRole, c.column);
        for (const QString &r : c.rights) {
            auto *child = new QTreeWidgetItem(top, QStringList{r});
            child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
            child->setCheckState(0, Qt::Unchecked);
        }
        // Set after the children are added; this gives the category its own check box, and
        // auto-tristate then keeps its state in line with theirs.
        top->setCheckState(0, Qt::Unchecked);
    }
    tree->expandAll();
}

void loadRights(QTreeWidget *tree, const Rights &rights)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        const QString s = rights.value(top->data(0, Qt::UserRole).toString());
        // Example: kcgl "101" over four children ticks the first and third and clears the second
        // and fourth, the fourth lying beyond the string.
        for (int pos = 0; pos < top->childCount(); ++pos)
            top->child(pos)->setCheckState(0, pos < s.size() && s.at(pos) == QLatin1Char('1') ? Qt::Checked
                                                                                            : Qt::Unchecked);
    }
}

Rights rightsOf(const QTreeWidget *tree)
{
    Rights out;
    // Every column starts as an empty string, so rcgl is present and each category's string is
    // built up from nothing.
    for (const QString &c : rightColumns())
        out.insert(c, QString());
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *top = tree->topLevelItem(i);
        QString &s = out[top->data(0, Qt::UserRole).toString()];
        // Example: ticks on the first and third of four children give "1010".
        for (int pos = 0; pos < top->childCount(); ++pos)
            s += top->child(pos)->checkState(0) == Qt::Checked ? QLatin1Char('1') : QLatin1Char('0');
    }
    return out;
}

void checkAll(QTreeWidget *tree, bool on)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        top->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        for (int pos = 0; pos < top->childCount(); ++pos)
            top->child(pos)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace rightstree
