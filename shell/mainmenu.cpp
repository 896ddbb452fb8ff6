/*
 * Builds the fixed tables the main window lays its panels out from: the six panel captions, every
 * module button with the rights column and positions that gate it and the window class it opens,
 * and the shortcut buttons of the right strips. Each table is a function-local static built on its
 * first call and returned by reference, so every caller shares one list and pointers into it stay
 * valid for the rest of the run. shortcutTarget links the strip table to the module table by
 * finding, by object name, the panel-6 button a shortcut stands for.
 */
#include "shell/mainmenu.h"

namespace mainmenu {

namespace {

// Object names, rights columns and window classes are read as Latin-1, captions and refusals as
// UTF-8. The brace list must follow ModuleButton's field order, and stockQuery always starts false
// here.
ModuleButton mb(int panel, const char *name, const char *caption, const char *column, int r1, int r2,
                const char *window, const char *refusal, bool menuOpen = false)
{
    return {panel,
            QString::fromLatin1(name),
            QString::fromUtf8(caption),
            QString::fromLatin1(column),
            r1,
            r2,
            QString::fromLatin1(window),
            QString::fromUtf8(refusal),
            menuOpen,
            false};
}

// A stock-query picture of panels 1, 2, 4 and 5: its panel's position, then kcgl 3.
ModuleButton stock(int panel, const char *name, const char *column, int r)
{
    // Only panel, name, column and position vary between stock pictures. For example, stock(4,
    // "img_Menu4_Cangku", "tjgl", 7) is gated by tjgl position 7 alone, because right2 is 0.
    ModuleButton b = mb(panel, name, "商品库存查询", column, r, 0, "TF_Kccx", "商品库存查询！");
    b.stockQuery = true;
    return b;
}

} // namespace

const QStringList &panelCaptions()
{
    // Index 0 holds an empty string so that panel n reads c[n] directly; c[3] is the caption of
    // panel 3.
    static const QStringList c = {QString(),
                                  QStringLiteral("入库管理"),
                                  QStringLiteral("出库管理"),
                                  QStringLiteral("库存管理"),
                                  QStringLiteral("统计报表"),
                                  QStringLiteral("往来帐款"),
                                  QStringLiteral("其它操作")};
    return c;
}

const QList<ModuleButton> &moduleButtons()
{
    // Within a panel, the entries follow the order the panel relies on, as the note on the last
    // panel-2 entry shows. Object names do not follow that order: btn_Menu1_Btn5 sits third. Panel
    // 5's buttons are named Menu8, as they stand. Panel 3's stock entry is built with mb, not
    // stock, so stockQuery stays false there: its own position is already kcgl 3.
    static const QList<ModuleButton> list = {
        mb(1, "btn_Menu1_Btn1", "采购入库", "cggl", 1, 2, "TF_Cgjh", "采购入库！", true),
        mb(1, "btn_Menu1_Btn2", "采购退货", "cggl", 3, 4, "TF_Cgth", "采购退货！"),
        mb(1, "btn_Menu1_Btn5", "生产入库", "cggl", 5, 6, "TF_Scrk", "生产入库！"),
        mb(1, "btn_Menu1_Btn4", "次品返工", "cggl", 7, 8, "TF_Sctk", "次品返工！"),
        mb(1, "btn_Menu1_Btn3", "入库统计", "cggl", 9, 0, "TF_Rktj", "入库统计！"),
        mb(1, "btn_Menu1_Btn6", "退货统计", "cggl", 10, 0, "TF_Rkthtj", "退货统计！"),
        stock(1, "img_Menu1_Cangku", "cggl", 11),

        mb(2, "btn_Menu2_Btn1", "商品销售", "xsgl", 1, 2, "TF_Spxs", "商品销售！", true),
        mb(2, "btn_Menu2_Btn4", "顾客退货", "xsgl", 3, 4, "TF_Xsth", "顾客退货！"),
        mb(2, "btn_Menu2_Btn5", "部门领用", "xsgl", 5, 6, "TF_Bmly", "部门领用！"),
        mb(2, "btn_Menu2_Btn2", "部门退回", "xsgl", 7, 8, "TF_Bmth", "部门退回！"),
        mb(2, "btn_Menu2_Btn6", "出库统计", "xsgl", 9, 0, "TF_Cktj", "出库统计！"),
        mb(2, "btn_Menu2_Btn7", "退库统计", "xsgl", 10, 0, "TF_Cktktj", "退库统计！"),
        stock(2, "img_Menu2_Cangku", "xsgl", 11),
        // Last, so that while it is hidden it leaves no gap.
        mb(2, "btn_Menu2_BtnC", "微信支付宝查询", "xsgl", 13, 0, "TF_Wxcx", "微信支付宝查询！"),

        mb(3, "btn_Menu3_Btn4", "库存盘点", "kcgl", 1, 2, "TF_Kcpd", "库存盘点录入！"),
        mb(3, "btn_Menu3_Btn6", "库存报警", "kcgl", 4, 0, "TF_Kcbj", "库存报警！"),
        mb(3, "img_Menu3_Cangku", "商品库存查询", "kcgl", 3, 0, "TF_Kccx", "商品库存查询！"),

        mb(4, "btn_Menu4_Btn1", "进销存明细表", "tjgl", 1, 0, "TF_Jxcmx", "进销存明细表！"),
        mb(4, "btn_Menu4_Btn2", "进销存汇总表", "tjgl", 2, 0, "TF_Jxchz", "进销存汇总表！"),
        mb(4, "btn_Menu4_Btn3", "收货对帐单", "tjgl", 3, 0, "TF_Shdzd", "收货对帐单！"),
        mb(4, "btn_Menu4_Btn4", "发货对帐单", "tjgl", 4, 0, "TF_Fhdzd", "发货对帐单！"),
        mb(4, "btn_Menu4_Btn5", "发货成本统计", "tjgl", 5, 0, "TF_Fhcb", "发货成本统计！"),
        mb(4, "btn_Menu4_Btn6", "销售毛利统计", "tjgl", 6, 0, "TF_Xsmltj", "销售毛利统计！"),
        stock(4, "img_Menu4_Cangku", "tjgl", 7),

        mb(5, "btn_Menu8_Btn1", "应收登记", "wlzk", 1, 0, "TF_Yskdj", "应收登记！"),
        mb(5, "btn_Menu8_Btn2", "收款登记", "wlzk", 2, 0, "TF_Ysksk", "收款登记！"),
        mb(5, "btn_Menu8_Btn3", "应收帐表", "wlzk", 3, 0, "TF_Yskgl", "应收帐表！"),
        mb(5, "btn_Menu8_Btn4", "应付登记", "wlzk", 4, 0, "TF_Yfkdj", "应付登记！"),
        mb(5, "btn_Menu8_Btn5", "付款登记", "wlzk", 5, 0, "TF_Yfkfk", "付款登记！"),
        mb(5, "btn_Menu8_Btn6", "应付帐表", "wlzk", 6, 0, "TF_Yfkgl", "应付帐表！"),
        stock(5, "img_Menu8_Cangku", "wlzk", 11),

        mb(6, "btn_Menu6_Btn1", "商品信息管理", "qtcz", 1, 0, "TF_Spxxgl", "商品信息管理！"),
        mb(6, "btn_Menu6_Btn2", "供货商管理", "qtcz", 2, 0, "TF_Ghsgl", "供货商管理！"),
        mb(6, "btn_Menu6_Btn3", "客户管理", "qtcz", 3, 0, "TF_Khgl", "客户管理！"),
        mb(6, "btn_Menu6_Btn4", "部门管理", "qtcz", 4, 0, "TF_Dept", "部门管理！"),
        mb(6, "btn_Menu6_Btn5", "系统设置", "qtcz", 5, 0, "TF_Xtcs", "系统设置！"),
        mb(6, "btn_Menu6_Btn6", "操作员设置", "qtcz", 6, 0, "TF_Admin", "操作员设置！"),
        mb(6, "btn_Menu6_Btn7", "角色管理", "qtcz", 7, 0, "TF_Role", "角色管理！"),
        mb(6, "btn_Menu6_Btn8", "帐套管理", "qtcz", 8, 0, "TF_Ztgl", "帐套管理！"),
        mb(6, "btn_Menu6_Btn9", "报表设计", "qtcz", 9, 0, "TF_Bbsj", "报表设计！"),
        mb(6, "btn_Menu6_BtnA", "备份/恢复数据库", "qtcz", 10, 0, "TF_Backup", "备份/恢复数据库！"),
        mb(6, "btn_Menu6_BtnB", "数据清理", "qtcz", 11, 0, "TF_Sjql", "数据清理！"),
        mb(6, "btn_Menu6_BtnC", "年终结算", "qtcz", 12, 0, "TF_Nzjs", "年终结算！"),
    };
    return list;
}

const QList<StripButton> &stripButtons()
{
    // captions is indexed by the Shortcut's underlying value. Its order must therefore match the
    // enum order Goods, Suppliers, Customers, Skin, and each enumerator needs a caption at its
    // position.
    auto s = [](int panel, const char *name, Shortcut action) {
        static const char *captions[] = {"商品信息", "供货商", "客户", "更换皮肤"};
        return StripButton{panel, QString::fromLatin1(name), QString::fromUtf8(captions[int(action)]), action};
    };
    // Panels 5 and 6 carry only the skin shortcut. Panel 3 has no supplier or customer shortcut.
    static const QList<StripButton> list = {
        s(1, "btn_Menu1_Right1", Shortcut::Goods),     s(1, "btn_Menu1_Right2", Shortcut::Suppliers),
        s(1, "btn_Menu1_Right5", Shortcut::Skin),      s(2, "btn_Menu2_Right1", Shortcut::Goods),
        s(2, "btn_Menu2_Right2", Shortcut::Customers), s(2, "btn_Menu2_Right5", Shortcut::Skin),
        s(3, "btn_Menu3_Right1", Shortcut::Goods),     s(3, "btn_Menu3_Right4", Shortcut::Skin),
        s(4, "btn_Menu4_Right1", Shortcut::Goods),     s(4, "btn_Menu4_Right2", Shortcut::Suppliers),
        s(4, "btn_Menu4_Right3", Shortcut::Customers), s(4, "btn_Menu4_Right4", Shortcut::Skin),
        s(5, "btn_Menu5_Right5", Shortcut::Skin),      s(6, "btn_Menu6_Right5", Shortcut::Skin),
    };
    return list;
}

const ModuleButton *shortcutTarget(Shortcut s)
{
    // Skin has no module button, so it maps to nullptr and the lookup is skipped.
    const char *target = s == Shortcut::Goods       ? "btn_Menu6_Btn1"
                         : s == Shortcut::Suppliers ? "btn_Menu6_Btn2"
                         : s == Shortcut::Customers ? "btn_Menu6_Btn3"
                                                    : nullptr;
    if (!target)
        return nullptr;
    // This is a linear search by object name, and it returns the address of the entry in the
    // static list. If the target names here and the names in moduleButtons stop agreeing, the
    // result is nullptr.
    for (const ModuleButton &b : moduleButtons())
        if (b.name == QLatin1String(target))
            return &b;
    return nullptr;
}

} // namespace mainmenu
