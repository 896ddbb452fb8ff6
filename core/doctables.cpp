/*
 * Maps a document number's two-letter prefix to its header and line tables and to its status, date
 * and base-unit quantity columns, by a linear search over a fixed table.
 */
#include "core/doctables.h"

DocTables docTablesOf(const QString &prefix)
{
    // Prefixes are compared exactly, so a lower-case prefix matches nothing.
    struct Kind { const char *prefix, *header, *lines, *status, *date, *lineQty; };
    static const Kind kinds[] = {
        {"CJ", "jxc_jhd", "jxc_jhsp", "j_status", "j_jhrq", "jh_zsl"},
        {"CT", "jxc_thd", "jxc_thsp", "th_status", "th_thrq", "th_zsl"},
        {"XS", "jxc_lsxsd", "jxc_lsxssp", "ls_status", "ls_xsrq", "ls_zsl"},
        {"XT", "jxc_xsthd", "jxc_xsthsp", "th_status", "th_xsrq", "th_zsl"},
        {"PD", "jxc_kcpd", "jxc_kcpdsp", "pd_status", "pd_rq", "pd_sl"},
        {"SC", "jxc_scrkd", "jxc_scrksp", "sc_status", "sc_rq", "sc_zsl"},
        {"ST", "jxc_scrkd", "jxc_scrksp", "sc_status", "sc_rq", "sc_zsl"},
        {"LY", "jxc_bmlyd", "jxc_bmlysp", "ly_status", "ly_rq", "ly_zsl"},
        {"LT", "jxc_bmlyd", "jxc_bmlysp", "ly_status", "ly_rq", "ly_zsl"},
    };
    for (const Kind &k : kinds)
        if (prefix == QLatin1String(k.prefix))
            return {QString::fromLatin1(k.header), QString::fromLatin1(k.lines), QString::fromLatin1(k.status),
                    QString::fromLatin1(k.date), QString::fromLatin1(k.lineQty)};
    // With no match, every field is empty, and isValid then reports false.
    return {};
}
