#include "core/doctables.h"

DocTables docTablesOf(const QString &prefix)
{
    struct Kind { const char *prefix, *header, *lines, *status, *date; };
    static const Kind kinds[] = {
        {"CJ", "jxc_jhd", "jxc_jhsp", "j_status", "j_jhrq"},
        {"CT", "jxc_thd", "jxc_thsp", "th_status", "th_thrq"},
        {"XS", "jxc_lsxsd", "jxc_lsxssp", "ls_status", "ls_xsrq"},
        {"XT", "jxc_xsthd", "jxc_xsthsp", "th_status", "th_xsrq"},
        {"PD", "jxc_kcpd", "jxc_kcpdsp", "pd_status", "pd_rq"},
        {"SC", "jxc_scrkd", "jxc_scrksp", "sc_status", "sc_rq"},
        {"ST", "jxc_scrkd", "jxc_scrksp", "sc_status", "sc_rq"},
        {"LY", "jxc_bmlyd", "jxc_bmlysp", "ly_status", "ly_rq"},
        {"LT", "jxc_bmlyd", "jxc_bmlysp", "ly_status", "ly_rq"},
    };
    for (const Kind &k : kinds)
        if (prefix == QLatin1String(k.prefix))
            return {QString::fromLatin1(k.header), QString::fromLatin1(k.lines), QString::fromLatin1(k.status),
                    QString::fromLatin1(k.date)};
    return {};
}
