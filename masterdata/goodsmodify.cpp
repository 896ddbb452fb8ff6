#include "masterdata/goodsmodify.h"

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/ledger.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
#include "core/text/pinyin.h"
#include "masterdata/goodscatalogue.h"
#include "masterdata/goodsclasses.h"
#include "platform/data/displayformat.h"
#include "platform/data/durablefile.h"
#include "platform/data/rowset.h"

#include <QFile>

namespace goodsmodify {

QString checkGoodsEdit(const GoodsEdit &e)
{
    const goodsentry::NewGoods &g = e.goods;
    const QString sn = g.sn.trimmed();
    if (sn.isEmpty())
        return QStringLiteral("商品编号必须填写！");
    if (g.className.trimmed().isEmpty())
        return QStringLiteral("类别名称必须填写！");
    if (g.name.trimmed().isEmpty())
        return QStringLiteral("商品名称必须填写！");
    if (g.dwName.trimmed() == QStringLiteral("增加新单位..."))
        return QStringLiteral("商品单位错误，请重新填写！");
    if (g.colorName.trimmed() == QStringLiteral("增加新颜色..."))
        return QStringLiteral("商品颜色错误，请重新填写！");
    if (!db::getSqlValue(QStringLiteral("select g_sn from jxc_goods where g_sn=? and id<>?"), {sn, e.id}).isEmpty())
        return QStringLiteral("商品编号已存在！");
    if (g.classCid != e.loaded.classCid && !goodsclasses::classExists(g.classCid))
        return goodsclasses::classGoneText();
    return {};
}

bool hasPostedLine(const QString &goodsSn)
{
    return !db::getSqlValue(QStringLiteral("select g_sn from jxc_goodslist where gl_djh<>'' and g_sn=? limit 1"),
                            {goodsSn.trimmed()})
                .isEmpty();
}

bool stockFromDocuments(const QString &goodsSn)
{
    return !db::getSqlValue(QStringLiteral("select g_sn from jxc_goodslist where g_sn=? and (gl_djh<>'' or "
                                           "(gl_flag='qc' and gl_cbzt in (?,?))) limit 1"),
                            {goodsSn.trimmed(), int(ledger::Stated), int(ledger::NotStated)})
                .isEmpty();
}

QString averageIsTheLedgersText()
{
    return QStringLiteral("该商品已有单据记账，平均进价由库存账计算，不能修改！");
}

Opening openingOf(const QString &goodsSn)
{
    const RowSet qc = db::readRows(QStringLiteral("select gl_sl,gl_kczje from jxc_goodslist where gl_flag='qc' and g_sn=? "
                                                  "order by id LIMIT 1"),
                                   {goodsSn});
    if (qc.rowCount() > 0)
        return {qc.number(0, QStringLiteral("gl_sl")), qc.number(0, QStringLiteral("gl_kczje"))};
    if (hasPostedLine(goodsSn))
        return {};
    const RowSet g = db::readRows(QStringLiteral("select g_kc,g_pjjj from jxc_goods where g_sn=?"), {goodsSn});
    if (g.rowCount() == 0) // the window opened on no goods, or one deleted meanwhile
        return {};
    const double qty = g.number(0, QStringLiteral("g_kc"));
    return {qty, qty * g.number(0, QStringLiteral("g_pjjj"))};
}

const QList<RenamedColumn> &renamedColumns()
{
    static const QList<RenamedColumn> columns{
        {"jxc_goodslist", "g_sn"}, {"jxc_jhsp", "g_sn"},   {"jxc_thsp", "g_sn"},    {"jxc_lsxssp", "g_sn"},
        {"jxc_xsthsp", "g_sn"},    {"jxc_plxx", "g_sn"},   {"jxc_plxx", "pl_gsn"},  {"jxc_scrksp", "g_sn"},
        {"jxc_bmlysp", "g_sn"},    {"jxc_kcpdsp", "g_sn"}, {"jxc_khbj", "g_sn"},
        // Beyond the documents: the goods' own units and barcodes, the operators'
        // baskets and the label queue.
        {"jxc_goodsdw", "g_sn"},   {"jxc_goodstm", "g_sn"}, {"jxc_tempspxf", "g_sn"}, {"jxc_tm", "g_sn"}};
    return columns;
}

void renameGoods(const QString &oldSn, const QString &newSn)
{
    for (const RenamedColumn &c : renamedColumns()) {
        const QString table = QLatin1String(c.table), column = QLatin1String(c.column);
        db::runSql(QStringLiteral("update ") + table + QStringLiteral(" set ") + column + QStringLiteral("=? where ") +
                       column + QStringLiteral("=?"),
                   {newSn, oldSn});
    }
}

bool movePhoto(const QString &oldSn, const QString &newSn)
{
    const QString from = goodscatalogue::photoPath(oldSn), to = goodscatalogue::photoPath(newSn);
    if (!QFile::exists(from) || QFile::exists(to) || newSn.contains(QLatin1Char('/')) ||
        newSn.contains(QLatin1Char('\\')) || newSn.startsWith(QLatin1Char('.')))
        return false;
    return QFile::rename(from, to) && durablefile::syncFolderOf(to);
}

QString componentListSql()
{
    return QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name from jxc_plxx a,jxc_goods b where "
                          "a.pl_gsn=b.g_sn and a.g_sn=? order by a.id");
}

namespace {

// The opening row the window showed (openingOf): the goods' first by id; 0 when none.
qint64 openingRowId(const QString &goodsSn)
{
    return db::getSqlValue(QStringLiteral("select id from jxc_goodslist where gl_flag='qc' and g_sn=? order by id LIMIT 1"),
                           {goodsSn})
        .toLongLong();
}

// The opening row follows the form's stock, price and average, written as the ledger walk
// reads them (ledger.h): the average the form states at the amount decimals and the value
// it gives. Returns the row written, 0 when none was.
qint64 writeOpeningStock(const GoodsEdit &e, const QString &heldSn, const QString &newSn, const QString &operatorName,
                         int amountDecimals)
{
    const goodsentry::NewGoods &g = e.goods;
    const qint64 id = openingRowId(heldSn);
    if (id == 0) {
        goodsentry::writeOpeningStock(newSn, operatorName);
        return openingRowId(newSn);
    }
    using displayformat::roundHalfAway;
    const double k = g.kc, j = goodsentry::storedPurchasePrice(g);
    const double p = roundHalfAway(g.pjjj != 0 ? g.pjjj : g.jj, amountDecimals);
    // (A year-end closing's row stands for documents: the save never gets here with one.)
    db::runSql(QStringLiteral("update jxc_goodslist set gl_sl=?,gl_dj=?,gl_zje=?,gl_sysl=?,gl_kc=?,gl_pjjj=?,"
                              "gl_kczje=?,gl_cbzt=null where id=?"),
               {k, j, roundHalfAway(j * k, 6), k, k, p, roundHalfAway(p * k, amountDecimals), id});
    return id;
}

} // namespace

namespace {

QString saveEdit(const GoodsEdit &e, const QString &operatorName, int amountDecimals)
{
    const goodsentry::NewGoods &g = e.goods;
    const goodsentry::NewGoods &was = e.loaded;
    const QString newSn = g.sn.trimmed();
    {
        Transaction t;
        // A new number is checked for being free, and a new class for being there, under
        // the locks a goods add takes: another workstation renaming a goods to the same
        // number, or deleting that class, waits for this save or this save for it.
        if (newSn != e.oldSn || g.classCid != was.classCid)
            goodsclasses::lockClassTables();
        // A save that may write the goods' ledger rows (its opening row, or every row under
        // a new number) runs wholly before or wholly after a year-end closing on another
        // workstation, which reads the ledger and writes back what it read. One that may
        // change the opening row, or the purchase price goods without a stated cost are
        // valued at, re-runs the ledger, a posting: it takes the barrier, as postings do.
        // Both before the goods rows, in the order of postinglocks.h.
        const bool stockMayChange = e.stockEditable && g.kc != was.kc;
        const bool mayRerun = stockMayChange || g.jj != was.jj || (e.stockEditable && g.pjjj != was.pjjj);
        if (newSn != e.oldSn || mayRerun) {
            postinglocks::Records first;
            first.barrier = mayRerun;
            first.ledgerRows = true;
            postinglocks::lock(first);
        }
        // The goods and a kit's components, locked in one call in number order as every
        // posting locks them (a posting of a component then waits, never deadlocks), and
        // postings of this goods wait for the save, so the checks below see every line
        // posted before it. The save goes onto the row the window opened only while it
        // still bears the number the window loaded: a goods deleted or renumbered on
        // another workstation meanwhile refuses, and no row of another number is touched.
        const QStringList components =
            g.tssp ? QStringList(db::textsOf(QStringLiteral("select pl_gsn from jxc_plxx where g_sn=?"), {e.oldSn})
                                     .values())
                   : QStringList();
        if (QString refusal = recordguard::checkOpenedGoods(e.id, e.oldSn, components); !refusal.isEmpty())
            return refusal;
        // The number the goods holds under the lock (the one loaded, checked just above):
        // the cascade renames its rows.
        const QString heldSn = e.oldSn;
        if (QString refusal = checkGoodsEdit(e); !refusal.isEmpty())
            return refusal;
        if (QString refusal = goodsentry::checkKitComponents(g, heldSn); !refusal.isEmpty())
            return refusal;
        // Goods whose stock came from documents (posted lines, or a closing's opening row
        // that stands for them) have the ledger's stock and average: a typed average would
        // value the card apart from the stock it costs, and differently with a closing
        // than without one. The window shows both read-only; a document posted while it
        // was open keeps them so.
        const bool fromDocuments = stockFromDocuments(heldSn);
        if (fromDocuments && g.pjjj != was.pjjj)
            return averageIsTheLedgersText();
        const bool stockChanged = g.kc != was.kc && e.stockEditable && !fromDocuments;
        const QString name = g.name.trimmed();

        // Only what the operator changed is written: a save of what was loaded writes
        // nothing, so no price, stock or cost moves by merely passing through the window
        // (the last purchase price follows the preset one only when that was changed).
        QStringList set;
        db::Params p;
        auto put = [&](const char *columns, const db::Params &values) {
            set << QString::fromLatin1(columns);
            p << values;
        };
        if (g.classCid != was.classCid || g.classSn != was.classSn)
            put("gc_cid=?,gc_sn=?", {g.classCid, g.classSn});
        if (name != was.name.trimmed())
            put("g_name=?,g_jm=?", {name, pinyin::shortCode(name)});
        if (g.sptm.trimmed() != was.sptm.trimmed())
            put("g_sptm=?", {g.sptm.trimmed()});
        if (g.ggName.trimmed() != was.ggName.trimmed())
            put("gg_name=?", {g.ggName.trimmed()});
        if (g.dwName != was.dwName)
            put("dw_name=?", {g.dwName});
        if (g.colorName != was.colorName)
            put("color_name=?", {g.colorName});
        if (g.zdkc != was.zdkc)
            put("g_zdkc=?", {qRound64(g.zdkc)});
        if (g.jj != was.jj)
            put("g_jj=?,g_scjj=?", {g.jj, g.jj});
        const struct {
            const char *column;
            double now, before;
        } prices[] = {{"g_sj=?", g.sj, was.sj},    {"g_sj1=?", g.sj1, was.sj1}, {"g_sj2=?", g.sj2, was.sj2},
                      {"g_sj3=?", g.sj3, was.sj3}, {"g_sj4=?", g.sj4, was.sj4}, {"g_sj5=?", g.sj5, was.sj5}};
        for (const auto &price : prices)
            if (price.now != price.before)
                put(price.column, {price.now});
        if (g.sccs.trimmed() != was.sccs.trimmed())
            put("g_sccs=?", {g.sccs.trimmed()});
        if (g.bz.trimmed() != was.bz.trimmed())
            put("g_bz=?", {g.bz.trimmed()});
        if (g.hjName != was.hjName)
            put("hj_name=?", {g.hjName});
        if (g.tssp != was.tssp)
            put("g_tssp=?", {g.tssp ? 1 : 0});
        if (g.cbze != was.cbze)
            put("g_hyj=?", {g.cbze});
        if (g.isZp != was.isZp)
            put("g_iszp=?", {g.isZp ? 1 : 0});
        // While no document made the stock, a typed average is the opening stock's (and
        // the opening row below follows it).
        if (g.pjjj != was.pjjj)
            put("g_pjjj=?", {g.pjjj != 0 ? displayformat::roundHalfAway(g.pjjj, amountDecimals) : g.jj});
        if (stockChanged)
            put("g_kc=?", {g.kc});
        if (newSn != e.oldSn)
            put("g_sn=?", {newSn});
        if (!set.isEmpty()) {
            p << e.id;
            db::runSql(QStringLiteral("update jxc_goods set ") + set.join(QLatin1Char(',')) +
                           QStringLiteral(" where id=?"),
                       p);
        }
        if (!g.tssp && was.tssp)
            db::runSql(QStringLiteral("delete from jxc_plxx where g_sn=?"), {heldSn});
        // The opening row follows its stock and the prices it is valued at.
        const bool openingStands = e.stockEditable && !fromDocuments;
        qint64 openingWritten = 0;
        if (stockChanged || (openingStands && (g.jj != was.jj || g.pjjj != was.pjjj)))
            openingWritten = writeOpeningStock(e, heldSn, newSn, operatorName, amountDecimals);
        if (newSn != heldSn)
            renameGoods(heldSn, newSn);
        // A new opening row is posted as any stock is: the ledger is re-run from it, so each
        // later row and the goods' stock and average follow it; the next line is costed at
        // what the ledger then holds.
        if (openingWritten)
            recalcGoodsList(QString::number(openingWritten), QStringLiteral("0"));
        else if (g.jj != was.jj)
            ledger::followPurchasePrice(newSn);
        t.commit();
    }
    return {};
}

} // namespace

QString modifyGoods(const GoodsEdit &e, const QString &operatorName, int amountDecimals)
{
    // A deadlock with a workstation that does not lock in the common order is run again,
    // as postings are, rather than shown to the operator.
    const QString refusal = postinglocks::runPosting([&] { return saveEdit(e, operatorName, amountDecimals); });
    const QString newSn = e.goods.sn.trimmed();
    if (refusal.isEmpty() && newSn != e.oldSn)
        movePhoto(e.oldSn, newSn);
    return refusal;
}

} // namespace goodsmodify
