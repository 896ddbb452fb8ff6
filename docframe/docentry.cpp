#include "docframe/docentry.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
#include "core/session/numbering.h"
#include "core/session/session.h"

namespace docframe::entry {

namespace {
QString dateText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Lines of the number, all operators.
bool hasOtherOperatorsOnly(const DocWindowKind &k, const QString &number)
{
    return isDjhTaken(k.doc->lines, QStringLiteral("gl_djh"), number);
}

// Lines written before the audit post nothing, so they do not queue behind a stocktaking
// audited on another workstation. A stocktaking's own lines do: each carries the book
// stock it counts against, which that audit is about to change.
void lockNumber(const DocWindowKind &k, const QString &number)
{
    postinglocks::Records r;
    r.number = number;
    r.barrier = k.prefix == QLatin1String("PD");
    postinglocks::lock(r);
}
} // namespace

QString activationNumber(const DocWindowKind &k, const QDate &date)
{
    if (k.numberByDate)
        return getDjhByDate(k.doc->header, QStringLiteral("gl_djh"), k.prefix, dateText(date));
    return getDjh(k.doc->header, QStringLiteral("gl_djh"), k.prefix);
}

QString numberForNewLines(const DocWindowKind &k, const QString &number, const QDate &date)
{
    if (!hasOtherOperatorsOnly(k, number))
        return number;
    return getDjhByDate(k.doc->lines, QStringLiteral("gl_djh"), k.prefix, dateText(date));
}

QString writeLines(const DocWindowKind &k, const QString &number, const QDate &date,
                   const std::function<void(const QString &)> &write)
{
    return postinglocks::runPosting([&] {
        Transaction tx;
        lockNumber(k, number);
        const QString used = numberForNewLines(k, number, date);
        const recordguard::AddedLines added(k.doc->lines);
        write(used);
        // A picker, line dialog, scan or import may show goods another workstation has
        // deleted since; their lines go back with the transaction.
        recordguard::require(added.checkGoods(used));
        tx.commit();
        return used;
    });
}

QString moveOwnLines(const DocWindowKind &k, const QString &oldNumber, const QDate &newDate)
{
    return postinglocks::runPosting([&] {
        Transaction tx;
        lockNumber(k, oldNumber);
        QString fresh = getDjhByDate(k.doc->header, QStringLiteral("gl_djh"), k.prefix, dateText(newDate));
        fresh = numberForNewLines(k, fresh, newDate);
        if (fresh != oldNumber)
            db::runSql(QStringLiteral("update ") + k.doc->lines + QStringLiteral(" set gl_djh=? where gl_djh=? and a_name=?"),
                       {fresh, oldNumber, curAdmin});
        tx.commit();
        return fresh;
    });
}

QString entryLinesSql(const DocWindowKind &k)
{
    // A sale line's name carries its gift tag, and its price after the discount rate shows too.
    const QString name = k.prefix == QLatin1String("XS")
                             ? dialect::concat({QStringLiteral("a.g_name"), QStringLiteral("b.t_zp")}) +
                                   QStringLiteral(" as g_name,b.ls_dj*b.ls_dzl as sj")
                             : QStringLiteral("a.g_name");
    // A stocktaking line stores no unit of its own: the goods' unit shows.
    const QString unit = k.prefix == QLatin1String("PD") ? QStringLiteral(",a.dw_name") : QString();
    return QStringLiteral("select b.*,") + name + QStringLiteral(",a.g_jm,a.gg_name,a.color_name,a.g_sccs,a.g_kc,a.g_bz") + unit + QStringLiteral(" from jxc_goods a,") +
           k.doc->lines + QStringLiteral(" b where a.g_sn=b.g_sn and b.gl_djh=? and b.a_name=? order by b.id");
}

int ownLineCount(const DocWindowKind &k, const QString &number)
{
    return db::getSqlValue(QStringLiteral("select count(*) from ") + k.doc->lines +
                               QStringLiteral(" where gl_djh=? and a_name=?"),
                           {number, curAdmin})
        .toInt();
}

void deleteOwnLines(const DocWindowKind &k, const QString &number)
{
    db::runSql(QStringLiteral("delete from ") + k.doc->lines + QStringLiteral(" where gl_djh=? and a_name=?"),
               {number, curAdmin});
}

void deleteLine(const DocWindowKind &k, qint64 id)
{
    if (k.prefix == QLatin1String("PD")) {
        // A goods is counted once per stocktaking: every line of the goods under the number goes.
        runTransaction([&] {
            Transaction tx;
            const RowSet line = db::readRows(QStringLiteral("select g_sn,gl_djh from jxc_kcpdsp where id=?"), {id});
            db::runSql(QStringLiteral("delete from jxc_kcpdsp where id=?"), {id});
            if (line.rowCount() > 0)
                db::runSql(QStringLiteral("delete from jxc_kcpdsp where g_sn=? and gl_djh=?"),
                           {line.text(0, QStringLiteral("g_sn")), line.text(0, QStringLiteral("gl_djh"))});
            tx.commit();
        });
        return;
    }
    db::runSql(QStringLiteral("delete from ") + k.doc->lines + QStringLiteral(" where id=?"), {id});
}

QString saveLogText(const DocWindowKind &k, const QString &number, int lines)
{
    return k.saveLog + number + QStringLiteral("，共") + QString::number(lines) + QStringLiteral("种商品");
}

} // namespace docframe::entry
