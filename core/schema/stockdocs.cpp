/*
 * Maps each stock-document prefix to its table and column names. A function-local static list of
 * nine kinds is built once from literals through kind(), and stockDocKindOrThrow scans it by
 * prefix, throwing DbError when nothing matches.
 */
#include "core/schema/stockdocs.h"

#include "core/database/dberror.h"

#include <QList>

namespace {

// Trailing arguments default to empty, so a kind passes only the columns it has: the SC row stops
// at "de_sn", leaving partyKind empty, and the PD row stops at the note.
StockDocKind kind(const char *prefix, const char *checker, const char *chkrq, const char *due = "",
                  const char *paid = "", const char *jsfs = "", const char *note = "", const char *yhje = "",
                  const char *party = "", const char *partyKind = "")
{
    StockDocKind k;
    // Fills the DocTables base part from docTablesOf(prefix) before the kind's own fields are set.
    static_cast<DocTables &>(k) = docTablesOf(QString::fromLatin1(prefix));
    k.prefix = QString::fromLatin1(prefix);
    k.checker = QString::fromLatin1(checker);
    k.chkrq = QString::fromLatin1(chkrq);
    k.due = QString::fromLatin1(due);
    k.paid = QString::fromLatin1(paid);
    k.jsfs = QString::fromLatin1(jsfs);
    k.note = QString::fromLatin1(note);
    k.yhje = QString::fromLatin1(yhje);
    k.party = QString::fromLatin1(party);
    k.partyKind = QString::fromLatin1(partyKind);
    return k;
}

const QList<StockDocKind> &kinds()
{
    // Initialised once, on the first call; the references handed out stay valid for the rest of
    // the run.
    static const QList<StockDocKind> k = {
        kind("CJ", "j_checker", "j_chkrq", "j_yfje", "j_sfje", "j_jsfs", "j_note", "j_yhje", "ghs_sn", "ghs"),
        kind("CT", "th_checker", "th_chkrq", "th_yfje", "th_sfje", "th_jsfs", "th_note", "", "ghs_sn", "ghs"),
        kind("XS", "ls_checker", "ls_chkrq", "ls_yfje", "ls_sfje", "ls_jsfs", "ls_note", "ls_yhje", "kh_sn", "kh"),
        kind("XT", "th_checker", "th_chkrq", "th_yfje", "th_sfje", "th_jsfs", "th_note", "", "kh_sn", "kh"),
        kind("SC", "sc_checker", "sc_chkrq", "", "", "", "sc_note", "", "de_sn"),
        kind("ST", "sc_checker", "sc_chkrq", "", "", "", "sc_note", "", "de_sn"),
        kind("LY", "ly_checker", "ly_chkrq", "", "", "", "ly_note", "", "de_sn"),
        kind("LT", "ly_checker", "ly_chkrq", "", "", "", "ly_note", "", "de_sn"),
        kind("PD", "pd_checker", "pd_chkrq", "", "", "", "pd_note"),
    };
    return k;
}

} // namespace

const StockDocKind &stockDocKindOrThrow(const QString &prefix)
{
    // The match is exact and case-sensitive: "cj" finds no kind and throws.
    for (const StockDocKind &k : kinds())
        if (k.prefix == prefix)
            return k;
    throw DbError(QStringLiteral("未知的单据类型：") + prefix);
}
