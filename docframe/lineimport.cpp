#include "docframe/lineimport.h"

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "docframe/linedialog.h"
#include "platform/data/numberinput.h"
#include "platform/data/rowset.h"
#include "platform/data/textcut.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace lineimport {

const Kind &purchase()
{
    static const Kind k{&docframe::docWindowKind(QStringLiteral("CJ")), 5, -1, 6, false,
                        QStringLiteral("采购进货单模板.xls")};
    return k;
}

const Kind &stocktaking()
{
    static const Kind k{&docframe::docWindowKind(QStringLiteral("PD")), -1, -1, 0, false,
                        QStringLiteral("库存盘点模板.xls"), true};
    return k;
}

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
    static const Kind k{&docframe::docWindowKind(QStringLiteral("XS")), 5, 6, 7, true,
                        QStringLiteral("商品销售单模板.xls")};
    return k;
}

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

// A cell as trimmed text, its first n characters (-1: all of it). A goods number is read
// one character past its column (32): enough to tell that it names no goods, and no
// longer text is looked up or hashed; a figure is read whole.
constexpr int kSnRead = 33;
constexpr int kNameRead = 65;   // the goods name compared with the stored one (64)
QString cell(const RowSet &rows, int r, int c, int n = -1)
{
    return c >= 0 && c < rows.columnCount() ? textutil::trimmedLeft(rows.text(r, c), n) : QString();
}

[[noreturn]] void stopLoad(int record, const char *what, const QString &text, const char *why)
{
    // A message box shows the text: a cell of millions of characters shows its beginning.
    constexpr int shown = 64;
    const QString quoted = textcut::abbreviated(text, shown);
    throw stepimport::LoadStopped(QStringLiteral("第") + QString::number(record) + QStringLiteral("条记录的") +
                                  QString::fromUtf8(what) + QStringLiteral("“") + quoted + QStringLiteral("”") +
                                  QString::fromUtf8(why));
}

// A price or quantity cell must hold a finite number a column can store when it holds
// anything ("inf" or "nan" would post infinite or NaN stock).
void checkNumber(const QString &text, int record, const char *what)
{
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

// The goods a sheet names, by number, as stored (the lowest id first when a number stands
// twice). They are read in blocks of bound numbers, not one query a row: a long sheet
// names each goods many times, and a short one must not pay for a shop's whole table.
QHash<QString, Goods> goodsNamed(const RowSet &rows, int snColumn)
{
    QStringList numbers;
    {
        QSet<QString> seen;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString sn = cell(rows, r, snColumn, kSnRead);
            if (!seen.contains(sn)) {
                seen.insert(sn);
                numbers << sn;
            }
        }
    }
    QHash<QString, Goods> goods;
    if (numbers.isEmpty())
        return goods;
    constexpr int block = 500;
    const int size = int(std::min<qsizetype>(block, numbers.size()));
    QStringList marks;
    for (int i = 0; i < size; ++i)
        marks << QStringLiteral("?");
    db::Statement select(QStringLiteral("select g_sn,g_name,dw_name,g_sptm,g_pjjj,g_sj,g_kc from jxc_goods where g_sn "
                                        "in (") +
                         marks.join(QLatin1Char(',')) + QStringLiteral(") order by id"));
    for (qsizetype from = 0; from < numbers.size(); from += size) {
        db::Params params;
        params.reserve(size);
        // The last block repeats its last number to fill the statement's places.
        for (qsizetype i = from; i < from + size; ++i)
            params << numbers.at(std::min(i, numbers.size() - 1));
        select.exec(params);
        const RowSet found = db::rowsFromQuery(select.query());
        for (int r = 0; r < found.rowCount(); ++r) {
            const QString sn = found.text(r, 0);
            if (goods.contains(sn))
                continue;
            Goods &g = goods[sn];
            g.found = true;
            g.name = found.text(r, 1);
            g.unit = found.text(r, 2);
            g.barcode = found.text(r, 3);
            g.cost = found.value(r, 4).toDouble();
            g.salePrice = found.value(r, 5).toDouble();
            g.stock = found.value(r, 6).toDouble();
        }
    }
    return goods;
}

// Basket rows written a block to a statement: on the server each statement is a round
// trip, which a long sheet would otherwise pay once a row. Rows keep their order (and so
// their ids), which the copy follows.
class BasketWriter
{
public:
    explicit BasketWriter(const QString &columns) : m_columns(columns), m_width(int(columns.count(QLatin1Char(','))) + 1)
    {
    }
    void add(const db::Params &row)
    {
        m_pending << row;
        if (m_pending.size() == qsizetype(kBlock) * m_width) {
            if (!m_full)
                m_full.emplace(insertOf(kBlock));
            m_full->exec(m_pending);
            m_pending.clear();
        }
    }
    void flush()
    {
        if (m_pending.isEmpty())
            return;
        db::Statement(insertOf(int(m_pending.size() / m_width))).exec(m_pending);
        m_pending.clear();
    }

private:
    static constexpr int kBlock = 64;
    QString insertOf(int rows) const
    {
        const QString one = QLatin1Char('(') + QStringList(m_width, QStringLiteral("?")).join(QLatin1Char(',')) +
                            QLatin1Char(')');
        return QStringLiteral("insert into jxc_tempspxf (") + m_columns + QStringLiteral(") values ") +
               QStringList(rows, one).join(QLatin1Char(','));
    }
    QString m_columns;
    int m_width;
    db::Params m_pending;
    std::optional<db::Statement> m_full;
};

// The count rows into the basket (emptied first): sn, ts_dj the sale price, ts_sl the
// count (NULL when empty), ts_zje the book quantity, ts_note and the status in ghs_sn.
Counts readCounts(const RowSet &rows, const QString &operatorName, const QString &number)
{
    try {
        return runTransaction([&]() -> Counts {
            Counts c;
            Transaction t;
            db::runSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {operatorName});
            const QHash<QString, Goods> goods = goodsNamed(rows, 1);
            // A goods already on this operator's lines of the stocktaking, or importable
            // earlier in the sheet. Another operator's unsaved lines under the same number are
            // not this stocktaking: the import moves this operator's lines off that number.
            QSet<QString> taken = db::textsOf(QStringLiteral("select g_sn from jxc_kcpdsp where gl_djh=? and a_name=?"),
                                              {number, operatorName});
            BasketWriter insert(QStringLiteral("g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_note,ghs_sn,a_name,dw_name"));
            c.rows = rows.rowCount();
            for (int r = 0; r < rows.rowCount(); ++r) {
                const QString qty = cell(rows, r, 0);
                const QString sn = cell(rows, r, 1, kSnRead);
                checkNumber(qty, r + 1, "数量");
                const auto g = goods.constFind(sn);
                const bool found = g != goods.constEnd();
                const bool repeated = found && taken.contains(sn);
                if (found) {
                    // The difference posts at the sale price and the cost price.
                    const double q = qty.toDouble();
                    checkAmount(q * g->salePrice, r + 1, "数量", qty);
                    checkAmount(q * g->cost, r + 1, "数量", qty);
                }
                const Status s = checkCountRow(qty, found, repeated);
                if (s.code != 0)
                    ++c.failed;
                else
                    taken.insert(textcut::leftChars(sn, 32));
                insert.add({textcut::leftChars(sn, 32), found ? g->salePrice : 0.0, qty.isEmpty() ? QVariant() : QVariant(qty.toDouble()),
                            found ? g->stock : 0.0, 1, s.note, QString::number(s.code), operatorName,
                            found ? g->unit : QString()});
            }
            insert.flush();
            t.commit();
            return c;
        });
    } catch (const stepimport::LoadStopped &) {
        db::runSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {operatorName});
        throw;
    }
}

} // namespace

Counts readSheet(const Kind &k, const QString &path, const QString &operatorName, const QString &number)
{
    const RowSet rows = db::readExcelSheet(path);
    if (k.counts)
        return readCounts(rows, operatorName, number);

    try {
        return runTransaction([&]() -> Counts {
            Counts c;
            Transaction t;
            db::runSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {operatorName});
            const QHash<QString, Goods> goods = goodsNamed(rows, 0);
            const Goods missing;
            // The numbers of the rows written so far, as the basket holds them; a row of a
            // number read before is refused even when that row failed.
            QSet<QString> inBasket;
            BasketWriter insert(QStringLiteral("g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_note,ghs_sn,a_name,ts_zsl,g_zhxs,"
                                               "dw_name,g_sptm,ts_cbj,ts_zcb"));
            c.rows = rows.rowCount();
            for (int r = 0; r < rows.rowCount(); ++r) {
                Row row{cell(rows, r, 0, kSnRead), cell(rows, r, 1, kNameRead), cell(rows, r, k.priceColumn),
                        cell(rows, r, k.rateColumn), cell(rows, r, k.qtyColumn)};
                checkNumber(row.price, r + 1, "单价");
                checkNumber(row.qty, r + 1, "数量");
                const auto found = goods.constFind(row.sn);
                const Goods &g = found != goods.constEnd() ? *found : missing;
                const Status s = checkRow(k, row, g, inBasket.contains(row.sn));
                if (s.code != 0)
                    ++c.failed;
                const double price = row.price.isEmpty() ? 0.0 : row.price.toDouble();
                const double qty = row.qty.isEmpty() ? 0.0 : row.qty.toDouble();
                const double rate = numberinput::number(row.rate).value_or(1.0);
                checkAmount(qty * price * rate, r + 1, "数量", row.qty);
                checkAmount(qty * g.cost, r + 1, "数量", row.qty);
                const double amount = linedialog::amountOf(qty, k.sale ? price * rate : price);
                // The purchase keeps the status in ts_dzl; the sale keeps its rate there and
                // the status in ghs_sn.
                insert.add({textcut::leftChars(row.sn, 32), price, qty, amount, k.sale ? QVariant(rate) : QVariant(s.code), s.note,
                            k.sale ? QVariant(QString::number(s.code)) : QVariant(), operatorName, qty, 1, g.unit,
                            g.barcode, k.sale ? QVariant(g.cost) : QVariant(),
                            k.sale ? QVariant(linedialog::amountOf(qty, g.cost)) : QVariant()});
                inBasket.insert(textcut::leftChars(row.sn, 32));
            }
            insert.flush();
            t.commit();
            return c;
        });
    } catch (const stepimport::LoadStopped &) {
        // Nothing of this file may be imported, nor the rows of an earlier one.
        db::runSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {operatorName});
        throw;
    }
}

QString basketSql()
{
    // Only what the step-2 grid shows (the sale's rate and amount hidden among them): a
    // long sheet's basket is read whole, and every column read costs every row.
    return QStringLiteral("select a.id,a.ts_dzl,a.ghs_sn,a.g_sn,b.g_name,a.dw_name,b.gg_name,a.ts_dj,a.ts_sl,"
                          "a.ts_note,a.ts_zje from jxc_tempspxf a left outer join jxc_goods b on a.g_sn=b.g_sn "
                          "where a.a_name=? order by a.id");
}

void copyRows(const Kind &k, const QString &number, const QString &operatorName)
{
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
    db::runSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {operatorName});
}

int markGoneRows(const Kind &k, const QString &operatorName)
{
    // The sale and the counts keep a row's status as text in ghs_sn, the purchase as a
    // number in ts_dzl.
    const bool textStatus = k.sale || k.counts;
    const QString status = textStatus ? QStringLiteral("ghs_sn") : QStringLiteral("ts_dzl");
    return runTransaction([&]() -> int {
        Transaction t;
        const int marked = db::runSql(
            QStringLiteral("update jxc_tempspxf set ") + status + QStringLiteral("=?,ts_note=? where a_name=? and ") + status +
                QStringLiteral("=? and not exists (select 1 from jxc_goods b where b.g_sn=jxc_tempspxf.g_sn)"),
            {textStatus ? QVariant(QStringLiteral("2")) : QVariant(2), QStringLiteral("商品不存在"), operatorName,
             textStatus ? QVariant(QStringLiteral("0")) : QVariant(0)});
        t.commit();
        return marked;
    });
}

QString templatePath(const Kind &k) { return apppaths::templateDir() + k.templateName; }

QString summary(const Counts &c) { return stepimport::summary(c, QStringLiteral("\r\n\r\n重复的商品不能导入！")); }

} // namespace lineimport
