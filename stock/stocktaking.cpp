/*
 * Keeps the stocktaking documents. Lines are gathered in a per-user basket (jxc_tempspxf, keyed by
 * a_name) and copied into jxc_kcpdsp under a document number. save then writes the jxc_kcpd header
 * with the line totals. A save is refused once a later stocktaking or ledger movement exists.
 * cancelAfter unaudits each document with ledger rows after a given date. picker() hands these
 * functions to the generic goods picker.
 */
#include "stock/stocktaking.h"

#include "core/database/db.h"
#include "core/database/dberror.h"
#include "core/database/transaction.h"
#include "core/posting/auditguards.h"
#include "core/posting/postinglocks.h"
#include "core/posting/unaudit.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "docframe/docentry.h"
#include "docframe/dockinds.h"
#include "platform/system/seams.h"

#include <QScopeGuard>

namespace kcpd {

namespace {

QString dateText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

// Sums the counted (pd_sl) and book (kc_sl) quantities over the document's lines. If no row comes
// back at all, the Totals are returned unchanged.
Totals totals(const QString &number)
{
    const RowSet r = db::readRows(
        QStringLiteral("select sum(pd_sl) as pdsl,sum(kc_sl) as kcsl from jxc_kcpdsp where gl_djh=?"), {number});
    Totals t;
    if (r.rowCount() > 0) {
        t.counted = r.number(0, QStringLiteral("pdsl"));
        t.book = r.number(0, QStringLiteral("kcsl"));
    }
    return t;
}

// Returns the message to show, or an empty string when saving may go on. A later stocktaking is
// checked before a later movement, so a date with both gets the first message.
QString saveRefusal(const QDate &date)
{
    const QString d = dateText(date);
    // Strictly later: a stocktaking or movement on the same day does not refuse.
    if (!db::getSqlValue(QStringLiteral("select pd_rq from jxc_kcpd where pd_rq>? LIMIT 1"), {d}).isEmpty())
        return QStringLiteral("在【") + d + QStringLiteral("】日期之后已有盘点单，不能再次盘点！");
    if (!db::getSqlValue(QStringLiteral("select gl_kdrq from jxc_goodslist where gl_kdrq>? LIMIT 1"), {d}).isEmpty())
        return QStringLiteral("在【") + d + QStringLiteral("】日期之后已发生业务，不能盘点！");
    return QString();
}

// The check, the header insert and the log entry all run in one posting and one transaction. A
// refusal is thrown as DbError before commit is reached.
void save(const QString &number, const QDate &date, const QString &note, int lines, bool writeSaveLog)
{
    postinglocks::runPosting([&] {
        Transaction tx;
        // Held until the header stands: no back-dated audit passes between the check and it.
        postinglocks::Records r;
        r.number = number;
        r.stocktaking = true;
        postinglocks::lock(r);
        if (const QString refusal = saveRefusal(date); !refusal.isEmpty())
            throw DbError(refusal);
        // Read inside the transaction, so the header's totals are those of the lines at save time.
        const Totals t = totals(number);
        // pd_status 0 is the state that updatePdsl rewrites. lastAudited looks only for status 1.
        db::insertRow(QStringLiteral("jxc_kcpd"), {{QStringLiteral("gl_djh"), number},
                                                   {QStringLiteral("pd_sl"), t.counted},
                                                   {QStringLiteral("kc_sl"), t.book},
                                                   {QStringLiteral("pd_status"), 0},
                                                   {QStringLiteral("pd_rq"), dateText(date)},
                                                   {QStringLiteral("pd_note"), textutil::safeText(note.trimmed())},
                                                   {QStringLiteral("pd_checker"), QString()},
                                                   {QStringLiteral("a_name"), curAdmin}});
        // lines serves only the log text. A caller that passes writeSaveLog false writes no entry.
        if (writeSaveLog)
            writeLog(docframe::entry::saveLogText(docframe::docWindowKind(QStringLiteral("PD")), number, lines));
        tx.commit();
    });
}

// Recomputes the header totals after its lines change. An empty number does nothing. A header
// whose pd_status is not 0 keeps its totals.
void updatePdsl(const QString &number)
{
    if (number.isEmpty())
        return;
    const Totals t = totals(number);
    db::runSql(QStringLiteral("update jxc_kcpd set pd_sl=?,kc_sl=? where gl_djh=? and pd_status=0"),
               {t.counted, t.book, number});
}

QString pdMsgOf(const QString &number)
{
    // Takes the first header with that number by id. If there is none, no message is built.
    const QString date =
        db::getSqlValue(QStringLiteral("select pd_rq from jxc_kcpd where gl_djh=? order by id LIMIT 1"), {number});
    return date.isEmpty() ? QString() : getPdMsg(number, date);
}

// Latest by date, with id breaking ties between stocktakings of one day. Returns nullopt when none
// is audited.
std::optional<LastStocktaking> lastAudited()
{
    const RowSet r = db::readRows(
        QStringLiteral("select gl_djh,pd_rq from jxc_kcpd where pd_status=1 order by pd_rq desc,id desc LIMIT 1"));
    if (r.rowCount() == 0)
        return std::nullopt;
    return LastStocktaking{r.text(0, QStringLiteral("gl_djh")), r.text(0, QStringLiteral("pd_rq"))};
}

QString cancelQuestion(const LastStocktaking &s)
{
    return QStringLiteral("您的操作将取消审核最后一笔库存盘点单：\r\n\r\n单号：") + s.number + QStringLiteral("，开单日期：") +
           s.date + QStringLiteral("，\r\n\r\n之后的所有其他业务单据，确认吗？");
}

// Distinct numbers of ledger rows after the date, leaving out rows flagged pd or qc, so
// stocktakings are not in the list.
QStringList documentsAfter(const QString &date)
{
    const RowSet r = db::readRows(QStringLiteral("select distinct gl_djh from jxc_goodslist where gl_flag<>'pd' and "
                                                 "gl_flag<>'qc' and gl_kdrq>? order by gl_djh"),
                                  {date});
    QStringList numbers;
    for (int i = 0; i < r.rowCount(); ++i)
        numbers << r.text(i, 0);
    return numbers;
}

// retValue is set to "kcpd" for the whole run, and the scope guard clears it even if
// unauditByNumber throws. A document counts as cancelled only when unChkResult reads "ok" after
// its call. The result is cleared before each call so that an earlier success cannot count twice.
BatchResult cancelAfter(const QString &date)
{
    const QStringList numbers = documentsAfter(date);
    BatchResult result;
    result.total = int(numbers.size());
    retValue = QStringLiteral("kcpd");
    const auto clear = qScopeGuard([] { retValue.clear(); });
    for (const QString &number : numbers) {
        unChkResult.clear();
        unauditByNumber(number);
        if (unChkResult == QLatin1String("ok"))
            ++result.cancelled;
    }
    return result;
}

QString batchSummary(const BatchResult &r)
{
    return QStringLiteral("取消审核完成，共") + QString::number(r.total) + QStringLiteral("个单据，\r\n\r\n取消审核 ") +
           QString::number(r.cancelled) + QStringLiteral(" 个单据。");
}

QString repeatRefusal()
{
    return QStringLiteral("该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！");
}

const goodspicker::PickerKind &picker()
{
    // Built once on first call and shared by every caller. It points the generic picker at the
    // stocktaking's line and header tables, and at its status, order and quantity columns.
    static const goodspicker::PickerKind k = [] {
        goodspicker::PickerKind p;
        p.prefix = QStringLiteral("PD");
        p.lineTable = QStringLiteral("jxc_kcpdsp");
        p.numberColumn = QStringLiteral("gl_djh");
        p.headerTable = QStringLiteral("jxc_kcpd");
        p.statusColumn = QStringLiteral("pd_status");
        p.orderColumn = QStringLiteral("g_xspl");
        p.qtyColumn = QStringLiteral("pd_sl");
        p.closeQuestion = QStringLiteral("当前单据还未保存，是否保存？");
        p.defaultPriceColumn = [] { return QStringLiteral("g_kc"); };
        p.repeatRefusal = repeatRefusal();
        // A direct add puts the goods in the basket at its book stock. insertLines moves the
        // basket into the document.
        p.directAdd = &addAtStock;
        p.insertLines = &insertBasket;
        p.basketSelect = QStringLiteral("select b.g_name,b.gg_name,b.color_name,a.* from jxc_tempspxf a,jxc_goods b "
                                        "where a.g_sn=b.g_sn and a.a_name=? order by a.id desc");
        return p;
    }();
    return k;
}

namespace {

// Adds a basket row for the current user: the book stock goes in ts_dj and the count in ts_sl.
// Without a count, ts_sl equals the stock, e.g. stock 12 gives ts_sl 12, a difference of zero. An
// unknown goods number adds nothing.
void insertCountRow(const QString &goodsSn, std::optional<double> count)
{
    const RowSet g = db::readRows(QStringLiteral("select g_kc,dw_name from jxc_goods where g_sn=?"), {goodsSn});
    if (g.rowCount() == 0)
        return;
    const double stock = g.number(0, QStringLiteral("g_kc"));
    db::insertRow(QStringLiteral("jxc_tempspxf"), {{QStringLiteral("g_sn"), goodsSn},
                                                   {QStringLiteral("ts_dj"), stock},
                                                   {QStringLiteral("ts_sl"), count.value_or(stock)},
                                                   {QStringLiteral("a_name"), curAdmin},
                                                   {QStringLiteral("dw_name"), g.text(0, QStringLiteral("dw_name"))}});
}

} // namespace

void addCount(const QString &goodsSn, double count) { insertCountRow(goodsSn, count); }

void addAtStock(const QString &goodsSn) { insertCountRow(goodsSn, std::nullopt); }

void insertBasket(const QString &number)
{
    // Copies the current user's basket rows into the document, skipping goods already on it, so
    // each goods appears once per document. ts_dj becomes kc_sl and ts_sl becomes pd_sl. The
    // basket itself is left as it was.
    db::runSql(QStringLiteral("insert into jxc_kcpdsp (gl_djh,pd_sl,kc_sl,g_sn,a_name) select ?,ts_sl,ts_dj,g_sn,a_name "
                              "from jxc_tempspxf where a_name=? and g_sn not in (select g_sn from jxc_kcpdsp where "
                              "gl_djh=?) order by id"),
               {number, curAdmin, number});
}

// Changes one basket row's count by its id.
void setBasketCount(qint64 id, double count)
{
    db::runSql(QStringLiteral("update jxc_tempspxf set ts_sl=? where id=?"), {count, id});
}

// Changes one line's count by its id. The header totals follow only when updatePdsl runs.
void setLineCount(qint64 id, double count)
{
    db::runSql(QStringLiteral("update jxc_kcpdsp set pd_sl=? where id=?"), {count, id});
}

} // namespace kcpd
