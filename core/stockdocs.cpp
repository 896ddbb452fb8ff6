/*
 * Maps each two-letter document prefix to its tables and column names through a fixed static list.
 * Lookups scan that list in order and hand back a pointer or reference into it, so the result
 * stays valid for the whole run. trading fills all fourteen names, while plain leaves the seven
 * trading-only ones empty.
 */
#include "core/stockdocs.h"

#include "core/dberror.h"

#include <QList>

namespace {

StockDocKind trading(const char *prefix, const char *header, const char *lines, const char *status,
                     const char *date, const char *checker, const char *chkrq, const char *due,
                     const char *paid, const char *jsfs, const char *note, const char *yhje,
                     const char *party, const char *partyKind)
{
    // The values fill the struct's members by position through aggregate initialisation, so the
    // order here must follow the declared order of the members.
    return {QString::fromLatin1(prefix), QString::fromLatin1(header), QString::fromLatin1(lines),
            QString::fromLatin1(status), QString::fromLatin1(date),   QString::fromLatin1(checker),
            QString::fromLatin1(chkrq),  QString::fromLatin1(due),    QString::fromLatin1(paid),
            QString::fromLatin1(jsfs),   QString::fromLatin1(note),   QString::fromLatin1(yhje),
            QString::fromLatin1(party),  QString::fromLatin1(partyKind)};
}

StockDocKind plain(const char *prefix, const char *header, const char *lines, const char *status,
                   const char *date, const char *checker, const char *chkrq)
{
    // The seven trading-only columns are passed as empty text for the non-trading kinds.
    return trading(prefix, header, lines, status, date, checker, chkrq, "", "", "", "", "", "", "");
}

const QList<StockDocKind> &kinds()
{
    // CT and XT pass an empty yhje, so that column can be empty even for a trading kind; SC/ST and
    // LY/LT share tables and columns and differ only in their prefix.
    static const QList<StockDocKind> k = {
        trading("CJ", "jxc_jhd", "jxc_jhsp", "j_status", "j_jhrq", "j_checker", "j_chkrq", "j_yfje",
                "j_sfje", "j_jsfs", "j_note", "j_yhje", "ghs_sn", "ghs"),
        trading("CT", "jxc_thd", "jxc_thsp", "th_status", "th_thrq", "th_checker", "th_chkrq", "th_yfje",
                "th_sfje", "th_jsfs", "th_note", "", "ghs_sn", "ghs"),
        trading("XS", "jxc_lsxsd", "jxc_lsxssp", "ls_status", "ls_xsrq", "ls_checker", "ls_chkrq", "ls_yfje",
                "ls_sfje", "ls_jsfs", "ls_note", "ls_yhje", "kh_sn", "kh"),
        trading("XT", "jxc_xsthd", "jxc_xsthsp", "th_status", "th_xsrq", "th_checker", "th_chkrq", "th_yfje",
                "th_sfje", "th_jsfs", "th_note", "", "kh_sn", "kh"),
        plain("SC", "jxc_scrkd", "jxc_scrksp", "sc_status", "sc_rq", "sc_checker", "sc_chkrq"),
        plain("ST", "jxc_scrkd", "jxc_scrksp", "sc_status", "sc_rq", "sc_checker", "sc_chkrq"),
        plain("LY", "jxc_bmlyd", "jxc_bmlysp", "ly_status", "ly_rq", "ly_checker", "ly_chkrq"),
        plain("LT", "jxc_bmlyd", "jxc_bmlysp", "ly_status", "ly_rq", "ly_checker", "ly_chkrq"),
        plain("PD", "jxc_kcpd", "jxc_kcpdsp", "pd_status", "pd_rq", "pd_checker", "pd_chkrq"),
    };
    return k;
}

} // namespace

const StockDocKind *stockDocKind(const QString &prefix)
{
    // A linear scan where the first match wins; an unknown prefix, or one in a different letter
    // case, gives nullptr.
    for (const StockDocKind &k : kinds())
        if (k.prefix == prefix)
            return &k;
    return nullptr;
}

const StockDocKind &stockDocKindOrThrow(const QString &prefix)
{
    if (const StockDocKind *k = stockDocKind(prefix))
        return *k;
    throw DbError(QStringLiteral("未知的单据类型：") + prefix);
}
