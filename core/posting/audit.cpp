#include "core/posting/audit.h"

#include "core/database/amountsbyid.h"
#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/transaction.h"
#include "core/posting/auditguards.h"
#include "core/posting/balance.h"
#include "core/posting/discount.h"
#include "core/posting/goodsledger.h"
#include "core/posting/ledger.h"
#include "core/posting/postinglocks.h"
#include "core/schema/stockdocs.h"
#include "core/session/numbering.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "platform/data/displayformat.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"

#include <QMap>
#include <QSet>
#include <QVector>

namespace {

using displayformat::roundHalfAway;

QString todayText() { return seams::today().toString(QStringLiteral("yyyy-MM-dd")); }

// How one trading kind posts: its ledger row kind, its party texts, the expressions of
// its ledger rows over lines b, header c, goods d and party g, and its goods statement.
struct Posting {
    const char *kind, *flag, *djtxt;
    const char *price, *qty, *amount, *profit, *sysl, *xlh, *ckName, *cbj, *zcb;
    bool giftTag;   // the goods name carries the line's gift tag
    GoodsMove (*goods)(const QString &party);
    QString (*log)(const QString &number, int n);
};

// The values a goods move names: the row's quantity, the goods' average after it, the
// row's price, the document's party.
const KeyedUpdate::Column kQty{QStringLiteral("qty"), KeyedUpdate::Amount};
const KeyedUpdate::Column kAvg{QStringLiteral("avg"), KeyedUpdate::Amount};
const KeyedUpdate::Column kPrice{QStringLiteral("price"), KeyedUpdate::Amount};
const KeyedUpdate::Column kParty{QStringLiteral("party"), KeyedUpdate::Text};

// CJ: stock in, the average moved by the row's value (its own price when the stock stays
// at 0 or below), last purchase price, purchase count and supplier; the stock's value at
// the new stock and average.
GoodsMove goodsAfterCj(const QString &supplier)
{
    return {QStringLiteral("g_pjjj=v.avg,g_kc=COALESCE(g_kc,0)+v.qty,g_cgpl=COALESCE(g_cgpl,0)+1,g_scjj=v.price,"
                           "ghs_sn=v.party,g_hyj=") +
                dialect::round(QStringLiteral("(COALESCE(g_kc,0)+v.qty)*v.avg"), db::storedDecimals),
            {kAvg, kQty, kPrice, kParty},
            [supplier](const LedgerRow &r, const StockCost &g) -> QVariantList {
                return {averageAfter(g, r.qty, r.amount, r.price, 0.0000005, amountDecimals), r.qty, r.price, supplier};
            },
            true};
}

// CT: the same with the negative row, the purchase count down, the last price kept.
GoodsMove goodsAfterCt(const QString &supplier)
{
    return {QStringLiteral("g_pjjj=v.avg,g_kc=COALESCE(g_kc,0)+v.qty,g_cgpl=COALESCE(g_cgpl,0)-1,ghs_sn=v.party"),
            {kAvg, kQty, kParty},
            [supplier](const LedgerRow &r, const StockCost &g) -> QVariantList {
                return {averageAfter(g, r.qty, r.amount, r.price, 0.0000005, amountDecimals), r.qty, supplier};
            },
            true};
}

// The row's quantity alone.
QVariantList quantityOf(const LedgerRow &r, const StockCost &) { return {r.qty}; }

// XS: stock out, sales count up; no cost change.
GoodsMove goodsAfterXs(const QString &)
{
    return {QStringLiteral("g_kc=COALESCE(g_kc,0)-v.qty,g_xspl=COALESCE(g_xspl,0)+1"), {kQty}, quantityOf};
}

// XT: the negative row raises the stock; sales count down.
GoodsMove goodsAfterXt(const QString &)
{
    return {QStringLiteral("g_kc=COALESCE(g_kc,0)-v.qty,g_xspl=COALESCE(g_xspl,0)-1"), {kQty}, quantityOf};
}

QString count(int n) { return QString::number(n); }

const Posting &postingOf(const QString &kind)
{
    static const Posting postings[] = {
        {"CJ", "cj", "采购进货单", "b.jh_dj", "b.jh_zsl", "b.jh_zje", "0", "b.jh_zsl", nullptr, nullptr, nullptr,
         nullptr, false, goodsAfterCj,
         [](const QString &no, int n) { return QStringLiteral("进货单") + no + QStringLiteral("通过审核，共") + count(n) + QStringLiteral("种商品"); }},
        {"CT", "ct", "采购退货单", "b.th_dj", "-1*b.th_zsl", "-1*b.th_zje", "0", "b.th_sl", nullptr, nullptr, nullptr,
         nullptr, false, goodsAfterCt,
         [](const QString &no, int n) { return QStringLiteral("采购退货单") + no + QStringLiteral("通过审核，共") + count(n) + QStringLiteral("种商品"); }},
        // The discount line has no cost: 0, so its amount is its profit.
        {"XS", "xs", "商品销售单", "b.ls_dj", "b.ls_zsl", "b.ls_zje", "b.ls_zje-COALESCE(b.ls_zcb,0)", "b.ls_zsl",
         "b.g_xlh", "g.kh_address", "b.ls_cbj", "COALESCE(b.ls_zcb,0)", true, goodsAfterXs,
         [](const QString &no, int n) { return QStringLiteral("审核销售单") + no + QStringLiteral("，共") + count(n) + QStringLiteral("种商品"); }},
        {"XT", "xt", "顾客退货单", "b.th_dj", "-1*b.th_zsl", "-1*b.th_zje", "b.th_zcb-b.th_zje", "b.th_zsl", "b.g_xlh",
         "g.kh_address", "b.th_cbj", "-1*b.th_zcb", false, goodsAfterXt,
         [](const QString &no, int n) { return QStringLiteral("顾客退货单") + no + QStringLiteral("通过审核，共") + count(n) + QStringLiteral("种商品"); }},
    };
    for (const Posting &p : postings)
        if (kind == QLatin1String(p.kind))
            return p;
    throw DbError(QStringLiteral("未知的单据类型：") + kind);
}

// How a production, department or stocktaking kind posts: no party row; the expressions of
// its ledger rows over lines b, header c and goods d, and its goods statement.
struct StockPosting {
    const char *kind, *flag;
    const char *price, *qty, *amount, *sysl;   // price per entry unit unless perBase; a null
                                                // amount: the price times the quantity at 2 places
    bool perBase;                               // the price is already per base unit
    const char *party, *partyName, *note, *tph, *pjjj, *id2;
    const char *linesBefore;                    // assignments made on the lines first, or null
    GoodsMove (*goods)();
    QString (*log)(const QString &number, int n);
};

// SC: stock in at the row's cost; the average rounded "+0.0005" at 2 places (the row's
// cost when the stock stays at 0 or below), purchase count up, last production cost.
GoodsMove goodsAfterSc()
{
    return {QStringLiteral("g_pjjj=v.avg,g_kc=COALESCE(g_kc,0)+v.qty,g_cgpl=COALESCE(g_cgpl,0)+1,g_scjj=v.price"),
            {kAvg, kQty, kPrice},
            [](const LedgerRow &r, const StockCost &g) -> QVariantList {
                return {averageAfter(g, r.qty, r.amount, r.price, 0.0005, 2), r.qty, r.price};
            },
            true};
}

// ST: the negative row takes its value out of the stock value; purchase count down.
GoodsMove goodsAfterSt()
{
    return {QStringLiteral("g_pjjj=v.avg,g_kc=COALESCE(g_kc,0)+v.qty,g_cgpl=COALESCE(g_cgpl,0)-1"),
            {kAvg, kQty},
            [](const LedgerRow &r, const StockCost &g) -> QVariantList {
                return {averageAfter(g, r.qty, r.amount, r.price, 0.0000005, amountDecimals), r.qty};
            },
            true};
}

// LY and LT: stock out by the row (a return's row is negative); the average stays. (LT:
// the issue line the return points at gains the returned quantity, see postStock.)
GoodsMove goodsAfterLy() { return {QStringLiteral("g_kc=COALESCE(g_kc,0)-v.qty"), {kQty}, quantityOf}; }

// PD: the difference counted goes into the stock; the average stays.
GoodsMove goodsAfterPd() { return {QStringLiteral("g_kc=COALESCE(g_kc,0)+v.qty"), {kQty}, quantityOf}; }

QString stockLog(const char *head, const QString &number, const char *middle, int n, const char *tail)
{
    return QString::fromUtf8(head) + number + QString::fromUtf8(middle) + count(n) + QString::fromUtf8(tail);
}

const StockPosting *stockPostingOf(const QString &kind)
{
    // The department's name as it stands (empty when the department is gone).
    static constexpr const char *DEPT_NAME = "COALESCE((select e.de_name from jxc_dept e where e.de_sn=c.de_sn LIMIT 1),'')";
    static constexpr const char *PD_DIFF = "(COALESCE(b.pd_sl,0)-COALESCE(b.kc_sl,0))";
    static const StockPosting postings[] = {
        {"SC", "sc", "b.sc_dj", "b.sc_zsl", "b.sc_zje", "b.sc_zsl", false, "c.de_sn", DEPT_NAME, "c.sc_note", "b.t_ph",
         "d.g_pjjj", "b.id2", "id2=id", goodsAfterSc,
         [](const QString &no, int n) { return stockLog("生产入库单", no, "通过审核，共", n, "种商品"); }},
        {"ST", "st", "b.sc_dj", "-1*b.sc_zsl", "-1*b.sc_zje", "b.sc_zsl", false, "c.de_sn", DEPT_NAME, "c.sc_note",
         "b.t_ph", "d.g_pjjj", "b.id2", "id2=id", goodsAfterSt,
         [](const QString &no, int n) { return stockLog("生产退库单", no, "通过审核，共", n, "种商品"); }},
        {"LY", "ly", "b.ly_dj", "b.ly_zsl", "b.ly_zje", "b.ly_zsl", false, "c.de_sn", DEPT_NAME, "c.ly_note", "b.t_ph",
         "d.g_pjjj", "b.id2", "id2=id,ly_qxsl=0,ly_hhsl=0", goodsAfterLy,
         [](const QString &no, int n) { return stockLog("部门领用单", no, "通过审核，共", n, "种商品"); }},
        {"LT", "lt", "b.ly_dj", "-1*b.ly_zsl", "-1*b.ly_zje", "b.ly_zsl", false, "c.de_sn", DEPT_NAME, "c.ly_note",
         "b.t_ph", "d.g_pjjj", "b.id2", nullptr, goodsAfterLy,
         [](const QString &no, int n) { return stockLog("部门退回单", no, "通过审核，共", n, "种商品"); }},
        // The stocktaking posts each line's difference at the goods' current cost.
        {"PD", "pd", "d.g_pjjj", PD_DIFF, nullptr, PD_DIFF, true, "d.ghs_sn", "'库存盘点'", "'库存盘点'", "''",
         "0", "NULL", nullptr, goodsAfterPd,
         [](const QString &no, int n) { return stockLog("库存盘点单通过", no, "审核，共", n, "个商品"); }},
    };
    for (const StockPosting &p : postings)
        if (kind == QLatin1String(p.kind))
            return &p;
    return nullptr;
}

// Every number a ledger insert writes, at the 6 places the server keeps every amount, price
// and quantity to: SQLite would keep the whole double of a computed price per base unit, a
// difference or a line's own product, and the two backends would value the same stock
// differently.
QString sixPlaces(const QString &expr) { return dialect::round(expr, 6); }

// One stock-ledger row per line, in line order, from one insert-select over the header of
// the given id (so that a second header of the number can never post a line twice).
QString stockLedgerInsertSql(const StockDocKind &k, const StockPosting &p)
{
    const QString factor = dialect::safeDivisor(QStringLiteral("b.g_zhxs"));
    const QString price = p.perBase ? QString::fromLatin1(p.price)
                                    : sixPlaces(QString::fromLatin1(p.price) + QLatin1Char('/') + factor);
    // The stocktaking's quantities are counted minus book.
    const QString qty = sixPlaces(QString::fromLatin1(p.qty)), sysl = sixPlaces(QString::fromLatin1(p.sysl));
    const QString amount = p.amount ? sixPlaces(QString::fromLatin1(p.amount))
                                    : dialect::round(QStringLiteral("d.g_pjjj*") + qty, 2);
    return QStringLiteral(
               "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,gl_dj,"
               "gl_sl,gl_zje,gl_lr,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_dqkc,t_ph,gl_note,gl_kc,gl_kczje,"
               "gl_pjjj,gl_checker,gl_chkrq,gl_sqsl,gl_sqje,id2) "
               "select '%1',b.gl_djh,c.%2,b.g_sn,d.g_name,d.g_jm,d.dw_name,d.gg_name,d.color_name,%3,"
               "%4,%5,0,b.a_name,%6,%7,%8,'',0,%9,%10,0,0,"
               "%11,CAST(? AS VARCHAR(32)),CAST(? AS VARCHAR(32)),0,0,%12 "
               "from %13 b,%14 c,jxc_goods d where b.gl_djh=? and c.id=? and d.g_sn=b.g_sn order by b.id")
        .arg(QLatin1String(p.flag), k.date, price, qty, amount, QString::fromLatin1(p.party),
             QString::fromUtf8(p.partyName), sysl, QString::fromLatin1(p.tph))
        .arg(QString::fromUtf8(p.note), QString::fromLatin1(p.pjjj), QString::fromLatin1(p.id2), k.lines, k.header);
}

QString partyTable(const StockDocKind &k)
{
    return k.partyKind == QLatin1String("ghs") ? QStringLiteral("jxc_ghsxx") : QStringLiteral("jxc_khxx");
}

// One stock-ledger row per line, in line order, from one insert-select. The header is
// joined by its id so that a second header of the number can never post a line twice.
QString ledgerInsertSql(const StockDocKind &k, const Posting &p)
{
    const QString factor = dialect::safeDivisor(QStringLiteral("b.g_zhxs"));
    auto expr = [](const char *e) { return e ? QString::fromLatin1(e) : QStringLiteral("NULL"); };
    auto per = [&](const char *e) {
        return e ? sixPlaces(QString::fromLatin1(e) + QLatin1Char('/') + factor) : QStringLiteral("NULL");
    };
    auto number = [](const char *e) { return e ? sixPlaces(QString::fromLatin1(e)) : QStringLiteral("NULL"); };
    const QString pk = k.party;
    const QString partyName = k.partyKind == QLatin1String("ghs") ? QStringLiteral("g.ghs_name") : QStringLiteral("g.kh_name");
    // The ledger's name and place columns are shorter than what may be joined into them.
    const QString name = p.giftTag ? QStringLiteral("substr(") + dialect::concat({QStringLiteral("d.g_name"), QStringLiteral("b.t_zp")}) +
                                         QStringLiteral(",1,64)")
                                   : QStringLiteral("d.g_name");
    const QString ckName = p.ckName ? QStringLiteral("substr(") + QString::fromLatin1(p.ckName) + QStringLiteral(",1,64)")
                                    : QStringLiteral("NULL");
    return QStringLiteral(
               "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,gl_dj,"
               "gl_sl,gl_zje,gl_lr,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_dqkc,g_xlh,t_ph,gl_note,gl_kc,gl_kczje,"
               "gl_pjjj,gl_checker,gl_chkrq,gl_sqsl,gl_sqje,ck_name,id2,gl_cbj,gl_zcb) "
               "select '%1',b.gl_djh,c.%2,b.g_sn,%3,d.g_jm,d.dw_name,d.gg_name,d.color_name,%4,"
               "%5,%6,%7,b.a_name,g.%8,%9,%10,'',0,%11,b.t_ph,c.%12,0,0,"
               "d.g_pjjj,CAST(? AS VARCHAR(32)),CAST(? AS VARCHAR(32)),0,0,%13,b.id2,%14,%15 "
               "from %16 b,%17 c,jxc_goods d,%18 g "
               "where b.gl_djh=? and c.id=? and d.g_sn=b.g_sn and g.%8=c.%8 order by b.id")
        .arg(QLatin1String(p.flag), k.date, name, per(p.price), number(p.qty), number(p.amount), number(p.profit), pk,
             partyName)
        .arg(number(p.sysl), expr(p.xlh), k.note, ckName, per(p.cbj), number(p.zcb), k.lines,
             k.header, partyTable(k));
}

// The customer's last price of each goods sold: the price of its last line, on the
// customer's quotes of that goods, or on a new one. A gift line (tagged, at price 0) is no
// price the customer agreed to: it leaves the quote as it was. A few statements for all
// the lines.
void rememberPrices(const QString &customer, const QVector<LedgerRow> &rows)
{
    if (rows.isEmpty())
        return;
    db::Params lines;
    for (const LedgerRow &r : rows)
        lines << r.id2;
    const QSet<QString> gifts = db::textsOf(QStringLiteral("select id from jxc_lsxssp where coalesce(t_zp,'')<>'' and id in (") +
                                                db::inList(&lines) + QLatin1Char(')'),
                                            lines);
    QMap<QString, double> lastPrice;
    for (const LedgerRow &r : rows)
        if (!gifts.contains(QString::number(r.id2)))
            lastPrice.insert(r.goods, r.price);
    if (lastPrice.isEmpty())
        return;
    db::Params goods;
    for (auto it = lastPrice.cbegin(); it != lastPrice.cend(); ++it)
        goods << it.key();
    const QString goodsList = db::inList(&goods);
    const db::Params params = db::Params{customer} + goods;
    const RowSet quotes = db::readRows(QStringLiteral("select id,g_sn from jxc_khbj where kh_sn=? and g_sn in (") +
                                           goodsList + QLatin1Char(')'),
                                       params);
    const QString today = todayText();
    KeyedUpdate update(QStringLiteral("jxc_khbj"), {QStringLiteral("id"), KeyedUpdate::Int},
                       {{QStringLiteral("price"), KeyedUpdate::Amount}, {QStringLiteral("day"), KeyedUpdate::Text}},
                       QStringLiteral("kb_dj=v.price,kb_date=v.day,kb_note='最近交易价'"), quotes.rowCount());
    QSet<QString> quoted;
    for (int i = 0; i < quotes.rowCount(); ++i) {
        const QString g = quotes.text(i, 1);
        quoted.insert(g);
        update.write({lastPrice.value(g), today, quotes.value(i, 0).toLongLong()});
    }
    update.finish();
    db::Params added;
    for (auto it = lastPrice.cbegin(); it != lastPrice.cend(); ++it)
        if (!quoted.contains(it.key()))
            added << it.key() << it.value();
    if (added.isEmpty())
        return;
    const QString table = db::valuesTable(QStringLiteral("v"), {QStringLiteral("g"), QStringLiteral("price")},
                                          {dialect::memoType(), dialect::amountType()}, &added);
    added << customer << today << curAdmin;
    db::runSql(QStringLiteral("with ") + table +
                   QStringLiteral(" insert into jxc_khbj (g_sn,kh_sn,kb_dj,kb_note,kb_date,a_name) "
                                  "select v.g,?,v.price,'最近交易价',?,? from v where v.g is not null"),
               added);
}

// The posting of a production, department or stocktaking document: its ledger rows, then
// the goods row by row, each goods item's ledger re-run, and the log.
int postStock(const StockDocKind &k, const StockPosting &p, const QString &number)
{
    const QString headerId = db::getSqlValue(QStringLiteral("select id from ") + k.header +
                                                 QStringLiteral(" where gl_djh=? order by id LIMIT 1"),
                                             {number});
    if (p.linesBefore)
        db::runSql(QStringLiteral("update ") + k.lines + QStringLiteral(" set ") + QString::fromLatin1(p.linesBefore) +
                       QStringLiteral(" where gl_djh=?"),
                   {number});
    const qint64 lastBefore = db::getSqlValue(QStringLiteral("select max(id) from jxc_goodslist")).toLongLong();
    db::runSql(stockLedgerInsertSql(k, p), {curAdmin, todayText(), number, headerId.toLongLong()});
    const bool returns = k.prefix == QLatin1String("LT");
    const QVector<LedgerRow> rows = returns ? returnRows(number, lastBefore) : postedRows(number, lastBefore);
    moveGoods(rows, p.goods(), false);
    // LT: each issue line a row points at gains the returned quantity in its own unit.
    if (returns)
        returnedQuantities(rows, -1);
    writeLog(p.log(number, rows.size()));
    return rows.size();
}

// The posting of a trading document: the party row with its running balance, the ledger
// rows, the goods, their re-runs, the customer's prices and the log.
int postTrading(const StockDocKind &k, const Posting &p, const QString &number)
{
    const RowSet h = db::readRows(QStringLiteral("select id,%1,%2,%3,%4,%5,%6,a_name from %7 where gl_djh=? order by id LIMIT 1")
                                      .arg(k.party, k.due, k.paid, k.jsfs, k.date, k.note, k.header),
                                  {number});
    const QString headerId = h.text(0, QStringLiteral("id")), party = h.text(0, k.party), date = h.text(0, k.date);
    const double due = h.number(0, k.due), paid = h.number(0, k.paid);
    const bool byPaid = h.text(0, k.jsfs) == QLatin1String("0");

    // The party row: a document settled by the amount paid books due = paid.
    double balance = getBalanceBefore(party, k.partyKind, QStringLiteral("0"), date).toDouble();
    if (!byPaid)
        balance += due - paid;
    db::insertRow(QStringLiteral("jxc_ysyfk"),
                  {{QStringLiteral("k_ghskh"), party}, {QStringLiteral("a_name"), h.value(0, QStringLiteral("a_name"))},
                   // A null QString would be bound as NULL; these are empty texts.
                   {QStringLiteral("u_sn"), QStringLiteral("")}, {QStringLiteral("k_fkfs"), QStringLiteral("")},
                   {QStringLiteral("k_sfje"), paid}, {QStringLiteral("k_yhje"), 0}, {QStringLiteral("k_qcje"), 0},
                   {QStringLiteral("k_yfje"), byPaid ? paid : due}, {QStringLiteral("k_ljje"), balance},
                   {QStringLiteral("k_type"), k.partyKind}, {QStringLiteral("k_djlx"), k.prefix},
                   {QStringLiteral("k_djtxt"), QString::fromUtf8(p.djtxt)}, {QStringLiteral("k_note"), h.value(0, k.note)},
                   {QStringLiteral("k_flag"), 1}, {QStringLiteral("k_rq"), date}, {QStringLiteral("gl_djh"), number}});
    recalcBalance(party, k.partyKind, date);

    // The stock-ledger rows, pointing back at their lines.
    db::runSql(QStringLiteral("update ") + k.lines + QStringLiteral(" set id2=id where gl_djh=?"), {number});
    const qint64 lastBefore = db::getSqlValue(QStringLiteral("select max(id) from jxc_goodslist")).toLongLong();
    db::runSql(ledgerInsertSql(k, p), {curAdmin, todayText(), number,
                                       headerId.toLongLong()});

    // The goods: stock, cost and counters, then the re-run of the goods item, row by row.
    const QVector<LedgerRow> rows = postedRows(number, lastBefore);
    moveGoods(rows, p.goods(party), false);
    if (k.prefix == QLatin1String("XS"))
        rememberPrices(party, rows);

    writeLog(p.log(number, rows.size()));
    return rows.size();
}

int post(const QString &kind, const QString &number)
{
    const StockDocKind &k = stockDocKindOrThrow(kind);
    const StockPosting *stock = stockPostingOf(kind);
    const Posting *trading = stock ? nullptr : &postingOf(kind);
    return runTransaction([&]() -> int {
        Transaction tx;
        postinglocks::lockDocument(kind, number);
        const QString refusal = checkPostable(kind, number);
        if (!refusal.isEmpty())
            throw AuditRefusal{refusal};
        const int n = stock ? postStock(k, *stock, number) : postTrading(k, *trading, number);
        tx.commit();
        return n;
    });
}

// The header set audited; exactly one row that is still pending, else nothing.
bool claimHeader(const StockDocKind &k, const QString &headerId, const RowSet &h, const AuditValues &v)
{
    db::Fields set{{k.status, 1}, {k.checker, curAdmin}, {k.chkrq, todayText()}};
    const bool trading = k.prefix == QLatin1String("CJ") || k.prefix == QLatin1String("XS");
    if (trading) {
        const double due = h.number(0, k.due);
        const int jsfs = v.jsfs ? *v.jsfs : h.text(0, k.jsfs).toInt();
        const double paid = v.paid ? *v.paid : h.number(0, k.paid);
        // Settled by the amount paid, what is given up is kept in yhje beside the
        // discount line; a spread then gives the header due = paid (balanceDiscount).
        // Otherwise nothing is given up.
        const double yhje = jsfs == 0 ? roundHalfAway(due - paid, 6) : 0.0;
        if (v.paid || v.jsfs)
            set << std::make_pair(k.paid, QVariant(paid)) << std::make_pair(k.jsfs, QVariant(jsfs));
        set << std::make_pair(k.yhje, QVariant(yhje));
    } else if (v.paid && !k.paid.isEmpty()) {
        set << std::make_pair(k.paid, QVariant(-*v.paid));
    }
    if (v.note)
        set << std::make_pair(k.note, QVariant(*v.note));
    QStringList assignments;
    db::Params params;
    for (const auto &f : set) {
        assignments << f.first + QStringLiteral("=?");
        params << f.second;
    }
    params << headerId.toLongLong();
    return db::runSql(QStringLiteral("update ") + k.header + QStringLiteral(" set ") + assignments.join(QLatin1Char(',')) +
                          QStringLiteral(" where id=? and ") + k.status + QStringLiteral("=0"),
                      params) == 1;
}

// Balances a document settled by the amount paid so its lines add up to that amount; by
// the spread the header then says due = paid = the lines' sum, nothing given up (a spread
// made at the save has left nothing to do unless the audit changed the amount paid). One
// settled otherwise keeps no discount line (a save under index 0 may have added one), so
// it is in the state a save in its final settlement gives.
void balanceDiscount(const StockDocKind &k, const QString &number, const QString &headerId)
{
    if (k.prefix != QLatin1String("CJ") && k.prefix != QLatin1String("XS"))
        return;
    const RowSet h = db::readRows(QStringLiteral("select %1,%2 from %3 where id=?").arg(k.jsfs, k.paid, k.header),
                                  {headerId.toLongLong()});
    if (h.text(0, k.jsfs) != QLatin1String("0")) {
        dropDiscountLine(k.prefix, number);
        return;
    }
    settleByPaid(k.prefix, number, headerId.toLongLong(), h.number(0, k.paid));
}

struct Checks {
    bool stockAccepted = false;
};

QString lineGoods(const RowSet &r) { return r.text(0, QStringLiteral("g_sn")); }

// LT: what a department return may take back. Its audit matches its ledger rows to its
// lines by the issue line's id, and raises that line's returned quantity: so each issue
// line is returned by one line at most, belongs to an issue that is still audited, and
// keeps its returned plus consumed quantity within what was issued (two pending returns
// may each have been entered within the bound).
QString returnRefusal(const QString &number)
{
    const RowSet twice = db::readRows(QStringLiteral("select b.g_sn from jxc_bmlysp b where b.gl_djh=? and "
                                                     "(select count(*) from jxc_bmlysp r where r.gl_djh=b.gl_djh and "
                                                     "r.id2=b.id2)>1 order by b.id LIMIT 1"),
                                      {number});
    if (twice.rowCount() > 0)
        return QStringLiteral("退回单中商品“") + lineGoods(twice) +
               QStringLiteral("”有两行退回同一领用明细，请删除其中一行后再审核！");
    // An issue that is no longer there (deleted after a cancel, or removed by a year-end
    // closing of a database that let its returns stay) is not called "not audited".
    const RowSet gone = db::readRows(QStringLiteral("select b.g_sn,b.gl_djh2,(select count(*) from jxc_bmlyd h where "
                                                    "h.gl_djh=b.gl_djh2) as issues from jxc_bmlysp b where b.gl_djh=? and "
                                                    "not exists (select 1 from jxc_bmlysp i,jxc_bmlyd h where i.id=b.id2 and "
                                                    "h.gl_djh=i.gl_djh and h.ly_status=1 and h.ly_flag=1) order by b.id LIMIT 1"),
                                     {number});
    if (gone.rowCount() > 0)
        return QStringLiteral("退回单中商品“") + lineGoods(gone) + QStringLiteral("”的领用单“") +
               gone.text(0, QStringLiteral("gl_djh2")) +
               (gone.number(0, QStringLiteral("issues")) > 0 ? QStringLiteral("”已不是审核状态，不能审核！")
                                                             : QStringLiteral("”已不存在，不能审核！"));
    const RowSet over = db::readRows(QStringLiteral("select b.g_sn,i.gl_djh,i.ly_sl-i.ly_hhsl-i.ly_qxsl as rest "
                                                    "from jxc_bmlysp b,jxc_bmlysp i where b.gl_djh=? and i.id=b.id2 and "
                                                    "b.ly_sl>i.ly_sl-i.ly_hhsl-i.ly_qxsl+0.000001 order by b.id LIMIT 1"),
                                     {number});
    if (over.rowCount() > 0)
        return QStringLiteral("退回单中商品“") + lineGoods(over) + QStringLiteral("”的退回数量超过领用单“") +
               over.text(0, QStringLiteral("gl_djh")) + QStringLiteral("”的剩余数量") +
               QString::number(roundHalfAway(over.number(0, QStringLiteral("rest")), 6)) + QStringLiteral("，不能审核！");
    return QString();
}

enum class Step { Go, Refused, Ask };

// The conditions an audit must meet; a refusal text is shown by the caller.
Step check(const StockDocKind &k, const QString &number, const QString &date, Checks &c, QString *refusal)
{
    // A stocktaking is barred by business dated after it; every other document by a
    // stocktaking dated after it.
    if (k.prefix == QLatin1String("PD")) {
        *refusal = getPdMsg(number, date);
        if (!refusal->isEmpty())
            return Step::Refused;
    } else {
        *refusal = checkPdBeforeAudit(number, date);
        if (*refusal != QLatin1String("ok"))
            return Step::Refused;
    }
    *refusal = checkPostable(k.prefix, number);
    if (!refusal->isEmpty())
        return Step::Refused;
    if (k.prefix == QLatin1String("LT")) {
        *refusal = returnRefusal(number);
        if (!refusal->isEmpty())
            return Step::Refused;
    }
    static const QStringList stockOut = {QStringLiteral("CT"), QStringLiteral("XS"), QStringLiteral("ST"),
                                         QStringLiteral("LY")};
    if (stockOut.contains(k.prefix)) {
        const QString text = checkStockShort(number, k.prefix);
        if (!text.isEmpty()) {
            *refusal = text;
            if (!stockShortIsQuestion())
                return Step::Refused;
            if (!c.stockAccepted)
                return Step::Ask;
        }
    }
    return Step::Go;
}

QString pendingHeaderSql(const StockDocKind &k)
{
    return QStringLiteral("select * from ") + k.header + QStringLiteral(" where gl_djh=? and ") + k.status +
           QStringLiteral("=0 order by id LIMIT 1");
}

QString chosenHeaderSql(const StockDocKind &k)
{
    return QStringLiteral("select * from ") + k.header + QStringLiteral(" where id=? and ") + k.status +
           QStringLiteral("=0");
}

bool isAudited(const StockDocKind &k, const QString &number)
{
    return !db::getSqlValue(QStringLiteral("select id from ") + k.header + QStringLiteral(" where gl_djh=? and ") + k.status +
                                QStringLiteral("=1 LIMIT 1"),
                            {number}).isEmpty();
}

QString noDocumentText(const QString &number) { return QStringLiteral("单据‘") + number + QStringLiteral("’不存在，不能审核！"); }

} // namespace

QString checkPostable(const QString &kind, const QString &number)
{
    const StockDocKind &k = stockDocKindOrThrow(kind);
    const RowSet h = db::readRows(QStringLiteral("select ") + (k.party.isEmpty() ? QStringLiteral("id") : k.party) +
                                      QStringLiteral(" from ") + k.header +
                                      QStringLiteral(" where gl_djh=? order by id LIMIT 1"),
                                  {number});
    if (h.rowCount() == 0)
        return noDocumentText(number);
    const QString goods = db::getSqlValue(QStringLiteral("select b.g_sn from ") + k.lines +
                                              QStringLiteral(" b where b.gl_djh=? and not exists "
                                                             "(select 1 from jxc_goods d where d.g_sn=b.g_sn) order by b.id LIMIT 1"),
                                          {number});
    if (!goods.isEmpty() || !db::getSqlValue(QStringLiteral("select id from ") + k.lines +
                                                 QStringLiteral(" where gl_djh=? and g_sn is null LIMIT 1"),
                                             {number}).isEmpty())
        return QStringLiteral("单据中的商品“") + goods + QStringLiteral("”已不存在，不能审核！");
    // Departments post no party row: a department gone leaves its name empty.
    if (k.partyKind.isEmpty())
        return QString();
    const QString party = h.text(0, 0);
    const bool supplier = k.partyKind == QLatin1String("ghs");
    if (db::getSqlValue(QStringLiteral("select count(*) from ") + partyTable(k) + QStringLiteral(" where ") + k.party +
                            QStringLiteral("=?"),
                        {party}).toInt() == 0)
        return (supplier ? QStringLiteral("单据的供货商“") : QStringLiteral("单据的客户“")) + party +
               QStringLiteral("”已不存在，不能审核！");
    return QString();
}

int auditCgjh(const QString &number) { return post(QStringLiteral("CJ"), number); }
int auditCgth(const QString &number) { return post(QStringLiteral("CT"), number); }
int auditSpxs(const QString &number) { return post(QStringLiteral("XS"), number); }
int auditXsth(const QString &number) { return post(QStringLiteral("XT"), number); }
int auditScrk(const QString &number) { return post(QStringLiteral("SC"), number); }
int auditSctk(const QString &number) { return post(QStringLiteral("ST"), number); }
int auditBmly(const QString &number) { return post(QStringLiteral("LY"), number); }
int auditBmth(const QString &number) { return post(QStringLiteral("LT"), number); }
int auditKcpd(const QString &number) { return post(QStringLiteral("PD"), number); }

AuditResult auditDocument(const QString &kind, const QString &chosenNumber, const AuditValues &given)
{
    QString number = chosenNumber;
    const StockDocKind &k = stockDocKindOrThrow(kind);
    AuditValues values = given;
    if (values.paid && textutil::strToBool(SysPara.cs_zjews))
        values.paid = roundHalfAway(*values.paid, 2);

    Checks checks;
    // A question answered Yes before the transaction is met again inside it; a condition
    // that only appears inside it sends the audit back to ask (at most twice more).
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A chosen header carries its number: an earlier audit may have moved it.
        const RowSet pending = given.headerId ? db::readRows(chosenHeaderSql(k), {*given.headerId})
                                              : db::readRows(pendingHeaderSql(k), {number});
        if (given.headerId && pending.rowCount() > 0)
            number = pending.text(0, QStringLiteral("gl_djh"));
        if (pending.rowCount() == 0) {
            if (isAudited(k, number))
                return AuditResult::AlreadyAudited;
            msg::showInfo(noDocumentText(number));
            return AuditResult::Refused;
        }
        QString text;
        switch (check(k, number, pending.text(0, k.date), checks, &text)) {
        case Step::Refused:
            msg::showInfo(text);
            return AuditResult::Refused;
        case Step::Ask:
            if (!msg::askYesNo(text))
                return AuditResult::Declined;
            checks.stockAccepted = true;
            break;
        case Step::Go:
            break;
        }

        enum class Outcome { Posted, AlreadyAudited, Missing, Refused, AskAgain };
        // The transaction, run again as a whole when it meets a deadlock.
        const QString chosen = number;
        const auto once = [&]() -> Outcome {
            // A run again after a deadlock starts from the number it had before.
            QString number = chosen;
            Transaction tx;
            postinglocks::lockDocument(kind, number);
            fixDjhCollision(number, kind, given.headerId.value_or(-1));
            RowSet h;
            if (given.headerId) {
                // Under a fresh number when an audited header already held this one.
                h = db::readRows(chosenHeaderSql(k), {*given.headerId});
                if (h.rowCount() > 0)
                    number = h.text(0, QStringLiteral("gl_djh"));
            } else {
                h = db::readRows(pendingHeaderSql(k), {number});
            }
            if (h.rowCount() == 0) {
                // Audited meanwhile: only its pending copies go.
                const bool audited = isAudited(k, number);
                if (audited)
                    db::runSql(QStringLiteral("delete from ") + k.header + QStringLiteral(" where ") + k.status +
                                   QStringLiteral("=0 and gl_djh=?"),
                               {number});
                tx.commit();
                return audited ? Outcome::AlreadyAudited : Outcome::Missing;
            }
            const Step again = check(k, number, h.text(0, k.date), checks, &text);
            if (again == Step::Refused)
                return Outcome::Refused;
            if (again == Step::Ask)
                return Outcome::AskAgain;
            if (!claimHeader(k, h.text(0, QStringLiteral("id")), h, values))
                return Outcome::AlreadyAudited;
            db::runSql(QStringLiteral("delete from ") + k.header + QStringLiteral(" where ") + k.status +
                           QStringLiteral("=0 and gl_djh=?"),
                       {number});
            balanceDiscount(k, number, h.text(0, QStringLiteral("id")));
            try {
                post(kind, number);
            } catch (const AuditRefusal &r) {
                text = r.text;
                return Outcome::Refused;
            }
            tx.commit();
            return Outcome::Posted;
        };
        const std::optional<Outcome> outcome = postinglocks::runPostingOrTell(once);
        if (!outcome)
            return AuditResult::Refused;
        switch (*outcome) {
        case Outcome::Posted:
            return AuditResult::Posted;
        case Outcome::AlreadyAudited:
            return AuditResult::AlreadyAudited;
        case Outcome::Missing:
            msg::showInfo(noDocumentText(number));
            return AuditResult::Refused;
        case Outcome::Refused:
            msg::showInfo(text);
            return AuditResult::Refused;
        case Outcome::AskAgain:
            break;
        }
    }
    return AuditResult::Declined;
}
