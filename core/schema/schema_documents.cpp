// The goods flow: header and line tables of every document kind, the stock ledger, the
// receivable/payable ledger with its registrations, the operators' basket, the payment
// log, the stock-summary work table and the year-end closing record.

#include "core/schema/schema.h"

namespace schema {

namespace {

// The one index every table from document() and header() starts with. The two ledgers below also
// list it beside the indexes they walk.
const QString kDjh = QStringLiteral("gl_djh");

// A header or line table: found by its document number.
Table document(const char *name, QList<Column> columns)
{
    // The only index given here is on gl_djh, and it is not checked against the column list. A
    // table built this way therefore needs a gl_djh column, or its create index statement names a
    // column the table lacks.
    return Table{QString::fromLatin1(name), std::move(columns), {kDjh}};
}

// A header table with a party (supplier, customer or department): found by its number and
// by its party too. The pickers list a party's goods through its own documents, and
// without this index each list read the headers of every party and every year.
Table header(const char *name, const char *party, QList<Column> columns)
{
    // The party index is appended after gl_djh, so createStatements issues it second. For jxc_jhd
    // that gives ix_jxc_jhd_gl_djh, then ix_jxc_jhd_ghs_sn.
    Table t = document(name, std::move(columns));
    t.indexes << QString::fromLatin1(party);
    return t;
}

} // namespace

// The order of this list decides only which descriptions exist: buildBusinessTables reorders every
// table by kCreateOrder. Two tables here end their first index with id: "g_sn,gl_kdrq,id" on
// jxc_goodslist and "k_type,k_ghskh,k_rq,id" on jxc_ysyfk. A walk in that order therefore breaks
// ties between equal dates by id from the index alone. indexStatement names these
// ix_jxc_goodslist_g_sn_gl_kdrq_id and ix_jxc_ysyfk_k_type_k_ghskh_k_rq_id.
QList<Table> documentTables()
{
    // Every column list below is in stored order. Rearranging one changes the column order of a
    // newly created table, and with it what columnNames reports after id.
    QList<Table> t;
    // Purchase receipts.
    t << header("jxc_jhd", "ghs_sn",
                {varchar("gl_djh", 16), varchar("ghs_sn", 8), varchar("ck_sn", 8), varchar("j_jhrq", 32),
                 amount("j_yfje"), amount("j_sfje"), varchar("u_sn", 8), nvarchar("j_note", 200),
                 nvarchar("a_name", 32), integer("j_status"), nvarchar("j_checker", 32),
                 varchar("j_chkrq", 16), amount("j_yhje"), amount("j_hkje"), integer("j_th"),
                 integer("j_jsfs")});
    // The lines of a receipt carry gl_djh as their only indexed column. A search of lines by g_sn,
    // g_sptm or id2 has no index here and reads the table.
    t << document("jxc_jhsp",
                  {varchar("gl_djh", 16), amount("jh_dj"), amount("jh_sl"), amount("jh_zje"),
                   varchar("g_sn", 32), amount("jh_zsl"), amount("g_zhxs"), integer("id2"),
                   nvarchar("dw_name", 64), varchar("g_sptm", 64), nvarchar("a_name", 32),
                   nvarchar("t_ph", 64), varchar("t_scrq", 16), memo("g_xlh")});
    // Purchase returns.
    t << header("jxc_thd", "ghs_sn",
                {varchar("gl_djh", 16), varchar("ghs_sn", 8), varchar("ck_sn", 8), varchar("th_thrq", 32),
                 amount("th_yfje"), amount("th_sfje"), amount("th_hkje"), varchar("u_sn", 8),
                 nvarchar("th_note", 200), integer("th_status"), nvarchar("th_checker", 32),
                 varchar("th_chkrq", 32), integer("th_jsfs"), nvarchar("a_name", 32), flag("th_qk")});
    // The same columns as jxc_jhsp in a different stored order, with the same single gl_djh index.
    // Code that reads columns by position cannot share a layout between the two.
    t << document("jxc_thsp",
                  {varchar("gl_djh", 16), varchar("g_sn", 32), amount("th_dj"), amount("th_sl"),
                   amount("th_zje"), nvarchar("a_name", 32), amount("th_zsl"), amount("g_zhxs"),
                   integer("id2"), nvarchar("dw_name", 64), varchar("g_sptm", 64), nvarchar("t_ph", 64),
                   varchar("t_scrq", 16), memo("g_xlh")});
    // Sales.
    t << header("jxc_lsxsd", "kh_sn",
                {varchar("gl_djh", 16), varchar("kh_sn", 8), varchar("ck_sn", 8), varchar("ls_xsrq", 32),
                 amount("ls_yfje"), amount("ls_sfje"), varchar("u_sn", 8), nvarchar("ls_note", 200),
                 integer("ls_status"), nvarchar("ls_checker", 32), varchar("ls_chkrq", 16),
                 varchar("ls_zftype", 32), varchar("ls_transactionid", 64), integer("ls_jsfs"),
                 nvarchar("a_name", 32), varchar("gl_djh2", 16), amount("ls_yhje"), amount("ls_hkje"),
                 integer("ls_th"), flag("ls_qk"), varchar("ls_fdmc", 32)});
    // The widest line table. It carries ghs_sn and gl_djh2 beside gl_djh, but only gl_djh is
    // indexed, so a lookup by the second number scans the table.
    t << document("jxc_lsxssp",
                  {varchar("gl_djh", 16), varchar("g_sn", 32), amount("ls_dj"), amount("ls_sl"),
                   amount("ls_zje"), nvarchar("a_name", 32), amount("ls_dzl"), integer("id2"),
                   amount("ls_zhje"), amount("ls_dhdj"), amount("ls_cbj"), amount("ls_zcb"),
                   amount("ls_zsl"), amount("g_zhxs"), nvarchar("dw_name", 64), varchar("g_sptm", 64),
                   integer("ls_dhbz"), varchar("ghs_sn", 8), varchar("gl_djh2", 16), nvarchar("t_ph", 64),
                   nvarchar("t_zp", 16), varchar("t_scrq", 16), varchar("ls_ygmc", 64), memo("g_xlh")});
    // Customer returns.
    t << header("jxc_xsthd", "kh_sn",
                {varchar("gl_djh", 16), varchar("kh_sn", 8), varchar("ck_sn", 8), varchar("th_xsrq", 32),
                 amount("th_yfje"), amount("th_sfje"), amount("th_hkje"), varchar("u_sn", 8),
                 nvarchar("th_note", 200), integer("th_status"), nvarchar("th_checker", 32),
                 varchar("th_chkrq", 32), integer("th_jsfs"), nvarchar("a_name", 32), flag("th_qk"),
                 varchar("th_zt", 32), varchar("th_fdmc", 50), amount("th_lr")});
    // The lines of a customer return mirror jxc_lsxssp's price and cost columns, without ghs_sn,
    // gl_djh2 or t_zp. Again only gl_djh is indexed.
    t << document("jxc_xsthsp",
                  {varchar("gl_djh", 16), varchar("g_sn", 32), amount("th_dj"), amount("th_sl"),
                   amount("th_zje"), nvarchar("a_name", 32), amount("th_dzl"), amount("th_zhje"),
                   amount("th_cbj"), amount("th_zcb"), amount("th_zsl"), amount("g_zhxs"), integer("id2"),
                   nvarchar("dw_name", 64), varchar("g_sptm", 64), nvarchar("t_ph", 64),
                   varchar("t_scrq", 16), memo("g_xlh")});
    // Production receipts and defective reworks.
    t << header("jxc_scrkd", "de_sn",
                {varchar("gl_djh", 16), varchar("ghs_sn", 8), varchar("de_sn", 8), varchar("ck_sn", 8),
                 varchar("sc_rq", 32), amount("sc_yfje"), amount("sc_sfje"), integer("sc_status"),
                 nvarchar("sc_checker", 32), varchar("sc_chkrq", 32), integer("sc_flag"),
                 varchar("u_sn", 8), nvarchar("sc_note", 200), nvarchar("a_name", 32),
                 varchar("sc_sn2", 16), amount("sc_yhje")});
    // sc_flag appears on both this table and its header jxc_scrkd. Both copies are plain integers,
    // and nothing in the schema ties them together.
    t << document("jxc_scrksp",
                  {varchar("gl_djh", 16), amount("sc_dj"), amount("sc_sl"), amount("sc_zje"),
                   integer("sc_flag"), varchar("g_sn", 32), amount("sc_zsl"), amount("g_zhxs"),
                   integer("id2"), nvarchar("dw_name", 64), varchar("g_sptm", 64), nvarchar("a_name", 32),
                   nvarchar("t_ph", 64), varchar("t_scrq", 16), memo("g_xlh")});
    // Department issues and returns.
    t << header("jxc_bmlyd", "de_sn",
                {varchar("gl_djh", 16), varchar("ck_sn", 8), varchar("de_sn", 8), varchar("ly_rq", 32),
                 amount("ly_sl"), amount("ly_zje"), nvarchar("ly_checker", 32), varchar("ly_chkrq", 32),
                 integer("ly_status"), varchar("u_sn", 8), nvarchar("ly_note", 200), integer("ly_flag"),
                 nvarchar("a_name", 32)});
    // ly_hhsl is the one amount in this file given precision 20 rather than the default 28.
    // dialect::amountType receives 20 for it.
    t << document("jxc_bmlysp",
                  {varchar("gl_djh", 16), varchar("g_sn", 32), amount("ly_sl"), amount("ly_hhsl", 20),
                   amount("ly_qxsl"), amount("ly_dj"), amount("ly_zje"), integer("ly_flag"), integer("id2"),
                   varchar("gl_djh2", 16), amount("ly_zsl"), amount("g_zhxs"), nvarchar("dw_name", 64),
                   varchar("g_sptm", 64), nvarchar("a_name", 32), nvarchar("t_ph", 64),
                   varchar("t_scrq", 16), memo("g_xlh")});
    // Stocktakings.
    t << document("jxc_kcpd",
                  {varchar("gl_djh", 16), amount("pd_sl"), amount("kc_sl"), varchar("pd_rq", 32),
                   integer("pd_status"), nvarchar("pd_note", 200), nvarchar("pd_checker", 32),
                   varchar("pd_chkrq", 32), nvarchar("a_name", 32)});
    // Both stocktaking tables are built with document(), not header(): neither has a party column,
    // and each is indexed by gl_djh alone.
    t << document("jxc_kcpdsp",
                  {varchar("gl_djh", 16), varchar("g_sn", 32), amount("pd_sl"), amount("kc_sl"),
                   nvarchar("a_name", 32)});

    // The stock ledger: the re-run walks one goods in date and id order; lists and
    // reports select by document number or by date.
    t << Table{QStringLiteral("jxc_goodslist"),
               {varchar("gl_flag", 8),     varchar("gl_djh", 16),      varchar("gl_kdrq", 32),
                varchar("g_sn", 32),       nvarchar("g_name", 64),     varchar("g_jm", 32),
                nvarchar("dw_name", 64),   amount("gl_dj"),            amount("gl_cbj"),
                amount("gl_zcb"),          amount("gl_sl"),            amount("gl_dzl"),
                amount("gl_zje"),          amount("gl_lr"),            amount("gl_qxsl"),
                amount("gl_kc"),           amount("gl_pjjj"),          amount("gl_kczje"),
                amount("gl_sqsl"),         amount("gl_sqje"),          nvarchar("gl_checker", 32),
                varchar("gl_chkrq", 32),   nvarchar("u_name", 32),     nvarchar("a_name", 32),
                varchar("ck_sn", 8),       nvarchar("ck_name", 64),    varchar("ghs_sn", 8),
                nvarchar("ghs_name", 128), nvarchar("gg_name", 64),    nvarchar("color_name", 64),
                amount("gl_sysl"),         integer("id2"),             varchar("gl_djh2", 16),
                varchar("gl_fdmc", 64),    nvarchar("gl_note", 200),   amount("gl_dqkc"),
                nvarchar("t_ph", 64),      nvarchar("t_zp", 16),       varchar("t_scrq", 16),
                memo("g_xlh"),             integer("gl_cbzt")},
               {QStringLiteral("g_sn,gl_kdrq,id"), kDjh, QStringLiteral("gl_kdrq")}};

    // The receivable/payable ledger: the balance re-run walks one party in date and id order.
    t << Table{QStringLiteral("jxc_ysyfk"),
               {varchar("gl_djh", 16), varchar("k_rq", 32), varchar("k_fkfs", 32), amount("k_yfje"),
                amount("k_sfje"), amount("k_qcje"), amount("k_yhje"), amount("k_ljje"), integer("k_flag"),
                varchar("k_type", 4), varchar("k_djlx", 4), nvarchar("k_djtxt", 16), varchar("gl_djh2", 16),
                nvarchar("k_note", 200), varchar("u_sn", 8), nvarchar("a_name", 32), varchar("k_ghskh", 8)},
               {QStringLiteral("k_type,k_ghskh,k_rq,id"), kDjh}};
    // These are the jxc_ysyfk columns with k_check, k_checker and k_chkrq added. Unlike the
    // ledger, this table has no party-and-date index, so k_ghskh is not indexed here.
    t << document("jxc_ysyfk_dj",
                  {varchar("gl_djh", 16), varchar("k_rq", 32), varchar("k_fkfs", 32), amount("k_yfje"),
                   amount("k_sfje"), amount("k_qcje"), amount("k_yhje"), amount("k_ljje"), integer("k_flag"),
                   varchar("k_type", 4), varchar("k_djlx", 4), nvarchar("k_djtxt", 16),
                   varchar("gl_djh2", 16), nvarchar("k_note", 200), flag("k_check"),
                   nvarchar("k_checker", 32), varchar("k_chkrq", 16), varchar("u_sn", 8),
                   nvarchar("a_name", 32), varchar("k_ghskh", 8)});

    // The operators' basket, read per operator.
    t << Table{QStringLiteral("jxc_tempspxf"),
               {varchar("g_sn", 32), amount("ts_dj"), amount("ts_cbj"), amount("ts_zcb"), amount("ts_sl"),
                amount("ts_zje"), nvarchar("a_name", 32), amount("ts_dzl"), varchar("t_jhrq", 16),
                amount("ts_zsl"), amount("g_zhxs"), nvarchar("dw_name", 64), varchar("g_sptm", 64),
                amount("ts_zhdj"), nvarchar("ts_note", 200), varchar("ghs_sn", 8), nvarchar("t_ph", 64),
                nvarchar("t_zp", 16), varchar("t_scrq", 16), varchar("hy_sn", 8), memo("g_xlh")},
               {QStringLiteral("a_name")}};
    // Widths are fixed here, so fitColumn cuts err_msg to 32 characters and mch_create_ip to 16
    // before they are written.
    t << document("jxc_wxfk",
                  {varchar("gl_djh", 16), varchar("auth_code", 32), varchar("out_trade_no", 32),
                   amount("total_fee"), amount("refund_fee"), varchar("mch_create_ip", 16),
                   varchar("service", 64), varchar("out_refund_no", 32), varchar("err_code", 32),
                   nvarchar("err_msg", 32), varchar("refund_id", 64), varchar("trade_type", 32),
                   varchar("transaction_id", 64), varchar("out_transaction_id", 64), varchar("mch_id", 32),
                   varchar("time_end", 32), varchar("wx_flag", 4), varchar("wx_time", 32),
                   nvarchar("a_name", 32)});
    // Indexed on a_name alone, like the basket, so rows are read per operator rather than per
    // goods.
    t << Table{QStringLiteral("jxc_jxchz"),
               {varchar("g_sn", 32), amount("hz_kc"), amount("hz_kczje"), amount("hz_rksl"),
                amount("hz_rkzje"), amount("hz_cksl"), amount("hz_ckzje"), amount("hz_glkc"),
                amount("hz_glkczje"), nvarchar("a_name", 32)},
               {QStringLiteral("a_name")}};
    // An empty index list makes createStatements return only the create table statement. nj_year
    // takes at most 4 characters.
    t << Table{QStringLiteral("jxc_nj"),
               {varchar("nj_jsrq", 16), varchar("nj_year", 4), nvarchar("nj_xm", 32), integer("nj_ds"),
                amount("nj_sl"), amount("nj_je")},
               {}};
    // Returned by value; buildBusinessTables copies each table into its own ordered list.
    return t;
}

} // namespace schema
