/*
 * Imports document lines from a spreadsheet into the operator's basket in jxc_tempspxf, marks
 * every row with a status code and note, and later copies the rows that passed into the lines of a
 * purchase, sale or stocktaking document. readSheet reads the first sheet over the Excel
 * connection, closes it, and fills the basket inside a transaction. A cell that is not a storable
 * finite number throws LoadStopped, which empties the basket and passes on to the caller. Code 0
 * rows are imported, code 1 rows are shown but left out, and code 2 rows fail; copyRows takes only
 * the code 0 rows and then empties the basket.
 */
#include "trading/lineimport.h"

#include "core/apppaths.h"
#include "core/db.h"
#include "core/session.h"
#include "core/transaction.h"
#include "platform/numberinput.h"
#include "platform/rowset.h"
#include "trading/linedialog.h"

namespace lineimport {

const Kind &purchase()
{
    // A column index of -1 means the sheet has no such column, and cell() returns empty text for
    // it.
    static const Kind k{&trading::docWindowKind(QStringLiteral("CJ")), 5, -1, 6, false,
                        QStringLiteral("采购进货单模板.xls")};
    return k;
}

const Kind &stocktaking()
{
    static const Kind k{&trading::docWindowKind(QStringLiteral("PD")), -1, -1, 0, false,
                        QStringLiteral("库存盘点模板.xls"), true};
    return k;
}

// The goods check runs after the quantity check and replaces its result, so an empty quantity on
// an unknown goods shows the goods note. The repeat note is set only on a row that has passed so
// far. Every failure here is code 2.
Status checkCountRow(const QString &qty, bool goodsFound, bool repeated)
{
    Status s{0, QStringLiteral("可顺利导入")};
    auto fail = [&s](const char *note) { s = {2, QString::fromUtf8(note)}; };
    if (qty.isEmpty())
        fail("数量不能为空");
    else if (qty.toDouble() < 0)
        fail("数量不能为负数");
    if (!goodsFound)
        fail("商品编号不正确");
    else if (repeated && s.code == 0)
        fail("该商品已存在");
    return s;
}

const Kind &sale()
{
    static const Kind k{&trading::docWindowKind(QStringLiteral("XS")), 5, 6, 7, true,
                        QStringLiteral("商品销售单模板.xls")};
    return k;
}

// The checks run in order and the last failure wins. On a sale, a name mismatch keeps code 0 with
// its note, so the row still imports; a later failure still overrides it. An unknown goods has an
// empty name, so it first fails the name check and is then overwritten by the not-found failure.
Status checkRow(const Kind &k, const Row &row, const Goods &goods, bool inBasket)
{
    Status s{0, QStringLiteral("可顺利导入")};
    auto fail = [&s](int code, const char *note) { s = {code, QString::fromUtf8(note)}; };
    // The sale imports a row whose name differs; the purchase shows it but leaves it out.
    if (goods.name != row.name)
        fail(k.sale ? 0 : 1, "商品名称和编号不一致");
    if (!goods.found)
        fail(2, "商品不存在");
    if (row.qty.isEmpty())
        fail(2, "数量不能为空");
    else if (row.qty.toDouble() <= 0)
        fail(2, "数量不能为零或负数");
    if (k.sale) {
        if (row.price.isEmpty())
            fail(2, "单价不能为空");
        else if (row.price.toDouble() <= 0)
            fail(2, "单价不能为零或负数");
    }
    if (inBasket)
        fail(2, "该商品已存在");
    return s;
}

namespace {

// A column outside the sheet reads as empty, so short rows and absent columns behave like empty
// cells.
QString cell(const RowSet &rows, int r, int c)
{
    return c >= 0 && c < rows.columnCount() ? rows.text(r, c).trimmed() : QString();
}

// Builds one message from the 1-based record number, the field, the quoted cell text and the
// reason, and throws it.
[[noreturn]] void stopLoad(int record, const char *what, const QString &text, const char *why)
{
    throw stepimport::LoadStopped(QStringLiteral("第") + QString::number(record) + QStringLiteral("条记录的") +
                                  QString::fromUtf8(what) + QStringLiteral("“") + text + QStringLiteral("”") +
                                  QString::fromUtf8(why));
}

// A price or quantity cell must hold a finite number a column can store when it holds
// anything ("inf" or "nan" would post infinite or NaN stock).
void checkNumber(const QString &text, int record, const char *what)
{
    // An empty cell passes here; the row checks mark it later.
    switch (numberinput::parse(text).verdict) {
    case numberinput::Verdict::Ok:
    case numberinput::Verdict::Empty:
        return;
    case numberinput::Verdict::NotANumber:
        stopLoad(record, what, text, "不是有效的数字，文件未能导入！");
    case numberinput::Verdict::OutOfRange:
        stopLoad(record, what, text, "超出允许的范围，文件未能导入！");
    }
}

// The amount a row stores (quantity times price) must fit its column too.
void checkAmount(double amount, int record, const char *what, const QString &text)
{
    if (!numberinput::fits(amount))
        stopLoad(record, what, text, "超出允许的范围，文件未能导入！");
}

// An unknown sn returns a default Goods with found unset.
Goods findGoods(const QString &sn)
{
    Goods g;
    const RowSet r = db::readRows(
        QStringLiteral("select g_name,dw_name,gg_name,g_sptm,g_pjjj from jxc_goods where g_sn=?"), {sn});
    if (r.rowCount() == 0)
        return g;
    g.found = true;
    g.name = r.text(0, QStringLiteral("g_name"));
    g.unit = r.text(0, QStringLiteral("dw_name"));
    g.barcode = r.text(0, QStringLiteral("g_sptm"));
    g.cost = r.value(0, QStringLiteral("g_pjjj")).toDouble();
    return g;
}

// The count rows into the basket (emptied first): sn, ts_dj the sale price, ts_sl the
// count (NULL when empty), ts_zje the book quantity, ts_note and the status in ghs_sn.
Counts readCounts(const RowSet &rows, const QString &operatorName, const QString &number)
{
    Counts c;
    try {
        Transaction t;
        db::runSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {operatorName});
        db::Statement insert(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_note,ghs_sn,"
                                            "a_name,dw_name) values (?,?,?,?,?,?,?,?,?)"));
        c.rows = rows.rowCount();
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString qty = cell(rows, r, 0);
            const QString sn = cell(rows, r, 1);
            checkNumber(qty, r + 1, "数量");
            const RowSet g = db::readRows(QStringLiteral("select g_sn,g_name,dw_name,gg_name,g_sj,g_kc,g_pjjj from jxc_goods "
                                                         "where g_sn=?"),
                                          {sn});
            const bool found = g.rowCount() > 0;
            // A row is a repeat when this operator already has a code 0 basket row for the goods,
            // or this count already has a jxc_kcpdsp line for it. Since each row stores its code
            // in ghs_sn, a goods that appears twice in the sheet fails on its second row only if
            // the first row passed.
            const bool repeated =
                found && (!db::getSqlValue(QStringLiteral("select g_sn from jxc_tempspxf where g_sn=? and a_name=? "
                                                          "and ghs_sn='0'"),
                                           {sn, operatorName})
                               .isEmpty() ||
                          !db::getSqlValue(QStringLiteral("select g_sn from jxc_kcpdsp where g_sn=? and gl_djh=?"),
                                           {sn, number})
                               .isEmpty());
            if (found) {
                // The difference posts at the sale price and the cost price.
                const double q = qty.toDouble();
                // Either product overflowing stops the whole load, before anything of the row is
                // stored.
                checkAmount(q * g.number(0, QStringLiteral("g_sj")), r + 1, "数量", qty);
                checkAmount(q * g.number(0, QStringLiteral("g_pjjj")), r + 1, "数量", qty);
            }
            const Status s = checkCountRow(qty, found, repeated);
            if (s.code != 0)
                ++c.failed;
            // The sn is cut to 32 characters. An unknown goods still gets a row with zero prices
            // and an empty unit, so its note can be shown.
            insert.exec({sn.left(32), found ? g.number(0, QStringLiteral("g_sj")) : 0.0,
                         qty.isEmpty() ? QVariant() : QVariant(qty.toDouble()),
                         found ? g.number(0, QStringLiteral("g_kc")) : 0.0, 1, s.note, QString::number(s.code),
                         operatorName, found ? g.text(0, QStringLiteral("dw_name")) : QString()});
        }
        t.commit();
    } catch (const stepimport::LoadStopped &) {
        db::runSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {operatorName});
        throw;
    }
    return c;
}

} // namespace

// The Excel connection is closed on both the success and the failure path before any database
// write. Stocktaking kinds go to readCounts; every other kind continues below.
Counts readSheet(const Kind &k, const QString &path, const QString &operatorName, const QString &number)
{
    db::connectExcel(path);
    RowSet rows;
    try {
        const QString table = db::openExcelSheet();
        rows = db::readRows(QStringLiteral("select * from [") + table + QStringLiteral("] "), {}, db::XLSConn);
    } catch (...) {
        db::closeExcel();
        throw;
    }
    db::closeExcel();
    if (k.counts)
        return readCounts(rows, operatorName, number);

    Counts c;
    try {
        Transaction t;
        db::runSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {operatorName});
        db::Statement insert(QStringLiteral(
            "insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_note,ghs_sn,a_name,ts_zsl,g_zhxs,dw_name,"
            "g_sptm,ts_cbj,ts_zcb) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        c.rows = rows.rowCount();
        for (int r = 0; r < rows.rowCount(); ++r) {
            Row row{cell(rows, r, 0), cell(rows, r, 1), cell(rows, r, k.priceColumn), cell(rows, r, k.rateColumn),
                    cell(rows, r, k.qtyColumn)};
            checkNumber(row.price, r + 1, "单价");
            checkNumber(row.qty, r + 1, "数量");
            const Goods g = findGoods(row.sn);
            // Any basket row of this operator counts, whatever its code, so a goods repeated in
            // the sheet fails from its second row on.
            const bool inBasket = !db::getSqlValue(QStringLiteral("select g_sn from jxc_tempspxf where g_sn=? and a_name=?"),
                                                   {row.sn, operatorName})
                                       .isEmpty();
            const Status s = checkRow(k, row, g, inBasket);
            if (s.code != 0)
                ++c.failed;
            // An empty price or quantity counts as 0 in the amounts; checkRow has already marked
            // the row.
            const double price = row.price.isEmpty() ? 0.0 : row.price.toDouble();
            const double qty = row.qty.isEmpty() ? 0.0 : row.qty.toDouble();
            const double rate = numberinput::number(row.rate).value_or(1.0);
            checkAmount(qty * price * rate, r + 1, "数量", row.qty);
            checkAmount(qty * g.cost, r + 1, "数量", row.qty);
            // A sale's amount uses the price times the rate, while a purchase uses the plain
            // price.
            const double amount = linedialog::amountOf(qty, k.sale ? price * rate : price);
            // The purchase keeps the status in ts_dzl; the sale keeps its rate there and
            // the status in ghs_sn.
            insert.exec({row.sn.left(32), price, qty, amount, k.sale ? QVariant(rate) : QVariant(s.code), s.note,
                         k.sale ? QVariant(QString::number(s.code)) : QVariant(), operatorName, qty, 1, g.unit,
                         g.barcode, k.sale ? QVariant(g.cost) : QVariant(),
                         k.sale ? QVariant(linedialog::amountOf(qty, g.cost)) : QVariant()});
        }
        t.commit();
    } catch (const stepimport::LoadStopped &) {
        // Nothing of this file may be imported, nor the rows of an earlier one.
        db::runSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {operatorName});
        throw;
    }
    return c;
}

QString basketSql()
{
    return QStringLiteral("select a.*,b.g_name,b.gg_name,b.color_name from jxc_tempspxf a left outer join "
                          "jxc_goods b on a.g_sn=b.g_sn where a.a_name=? order by a.id");
}

void copyRows(const Kind &k, const QString &number, const QString &operatorName)
{
    // A count line takes ts_sl as the counted quantity and ts_zje as the book quantity from
    // readCounts. A sale copies ts_zje into both ls_zje and ls_zhje. A purchase filters on
    // ts_dzl=0 because its code is stored there.
    if (k.counts) {
        db::runSql(QStringLiteral("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,a_name) select ?,g_sn,ts_sl,ts_zje,"
                                  "a_name from jxc_tempspxf where ghs_sn='0' and a_name=? order by id"),
                   {number, operatorName});
    } else if (k.sale) {
        db::runSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,ls_dj,ls_sl,ls_zje,ls_dzl,ls_zhje,g_sn,a_name,t_zp,"
                                  "ls_zsl,g_zhxs,dw_name,g_sptm,ls_cbj,ls_zcb) select ?,ts_dj,ts_sl,ts_zje,ts_dzl,"
                                  "ts_zje,g_sn,a_name,'',ts_zsl,g_zhxs,dw_name,g_sptm,ts_cbj,ts_zcb from jxc_tempspxf "
                                  "where ghs_sn='0' and a_name=? order by id"),
                   {number, operatorName});
    } else {
        db::runSql(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,jh_zsl,g_zhxs,dw_name,"
                                  "g_sptm) select ?,ts_dj,ts_sl,ts_zje,g_sn,?,ts_zsl,g_zhxs,dw_name,g_sptm from "
                                  "jxc_tempspxf where ts_dzl=0 and a_name=? order by id"),
                   {number, operatorName, operatorName});
    }
    // The basket is emptied afterwards, including the rows that failed and were not copied.
    db::runSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {operatorName});
}

QString templatePath(const Kind &k) { return apppaths::templateDir() + k.templateName; }

// The import summary ends with the note that repeated goods cannot be imported.
QString summary(const Counts &c) { return stepimport::summary(c, QStringLiteral("\r\n\r\n重复的商品不能导入！")); }

} // namespace lineimport
