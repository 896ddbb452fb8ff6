// System tables: skins, operators, roles, company data, parameters, backup settings,
// operation log, daily tips and the spreadsheet import wizard's tables.

#include "core/schema/schema.h"

namespace schema {

QList<Table> systemTables()
{
    QList<Table> t;
    // jxc_skin gets one seeded row from seed::rowsOf, skin name "iMaginary" for a_name "admin".
    // That row matches the administrator seeded into jxc_admin.
    t << Table{QStringLiteral("jxc_skin"), {varchar("skin_name", 64), nvarchar("a_name", 32)}, {}};
    // a_pwd holds a salted password hash (the password text itself is never stored), which
    // needs more than the 32 characters of a plain password.
    t << Table{QStringLiteral("jxc_admin"),
               {varchar("a_sn", 8), nvarchar("a_name", 32), varchar("r_sn", 8), amount("a_zreoje"),
                varchar("a_pwd", 128), varchar("a_fdmc", 64)},
               {}};
    // Each of the seven varchar(64) columns after r_name is seeded for the administrator role with
    // a string of 32 '1' characters, which fits within the 64 limit.
    t << Table{QStringLiteral("jxc_role"),
               {varchar("r_sn", 8), nvarchar("r_name", 32), varchar("cggl", 64), varchar("xsgl", 64),
                varchar("kcgl", 64), varchar("wlzk", 64), varchar("tjgl", 64), varchar("rcgl", 64),
                varchar("qtcz", 64)},
               {}};
    // The seeded company row fills c_sn, c_name, c_jc and c_tele only, so c_address is absent from
    // that insert.
    t << Table{QStringLiteral("jxc_company"),
               {varchar("c_sn", 8), nvarchar("c_name", 32), nvarchar("c_jc", 32), varchar("c_tele", 32),
                nvarchar("c_address", 128)},
               {}};
    // seed::parameterRow builds the single row of this table from seed::xtcsDefaults. Every name
    // there must be a column here. The four entries it marks -1 (cs_ts, cs_employdate, cs_mchid,
    // cs_key) are the varchar columns here and start as empty text. cs_tax, an amount, starts from
    // the integer 0.
    t << Table{QStringLiteral("jxc_xtcs"),
               {integer("cs_cgdj"),     integer("cs_xsdj"),       flag("cs_xgdj"),
                flag("cs_kc"),          flag("cs_ysdh"),          flag("cs_spbh"),
                flag("cs_ct"),          flag("cs_xt"),            integer("cs_cgyh"),
                integer("cs_xsyh"),     flag("cs_shdj"),          flag("cs_shtc"),
                flag("cs_xjyh"),        integer("cs_cbjs"),       integer("cs_xsws"),
                flag("cs_zjews"),       flag("cs_pyjm"),          flag("cs_zjbj"),
                flag("cs_ys"),          flag("cs_huojia"),        flag("cs_chandi"),
                varchar("cs_ts", 64),   flag("cs_tx"),            flag("cs_mryt"),
                integer("cs_posfkws"),  flag("cs_posblur"),       flag("cs_poshooktoday"),
                flag("cs_barcode"),     flag("cs_barunique"),     flag("cs_zerocost"),
                flag("cs_possk"),       integer("cs_xsjgts"),     integer("cs_djsh"),
                flag("cs_employ"),      integer("cs_employts"),   varchar("cs_employdate", 20),
                flag("cs_wxzf"),        varchar("cs_mchid", 64),  varchar("cs_key", 64),
                flag("cs_kp"),          flag("cs_hs"),            amount("cs_tax"),
                flag("cs_sms"),         flag("cs_hcj"),           flag("cs_sprk"),
                flag("cs_spck"),        flag("cs_lsj"),           integer("cs_cgje"),
                integer("cs_xsje"),     flag("cs_fzdw"),          flag("cs_activate"),
                integer("cs_activatets"), integer("cs_djrq"),     flag("cs_djzddy"),
                integer("cs_djzddysl"), flag("cs_tmzdsc"),        integer("cs_tmscff"),
                flag("cs_posrq")},
               {}};
    // buildSeeds holds no jxc_backup entry, so rowsOf returns no rows for it and the table starts
    // empty.
    t << Table{QStringLiteral("jxc_backup"),
               {flag("back_auto"), integer("back_sj"), integer("back_days"), nvarchar("back_path", 200),
                flag("back_exit")},
               {}};
    // This is the only table here whose third list is not empty: it names log_time, which is
    // stored as varchar(32) text.
    t << Table{QStringLiteral("jxc_log"),
               {varchar("log_time", 32), nvarchar("a_name", 32), nvarchar("log_note", 200)},
               {QStringLiteral("log_time")}};
    // Seeded by seed::dailyTips with six rows. Each has mr_state "0", which fits the one-character
    // column, and mr_rq as text.
    t << Table{QStringLiteral("jxc_mryt"),
               {nvarchar("mr_ts", 200), varchar("mr_state", 1), varchar("mr_rq", 32)},
               {}};
    // Seeded by seed::importFieldMap with 34 rows. The field id z_name appears for both jxc_ghsxx
    // and jxc_khxx, so a row is told apart by i_fieldid together with i_tablename.
    t << Table{QStringLiteral("jxc_import"),
               {varchar("i_fieldid", 32), varchar("i_fieldname", 32), varchar("i_tablename", 32)},
               {}};
    // The wizard's work tables hold each operator's own run (a_name), so two operators
    // importing at the same time never see or empty each other's rows.
    t << Table{QStringLiteral("jxc_importchk"),
               {varchar("i_fieldid", 32), varchar("i_excelfield", 64), flag("i_sele"), integer("i_image"),
                nvarchar("a_name", 32)},
               {}};
    // Like jxc_importchk, this table has no seed entry and starts empty for every operator.
    t << Table{QStringLiteral("jxc_importdata"),
               {varchar("id_exceldata", 128), varchar("id_status", 64), flag("id_sele"), integer("id_image"),
                nvarchar("a_name", 32)},
               {}};
    // The list keeps the order in which the tables were appended.
    return t;
}

} // namespace schema
