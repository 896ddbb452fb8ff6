#include "core/posting/discount.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/transaction.h"
#include "core/schema/stockdocs.h"
#include "core/session/session.h"
#include "platform/data/displayformat.h"

#include <QVector>
#include <algorithm>
#include <cmath>

namespace {

using displayformat::roundHalfAway;

struct Side {
    QString lines, amount, price, qty;
    QString takesPart;   // extra condition of the lines that share a spread discount
    QString insertSql;
};

Side purchase()
{
    return {QStringLiteral("jxc_jhsp"), QStringLiteral("jh_zje"), QStringLiteral("jh_dj"), QStringLiteral("jh_sl"),
            QString(),
            QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph,g_zhxs,jh_zsl,dw_name,g_sptm) "
                           "values (?,0,0,?,'00000000',?,'',1,0,'','')")};
}

Side sale()
{
    return {QStringLiteral("jxc_lsxssp"), QStringLiteral("ls_zje"), QStringLiteral("ls_dj"), QStringLiteral("ls_sl"),
            QStringLiteral("t_zp='' and "),
            QStringLiteral("insert into jxc_lsxssp (gl_djh,ls_dj,ls_sl,ls_zje,g_sn,a_name,ls_dzl,ls_zhje,t_ph,t_zp,g_zhxs,"
                           "ls_zsl,dw_name,g_sptm) values (?,0,0,?,'00000000',?,1,0,'','',1,0,'','')")};
}

Side sideOf(const QString &kind) { return kind == QLatin1String("CJ") ? purchase() : sale(); }

// Amounts are stored with 6 decimals; every figure here is kept to them so that the
// lines add up to the amount paid exactly on both backends.
double six(double v) { return roundHalfAway(v, 6); }

const QString kGoodsLines = QStringLiteral(" and g_sn<>'00000000'");

double sumOf(const Side &s, const QString &number, const QString &where)
{
    return six(db::getSqlValue(QStringLiteral("select sum(") + s.amount + QStringLiteral(") from ") + s.lines +
                                   QStringLiteral(" where gl_djh=?") + where,
                               {number})
                   .toDouble());
}

struct Line {
    qint64 id;
    double amount, qty;
    double cut = 0;
};

// Amounts in millionths, the places they are stored with, so that shares add up exactly.
qint64 micros(double v) { return std::llround(v * 1e6); }

// What the lines taking part give up so that together they lose `discount` (negative:
// they grow). Each line gives an equal share; a line whose amount is below the share
// keeps its amount and the others share what it could not give. The share is cut down
// to the amount decimals and the remainder handed out one unit of them at a time, the
// largest lines first, so that no line goes below zero nor, when they give, above what
// was typed. False, with no line changed, when no such share exists (the lines cannot
// give that much).
bool spread(QVector<Line> &lines, double discount)
{
    qint64 unit = 1;
    for (int i = std::clamp(amountDecimals, 0, 6); i < 6; ++i)
        unit *= 10;
    const bool giving = discount > 0;
    const qint64 total = micros(std::abs(discount));
    struct Part {
        Line *line;
        qint64 room, cut;
    };
    QVector<Part> parts;
    // A growing line takes any share: none needs more room than the whole difference.
    for (Line &l : lines)
        parts.append({&l, giving ? micros(l.amount) : total, 0});
    for (qsizetype dropped = 1; dropped > 0 && !parts.isEmpty();) {
        const qint64 n = parts.size();
        const qint64 share = (total + n - 1) / n;   // a room below it is below the exact share
        dropped = parts.removeIf([&](const Part &p) { return p.room < share; });
    }
    if (parts.isEmpty())
        return false;
    const qint64 n = parts.size();
    const qint64 base = total / n / unit * unit;
    qint64 left = total - base * n;
    for (Part &p : parts)
        p.cut = base;
    std::stable_sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) { return a.line->amount > b.line->amount; });
    while (left >= unit) {
        bool handed = false;
        for (Part &p : parts) {
            if (left >= unit && p.room - p.cut >= unit) {
                p.cut += unit;
                left -= unit;
                handed = true;
            }
        }
        if (!handed)
            return false;
    }
    // Lines stored with more places than shown leave a part of a unit: the roomiest takes it.
    if (left > 0) {
        Part &roomiest = *std::max_element(parts.begin(), parts.end(),
                                           [](const Part &a, const Part &b) { return a.room - a.cut < b.room - b.cut; });
        if (roomiest.room - roomiest.cut < left)
            return false;
        roomiest.cut += left;
    }
    for (const Part &p : parts)
        p.line->cut = (giving ? p.cut : -p.cut) / 1e6;
    return true;
}

void deleteDiscountLine(const Side &s, const QString &number)
{
    db::runSql(QStringLiteral("delete from ") + s.lines + QStringLiteral(" where gl_djh=? and g_sn='00000000'"), {number});
}

// The discount line carries paid less the goods lines, replacing an earlier one (none when
// nothing is given up); so balancing again, with the same or another amount paid, still
// adds up.
void putDiscountLine(const Side &s, const QString &number, double paid)
{
    const QString discountLine = QStringLiteral(" and g_sn='00000000'");
    const double difference = six(paid - sumOf(s, number, kGoodsLines));
    if (difference == 0)
        deleteDiscountLine(s, number);
    else if (!db::getSqlValue(QStringLiteral("select g_sn from ") + s.lines + QStringLiteral(" where gl_djh=?") +
                                  discountLine,
                              {number})
                  .isEmpty())
        db::runSql(QStringLiteral("update ") + s.lines + QStringLiteral(" set ") + s.amount +
                       QStringLiteral("=? where gl_djh=?") + discountLine,
                   {difference, number});
    else
        db::runSql(s.insertSql, {number, difference, curAdmin});
}

enum class Balanced { No, ByLine, BySpread };

Balanced alloc(const Side &s, const QString &number, double paid)
{
    return runTransaction([&]() -> Balanced {
        Transaction tx;
        paid = six(paid);
        if (SysPara.cs_xsjgts == QLatin1String("1")) {
            putDiscountLine(s, number, paid);
            tx.commit();
            return Balanced::ByLine;
        }
        if (SysPara.cs_xsjgts != QLatin1String("0"))
            return Balanced::No;
        // The goods lines give up what they hold beyond the amount paid; a discount line left
        // by an earlier balancing goes once they carry it.
        const double discount = six(sumOf(s, number, kGoodsLines) - paid);
        if (discount == 0) {
            deleteDiscountLine(s, number);
            tx.commit();
            return Balanced::BySpread;
        }
        const RowSet r = db::readRows(QStringLiteral("select id,") + s.amount + QLatin1Char(',') + s.qty +
                                          QStringLiteral(" from ") + s.lines + QStringLiteral(" where ") + s.takesPart +
                                          s.qty + QStringLiteral(">0 and gl_djh=? order by id"),
                                      {number});
        QVector<Line> lines;
        for (int i = 0; i < r.rowCount(); ++i)
            lines.append({r.value(i, QStringLiteral("id")).toLongLong(), r.number(i, s.amount), r.number(i, s.qty)});
        // When no share exists (no line may take part, or the lines cannot give that much)
        // they stay as typed and the difference goes on a discount line, as the other method
        // keeps it: the lines still add up to the amount paid, so a later change of lines
        // keeps what the customer paid, and the audit keeps what is given up in yhje.
        if (lines.isEmpty() || !spread(lines, discount)) {
            putDiscountLine(s, number, paid);
            tx.commit();
            return Balanced::ByLine;
        }
        deleteDiscountLine(s, number);
        db::Statement update(QStringLiteral("update ") + s.lines + QStringLiteral(" set ") + s.amount +
                             QStringLiteral("=?,") + s.price + QStringLiteral("=? where id=?"));
        for (const Line &l : lines) {
            const double amount = six(l.amount - l.cut);
            update.exec({amount, roundHalfAway(amount / l.qty, 3), l.id});
        }
        tx.commit();
        return Balanced::BySpread;
    });
}

} // namespace

bool allocJhDiscount(const QString &number, double paid) { return alloc(purchase(), number, paid) != Balanced::No; }
bool allocXsDiscount(const QString &number, double paid) { return alloc(sale(), number, paid) != Balanced::No; }

void dropDiscountLine(const QString &kind, const QString &number) { deleteDiscountLine(sideOf(kind), number); }

bool settleByPaid(const QString &kind, const QString &number, qint64 headerId, double paid)
{
    const Side s = sideOf(kind);
    return runTransaction([&]() -> bool {
        Transaction tx;
        const bool spreadMade = alloc(s, number, paid) == Balanced::BySpread;
        if (spreadMade) {
            const StockDocKind &k = stockDocKindOrThrow(kind);
            const double total = sumOf(s, number, QString());
            db::runSql(QStringLiteral("update %1 set %2=?,%3=?,%4=0 where id=?").arg(k.header, k.due, k.paid, k.yhje),
                       {total, total, headerId});
        }
        tx.commit();
        return spreadMade;
    });
}
