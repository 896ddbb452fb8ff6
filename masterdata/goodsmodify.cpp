#include "masterdata/goodsmodify.h"

#include "core/db.h"
#include "core/pinyin.h"
#include "core/postinglocks.h"
#include "core/transaction.h"
#include "masterdata/goodscatalogue.h"
#include "platform/displayformat.h"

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
    return {};
}

bool hasPostedLine(const QString &goodsSn)
{
    return !db::getSqlValue(QStringLiteral("select g_sn from jxc_goodslist where gl_djh<>'' and g_sn=? limit 1"),
                            {goodsSn.trimmed()})
                .isEmpty();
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
    return QFile::rename(from, to);
}

QString componentListSql()
{
    return QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name from jxc_plxx a,jxc_goods b where "
                          "a.pl_gsn=b.g_sn and a.g_sn=? order by a.id");
}

namespace {

void writeOpeningStock(const GoodsEdit &e, const QString &newSn, const QString &operatorName)
{
    const goodsentry::NewGoods &g = e.goods;
    const bool found = !db::getSqlValue(QStringLiteral("select g_sn from jxc_goodslist where gl_flag='qc' and g_sn=?"),
                                        {e.oldSn})
                            .isEmpty();
    if (!found) {
        goodsentry::writeOpeningStock(newSn, operatorName);
        return;
    }
    const double k = g.kc, j = g.jj, p = g.pjjj != 0 ? g.pjjj : g.jj;
    db::runSql(QStringLiteral("update jxc_goodslist set gl_sl=?,gl_dj=?,gl_zje=?,gl_sysl=?,gl_kc=?,gl_pjjj=?,"
                              "gl_kczje=? where gl_flag='qc' and g_sn=?"),
               {k, j, j * k, k, k, p, p * k, e.oldSn});
}

} // namespace

QString modifyGoods(const GoodsEdit &e, const QString &operatorName, int amountDecimals)
{
    const goodsentry::NewGoods &g = e.goods;
    const QString newSn = g.sn.trimmed();
    {
        Transaction t;
        if (QString refusal = checkGoodsEdit(e); !refusal.isEmpty())
            return refusal;
        if (QString refusal = goodsentry::checkKitComponents(g, e.oldSn); !refusal.isEmpty())
            return refusal;
        // Postings of this goods wait for the save (and the save for them), so the check
        // below sees every line posted before it.
        postinglocks::lockGoods({e.oldSn});
        const bool stock = e.stockEditable && !hasPostedLine(e.oldSn);
        const QString name = g.name.trimmed();
        const double pjjj = g.pjjj != 0 ? displayformat::roundHalfAway(g.pjjj, amountDecimals) : g.jj;
        // Once documents are posted the average cost is the ledger's: only a value the
        // operator typed replaces it.
        const bool writeAverage = stock || g.pjjj != e.loadedPjjj;
        QString sql = QStringLiteral("update jxc_goods set gc_cid=?,gc_sn=?,g_name=?,g_jm=?,g_sptm=?,gg_name=?,"
                                     "dw_name=?,color_name=?,g_zdkc=?,g_jj=?,g_scjj=?,g_sj=?,g_sccs=?,g_bz=?,"
                                     "g_sj1=?,g_sj2=?,g_sj3=?,g_sj4=?,g_sj5=?,hj_name=?,g_tssp=?,g_hyj=?,g_sn=?,"
                                     "g_iszp=?");
        db::Params p{g.classCid,          g.classSn,       name,          pinyin::getPyjm(name).left(32),
                     g.sptm.trimmed(),    g.ggName.trimmed(), g.dwName,   g.colorName,
                     qRound64(g.zdkc),    g.jj,            g.jj,          g.sj,
                     g.sccs.trimmed(),    g.bz.trimmed(),  g.sj1,         g.sj2,
                     g.sj3,               g.sj4,           g.sj5,         g.hjName,
                     g.tssp ? 1 : 0,      g.cbze,          newSn,         g.isZp ? 1 : 0};
        if (writeAverage) {
            sql += QStringLiteral(",g_pjjj=?");
            p << pjjj;
        }
        if (stock) {
            sql += QStringLiteral(",g_kc=?");
            p << g.kc;
        }
        sql += QStringLiteral(" where id=?");
        p << e.id;
        db::runSql(sql, p);
        if (!g.tssp)
            db::runSql(QStringLiteral("delete from jxc_plxx where g_sn=?"), {e.oldSn});
        if (stock)
            writeOpeningStock(e, newSn, operatorName);
        if (newSn != e.oldSn)
            renameGoods(e.oldSn, newSn);
        t.commit();
    }
    if (newSn != e.oldSn)
        movePhoto(e.oldSn, newSn);
    return {};
}

} // namespace goodsmodify
