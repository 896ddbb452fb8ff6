#include "shell/yearend.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/transaction.h"
#include "core/posting/balance.h"
#include "core/posting/ledger.h"
#include "core/posting/postinglocks.h"
#include "core/schema/stockdocs.h"
#include "core/session/session.h"
#include "platform/system/seams.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <optional>

namespace yearend {

namespace {

// One summary row: the documents of a kind (a prefix where two kinds share their tables),
// its amount column with its sign and its quantity column, on the lines or, for the
// stocktaking, on the header. The four returns store their headers negative and their
// quantities positive; negated, their amounts read positive beside their quantities.
struct SummaryKind {
    const char *name;
    const char *prefix;
    bool sharedTables;
    const char *amount;
    int sign;
    const char *quantity;
    bool quantityOnHeader;
};

const SummaryKind kSummary[] = {
    {"采购进货单", "CJ", false, "j_yfje", 1, "jh_sl", false},
    {"采购退货单", "CT", false, "th_yfje", -1, "th_sl", false},
    {"商品销售单", "XS", false, "ls_yfje", 1, "ls_sl", false},
    {"顾客退货单", "XT", false, "th_yfje", -1, "th_sl", false},
    {"库存盘点单", "PD", false, "kc_sl", 1, "pd_sl", true},
    {"部门领用单", "LY", true, "ly_zje", 1, "ly_sl", false},
    {"部门退回单", "LT", true, "ly_zje", -1, "ly_sl", false},
    {"生产入库单", "SC", true, "sc_yfje", 1, "sc_sl", false},
    {"生产退库单", "ST", true, "sc_yfje", -1, "sc_sl", false},
};

// The document tables, once each (issues and returns, receipts and reworks together),
// in the order they are removed.
const char *const kRemovalKinds[] = {"CJ", "CT", "XS", "XT", "PD", "LY", "SC"};

const QString kDiscountGoods = QStringLiteral("00000000");
// The opening rows one statement inserts.
constexpr qsizetype kOpeningsPerStatement = 500;
// Documents audited up to the year that must stay (see the header), for the statements
// below. A work table of the connection, made and dropped inside the transaction.
const QString kKeep = QStringLiteral("njkeep");
// Documents audited up to the year (the candidates of the walk below), and the ledgers'
// rows of no document up to the year that stay: work tables of the same kind.
const QString kCandidates = QStringLiteral("njcand");
const QString kStrayStaying = QStringLiteral("njstray");
const QString kRegistrations = QStringLiteral("dj");

// A document is named by its kind and number: older books and edited backups may hold two
// documents of one number (of two kinds, of two years, or a pending draft of another
// operator beside an audited one), and a closing removes only the one it closed. Its
// ledger rows carry the kind (the stock ledger's gl_flag in small letters, the party
// ledger's k_djlx as the registrations and the audits write it); its header is found by
// id, and its lines as every window finds them: by number and operator.

// The kind of a header of the table t (alias b), as the party ledger names it: the prefix,
// or for tables two kinds share, the one its flag gives.
QString headerKind(const StockDocKind &t, const QString &prefix)
{
    if (t.flag.isEmpty())
        return QLatin1Char('\'') + prefix + QLatin1Char('\'');
    const QString other = prefix == QLatin1String("LY") ? QStringLiteral("LT") : QStringLiteral("ST");
    return QStringLiteral("case when b.") + t.flag + QStringLiteral("=-1 then '") + other + QStringLiteral("' else '") +
           prefix + QStringLiteral("' end");
}
// The lines (alias a) of the header (alias b).
const QString kLinesOfHeader = QStringLiteral("a.gl_djh=b.gl_djh and coalesce(a.a_name,'')=coalesce(b.a_name,'')");

// A ledger row as the hold-back walk needs it.
struct LedgerRow {
    QString group;     // goods number, or party kind + party code
    QString number;    // document kind and number ("CJ:CJ16…"); empty for a row of no document
    QString date;      // only for a row of no document (empty otherwise)
    qint64 id;
    bool goods = false;       // a row of the goods ledger (else of the party ledger)
    bool candidate = false;   // of a document audited up to the year
    double kc, pjjj, kczje;   // running values after the row (the goods ledger)
    bool statesCost = false;  // the goods ledger: the row states a cost (ledger.h)
    bool costBearing = false; // the goods ledger: a receipt, return, production or rework
    bool opening = false;     // the goods ledger: an opening row (of the goods forms or a closing)
};

// A ledger as the closing reads it: the stock ledger per goods, or the receivable and
// payable ledger per party kind and code. A group (one goods, one party) is named by its key
// columns' values joined by ':' (a party: kind:code).
struct LedgerKind {
    bool goods;
    QString table, date;
    QString kind;     // the column of a row's document kind
    QString candidateKind;   // the candidates' column it matches
    QStringList keys;
    QString values;   // the running values, as kc, pjjj, kczje (a party's balance as kc); of
                      // this table alone, so they need no table name
    QString cost;     // statesCost + 2 * costBearing (ledger.h); 0 for a party
};
const LedgerKind &goodsLedger()
{
    static const LedgerKind k{true,
                              QStringLiteral("jxc_goodslist"),
                              QStringLiteral("gl_kdrq"),
                              QStringLiteral("gl_flag"),
                              QStringLiteral("gf"),
                              {QStringLiteral("g_sn")},
                              QStringLiteral("gl_kc,gl_pjjj,gl_kczje"),
                              QStringLiteral("case when ") + ledger::statesCostCondition() +
                                  QStringLiteral(" then 1 else 0 end+case when ") + ledger::costBearingCondition() +
                                  QStringLiteral(" then 2 else 0 end")};
    return k;
}
const LedgerKind &partyLedger()
{
    static const LedgerKind k{false,
                              QStringLiteral("jxc_ysyfk"),
                              QStringLiteral("k_rq"),
                              QStringLiteral("k_djlx"),
                              QStringLiteral("dk"),
                              {QStringLiteral("k_type"), QStringLiteral("k_ghskh")},
                              QStringLiteral("k_ljje,0,0"),
                              QStringLiteral("0")};
    return k;
}

// A document's name in the walk: its kind (in capitals, as the party ledger writes it) and
// number; empty for a row of no document.
QString documentKey(const QString &kind, const QString &number)
{
    return number.isEmpty() ? QString() : kind.toUpper() + QLatin1Char(':') + number;
}
// A ledger row (alias l) of a candidate (alias c).
QString rowOfCandidate(const LedgerKind &k, const QString &row)
{
    return QStringLiteral("c.gl_djh=") + row + QStringLiteral(".gl_djh and c.") + k.candidateKind + QLatin1Char('=') +
           row + QLatin1Char('.') + k.kind;
}

// The rows up to bound of the groups named (each a key, its columns' values), group after
// group, each in ledger order, read whole into typed columns: a few statements for any
// number of groups, as many as a statement carries. The date is given only for a row of
// no document, the one kind whose date the walk looks at.
QVector<LedgerRow> readLedger(const LedgerKind &k, const QList<QStringList> &keys, const QString &bound)
{
    QStringList columns, types;
    QString join, order;
    for (int i = 0; i < k.keys.size(); ++i) {
        columns << QStringLiteral("k%1").arg(i);
        types << dialect::memoType();
        join += (i ? QStringLiteral(" and ") : QString()) + k.table + QLatin1Char('.') + k.keys[i] +
                QStringLiteral("=w.k%1").arg(i);
        order += k.table + QLatin1Char('.') + k.keys[i] + QLatin1Char(',');
    }
    QVector<LedgerRow> rows;
    const qsizetype perStatement = dialect::isPg() ? std::max<qsizetype>(keys.size(), 1)
                                                   : db::rowsPerStatement(k.keys.size(), kOpeningsPerStatement);
    for (qsizetype at = 0; at < keys.size(); at += perStatement) {
        db::Params params;
        for (const QStringList &key : keys.mid(at, perStatement))
            for (int i = 0; i < k.keys.size(); ++i)
                params << key.value(i);
        const QString sql =
            QStringLiteral("with ") + db::columnsTable(QStringLiteral("w"), columns, types, &params) +
            QStringLiteral(" select ") + order + QStringLiteral("coalesce(gl_djh,''),case when coalesce(gl_djh,'')='' then coalesce(") +
            k.date + QStringLiteral(",'') else '' end,id,") + k.values + QLatin1Char(',') + k.cost +
            QStringLiteral(",case when exists (select 1 from ") + kCandidates + QStringLiteral(" c where ") +
            rowOfCandidate(k, k.table) + QStringLiteral(") then 1 else 0 end,") + k.kind + QStringLiteral(" from ") +
            k.table + QStringLiteral(" join w on ") + join +
            QStringLiteral(" where ") + k.date + QStringLiteral("<=? order by ") + order + k.date + QStringLiteral(",id");
        params << bound;
        const RowSet rs = db::readRows(sql, params);
        const int n = int(k.keys.size());
        rows.reserve(rows.size() + rs.rowCount());
        for (int i = 0; i < rs.rowCount(); ++i) {
            QStringList key;
            for (int c = 0; c < n; ++c)
                key << rs.value(i, c).toString();
            LedgerRow r;
            r.group = key.join(QLatin1Char(':'));
            r.goods = k.goods;
            r.number = documentKey(rs.value(i, n + 8).toString(), rs.value(i, n).toString());
            r.opening = k.goods && rs.value(i, n + 8).toString() == QLatin1String("qc");
            r.date = rs.value(i, n + 1).toString();
            r.id = rs.value(i, n + 2).toLongLong();
            r.kc = rs.value(i, n + 3).toDouble();
            r.pjjj = rs.value(i, n + 4).toDouble();
            r.kczje = rs.value(i, n + 5).toDouble();
            const int cost = rs.value(i, n + 6).toInt();
            r.statesCost = cost & 1;
            r.costBearing = cost & 2;
            r.candidate = rs.value(i, n + 7).toInt() == 1;
            rows.append(std::move(r));
        }
    }
    return rows;
}

// A group as one grouped statement sees its rows up to the last that may go, before
// anything is held back.
struct Group {
    QStringList key;
    bool walked = false;            // its rows are read for the walk (below)
    bool stated = false;            // a removable row states a cost
    bool documents = false;         // the goods ledger: a removable row is other than an opening row
    std::optional<LedgerRow> last;  // the last removable row
};

// Most groups hold nothing back: every row that goes comes before every row that stays,
// and (goods) a row that goes states its cost, or none bears one. Their opening row is
// their last removable row, which one grouped statement finds for all of them; only the
// others, and those a document held back elsewhere reaches, are read row by row for the
// walk. Groups whose first staying row shares its date with the last removable one are
// walked too: the date alone cannot order them. bound: the last date read
// (lastRemovableDate); the discount goods are left out (nothing of theirs carries over).
QMap<QString, Group> groupLedger(const LedgerKind &k, const QString &year, const QString &bound)
{
    QString keys, inner, join;
    for (const QString &c : k.keys) {
        keys += QStringLiteral("a.") + c + QLatin1Char(',');
        inner += QStringLiteral("l.") + c + QStringLiteral(" as ") + c + QLatin1Char(',');
        join += QStringLiteral("l.") + c + QStringLiteral("=a.") + c + QStringLiteral(" and ");
    }
    const QString removable = QStringLiteral("case when coalesce(l.gl_djh,'')='' then (case when substr(coalesce(l.") +
                              k.date +
                              QStringLiteral(",''),1,4)<=? then 1 else 0 end) when c.gl_djh is not null then 1 else 0 end");
    const QString cost = k.goods ? QStringLiteral(",case when ") + ledger::statesCostCondition() +
                                       QStringLiteral(" then 1 else 0 end as st,case when ") +
                                       ledger::costBearingCondition() + QStringLiteral(" then 1 else 0 end as cb")
                                 : QStringLiteral(",0 as st,0 as cb");
    db::Params params{year};
    QString where = QStringLiteral("l.") + k.date + QStringLiteral("<=?");
    if (k.goods) {
        where += QStringLiteral(" and l.g_sn<>?");
        params << kDiscountGoods;
    }
    params.insert(1, bound);
    // The rows dated as the last removable one are found among those up to it, whatever
    // the years after it hold (a.lr is never later).
    params << bound;
    // The rows dated as the last removable one come in ledger order: the last of them is
    // the opening row of a group that walks nothing.
    const RowSet rs = db::readRows(
        QStringLiteral("select ") + keys +
            QStringLiteral("case when a.fs<=a.lr or (a.st=0 and a.cb=1) then 1 else 0 end,a.lr,a.st,l.id,") + k.values +
            QStringLiteral(",a.dc,a.rc from (select ") + k.keys.join(QLatin1Char(',')) +
            QStringLiteral(",min(case when r=0 then d end) as fs,max(case when r=1 then d end) as lr,max(r*st) as st,"
                           "max(r*cb) as cb,max(r*dc) as dc,sum(r) as rc from (select ") +
            inner + QStringLiteral("l.") + k.date + QStringLiteral(" as d,") + removable + QStringLiteral(" as r") + cost +
            (k.goods ? QStringLiteral(",case when l.gl_flag='qc' then 0 else 1 end as dc") : QStringLiteral(",0 as dc")) +
            QStringLiteral(" from ") + k.table + QStringLiteral(" l left join ") + kCandidates +
            QStringLiteral(" c on ") + rowOfCandidate(k, QStringLiteral("l")) + QStringLiteral(" where ") + where + QStringLiteral(") x group by ") +
            k.keys.join(QLatin1Char(',')) + QStringLiteral(") a left join ") + k.table + QStringLiteral(" l on ") + join +
            QStringLiteral("l.") + k.date + QStringLiteral("=a.lr and l.") + k.date +
            QStringLiteral("<=? order by ") + keys + QStringLiteral("l.id"),
        params);
    const int n = int(k.keys.size());
    QMap<QString, Group> groups;
    for (int i = 0; i < rs.rowCount(); ++i) {
        QStringList key;
        for (int c = 0; c < n; ++c)
            key << rs.value(i, c).toString();
        const QString name = key.join(QLatin1Char(':'));
        Group &group = groups[name];
        group.key = key;
        if (rs.value(i, n + 1).isNull())
            continue;   // nothing goes: no opening row, nothing to hold back
        group.walked = rs.value(i, n).toInt() == 1;
        group.stated = rs.value(i, n + 2).toInt() == 1;
        group.documents = rs.value(i, n + 7).toInt() == 1;
        // Goods with opening rows alone to remove keep them (see keepOpeningsAlone): a
        // single such row by its id, more only through the walk.
        if (k.goods && !group.documents && rs.value(i, n + 8).toLongLong() > 1)
            group.walked = true;
        if (group.walked)
            continue;
        LedgerRow r;
        r.group = name;
        r.goods = k.goods;
        r.id = rs.value(i, n + 3).toLongLong();
        r.kc = rs.value(i, n + 4).toDouble();
        r.pjjj = rs.value(i, n + 5).toDouble();
        r.kczje = rs.value(i, n + 6).toDouble();
        group.last = r;   // the rows come in id order: the last one stays
    }
    return groups;
}

// The date of the last row of the ledger a closing of the year may remove: a row of no
// document dated up to the year's end, or a row of a document audited up to it, whatever
// its own date. Such a document dated after the year is found from the candidates, each
// looked up by number, so the statement reads what the closing removes and none of the
// ledger of the years after it.
QString lastRemovableDate(const LedgerKind &k, const QString &year)
{
    const QString nextYear = QString::number(year.toInt() + 1);
    const RowSet r = db::readRows(QStringLiteral("select (select max(") + k.date + QStringLiteral(") from ") + k.table +
                                      QStringLiteral(" where ") + k.date + QStringLiteral("<?),(select max(l.") + k.date +
                                      QStringLiteral(") from ") + kCandidates + QStringLiteral(" c cross join ") +
                                      k.table + QStringLiteral(" l where ") + rowOfCandidate(k, QStringLiteral("l")) +
                                      QStringLiteral(" and l.") + k.date +
                                      QStringLiteral(">=?)"),
                                  {nextYear, nextYear});
    const QString inYear = r.value(0, 0).toString(), after = r.value(0, 1).toString();
    return after > inYear ? after : inYear;
}

// A ledger's groups, and the rows of those the walk reads, each group's rows together.
struct LedgerRead {
    const LedgerKind &kind;
    QString bound;
    QMap<QString, Group> groups;
    QVector<LedgerRow> rows;

    LedgerRead(const LedgerKind &k, const QString &year)
        : kind(k), bound(lastRemovableDate(k, year)), groups(groupLedger(k, year, bound))
    {
        QList<QStringList> walked;
        for (auto it = groups.cbegin(); it != groups.cend(); ++it)
            if (it->walked)
                walked << it->key;
        rows += readLedger(kind, walked, bound);
    }
    // The groups the documents held back have rows in that were not walked yet are read;
    // true when any was.
    bool reach(const QStringList &documents)
    {
        QList<QStringList> fresh;
        const QSet<QString> named(documents.cbegin(), documents.cend());
        const qsizetype perStatement = db::rowsPerStatement(1, kOpeningsPerStatement);
        for (qsizetype at = 0; at < documents.size(); at += perStatement) {
            db::Params params;
            for (const QString &d : documents.mid(at, perStatement))
                params << d.mid(d.indexOf(QLatin1Char(':')) + 1);
            const RowSet rs = db::readRows(QStringLiteral("select distinct ") + kind.keys.join(QLatin1Char(',')) +
                                               QLatin1Char(',') + kind.kind + QStringLiteral(",gl_djh from ") + kind.table +
                                               QStringLiteral(" where gl_djh in (") + db::inList(&params) + QLatin1Char(')'),
                                           params);
            const int n = int(kind.keys.size());
            for (int i = 0; i < rs.rowCount(); ++i) {
                // Only the rows of the documents named, not of another kind's under the number.
                if (!named.contains(documentKey(rs.value(i, n).toString(), rs.value(i, n + 1).toString())))
                    continue;
                QStringList key;
                for (int c = 0; c < n; ++c)
                    key << rs.value(i, c).toString();
                const auto group = groups.find(key.join(QLatin1Char(':')));
                if (group == groups.end() || group->walked)
                    continue;
                group->walked = true;
                fresh << group->key;
            }
        }
        rows += readLedger(kind, fresh, bound);
        return !fresh.isEmpty();
    }
};

// A department return and an issue it returns, each with whether it was audited up to
// the year.
struct ReturnOfIssue {
    QString returned, issue;
    bool returnIsCandidate, issueIsCandidate;
};

struct Walk {
    QString year;
    QSet<QString> held;   // documents audited up to the year that stay
    // Rows of no document up to the year that stay, by ledger and id (the two ledgers'
    // ids overlap).
    QSet<std::pair<bool, qint64>> strayStaying;

    bool removable(const LedgerRow &r) const
    {
        if (!r.number.isEmpty())
            return r.candidate && !held.contains(r.number);
        return r.date.left(4) <= year && !strayStaying.contains({r.goods, r.id});
    }
    // Rows sorted by group, then ledger order. A removable row after a row that stays holds
    // its document back. True when anything changed.
    bool holdBack(const QVector<LedgerRow> &rows)
    {
        bool changed = false;
        bool staying = false;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const LedgerRow &r = rows[i];
            if (i == 0 || r.group != rows[i - 1].group)
                staying = false;
            if (!removable(r)) {
                staying = true;
            } else if (staying) {
                if (r.number.isEmpty())
                    strayStaying.insert({r.goods, r.id});
                else
                    held.insert(r.number);
                changed = true;
            }
        }
        return changed;
    }
    // Goods whose cost no removable row states keep their rows (and so their documents)
    // when a receipt, return, production or rework is among them: their figures hang on
    // the cost a later row will state, in a way an opening row cannot carry. (Without such
    // rows the opening row carries them: ledger.h, not stated.) True when anything changed.
    bool holdUnstated(const QVector<LedgerRow> &rows)
    {
        bool changed = false;
        for (qsizetype first = 0; first < rows.size();) {
            qsizetype end = first;
            bool stated = false, costBearing = false;
            for (; end < rows.size() && rows[end].group == rows[first].group; ++end)
                if (removable(rows[end])) {
                    stated = stated || rows[end].statesCost;
                    costBearing = costBearing || rows[end].costBearing;
                }
            if (!stated && costBearing)
                for (qsizetype i = first; i < end; ++i)
                    if (removable(rows[i])) {
                        if (rows[i].number.isEmpty())
                            strayStaying.insert({rows[i].goods, rows[i].id});
                        else
                            held.insert(rows[i].number);
                        changed = true;
                    }
            first = end;
        }
        return changed;
    }
    // A department return and the issue it returns go or stay together: the return's
    // audit and its cancel move the returned quantity of the issue line, and check it
    // against what was issued, so a return left without its issue could neither post nor
    // be bounded as it would without the closing. True when anything changed.
    bool holdReturnsWithIssues(const QVector<ReturnOfIssue> &returnAndIssue)
    {
        bool changed = false;
        for (const ReturnOfIssue &p : returnAndIssue) {
            const bool returnGoes = p.returnIsCandidate && !held.contains(p.returned);
            const bool issueGoes = p.issueIsCandidate && !held.contains(p.issue);
            if (returnGoes != issueGoes) {
                held.insert(returnGoes ? p.returned : p.issue);
                changed = true;
            }
        }
        return changed;
    }
    // Goods of which nothing but opening rows would go keep them: the closing carries
    // documents over, and such goods' opening stock stays what the goods forms entered
    // (or an earlier closing carried over), open to their edits as it was before.
    void keepOpeningsAlone(const QVector<LedgerRow> &rows)
    {
        for (qsizetype first = 0; first < rows.size();) {
            qsizetype end = first;
            bool documents = false;
            for (; end < rows.size() && rows[end].group == rows[first].group; ++end)
                documents = documents || (!rows[end].opening && removable(rows[end]));
            if (!documents)
                for (qsizetype i = first; i < end; ++i)
                    if (rows[i].goods && removable(rows[i]))
                        strayStaying.insert({true, rows[i].id});
            first = end;
        }
    }
    // The groups of which a removable row states a cost.
    QSet<QString> stated(const QVector<LedgerRow> &rows) const
    {
        QSet<QString> groups;
        for (const LedgerRow &r : rows)
            if (r.statesCost && !groups.contains(r.group) && removable(r))
                groups.insert(r.group);
        return groups;
    }
    // Per group, the last removable row (all of them come before every row that stays).
    QMap<QString, LedgerRow> lastRemoved(const QVector<LedgerRow> &rows) const
    {
        QMap<QString, LedgerRow> last;
        const LedgerRow *found = nullptr;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (removable(rows[i]))
                found = &rows[i];
            if (found && (i + 1 == rows.size() || rows[i + 1].group != rows[i].group)) {
                last.insert(found->group, *found);
                found = nullptr;
            }
        }
        return last;
    }
};

// Each department return with an issue it returns (by the issue line its lines point at).
QVector<ReturnOfIssue> returnsOfIssues()
{
    QVector<ReturnOfIssue> pairs;
    // Each side by its lines' number, kind and operator: the document those lines belong to.
    auto candidate = [](const QString &side) {
        return QStringLiteral("case when exists (select 1 from ") + kCandidates + QStringLiteral(" c where c.gl_djh=p.") +
               side + QStringLiteral(" and c.dk=p.") + side + QStringLiteral("k and c.op=p.") + side +
               QStringLiteral("o) then 1 else 0 end");
    };
    auto kind = [](const QString &side) {
        return QStringLiteral("case when ") + side + QStringLiteral(".ly_flag=-1 then 'LT' else 'LY' end");
    };
    QSqlQuery it = db::openSelect(
        QStringLiteral("select p.r,p.rk,p.i,p.ik,") + candidate(QStringLiteral("r")) + QLatin1Char(',') +
        candidate(QStringLiteral("i")) + QStringLiteral(" from (select distinct r.gl_djh as r,") + kind(QStringLiteral("r")) +
        QStringLiteral(" as rk,coalesce(r.a_name,'') as ro,i.gl_djh as i,") + kind(QStringLiteral("i")) +
        QStringLiteral(" as ik,coalesce(i.a_name,'') as io from jxc_bmlysp r,jxc_bmlysp i where i.id=r.id2) p "
                       "where p.r<>p.i or p.rk<>p.ik"));
    while (it.next())
        pairs.append({documentKey(it.value(1).toString(), it.value(0).toString()),
                      documentKey(it.value(3).toString(), it.value(2).toString()), it.value(4).toInt() == 1,
                      it.value(5).toInt() == 1});
    db::checkRows(it);
    return pairs;
}

QString partyOpeningText(const QString &kind)
{
    return kind == QLatin1String("kh") ? QStringLiteral("期初应收") : QStringLiteral("期初应付");
}

// Opening rows, given as the rows of a table v (columns of the types given), inserted by
// one insert-select over v: on the server all of them at once, on SQLite a few hundred
// rows at a time; trailing: the values of the select's own placeholders after v's.
void insertFromValues(const QVector<db::Params> &rows, const QStringList &columns, const QStringList &types,
                      const QString &insertSelect, const db::Params &trailing)
{
    const qsizetype perStatement = dialect::isPg() ? std::max<qsizetype>(rows.size(), 1)
                                                   : db::rowsPerStatement(columns.size(), kOpeningsPerStatement);
    // Chunks of one size share one text: prepared once.
    std::optional<db::Statement> insert;
    QString text;
    for (qsizetype at = 0; at < rows.size(); at += perStatement) {
        db::Params values;
        for (qsizetype i = at; i < std::min(rows.size(), at + perStatement); ++i)
            values << rows[i];
        const QString sql =
            QStringLiteral("with ") + db::columnsTable(QStringLiteral("v"), columns, types, &values) + QLatin1Char(' ') +
            insertSelect;
        values << trailing;
        if (sql != text) {
            insert.reset();
            insert.emplace(sql);
            text = sql;
        }
        insert->exec(values);
    }
}

// The kinds of documents the closing removes are the candidates left once those held back
// are dropped.
void writeSummary(const QString &year)
{
    for (const SummaryKind &k : kSummary) {
        const StockDocKind &t = stockDocKindOrThrow(QString::fromLatin1(k.prefix));
        // The table's candidates (those of a shared table are listed under its first kind).
        QString table;
        for (const char *prefix : kRemovalKinds)
            if (stockDocKindOrThrow(QString::fromLatin1(prefix)).header == t.header)
                table = QString::fromLatin1(prefix);
        const QString cond = QStringLiteral("b.id in (select c.hid from ") + kCandidates + QStringLiteral(" c where c.k=?)");
        db::Params params{table};
        QString onlyKind;
        if (k.sharedTables) {
            onlyKind = QStringLiteral(" and b.gl_djh like ?");
            params << QString::fromLatin1(k.prefix) + QLatin1Char('%');
        }
        const RowSet head = db::readRows(QStringLiteral("select count(*),sum(b.") + QLatin1String(k.amount) +
                                             QStringLiteral(") from ") + t.header + QStringLiteral(" b where ") + cond +
                                             onlyKind,
                                         params);
        const QString quantity =
            k.quantityOnHeader
                ? db::getSqlValue(QStringLiteral("select sum(b.") + QLatin1String(k.quantity) + QStringLiteral(") from ") +
                                      t.header + QStringLiteral(" b where ") + cond + onlyKind,
                                  params)
                : db::getSqlValue(QStringLiteral("select sum(a.") + QLatin1String(k.quantity) + QStringLiteral(") from ") +
                                      t.lines + QStringLiteral(" a,") + t.header +
                                      QStringLiteral(" b where ") + kLinesOfHeader + QStringLiteral(" and ") + cond +
                                      onlyKind,
                                  params);
        const double amount = k.sign * head.value(0, 1).toDouble() + 0.0;
        updateNj(year, QString::fromUtf8(k.name), head.text(0, 0), db::numberText(amount), quantity);
    }
}

} // namespace

const QStringList &summaryKinds()
{
    static const QStringList names = [] {
        QStringList n;
        for (const SummaryKind &k : kSummary)
            n << QString::fromUtf8(k.name);
        return n;
    }();
    return names;
}

bool isClosed(const QString &year)
{
    return !db::getSqlValue(QStringLiteral("select nj_year from jxc_nj where nj_year=? LIMIT 1"), {year}).isEmpty();
}

void updateNj(const QString &year, const QString &kind, const QString &count, const QString &amount,
              const QString &quantity)
{
    auto orZero = [](const QString &s) { return s.isEmpty() ? QStringLiteral("0") : s; };
    db::runSql(QStringLiteral("insert into jxc_nj (nj_jsrq,nj_year,nj_xm,nj_ds,nj_sl,nj_je) values (?,?,?,?,?,?)"),
               {seams::today().toString(QStringLiteral("yyyy-MM-dd")), year, kind, orZero(count).toLongLong(),
                orZero(quantity).toDouble(), orZero(amount).toDouble()});
}

Result closeYear(const QString &year)
{
    Transaction tx;
    // Every posting, and every other write of ledger rows (a goods' opening stock, its
    // number, a goods or customer deleted), waits while the year is closed: the closing
    // reads the whole ledger before it locks the goods it rewrites, and writes back what
    // it read.
    postinglocks::Records whole;
    whole.wholeLedger = true;
    postinglocks::lock(whole);
    if (isClosed(year))
        return Result::AlreadyClosed;

    // Which documents go.
    Walk walk;
    walk.year = year;
    db::runSql(QStringLiteral("drop table if exists ") + kCandidates);
    // With the table each came from (a prefix of kRemovalKinds, or the registrations'),
    // for the deletes below.
    // Each audited header with its number, the table it came from (a prefix of
    // kRemovalKinds, or the registrations'), its kind as the party ledger (dk) and the
    // stock ledger (gf) write it, its id and its operator: the document as its ledger rows,
    // header and lines name it.
    db::runSql(QStringLiteral("create temporary table ") + kCandidates +
               QStringLiteral(" (gl_djh varchar(16),k varchar(2),dk varchar(4),gf varchar(4),hid bigint,op varchar(64))"));
    // The tables that have any: the others' deletes below have nothing to find.
    QSet<QString> withCandidates;
    for (const char *prefix : kRemovalKinds) {
        const StockDocKind &t = stockDocKindOrThrow(QString::fromLatin1(prefix));
        const QString kind = headerKind(t, QString::fromLatin1(prefix));
        if (db::runSql(QStringLiteral("insert into ") + kCandidates +
                           QStringLiteral(" (gl_djh,k,dk,gf,hid,op) select b.gl_djh,?,") + kind + QStringLiteral(",lower(") +
                           kind + QStringLiteral("),b.id,coalesce(b.a_name,'') from ") + t.header + QStringLiteral(" b where b.") + t.status +
                           QStringLiteral("=1 and substr(b.") + t.chkrq + QStringLiteral(",1,4)<=?"),
                       {QString::fromLatin1(prefix), year}) > 0)
            withCandidates.insert(QString::fromLatin1(prefix));
    }
    // A registration posts no stock-ledger row.
    if (db::runSql(QStringLiteral("insert into ") + kCandidates +
                       QStringLiteral(" (gl_djh,k,dk,gf,hid,op) select gl_djh,?,k_djlx,NULL,id,'' from jxc_ysyfk_dj "
                                      "where k_check=1 and substr(k_chkrq,1,4)<=?"),
                   {kRegistrations, year}) > 0)
        withCandidates.insert(kRegistrations);
    db::runSql(QStringLiteral("create index ") + kCandidates + QStringLiteral("_djh on ") + kCandidates +
               QStringLiteral(" (gl_djh)"));
    // SQLite finds a kind's candidates for its deletes through an index; the server reads
    // the table once per delete and hashes them, and would build the index for nothing.
    if (!dialect::isPg())
        db::runSql(QStringLiteral("create index ") + kCandidates + QStringLiteral("_k on ") + kCandidates +
                   QStringLiteral(" (k,gl_djh)"));
    // The server never gathers statistics of a temporary table by itself: without them it
    // takes the candidates for a handful and probes the ledgers' indexes once per
    // document, where a single pass over the ledger is several times cheaper. A small
    // sample tells it all it needs (how many, of which kind, each number once).
    if (dialect::isPg()) {
        db::runSql(QStringLiteral("alter table ") + kCandidates +
                   QStringLiteral(" alter column gl_djh set statistics 10,alter column k set statistics 10"));
        db::runSql(QStringLiteral("analyze ") + kCandidates);
    }
    // Only the rows up to the last one that may go: the walks below look at nothing after
    // it, so the closing reads the year it closes, not the years after it.
    LedgerRead goods(goodsLedger(), year);
    LedgerRead parties(partyLedger(), year);
    const QVector<ReturnOfIssue> returnAndIssue = returnsOfIssues();
    // A document held back reaches the groups of its rows: those not walked yet are, and
    // the walk runs again, until no held document reaches another.
    QSet<QString> reached;
    for (bool more = true; more;) {
        // Every hold runs each round (none may be cut short by an earlier one's answer).
        for (bool held = true; held;) {
            held = walk.holdBack(goods.rows);
            held |= walk.holdBack(parties.rows);
            held |= walk.holdUnstated(goods.rows);
            held |= walk.holdReturnsWithIssues(returnAndIssue);
        }
        QStringList fresh;
        for (const QString &n : std::as_const(walk.held))
            if (!reached.contains(n))
                fresh << n;
        for (const QString &n : std::as_const(fresh))
            reached.insert(n);
        more = goods.reach(fresh);
        more |= parties.reach(fresh);
    }
    walk.keepOpeningsAlone(goods.rows);
    QMap<QString, LedgerRow> goodsOpening = walk.lastRemoved(goods.rows);
    QSet<QString> costStated = walk.stated(goods.rows);
    QMap<QString, LedgerRow> partyOpening = walk.lastRemoved(parties.rows);
    for (auto it = goods.groups.cbegin(); it != goods.groups.cend(); ++it)
        if (!it->walked && it->last && !it->documents)
            walk.strayStaying.insert({true, it->last->id});
        else if (!it->walked && it->last) {
            goodsOpening.insert(it.key(), *it->last);
            if (it->stated)
                costStated.insert(it.key());
        }
    for (auto it = parties.groups.cbegin(); it != parties.groups.cend(); ++it)
        if (!it->walked && it->last)
            partyOpening.insert(it.key(), *it->last);

    // The records re-run below, in the lock order: parties, then goods by number.
    for (const QString &kind : {QStringLiteral("ghs"), QStringLiteral("kh")}) {
        postinglocks::Records r;
        r.partyKind = kind;
        for (auto it = partyOpening.cbegin(); it != partyOpening.cend(); ++it)
            if (it.key().section(QLatin1Char(':'), 0, 0) == kind)
                r.parties << it.key().section(QLatin1Char(':'), 1);
        postinglocks::lock(r);
    }
    postinglocks::lockGoods(goodsOpening.keys());

    db::runSql(QStringLiteral("drop table if exists ") + kKeep);
    db::runSql(QStringLiteral("create temporary table ") + kKeep + QStringLiteral(" (gl_djh varchar(16),dk varchar(4))"));
    {
        db::Statement keep(QStringLiteral("insert into ") + kKeep + QStringLiteral(" (gl_djh,dk) values (?,?)"));
        for (const QString &d : std::as_const(walk.held)) {
            const qsizetype colon = d.indexOf(QLatin1Char(':'));
            keep.exec({d.mid(colon + 1), d.left(colon)});
        }
    }
    // The candidates but those held back: what the closing removes.
    db::runSql(QStringLiteral("delete from ") + kCandidates + QStringLiteral(" where (gl_djh,dk) in (select gl_djh,dk from ") +
               kKeep + QLatin1Char(')'));

    writeSummary(year);

    db::runSql(QStringLiteral("delete from jxc_log where substr(log_time,1,4)<=?"), {year});

    // The ledger rows go with their documents, then the documents, lines first, by the
    // table they came from. Each ledger in one statement for every kind: one pass over the
    // ledger rather than one per kind.
    for (const LedgerKind *k : {&goodsLedger(), &partyLedger()})
        db::runSql(QStringLiteral("delete from ") + k->table + QStringLiteral(" where gl_djh in (select gl_djh from ") +
                   kCandidates + QStringLiteral(") and exists (select 1 from ") + kCandidates + QStringLiteral(" c where ") +
                   rowOfCandidate(*k, k->table) + QLatin1Char(')'));
    const QString inTable = QStringLiteral(" in (select gl_djh from ") + kCandidates + QStringLiteral(" where k=?)");
    for (const char *prefix : kRemovalKinds) {
        const StockDocKind &t = stockDocKindOrThrow(QString::fromLatin1(prefix));
        const QString k = QString::fromLatin1(prefix);
        if (!withCandidates.contains(k))
            continue;
        db::runSql(QStringLiteral("delete from ") + t.lines + QStringLiteral(" where gl_djh") + inTable +
                       QStringLiteral(" and exists (select 1 from ") + kCandidates + QStringLiteral(" c where c.k=? and "
                       "c.gl_djh=") + t.lines + QStringLiteral(".gl_djh and c.op=coalesce(") + t.lines +
                       QStringLiteral(".a_name,''))"),
                   {k, k});
        db::runSql(QStringLiteral("delete from ") + t.header + QStringLiteral(" where id in (select hid from ") +
                       kCandidates + QStringLiteral(" where k=?)"),
                   {k});
    }
    if (withCandidates.contains(kRegistrations))
        db::runSql(QStringLiteral("delete from jxc_ysyfk_dj where id in (select hid from ") + kCandidates +
                       QStringLiteral(" where k=?)"),
                   {kRegistrations});
    // Rows of no document (opening rows) by their own date, but those the walk keeps (the
    // discount goods' too: they carry nothing forward); dated before the next year is what
    // "up to the year" implies, for the index.
    db::runSql(QStringLiteral("drop table if exists ") + kStrayStaying);
    db::runSql(QStringLiteral("create temporary table ") + kStrayStaying + QStringLiteral(" (g integer,id bigint)"));
    {
        db::Statement stays(QStringLiteral("insert into ") + kStrayStaying + QStringLiteral(" (g,id) values (?,?)"));
        for (const auto &[inGoods, id] : std::as_const(walk.strayStaying))
            stays.exec({int(inGoods), id});
    }
    for (const LedgerKind *k : {&goodsLedger(), &partyLedger()})
        db::runSql(QStringLiteral("delete from ") + k->table + QStringLiteral(" where coalesce(gl_djh,'')='' and ") +
                       k->date + QStringLiteral("<? and substr(coalesce(") + k->date +
                       QStringLiteral(",''),1,4)<=? and id not in (select id from ") + kStrayStaying +
                       QStringLiteral(" where g=?)"),
                   {QString::number(year.toInt() + 1), year, int(k->goods)});
    db::runSql(QStringLiteral("drop table ") + kStrayStaying);
    db::runSql(QStringLiteral("drop table ") + kKeep);
    db::runSql(QStringLiteral("drop table ") + kCandidates);

    // What the removed rows built up, as opening rows before every row that stays (an
    // empty date sorts first): stock, average and value exactly as they stood, which the
    // re-run from there takes as stored, marked as stating the average (0 included, with or
    // without stock). Goods whose cost no row had stated get a row that states none: the
    // re-run values its stock as it valued the rows it stands for (ledger.h).
    // The rows after them already hold what those figures give (every posting re-ran
    // them), so each re-run ends where the rows settle: the closing's time follows the year
    // it closes, not the years after it.
    // The names as the goods record holds them (empty for a goods no longer there). A few
    // statements for all the goods, and one re-run over all of them.
    // A goods that walked nothing keeps no row dated before its opening row, so its re-run
    // starts there; when that row states its average and already holds what the walk
    // decides for it, the re-run ends at it having written nothing: such goods skip the
    // re-run's reads, and only their goods records follow their last rows.
    QVector<ledger::GoodsStart> starts;
    QStringList settled;
    QVector<db::Params> goodsRowsIn;
    for (const LedgerRow &r : goodsOpening) {
        const bool stated = costStated.contains(r.group);
        goodsRowsIn.append({r.group, r.pjjj, r.kc, r.kczje, int(stated ? ledger::Stated : ledger::NotStated)});
        const auto group = goods.groups.constFind(r.group);
        if (stated && group != goods.groups.cend() && !group->walked && ledger::statedOpeningHolds(r.kc, r.pjjj, r.kczje))
            settled << r.group;
        else
            starts.append({r.group, QString(""), 0});
    }
    const QString amount = dialect::amountType();
    insertFromValues(goodsRowsIn,
                     {QStringLiteral("g"), QStringLiteral("pjjj"), QStringLiteral("kc"), QStringLiteral("kczje"),
                      QStringLiteral("cbzt")},
                     {dialect::memoType(), amount, amount, amount, dialect::intType()},
                     QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,"
                                    "color_name,gl_dj,gl_sl,gl_zje,gl_lr,gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje,gl_checker,"
                                    "gl_chkrq,u_name,a_name,gl_note,gl_cbzt) select 'qc','','',v.g,coalesce(d.g_name,''),"
                                    "coalesce(d.g_jm,''),coalesce(d.dw_name,''),coalesce(d.gg_name,''),"
                                    "coalesce(d.color_name,''),v.pjjj,v.kc,v.kczje,0,v.kc,v.pjjj,v.kczje,0,0,'','','',?,?,"
                                    "v.cbzt from v left join jxc_goods d on d.g_sn=v.g where v.g is not null"),
                     {curAdmin, QStringLiteral("期初数")});
    ledger::recalcGoods(starts, ledger::Reach::UntilSettled);
    ledger::followLastRows(settled);
    QVector<db::Params> partyRowsIn;
    QVector<BalanceStart> partyStarts;
    for (const LedgerRow &r : partyOpening) {
        const QString kind = r.group.section(QLatin1Char(':'), 0, 0);
        const QString party = r.group.section(QLatin1Char(':'), 1);
        partyRowsIn.append({kind, party, r.kc, partyOpeningText(kind)});
        partyStarts.append({kind, party, QString("")});
    }
    insertFromValues(partyRowsIn, {QStringLiteral("t"), QStringLiteral("p"), QStringLiteral("lj"), QStringLiteral("txt")},
                     {dialect::memoType(), dialect::memoType(), dialect::amountType(), dialect::memoType()},
                     QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,"
                                    "k_type,k_djlx,k_djtxt,gl_djh2,k_note,u_sn,a_name,k_ghskh) select '','','',0,0,v.lj,0,"
                                    "v.lj,0,v.t,'QC',v.txt,'','','',?,v.p from v where v.t is not null"),
                     {curAdmin});
    recalcBalances(partyStarts, ledger::Reach::UntilSettled);
    tx.commit();
    return Result::Closed;
}

} // namespace yearend
