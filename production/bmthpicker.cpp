/*
 * Supplies the department return's picker settings and the basket work behind its picker and line
 * dialog. Basket rows live in jxc_tempspxf, keyed by curAdmin, and hold the issue line's id as
 * text in ghs_sn and its issue number in t_zp. The refusal helpers check these links before
 * collecting, copying or returning a whole issue. insertBasketLines later casts ghs_sn back to an
 * integer to fill id2 of the return lines. writeLine sends the line dialog's confirmed line to the
 * basket or to the return lines, depending on the dialog's job.
 */
#include "production/bmthpicker.h"

#include "core/database/db.h"
#include "core/session/session.h"
#include "core/text/textutil.h"

namespace production::bmth {

namespace {

// The basket's issue line id, as a number on both backends.
const QString kBasketIssueLine = QStringLiteral("cast(ghs_sn as integer)");

} // namespace

const goodspicker::PickerKind &pickerKind()
{
    // Built once on first use by the immediately called lambda, and shared by every caller
    // afterwards.
    static const goodspicker::PickerKind k = [] {
        // The price-column callback always answers ly_dj, since a return line takes the issue
        // line's cost.
        goodspicker::PickerKind p{QStringLiteral("LT"), QStringLiteral("jxc_bmlysp"), QStringLiteral("gl_djh"),
                                  QStringLiteral("jxc_bmlyd"), QStringLiteral("ly_status"), QStringLiteral("de_sn"),
                                  QString(), QStringLiteral("ly_dj"), QStringLiteral("ly_sl"),
                                  QStringLiteral("ly_zje"), QStringLiteral("ly_zsl"),
                                  QStringLiteral("当前单据还未保存，是否保存？"),
                                  [] { return QStringLiteral("ly_dj"); }};
        // The picker hands over the issue line id as text; text that is not a number becomes 0 and
        // goes through the same lookup.
        p.directAdd = [](const QString &issueLineId) { quickAdd(issueLineId.toLongLong()); };
        p.insertLines = &insertBasketLines;
        // Return rows keep no discount rate (ts_dzl 0): the basket shows every row.
        p.basketSelect = QStringLiteral("select b.g_name,b.gg_name,a.* from jxc_tempspxf a,jxc_goods b "
                                        "where a.a_name=? and a.g_sn=b.g_sn order by a.id desc");
        p.searchColour = false;
        return p;
    }();
    return k;
}

goodspicker::Sql pickerListSql(const QString &deptSn, const QString &classSn)
{
    // No department chosen yet: no list, and nothing read.
    if (deptSn.isEmpty())
        return {};
    // The department is bound first and the class second, matching the placeholder order of
    // outstandingLinesSql.
    goodspicker::Sql s{outstandingLinesSql(!classSn.isEmpty()), {deptSn}};
    if (!classSn.isEmpty())
        s.params << classSn;
    return s;
}

bool basketHolds(qint64 issueLineId, qint64 exceptRowId)
{
    // ghs_sn holds the id as text, so it is cast back to an integer before comparing; exceptRowId
    // lets an edited row skip itself.
    return !db::getSqlValue(QStringLiteral("select id from jxc_tempspxf where a_name=? and ") + kBasketIssueLine +
                                QStringLiteral("=? and id<>?"),
                            {curAdmin, issueLineId, exceptRowId})
                .isEmpty();
}

QString collectRefusal(qint64 issueLineId, const QString &returnNumber)
{
    // Refused when either the basket or the saved return already holds the issue line; only then
    // is the line read, to name its goods.
    if (!basketHolds(issueLineId) && !holdsIssueLine(returnNumber, issueLineId))
        return QString();
    const std::optional<IssueLine> issue = issueLine(issueLineId);
    // If the issue line is gone, the message still shows, with an empty goods number.
    return secondLineText(issue ? issue->goodsSn : QString());
}

QString copyRefusal(const QString &returnNumber)
{
    // Takes the first basket row (by basket id) whose issue line this return already returns
    // through id2.
    const QString goods = db::getSqlValue(
        QStringLiteral("select a.g_sn from jxc_tempspxf a,jxc_bmlysp b where a.a_name=? and b.gl_djh=? and b.id2=") +
            QStringLiteral("cast(a.ghs_sn as integer) order by a.id"),
        {curAdmin, returnNumber});
    return goods.isEmpty() ? QString() : secondLineText(goods);
}

QString wholeIssueBasketRefusal(const QString &issueNumber)
{
    // Any basket row collected from this issue (t_zp) blocks returning the whole issue.
    const QString goods = db::getSqlValue(QStringLiteral("select g_sn from jxc_tempspxf where a_name=? and t_zp=? order by id"),
                                          {curAdmin, issueNumber});
    return goods.isEmpty() ? QString() : secondLineText(goods);
}

linedialog::Line returnLine(const IssueLine &issue, double qty, const QString &note)
{
    linedialog::Line l;
    l.goodsSn = issue.goodsSn;
    l.price = issue.cost;
    l.qty = qty;
    // The amount and base quantity are computed from the quantity with the issue line's cost and
    // factor, not from typed values.
    l.amount = linedialog::amountOf(qty, issue.cost);
    l.note = textutil::safeText(note.trimmed());
    l.unit = issue.unit;
    l.factor = issue.factor;
    l.baseQty = linedialog::baseQuantity(qty, issue.factor);
    l.barcode = issue.barcode;
    return l;
}

void addBasketRow(const IssueLine &issue, const linedialog::Line &l)
{
    // ghs_sn stores the issue line id as text and t_zp the issue number; ts_dzl is always 0 here.
    db::insertRow(QStringLiteral("jxc_tempspxf"),
                  {{QStringLiteral("g_sn"), l.goodsSn},
                   {QStringLiteral("ts_dj"), l.price},
                   {QStringLiteral("ts_sl"), l.qty},
                   {QStringLiteral("ts_zje"), l.amount},
                   {QStringLiteral("ts_dzl"), 0},
                   {QStringLiteral("a_name"), curAdmin},
                   {QStringLiteral("t_ph"), l.note},
                   {QStringLiteral("ghs_sn"), QString::number(issue.id)},
                   {QStringLiteral("t_zp"), issue.issueNumber},
                   {QStringLiteral("g_zhxs"), l.factor},
                   {QStringLiteral("ts_zsl"), l.baseQty},
                   {QStringLiteral("dw_name"), l.unit},
                   {QStringLiteral("g_sptm"), l.barcode}});
}

void quickAdd(qint64 issueLineId)
{
    // Proposes the whole remainder with no note; a missing issue line adds nothing.
    if (const std::optional<IssueLine> issue = issueLine(issueLineId))
        addBasketRow(*issue, returnLine(*issue, issue->remainder(), QString()));
}

void insertBasketLines(const QString &number)
{
    // Return lines get ly_flag -1, returned and consumed 0, gl_djh2 from t_zp and id2 from the
    // cast ghs_sn; ordering by basket id keeps the order of collection. The basket itself is not
    // emptied here.
    db::runSql(QStringLiteral("insert into jxc_bmlysp (gl_djh,ly_sl,ly_dj,ly_zje,g_sn,a_name,ly_flag,t_ph,ly_hhsl,"
                              "ly_qxsl,gl_djh2,id2,g_zhxs,ly_zsl,dw_name,g_sptm) select ?,ts_sl,ts_dj,ts_zje,g_sn,"
                              "a_name,-1,t_ph,0,0,t_zp,") +
                   kBasketIssueLine +
                   QStringLiteral(",g_zhxs,ts_zsl,dw_name,g_sptm from jxc_tempspxf where a_name=? order by id"),
               {number, curAdmin});
}

void writeLine(const QString &mode, const IssueLine &issue, const linedialog::Line &l, qint64 id)
{
    // Built once; it names the return line table's cost, quantity, amount and base-quantity
    // columns for updateLine.
    static const linedialog::LineTable returnLines{QStringLiteral("jxc_bmlysp"), QStringLiteral("ly_dj"),
                                                   QStringLiteral("ly_sl"), QStringLiteral("ly_zje"),
                                                   QStringLiteral("ly_zsl")};
    // "bmly_add" inserts a basket row, "bmly_modi" updates the basket row id, and
    // "bmly"/"bmly_modi2" update return line id; any other job writes nothing.
    if (mode == QLatin1String("bmly_add"))
        addBasketRow(issue, l);
    else if (mode == QLatin1String("bmly_modi"))
        linedialog::updateLine(linedialog::basketTable(), l, id);
    else if (mode == QLatin1String("bmly") || mode == QLatin1String("bmly_modi2"))
        linedialog::updateLine(returnLines, l, id);
}

} // namespace production::bmth
