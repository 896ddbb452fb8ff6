/*
 * Looks up the tables and columns of a document kind by its two-letter prefix, with a linear
 * search of a fixed list of kinds.
 */
#include "core/schema/doctables.h"

DocTables docTablesOf(const QString &prefix)
{
    struct Kind { const char *prefix, *header, *lines, *status, *date, *lineQty, *lineAmount, *flag; int flagValue; };
    // Pairs sharing tables (SC/ST, LY/LT) differ only in flagValue, 1 or -1; an empty string
    // becomes an empty column name, as PD's line amount and every unflagged kind's flag.
    static const Kind kinds[] = {
        {"CJ", "jxc_jhd", "jxc_jhsp", "j_status", "j_jhrq", "jh_zsl", "jh_zje", "", 0},
        {"CT", "jxc_thd", "jxc_thsp", "th_status", "th_thrq", "th_zsl", "th_zje", "", 0},
        {"XS", "jxc_lsxsd", "jxc_lsxssp", "ls_status", "ls_xsrq", "ls_zsl", "ls_zje", "", 0},
        {"XT", "jxc_xsthd", "jxc_xsthsp", "th_status", "th_xsrq", "th_zsl", "th_zje", "", 0},
        {"PD", "jxc_kcpd", "jxc_kcpdsp", "pd_status", "pd_rq", "pd_sl", "", "", 0},
        {"SC", "jxc_scrkd", "jxc_scrksp", "sc_status", "sc_rq", "sc_zsl", "sc_zje", "sc_flag", 1},
        {"ST", "jxc_scrkd", "jxc_scrksp", "sc_status", "sc_rq", "sc_zsl", "sc_zje", "sc_flag", -1},
        {"LY", "jxc_bmlyd", "jxc_bmlysp", "ly_status", "ly_rq", "ly_zsl", "ly_zje", "ly_flag", 1},
        {"LT", "jxc_bmlyd", "jxc_bmlysp", "ly_status", "ly_rq", "ly_zsl", "ly_zje", "ly_flag", -1},
    };
    // The match is exact and case-sensitive: "sc" finds nothing.
    for (const Kind &k : kinds)
        if (prefix == QLatin1String(k.prefix))
            return {QString::fromLatin1(k.header), QString::fromLatin1(k.lines), QString::fromLatin1(k.status),
                    QString::fromLatin1(k.date), QString::fromLatin1(k.lineQty), QString::fromLatin1(k.lineAmount),
                    QString::fromLatin1(k.flag), k.flagValue};
    // Unknown prefix: header is empty, so isValid() is false.
    return {};
}
