/*
 * Builds, once per process, a hash from table name to seed rows, and looks a table up in it with
 * rowsOf. Each Rows entry pairs a column list with rows whose values follow that order. texts and
 * names turn C string literals into row values and column lists. The parameter defaults are one
 * static list; parameterRow turns it into jxc_xtcs's single row, and the overload taking a date
 * copies it with cs_employdate set. The seeded rows refer to one another by code: the discount
 * goods names supplier "100001" and class 2, the customer names type "1000", and the administrator
 * names role "100001".
 */
#include "core/schema/seed.h"

#include "core/schema/makerinfo.h"

#include <QHash>

namespace seed {

namespace {

// Empty text, not NULL: readers tell the two apart ("is null" conditions).
QString emptyText() { return QStringLiteral(""); }

// *v tests only the first byte: an empty literal goes through emptyText, and any other literal is
// decoded as UTF-8. For example, {"100001", ""} gives "100001" and an empty string.
QVariantList texts(std::initializer_list<const char *> values)
{
    QVariantList out;
    for (const char *v : values)
        out << (*v ? QString::fromUtf8(v) : emptyText());
    return out;
}

// The split does no trimming, so a list must have no spaces around its commas. For example, "a,b"
// gives {"a","b"}, while "a, b" would give a column named " b".
QStringList names(const char *commaSeparated)
{
    return QString::fromLatin1(commaSeparated).split(QLatin1Char(','));
}

// The discount goods that balances a document total: every amount 0, the texts empty,
// disabled so that no list offers it.
Rows discountGoods()
{
    Rows r;
    // This list has 36 columns. The row below fills them as 4 texts, 4 values, 21 zeros (g_jj
    // through g_zpjf) and 7 empty texts (g_sccs through hj_name), which is also 36.
    r.columns = names("g_sn,g_name,g_jm,g_bz,g_jy,ghs_sn,gc_cid,g_dzll,"
                      "g_jj,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_zdkc,g_tjsp,g_kc,g_scjj,g_cbj,g_cgpl,"
                      "g_xspl,g_pjjj,g_hyj,g_tj,g_tjqx,g_dxdz,g_iszp,g_zpjf,"
                      "g_sccs,g_sptm,gc_sn,dw_name,gg_name,color_name,hj_name");
    QVariantList row = texts({"00000000", "优惠商品", "YHSP", "在销售或进货有优惠时,平衡商品总额!"});
    // ghs_sn "100001" is the seeded catch-all supplier, and gc_cid 2 is the gc_cid of the seeded
    // default class in jxc_goodsclass.
    row << 1 << QStringLiteral("100001") << 2 << 1;
    for (int i = 0; i < 21; ++i)
        row << 0;
    for (int i = 0; i < 7; ++i)
        row << emptyText();
    r.rows << row;
    return r;
}

Rows dailyTips()
{
    static const char *const tips[] = {
        "同一个操作员不可以同时在不同的机器上登录，因为系统要记录下一些操作的操作员。单据的单号中也有操作员的编号，如果同时登录可能会造成单据号的重复。",
        "商品的自动编号规则：例如商品编号5400012，其中54是该商品的类别号，00012是该类商品的序号，由00001开始向后排。",
        "普通供货商是指那些零散的，或者是因为某种原因不能记录下具体信息的商品供应商，统称为普通供货商。",
        "普通客户是指那些零散的，或者是因为某种原因不能记录下具体信息的客户,统称为普通客户。",
        "系统中默认采用小单位，即以销售时的最小销售单位为准；采购进货时的进货单位也是以最小单位为准。",
        "系统对商品成本价，采用加权平均算法! ",
    };
    // Each tip becomes one row, with mr_state "0" and mr_rq "2011-1-1" stored as text.
    Rows r{names("mr_ts,mr_state,mr_rq"), {}};
    for (const char *tip : tips)
        r.rows << texts({tip, "0", "2011-1-1"});
    return r;
}

Rows importFieldMap()
{
    static const char *const map[][3] = {
        {"g_sn", "商品编号", "jxc_goods"},
        {"g_name", "商品名称", "jxc_goods"},
        {"dw_name", "单位", "jxc_goods"},
        {"gg_name", "规格型号", "jxc_goods"},
        {"color_name", "颜色", "jxc_goods"},
        {"g_jj", "预设进价", "jxc_goods"},
        {"g_sj", "预设售价", "jxc_goods"},
        {"g_sj1", "一级价格", "jxc_goods"},
        {"g_sj2", "二级价格", "jxc_goods"},
        {"g_sj3", "三级价格", "jxc_goods"},
        {"g_sj4", "四级价格", "jxc_goods"},
        {"g_sj5", "五级价格", "jxc_goods"},
        {"g_lsj", "零售价", "jxc_goods"},
        {"g_pjjj", "成本均价", "jxc_goods"},
        {"g_hyj", "成本总额", "jxc_goods"},
        {"g_zdkc", "最低库存", "jxc_goods"},
        {"g_kc", "期初库存", "jxc_goods"},
        {"g_sptm", "商品条码", "jxc_goods"},
        {"g_sccs", "生产厂商", "jxc_goods"},
        {"g_bz", "备注", "jxc_goods"},
        {"ghs_name", "供货商名称", "jxc_ghsxx"},
        {"ghs_lxr", "联系人", "jxc_ghsxx"},
        {"ghs_tele", "联系电话", "jxc_ghsxx"},
        {"gt_name", "供货商类型", "jxc_ghsxx"},
        {"z_name", "所属地区", "jxc_ghsxx"},
        {"ghs_address", "联系地址", "jxc_ghsxx"},
        {"ghs_note", "备注", "jxc_ghsxx"},
        {"kh_name", "客户名称", "jxc_khxx"},
        {"kh_lxr", "联系人", "jxc_khxx"},
        {"kh_tele", "联系电话", "jxc_khxx"},
        {"kt_name", "客户类型", "jxc_khxx"},
        {"z_name", "所属地区", "jxc_khxx"},
        {"kh_address", "联系地址", "jxc_khxx"},
        {"kh_note", "备注", "jxc_khxx"},
    };
    // Each entry gives field id, caption and table, in the column order named here.
    Rows r{names("i_fieldid,i_fieldname,i_tablename"), {}};
    for (const auto &m : map)
        r.rows << texts({m[0], m[1], m[2]});
    return r;
}

// Columns and values are appended in the same loop, so each value stays at the index of its
// column.
Rows parameterRow()
{
    Rows r;
    QVariantList row;
    for (const auto &f : xtcsDefaults()) {
        r.columns << f.first;
        row << f.second;
    }
    r.rows << row;
    return r;
}

QHash<QString, Rows> buildSeeds()
{
    // This is 32 '1' characters, used for each of the seven rights columns of the seeded role.
    const QString allRights(32, QLatin1Char('1'));
    QHash<QString, Rows> s;
    // The first class has gc_pid 0 and gc_cid 1. The second has gc_pid 1, equal to the first one's
    // gc_cid, and gc_cid 2, which is the class the discount goods names.
    s.insert(QStringLiteral("jxc_goodsclass"),
             {names("gc_name,gc_pid,gc_cid,gc_sn,gc_jm"),
              {{QStringLiteral("所有类别"), 0, 1, emptyText(), QStringLiteral("SYLB")},
               {QStringLiteral("默认类别"), 1, 2, QStringLiteral("1000"), QStringLiteral("MRLB")}}});
    s.insert(QStringLiteral("jxc_goods"), discountGoods());
    // Four texts plus color_click 0 fill the five columns.
    s.insert(QStringLiteral("jxc_color"),
             {names("color_sn,color_name,color_jm,color_date,color_click"),
              {texts({"100001", "红色", "FXG", "2012-01-01"}) << 0,
               texts({"100002", "蓝色", "MKE B", "2012-01-01"}) << 0}});
    s.insert(QStringLiteral("jxc_dw"), {names("dw_sn,dw_name"), {texts({"100001", "台"}), texts({"100002", "套"})}});
    s.insert(QStringLiteral("jxc_ggxh"),
             {names("gg_sn,gg_name"), {texts({"100001", "华硕"}), texts({"100002", "捷波"})}});
    // hj_flag is given as the text "1", not a number.
    s.insert(QStringLiteral("jxc_hjxx"),
             {names("hj_sn,hj_name,hj_wz,hj_flag"), {texts({"100001", "默认货架", "默认位置", "1"})}});
    s.insert(QStringLiteral("jxc_dept"),
             {names("de_sn,de_name"),
              {texts({"100001", "默认部门"}), texts({"100002", "生产部"}), texts({"100003", "设备部"}),
               texts({"100004", "工程部"}), texts({"100005", "其他部门"})}});
    // Seven texts and then ghs_lwje 0, ghs_default 1, ghs_pl 0, ghs_forbid 0 and two empty texts
    // fill the 13 columns.
    s.insert(QStringLiteral("jxc_ghsxx"),
             {names("ghs_sn,ghs_name,ghs_jm,ghs_lxr,ghs_tele,ghs_address,ghs_note,ghs_lwje,ghs_default,"
                    "ghs_pl,ghs_forbid,gt_name,z_name"),
              {texts({"100001", "普通供货商", "PTGHS", "", "", "", "普通供货商为一些零碎的,不固定的商品供货商"})
               << 0 << 1 << 0 << 0 << emptyText() << emptyText()}});
    s.insert(QStringLiteral("jxc_ghstype"),
             {names("gt_sn,gt_name,gt_default"),
              {texts({"100001", "A级供货商"}) << 0, texts({"100002", "B级供货商"}) << 0,
               texts({"100003", "C级供货商"}) << 0}});
    s.insert(QStringLiteral("jxc_zone"),
             {names("z_sn,z_name,z_jm,z_default"),
              {texts({"100001", "省会地区", "SHDQ"}) << 0, texts({"100002", "地市区域", "DSDQ"}) << 0,
               texts({"100003", "其他区域", "QTDQ"}) << 0}});
    // The final kt_sn "1000" matches the first customer type seeded in jxc_khtype.
    s.insert(QStringLiteral("jxc_khxx"),
             {names("kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_note,kh_lwje,kh_default,kh_pl,"
                    "kh_forbid,kt_name,z_name,kt_sn"),
              {texts({"100001", "普通客户", "PTKH", "", "", "", ""})
               << 0 << 1 << 0 << 0 << emptyText() << emptyText() << QStringLiteral("1000")}});
    s.insert(QStringLiteral("jxc_khtype"),
             {names("kt_sn,kt_name,kt_default"),
              {texts({"1000", "零售客户"}) << 0, texts({"1001", "一级"}) << 0, texts({"1002", "二级"}) << 0,
               texts({"1003", "三级"}) << 0, texts({"1004", "四级"}) << 0, texts({"1005", "五级"}) << 0}});
    s.insert(QStringLiteral("jxc_skin"), {names("skin_name,a_name"), {texts({"iMaginary", "admin"})}});
    // a_pwd is seeded as empty text, not as a hash. r_sn "100001" matches the seeded role's r_sn.
    s.insert(QStringLiteral("jxc_admin"),
             {names("a_sn,a_name,r_sn,a_pwd,a_zreoje"), {texts({"100001", "admin", "100001", ""}) << 0}});
    // The two texts are followed by seven allRights, one for each column from cggl to qtcz.
    s.insert(QStringLiteral("jxc_role"),
             {names("r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz"),
              {texts({"100001", "系统管理员"}) << allRights << allRights << allRights << allRights
                                                << allRights << allRights << allRights}});
    // c_address is left out of the columns, so the company row carries no value for it.
    s.insert(QStringLiteral("jxc_company"),
             {names("c_sn,c_name,c_jc,c_tele"),
              {{QStringLiteral("100001"), makerinfo::company(), makerinfo::companyJc(), makerinfo::tel()}}});
    s.insert(QStringLiteral("jxc_xtcs"), parameterRow());
    s.insert(QStringLiteral("jxc_mryt"), dailyTips());
    s.insert(QStringLiteral("jxc_import"), importFieldMap());
    // The catalogue's built-in account set: the default business database, the default set.
    s.insert(QStringLiteral("jxc_xtzt"),
             {names("zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd"),
              {texts({"100001", "总店"}) << 1 << 0 << emptyText() << QStringLiteral("jxc.mdb") << emptyText()}});
    return s;
}

} // namespace

// The hash is built by buildSeeds on the first call and then kept. The returned reference stays
// valid for the program's life. A table absent from the hash gets the shared empty none, which has
// no columns and no rows.
const Rows &rowsOf(const QString &table)
{
    static const QHash<QString, Rows> seeds = buildSeeds();
    static const Rows none;
    auto it = seeds.constFind(table);
    return it == seeds.constEnd() ? none : it.value();
}

const db::Fields &xtcsDefaults()
{
    // The lambda runs once, on the first call. Later calls return the same list, and the overload
    // below starts from a copy of it.
    static const db::Fields defaults = [] {
        // Column, default; in the order created.
        static const std::pair<const char *, int> numbers[] = {
            {"cs_cgdj", 0},      {"cs_xsdj", 1},       {"cs_xgdj", 1},         {"cs_kc", 1},
            {"cs_ysdh", 0},      {"cs_spbh", 1},       {"cs_ct", 1},           {"cs_xt", 1},
            {"cs_cgyh", 0},      {"cs_xsyh", 0},       {"cs_shdj", 0},         {"cs_shtc", 0},
            {"cs_xjyh", 0},      {"cs_cbjs", 2},       {"cs_xsws", 2},         {"cs_zjews", 0},
            {"cs_pyjm", 0},      {"cs_zjbj", 1},       {"cs_ys", 0},           {"cs_huojia", 0},
            {"cs_chandi", 0},    {"cs_ts", -1},        {"cs_tx", 1},           {"cs_mryt", 1},
            {"cs_posfkws", 0},   {"cs_posblur", 0},    {"cs_poshooktoday", 0}, {"cs_barcode", 0},
            {"cs_barunique", 0}, {"cs_zerocost", 0},   {"cs_possk", 1},        {"cs_xsjgts", 1},
            {"cs_djsh", 0},      {"cs_employ", 0},     {"cs_employts", 0},     {"cs_employdate", -1},
            {"cs_wxzf", 0},      {"cs_mchid", -1},     {"cs_key", -1},         {"cs_kp", 0},
            {"cs_hs", 0},        {"cs_tax", 0},        {"cs_sms", 0},          {"cs_hcj", 0},
            {"cs_sprk", 0},      {"cs_spck", 0},       {"cs_lsj", 0},          {"cs_cgje", 0},
            {"cs_xsje", 0},      {"cs_fzdw", 0},       {"cs_activate", 0},     {"cs_activatets", 1},
            {"cs_djrq", 0},      {"cs_djzddy", 0},     {"cs_djzddysl", 0},     {"cs_tmzdsc", 0},
            {"cs_tmscff", 0},    {"cs_posrq", 0},
        };
        db::Fields f;
        // The result looks like {"cs_xsdj", 1} → int 1 and {"cs_ts", -1} → empty text. No text
        // column has a nonzero default here.
        for (const auto &[name, value] : numbers) {
            // -1 marks the text columns, which start as empty text.
            f.append({QString::fromLatin1(name), value < 0 ? QVariant(emptyText()) : QVariant(value)});
        }
        return f;
    }();
    return defaults;
}

// Copies the defaults and changes only cs_employdate. Every other column keeps its default, and
// without a column of that name the copy comes back unchanged.
db::Fields xtcsDefaults(const QString &schemaDate)
{
    db::Fields row = xtcsDefaults();
    for (auto &f : row)
        if (f.first == QLatin1String("cs_employdate"))
            f.second = schemaDate;
    return row;
}

} // namespace seed
