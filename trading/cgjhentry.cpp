#include "trading/cgjhentry.h"

#include "core/db.h"
#include "core/discount.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/textutil.h"
#include "core/transaction.h"
#include "platform/displayformat.h"
#include "trading/docentry.h"

namespace cgjh {

namespace {
const trading::DocWindowKind &kind() { return trading::docWindowKind(QStringLiteral("CJ")); }

double lineAmount(double amount)
{
    return textutil::strToBool(SysPara.cs_zjews) ? displayformat::roundHalfAway(amount, 2) : amount;
}

bool differs(double a, double b) { return qAbs(a - b) > 0.0000005; }
} // namespace

QString purchasePriceColumn()
{
    if (SysPara.cs_cgdj == QLatin1String("1"))
        return QStringLiteral("g_scjj");
    if (SysPara.cs_cgdj == QLatin1String("2"))
        return QStringLiteral("g_jj");
    return QStringLiteral("g_pjjj");
}

std::optional<Scanned> findBarcode(const QString &code)
{
    const bool units = textutil::strToBool(SysPara.cs_fzdw);
    QString sql = QStringLiteral("select g_sn from jxc_goods where g_sn=? or g_sptm=? ");
    db::Params p{code, code};
    if (units) {
        sql += QStringLiteral(" union select g_sn from jxc_goodsdw where g_sptm=? "
                              " union select g_sn from jxc_goodstm where g_sptm=? ");
        p << code << code;
    }
    // The discount goods is no goods one can receive.
    const RowSet found = db::readRows(QStringLiteral("select g_sn from (") + sql +
                                          QStringLiteral(") t where g_sn<>'00000000' order by g_sn"),
                                      p);
    if (found.rowCount() == 0)
        return std::nullopt;
    const QString sn = found.text(0, 0);
    const QString price = purchasePriceColumn();
    const RowSet g = db::readRows(QStringLiteral("select dw_name,") + price + QStringLiteral(" from jxc_goods where g_sn=?"), {sn});
    if (g.rowCount() == 0)
        return std::nullopt;
    Scanned s{sn, g.text(0, 0), 1, g.number(0, price)};
    if (units) {
        const RowSet u = db::readRows(QStringLiteral("select dw_name,g_zhxs,") + price +
                                          QStringLiteral(" from jxc_goodsdw where g_sn=? and g_sptm=? order by id"),
                                      {sn, code});
        if (u.rowCount() > 0) {
            s.unit = u.text(0, 0);
            s.factor = u.number(0, QStringLiteral("g_zhxs"));
            s.price = u.number(0, price);
        }
    }
    return s;
}

void insertScannedLine(const QString &number, const Scanned &s, const QString &code)
{
    db::insertRow(QStringLiteral("jxc_jhsp"),
                  {{"gl_djh", number}, {"jh_dj", s.price}, {"jh_sl", 1}, {"jh_zje", lineAmount(s.price)},
                   {"g_sn", s.goodsSn}, {"a_name", curAdmin}, {"g_zhxs", s.factor}, {"jh_zsl", s.factor},
                   {"dw_name", s.unit}, {"g_sptm", code}});
}

std::optional<QString> addScannedLine(const QString &number, const QDate &date, const QString &code)
{
    const std::optional<Scanned> s = findBarcode(code);
    if (!s)
        return std::nullopt;
    return trading::entry::writeLines(kind(), number, date,
                                      [&](const QString &used) { insertScannedLine(used, *s, code); });
}

QString dueText(const QString &number)
{
    return db::getSqlValue(QStringLiteral("select sum(jh_zje) as zje from jxc_jhsp where g_sn<>'00000000' and gl_djh=?"),
                           {number});
}

double save(const Header &h, int lines, bool writeSaveLog)
{
    const double paid = textutil::strToBool(SysPara.cs_zjews) ? displayformat::roundHalfAway(h.paid, 2) : h.paid;
    const double dueStored = h.jsfs == 0 && SysPara.cs_xsjgts == QLatin1String("0") ? paid : h.due;
    Transaction tx;
    db::insertRow(QStringLiteral("jxc_jhd"),
                  {{"gl_djh", h.number}, {"ghs_sn", h.supplierSn}, {"ck_sn", QString()},
                   {"j_jhrq", h.date.toString(QStringLiteral("yyyy-MM-dd"))}, {"j_yfje", dueStored}, {"j_sfje", paid},
                   {"u_sn", QString()}, {"j_note", h.note.trimmed()}, {"a_name", curAdmin}, {"j_status", 0},
                   {"j_checker", QString()}, {"j_yhje", 0}, {"j_th", 0}, {"j_jsfs", h.jsfs}});
    if (h.jsfs == 0 && differs(h.due, paid))
        allocJhDiscount(h.number, h.due, paid);
    if (writeSaveLog)
        writeLog(trading::entry::saveLogText(kind(), h.number, lines));
    tx.commit();
    return paid;
}

} // namespace cgjh
