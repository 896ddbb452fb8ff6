#include "masterdata/goodsentry.h"

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
#include "core/schema/schema.h"
#include "core/session/combos.h"
#include "core/session/session.h"
#include "core/text/pinyin.h"
#include "masterdata/goodsclasses.h"
#include "platform/data/displayformat.h"
#include "platform/data/rowset.h"
#include "platform/data/textcut.h"

namespace goodsentry {

const QString placeholderSn = QStringLiteral("-1");
const QString openingStockDate = QStringLiteral("2010-01-01");

namespace {

const QString newUnitItem = QStringLiteral("增加新单位...");
const QString newColourItem = QStringLiteral("增加新颜色...");

// The extra barcodes of the operator's copy that repeat the main barcode or a barcode any
// goods, unit (stored or being entered) or extra barcode already has are dropped (g_sn set
// to empty text); so are the auxiliary units named like the base unit or whose barcode
// is on a goods or an extra barcode. Runs after the goods row is written.
void dropRepeatedSideRows(const QString &operatorName, const QString &mainBarcode, const QString &baseUnit)
{
    const RowSet tm = db::readRows(QStringLiteral("select id,g_sptm from jxc_goodstmp where a_name=? order by id desc"),
                                   {operatorName});
    for (int r = 0; r < tm.rowCount(); ++r) {
        const QString b = tm.text(r, QStringLiteral("g_sptm"));
        const bool taken =
            b == mainBarcode ||
            !db::getSqlValue(QStringLiteral("select id from jxc_goods where g_sptm=? union select id from jxc_goodstm "
                                            "where g_sptm=? union select id from jxc_goodsdwtmp where g_sptm=? "
                                            "union select id from jxc_goodsdw where g_sptm=?"),
                             {b, b, b, b})
                 .isEmpty();
        if (taken)
            db::runSql(QStringLiteral("update jxc_goodstmp set g_sn='' where id=?"), {tm.value(r, 0)});
    }
    const RowSet dw = db::readRows(
        QStringLiteral("select id,dw_name,g_sptm from jxc_goodsdwtmp where a_name=? order by id desc"), {operatorName});
    for (int r = 0; r < dw.rowCount(); ++r) {
        const QString b = dw.text(r, QStringLiteral("g_sptm"));
        const bool taken =
            dw.text(r, QStringLiteral("dw_name")) == baseUnit || b == mainBarcode ||
            !db::getSqlValue(QStringLiteral("select id from jxc_goods where g_sptm=? union select id from jxc_goodstm "
                                            "where g_sptm=?"),
                             {b, b})
                 .isEmpty();
        if (taken)
            db::runSql(QStringLiteral("update jxc_goodsdwtmp set g_sn='' where id=?"), {dw.value(r, 0)});
    }
}

// The longest text a goods column takes: the goods row and, for the columns its opening
// stock row repeats, the stock ledger's too.
int textLimit(const char *column)
{
    const QString name = QString::fromLatin1(column);
    int limit = 0;
    for (const char *table : {"jxc_goods", "jxc_goodslist"})
        if (const int length = schema::textLength(QString::fromLatin1(table), name))
            limit = limit == 0 ? length : qMin(limit, length);
    return limit;
}

// A text longer than its column would end in the database's own check error. The window's
// fields stop at their length; a caller without the window is told in the window's words.
QString tooLongText(const NewGoods &g)
{
    const struct {
        const char *column;
        const char *label;
        QString value;
    } fields[] = {
        {"gc_sn", "所属类别", g.classSn},         {"g_sn", "商品编号", g.sn.trimmed()},
        {"g_name", "商品名称", g.name.trimmed()}, {"gg_name", "规格型号", g.ggName.trimmed()},
        {"dw_name", "单位", g.dwName},            {"g_sptm", "商品条码", g.sptm.trimmed()},
        {"color_name", "商品颜色", g.colorName},  {"hj_name", "所在货架", g.hjName},
        {"g_sccs", "产品产地", g.sccs.trimmed()}, {"g_bz", "备注", g.bz.trimmed()},
        {"ghs_sn", "供货商编号", g.ghsSn},
    };
    for (const auto &f : fields) {
        const int limit = textLimit(f.column);
        // The database counts characters, not UTF-16 units.
        if (limit > 0 && textcut::charCount(f.value) > limit)
            return QString::fromUtf8(f.label) + QStringLiteral("不能超过%1个字符！").arg(limit);
    }
    return {};
}

} // namespace

QString checkNewGoods(const NewGoods &g, bool unitAndColour)
{
    if (g.className.trimmed().isEmpty())
        return QStringLiteral("类别名称必须填写！");
    const QString sn = g.sn.trimmed();
    if (sn.isEmpty())
        return QStringLiteral("商品编号必须填写！");
    if (g.name.trimmed().isEmpty())
        return QStringLiteral("商品名称必须填写！");
    if (unitAndColour && g.dwName.trimmed() == newUnitItem)
        return QStringLiteral("商品单位错误，请重新填写！");
    if (unitAndColour && g.colorName.trimmed() == newColourItem)
        return QStringLiteral("商品颜色错误，请重新填写！");
    if (QString refusal = tooLongText(g); !refusal.isEmpty())
        return refusal;
    if (!db::getSqlValue(QStringLiteral("select g_sn from jxc_goods where g_sn=?"), {sn}).isEmpty())
        return QStringLiteral("商品编号已经存在，请重新输入！");
    if (!goodsclasses::classExists(g.classCid))
        return goodsclasses::classGoneText();
    return {};
}

QString checkKitComponents(const NewGoods &g, const QString &kitSn, const QString &operatorName)
{
    if (!g.tssp)
        return {};
    QString sql = QStringLiteral("select pl_gsn from jxc_plxx where g_sn=?");
    db::Params p{kitSn};
    if (!operatorName.isEmpty()) {
        sql += QStringLiteral(" and a_name=?");
        p << operatorName;
    }
    if (db::getSqlValue(sql + QStringLiteral(" LIMIT 1"), p).isEmpty())
        return QStringLiteral("该商品由其他配料组成，请添加配料信息！");
    // A component listed while the entry was open may have been deleted on another
    // workstation since; the kit must not name a number the next goods would inherit.
    return recordguard::checkGoodsOf(sql, p);
}

QString lockSupplier(NewGoods &g)
{
    // The default one when none was chosen; no supplier at all stays "" (not null, so
    // insertGoodsRow takes it as chosen).
    const QString sn = g.ghsSn.isNull() ? getDefaultGhsSn() : g.ghsSn;
    g.ghsSn = sn.isEmpty() ? QStringLiteral("") : sn;
    // Deleted on another workstation since it was read, the code would pass, with this
    // goods and its opening-stock row, to the next supplier added.
    return sn.isEmpty() ? QString() : recordguard::checkParty(QStringLiteral("ghs"), sn);
}

double storedPurchasePrice(const NewGoods &g) { return g.jj == 0 && g.pjjj != 0 ? g.pjjj : g.jj; }

double storedAverageCost(const NewGoods &g, int amountDecimals)
{
    return g.pjjj != 0 ? displayformat::roundHalfAway(g.pjjj, amountDecimals) : storedPurchasePrice(g);
}

namespace {
// The goods entry and the quick add save alike; the quick add checks no unit or colour,
// keeps no edited unit or barcode rows and dates its opening row empty.
QString saveNewGoods(const NewGoods &g, const QString &operatorName, int amountDecimals, Row style)
{
    const bool quick = style == Row::Quick;
    return runTransaction([&]() -> QString {
        Transaction t;
        goodsclasses::lockClassTables();
        // The opening-stock row is a ledger row: it is written wholly before or after a
        // year-end closing on another workstation.
        postinglocks::lockLedger();
        if (QString refusal = checkNewGoods(g, !quick); !refusal.isEmpty())
            return refusal;
        NewGoods withSupplier = g;
        if (QString refusal = lockSupplier(withSupplier); !refusal.isEmpty())
            return refusal;
        if (QString refusal = checkKitComponents(g, placeholderSn, operatorName); !refusal.isEmpty())
            return refusal;
        insertGoodsRow(withSupplier, amountDecimals, style);
        if (quick)
            moveComponentLines(g, operatorName);
        else
            moveEditingCopies(g, operatorName);
        writeOpeningStock(g.sn.trimmed(), operatorName, quick ? QString() : openingStockDate);
        t.commit();
        return {};
    });
}
} // namespace

QString addGoods(const NewGoods &g, const QString &operatorName, int amountDecimals)
{
    return saveNewGoods(g, operatorName, amountDecimals, Row::Entry);
}

QString addQuickGoods(const NewGoods &g, const QString &operatorName, int amountDecimals)
{
    return saveNewGoods(g, operatorName, amountDecimals, Row::Quick);
}

void insertGoodsRow(const NewGoods &g, int amountDecimals, Row style)
{
    const bool quick = style == Row::Quick;
    const QString sn = g.sn.trimmed();
    const QString name = g.name.trimmed();
    const double jj = quick ? g.jj : storedPurchasePrice(g);
    const QVariant none;   // NULL: the quick add has no barcode or price levels
    const int zero = 0;   // the flag and counter columns the entry leaves off
    db::insertRow(QStringLiteral("jxc_goods"),
                  {{QStringLiteral("g_sn"), sn},
                   {QStringLiteral("g_name"), name},
                   {QStringLiteral("g_jm"), pinyin::shortCode(name)},
                   {QStringLiteral("g_jj"), jj},
                   {QStringLiteral("g_sj"), g.sj},
                   {QStringLiteral("g_zdkc"), qRound64(g.zdkc)},
                   {QStringLiteral("g_tjsp"), zero},
                   {QStringLiteral("g_sccs"), g.sccs.trimmed()},
                   {QStringLiteral("g_bz"), g.bz.trimmed()},
                   {QStringLiteral("g_kc"), g.kc},
                   {QStringLiteral("g_scjj"), jj},
                   {QStringLiteral("g_cbj"), jj},
                   {QStringLiteral("g_cgpl"), zero},
                   {QStringLiteral("g_xspl"), zero},
                   {QStringLiteral("g_jy"), zero},
                   {QStringLiteral("g_sptm"), quick ? none : QVariant(g.sptm.trimmed())},
                   {QStringLiteral("g_pjjj"), storedAverageCost(g, amountDecimals)},
                   {QStringLiteral("ghs_sn"), g.ghsSn.isNull() ? getDefaultGhsSn() : g.ghsSn},
                   {QStringLiteral("gc_cid"), g.classCid},
                   {QStringLiteral("gc_sn"), g.classSn},
                   {QStringLiteral("dw_name"), g.dwName},
                   {QStringLiteral("gg_name"), g.ggName.trimmed()},
                   {QStringLiteral("color_name"), g.colorName},
                   {QStringLiteral("g_clxs"), 0},
                   {QStringLiteral("g_dzll"), 1},
                   {QStringLiteral("g_tjqx"), 0},
                   {QStringLiteral("g_dxdz"), 0},
                   {QStringLiteral("g_tj"), 0},
                   {QStringLiteral("g_hyj"), g.cbze},
                   {QStringLiteral("hj_name"), g.hjName},
                   {QStringLiteral("g_tssp"), g.tssp ? 1 : 0},
                   {QStringLiteral("g_jgpl"), zero},
                   {QStringLiteral("g_plpl"), zero},
                   {QStringLiteral("g_iszp"), g.isZp ? 1 : 0},
                   {QStringLiteral("g_sj1"), quick ? none : QVariant(g.sj1)},
                   {QStringLiteral("g_sj2"), quick ? none : QVariant(g.sj2)},
                   {QStringLiteral("g_sj3"), quick ? none : QVariant(g.sj3)},
                   {QStringLiteral("g_sj4"), quick ? none : QVariant(g.sj4)},
                   {QStringLiteral("g_sj5"), quick ? none : QVariant(g.sj5)}});
}

void moveEditingCopies(const NewGoods &g, const QString &operatorName)
{
    const QString sn = g.sn.trimmed();
    moveComponentLines(g, operatorName);
    dropRepeatedSideRows(operatorName, g.sptm.trimmed(), g.dwName);
    db::runSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_jj,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,"
                              "g_sj5,g_lsj,g_scjj,g_cbj,g_pjjj) select ?,dw_name,g_sptm,g_zhxs,"
                              "g_jj,g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_lsj,g_scjj,g_cbj,g_pjjj from jxc_goodsdwtmp "
                              "where g_sn=? and a_name=? order by id"),
               {sn, placeholderSn, operatorName});
    db::runSql(QStringLiteral("insert into jxc_goodstm (g_sn,g_sptm) select ?,g_sptm "
                              "from jxc_goodstmp where g_sn=? and a_name=? order by id"),
               {sn, placeholderSn, operatorName});
}

void moveComponentLines(const NewGoods &g, const QString &operatorName)
{
    if (g.tssp)
        db::runSql(QStringLiteral("update jxc_plxx set g_sn=? where g_sn=? and a_name=?"),
                   {g.sn.trimmed(), placeholderSn, operatorName});
    else
        db::runSql(QStringLiteral("delete from jxc_plxx where g_sn=? and a_name=?"), {placeholderSn, operatorName});
}

namespace {
const char *const openingColumns[] = {
    "gl_flag", "gl_djh", "gl_kdrq", "g_sn", "g_name", "g_jm", "dw_name", "gl_dj", "gl_sl", "gl_zje", "gl_lr",
    "u_name", "a_name", "ck_sn", "ck_name", "ghs_sn", "ghs_name", "gg_name", "color_name", "gl_sysl", "gl_fdmc",
    "gl_dqkc", "g_xlh", "gl_note", "gl_kc", "gl_pjjj", "gl_kczje", "gl_checker", "gl_chkrq", "gl_sqsl", "gl_sqje",
    "t_ph"};
} // namespace

struct OpeningStockWriter::Impl {
    QString operatorName;
    QString date;
    db::Statement insert;
};

QString openingStockColumns()
{
    return QStringLiteral("g_sn,g_name,g_jm,dw_name,g_jj,g_kc,g_pjjj,ghs_sn,gg_name,color_name");
}

OpeningStockWriter::OpeningStockWriter(const QString &operatorName, const QString &date)
{
    QStringList cols, marks;
    for (const char *c : openingColumns) {
        cols << QString::fromLatin1(c);
        marks << QStringLiteral("?");
    }
    m.reset(new Impl{operatorName, date.isNull() ? QString(QLatin1String("")) : date,
                 db::Statement(QStringLiteral("insert into jxc_goodslist (") + cols.join(QLatin1Char(',')) +
                               QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'))});
}

OpeningStockWriter::~OpeningStockWriter() = default;

void OpeningStockWriter::write(const RowSet &d, int row, const QString &ghsName)
{
    auto text = [&](const char *c) { return d.text(row, QLatin1String(c)); };
    const double jj = d.number(row, QStringLiteral("g_jj"));
    const double kc = d.number(row, QStringLiteral("g_kc"));
    // The average and value as the ledger walk takes them from the row (at the amount
    // decimals): a walk that starts after the row carries them on as stored.
    const double pjjj = displayformat::roundHalfAway(d.number(row, QStringLiteral("g_pjjj")), amountDecimals);
    const QString empty = QLatin1String("");
    // Products at the 6 places the server keeps, so both backends store the same value.
    auto times = [](double a, double b) { return displayformat::roundHalfAway(a * b, 6); };
    m->insert.exec({QStringLiteral("qc"), empty, m->date, text("g_sn"), text("g_name"), text("g_jm"), text("dw_name"),
                    jj, kc, times(jj, kc), 0, empty, m->operatorName, empty, empty, text("ghs_sn"), ghsName, text("gg_name"),
                    text("color_name"), kc, empty, 0, empty, QStringLiteral("期初数"), kc, pjjj,
                    displayformat::roundHalfAway(pjjj * kc, amountDecimals), empty,
                    empty, 0, 0, empty});
}

void writeOpeningStock(const QString &goodsSn, const QString &operatorName, const QString &date)
{
    const RowSet d = db::readRows(QStringLiteral("select ") + openingStockColumns() +
                                      QStringLiteral(" from jxc_goods where g_sn=?"),
                                  {goodsSn});
    if (d.rowCount() == 0)
        return;
    const QString ghsSn = d.text(0, QStringLiteral("ghs_sn"));
    // A goods without a supplier still gets its opening stock, with an empty supplier name.
    const QString ghsName =
        ghsSn.isEmpty() ? QString()
                        : db::getSqlValue(QStringLiteral("select ghs_name from jxc_ghsxx where ghs_sn=?"), {ghsSn});
    OpeningStockWriter(operatorName, date).write(d, 0, ghsName);
}

void clearEditingCopies(const QString &operatorName)
{
    runTransaction([&] {
        Transaction t;
        db::runSql(QStringLiteral("delete from jxc_plxx where g_sn=? and a_name=?"), {placeholderSn, operatorName});
        db::runSql(QStringLiteral("delete from jxc_goodsdwtmp where a_name=?"), {operatorName});
        db::runSql(QStringLiteral("delete from jxc_goodstmp where a_name=?"), {operatorName});
        t.commit();
    });
}

QString componentListSql()
{
    return QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name from jxc_plxx a,jxc_goods b where "
                          "a.pl_gsn=b.g_sn and a.g_sn=? and a.a_name=? order by a.id");
}

QString componentGoodsSql(bool kitsOnly)
{
    return kitsOnly ? QStringLiteral("select * from jxc_goods where g_sn<>'00000000' and g_jy=0 and g_tssp<>0 "
                                     "order by g_sn")
                    : QStringLiteral("select * from jxc_goods where g_sn<>'00000000' and g_jy=0 order by g_sn");
}

QString copyComponents(const QString &fromKit, const QString &toKit, const QString &operatorName, qint64 toKitId,
                       int *added)
{
    // Under the placeholder only the components this operator already listed are
    // skipped: another operator's unsaved lines there are not this goods'. A stored
    // kit's lines are its own whoever entered them.
    // A kit copied from one that lists it does not become its own component.
    const bool placeholder = toKit == placeholderSn;
    return runTransaction([&]() -> QString {
        Transaction t;
        // Both kits in one lock call, in number order. Lines under a number no goods holds
        // would pass to the next goods given it.
        const QStringList kits = placeholder ? QStringList{fromKit} : QStringList{toKit, fromKit};
        QString refusal = toKitId ? recordguard::checkOpenedGoods(toKitId, toKit, {fromKit}) : QString();
        if (refusal.isEmpty())
            refusal = recordguard::checkGoods(kits);
        if (!refusal.isEmpty())
            return refusal;
        db::Params p{toKit, operatorName, fromKit, toKit, toKit};
        if (placeholder)
            p << operatorName;
        const int n = db::runSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,a_name) select ?,"
                                         "pl_gsn,pl_sl,pl_note,? from jxc_plxx where g_sn=? and pl_gsn<>? and pl_gsn not in "
                                         "(select pl_gsn from jxc_plxx where g_sn=?") +
                              (placeholder ? QStringLiteral(" and a_name=?) order by id") : QStringLiteral(") order by id")),
                          p);
        t.commit();
        if (added)
            *added = n;
        return QString();
    });
}

} // namespace goodsentry
