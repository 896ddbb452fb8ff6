// Master data: goods with their class tree and satellites, the small dictionaries,
// suppliers, customers, their types and zones, departments and customer quotes.

#include "core/schema/schema.h"

namespace schema {

namespace {

// The price columns shared by the auxiliary-unit table and its editing copy.
QList<Column> goodsUnitColumns()
{
    // Built fresh on each call, so jxc_goodsdwtmp can append a_name to its own copy without
    // touching jxc_goodsdw. Both tables keep these 15 columns first, in the same stored order.
    return {varchar("g_sn", 32), nvarchar("dw_name", 64), varchar("g_sptm", 64), amount("g_zhxs"),
            amount("g_jj"),      amount("g_sj"),          amount("g_sj1"),       amount("g_sj2"),
            amount("g_sj3"),     amount("g_sj4"),         amount("g_sj5"),       amount("g_lsj"),
            amount("g_scjj"),    amount("g_cbj"),         amount("g_pjjj")};
}

} // namespace

// buildBusinessTables places these tables by kCreateOrder, which creates jxc_skin first and
// jxc_goodsclass second, whatever the order here.
QList<Table> masterDataTables()
{
    QList<Table> t;
    // gc_cid is indexed here and again on jxc_goods, so a match of goods to their class has an
    // index on both sides.
    t << Table{QStringLiteral("jxc_goodsclass"),
               {varchar("gc_sn", 16), nvarchar("gc_name", 64), varchar("gc_jm", 32), integer("gc_pid"),
                integer("gc_cid")},
               {QStringLiteral("gc_cid")}};

    // Three separate single-column indexes, on g_sn, g_sptm and gc_cid, none of them unique. Its
    // seven flag columns, from g_tjsp to g_tssp, are among those flagColumnNames collects.
    t << Table{QStringLiteral("jxc_goods"),
               {varchar("g_sn", 32),       nvarchar("g_name", 64),   varchar("g_jm", 32),
                amount("g_jj"),            amount("g_sj"),           amount("g_sj1"),
                amount("g_sj2"),           amount("g_sj3"),          amount("g_sj4"),
                amount("g_sj5"),           integer("g_zdkc"),        flag("g_tjsp"),
                nvarchar("g_sccs", 200),   nvarchar("g_bz", 200),    amount("g_kc"),
                amount("g_scjj"),          amount("g_cbj"),          integer("g_cgpl"),
                integer("g_xspl"),         integer("g_jgpl"),        integer("g_plpl"),
                flag("g_jy"),              integer("bl"),            varchar("g_sptm", 64),
                amount("g_pjjj"),          varchar("g_zbq", 64),     amount("g_dzll"),
                amount("g_hyj"),           amount("g_tj"),           flag("g_tjqx"),
                varchar("g_ks", 32),       varchar("g_js", 32),      flag("g_dxdz"),
                varchar("g_updatepos", 64), flag("g_iszp"),          amount("g_zpjf"),
                varchar("g_zpck", 8),      amount("g_clxs"),         nvarchar("g_yjlx", 64),
                nvarchar("g_tym", 64),     flag("g_sy"),             amount("g_tcje"),
                amount("g_bzq"),           integer("g_tclb"),        amount("g_tc"),
                flag("g_tssp"),            amount("g_tsjf"),         integer("gc_cid"),
                varchar("gc_sn", 16),      nvarchar("dw_name", 64),  nvarchar("gg_name", 64),
                nvarchar("color_name", 64), varchar("gg_jm", 64),    varchar("color_jm", 64),
                nvarchar("hj_name", 64),   varchar("ghs_sn", 8)},
               {QStringLiteral("g_sn"), QStringLiteral("g_sptm"), QStringLiteral("gc_cid")}};

    // The small dictionaries from here down to jxc_dept have no index, so every lookup of them
    // reads the whole table.
    t << Table{QStringLiteral("jxc_color"),
               {varchar("color_sn", 8), nvarchar("color_name", 64), varchar("color_jm", 64),
                varchar("color_date", 32), integer("color_click")},
               {}};
    t << Table{QStringLiteral("jxc_dw"), {varchar("dw_sn", 8), nvarchar("dw_name", 64)}, {}};
    t << Table{QStringLiteral("jxc_ggxh"), {varchar("gg_sn", 8), nvarchar("gg_name", 64)}, {}};
    // hj_flag is a one-character text, so fitColumn keeps only the first character of anything
    // written to it.
    t << Table{QStringLiteral("jxc_hjxx"),
               {varchar("hj_sn", 8), nvarchar("hj_name", 64), nvarchar("hj_wz", 32), varchar("hj_flag", 1)},
               {}};
    // de_name takes 16 characters, far fewer than the 64 of the other dictionary names, and
    // fitColumn cuts to that width.
    t << Table{QStringLiteral("jxc_dept"), {varchar("de_sn", 8), nvarchar("de_name", 16)}, {}};

    // ghs_note is a memo, so fitColumn leaves it whole. The supplier's type and zone are stored as
    // the names gt_name and z_name, with no code column.
    t << Table{QStringLiteral("jxc_ghsxx"),
               {varchar("ghs_sn", 8), nvarchar("ghs_name", 128), varchar("ghs_jm", 128),
                nvarchar("ghs_lxr", 32), varchar("ghs_tele", 64), nvarchar("ghs_address", 128),
                memo("ghs_note"), amount("ghs_lwje"), flag("ghs_default"), integer("ghs_pl"),
                flag("ghs_forbid"), nvarchar("gt_name", 32), nvarchar("z_name", 32)},
               {QStringLiteral("ghs_sn")}};
    // gt_default, like z_default and kt_default below, is a flag and so reads back through the
    // registered flag columns.
    t << Table{QStringLiteral("jxc_ghstype"),
               {varchar("gt_sn", 8), nvarchar("gt_name", 32), flag("gt_default")},
               {}};
    t << Table{QStringLiteral("jxc_zone"),
               {varchar("z_sn", 8), nvarchar("z_name", 32), varchar("z_jm", 32), flag("z_default")},
               {}};
    // Unlike suppliers, customers store their type both as kt_sn and as kt_name. The only index is
    // on kh_sn.
    t << Table{QStringLiteral("jxc_khxx"),
               {varchar("kh_sn", 8), nvarchar("kh_name", 128), varchar("kh_jm", 128),
                nvarchar("kh_lxr", 32), varchar("kh_tele", 64), nvarchar("kh_address", 128),
                memo("kh_note"), amount("kh_lwje"), flag("kh_default"), integer("kh_pl"),
                flag("kh_forbid"), varchar("kt_sn", 8), nvarchar("kt_name", 32), nvarchar("z_name", 32)},
               {QStringLiteral("kh_sn")}};
    t << Table{QStringLiteral("jxc_khtype"),
               {varchar("kt_sn", 8), nvarchar("kt_name", 32), flag("kt_default")},
               {}};

    // Only g_sn is indexed; pl_gsn, the second goods code of a row, is not.
    t << Table{QStringLiteral("jxc_plxx"),
               {varchar("g_sn", 32), varchar("pl_gsn", 32), amount("pl_sl"), nvarchar("pl_note", 200),
                nvarchar("a_name", 32)},
               {QStringLiteral("g_sn")}};
    // One composite index, ix_jxc_khbj_kh_sn_g_sn. It serves lookups by kh_sn alone or by kh_sn
    // with g_sn, but not by g_sn alone.
    t << Table{QStringLiteral("jxc_khbj"),
               {varchar("g_sn", 32), varchar("kh_sn", 8), amount("kb_dj"), varchar("kb_date", 32),
                nvarchar("kb_note", 32), nvarchar("a_name", 32)},
               {QStringLiteral("kh_sn,g_sn")}};
    // Each column has its own index, so a barcode can be found from its goods and the goods from
    // its barcode.
    t << Table{QStringLiteral("jxc_goodstm"), {varchar("g_sn", 32), varchar("g_sptm", 64)},
               {QStringLiteral("g_sn"), QStringLiteral("g_sptm")}};
    // This has the columns of jxc_goodstm plus a_name, but no index at all.
    t << Table{QStringLiteral("jxc_goodstmp"),
               {varchar("g_sn", 32), varchar("g_sptm", 64), nvarchar("a_name", 32)},
               {}};
    t << Table{QStringLiteral("jxc_goodsdw"), goodsUnitColumns(),
               {QStringLiteral("g_sn"), QStringLiteral("g_sptm")}};
    // The a_name column is appended to the temporary list goodsUnitColumns returns, making it the
    // 16th and last column.
    t << Table{QStringLiteral("jxc_goodsdwtmp"), goodsUnitColumns() << nvarchar("a_name", 32), {}};
    // Neither label table below has an index.
    t << Table{QStringLiteral("jxc_tm"), {varchar("g_sn", 32), amount("tm_sl")}, {}};
    // g_sn: the goods a label was expanded for (a barcode may be empty or shared).
    t << Table{QStringLiteral("jxc_txm"), {varchar("tm_code", 64), varchar("g_sn", 32)}, {}};
    // The caller merges these with the other families by table name.
    return t;
}

} // namespace schema
