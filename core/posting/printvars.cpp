/*
 * Builds what a document print hands the report engine. getPrintLineSql picks the line select for
 * a document kind and binds the document number. printVariables reads the document's header row
 * for a report kind, and Builder appends each variable, in call order, as a quoted report text
 * constant. setPrintVars then clears the report's variables only when the kind asked for it, and
 * sets the values in that order. Row reads a one-parameter select and answers empty text for every
 * column when nothing matched, so a missing document or party prints blanks instead of failing.
 * Sale prints also add the customer's balance before and after the sale.
 */
#include "core/posting/printvars.h"

#include "core/database/dialect.h"
#include "core/posting/balance.h"
#include "core/session/session.h"
#include "core/text/capitals.h"
#include "platform/report/report.h"

namespace {

// The goods columns that every lineSelect takes from jxc_goods, aliased b.
const QString kGoodsColumns = QStringLiteral("b.g_name,b.gg_name,b.color_name,b.g_sccs,b.hj_name,b.g_bz");

// extraWhere is pasted straight after the join condition, so it must begin with " and". For
// example, lineSelect("jxc_thsp", " and a.g_sn<>''") gives "... where a.g_sn=b.g_sn and a.g_sn<>''
// and a.gl_djh=? order by a.id".
QString lineSelect(const QString &lineTable, const QString &extraWhere = QString())
{
    return QStringLiteral("select a.*,") + kGoodsColumns + QStringLiteral(" from ") + lineTable +
           QStringLiteral(" a,jxc_goods b where a.g_sn=b.g_sn") + extraWhere +
           QStringLiteral(" and a.gl_djh=? order by a.id");
}

// Each select inner-joins jxc_goods, so a line whose goods row is missing does not print. Any kind
// not listed gets empty sql, which getPrintLineSql turns into empty PrintLines.
QString lineSqlOf(const QString &kind)
{
    // g_name is replaced by the concatenation, so the template's name column carries the tag. The
    // expression goes through dialect::concat instead of a fixed operator.
    if (kind == QLatin1String("XS"))
        // The gift tag follows the name; the price after the line's discount rate.
        return QStringLiteral("select a.*,") + dialect::concat({QStringLiteral("b.g_name"), QStringLiteral("a.t_zp")}) +
               QStringLiteral(" as g_name,b.gg_name,b.color_name,a.ls_dj*a.ls_dzl as sj,b.g_sccs,b.hj_name,b.g_bz "
                              "from jxc_lsxssp a,jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=? order by a.id");
    if (kind == QLatin1String("XT"))
        return lineSelect(QStringLiteral("jxc_xsthsp"));
    // Purchase and purchase-return lines with an empty goods number are left out of the print.
    if (kind == QLatin1String("CJ"))
        return lineSelect(QStringLiteral("jxc_jhsp"), QStringLiteral(" and a.g_sn<>''"));
    if (kind == QLatin1String("CT"))
        return lineSelect(QStringLiteral("jxc_thsp"), QStringLiteral(" and a.g_sn<>''"));
    if (kind == QLatin1String("PD"))
        // Newest line first; cysl is the counted minus the book quantity.
        return QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,b.hj_name,a.pd_sl-a.kc_sl as cysl "
                              "from jxc_kcpdsp a,jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=? order by a.id desc");
    if (kind == QLatin1String("SC") || kind == QLatin1String("ST"))
        return lineSelect(QStringLiteral("jxc_scrksp"));
    // The goods class is inner-joined as well, so a line whose goods names no existing class drops
    // out.
    if (kind == QLatin1String("LY") || kind == QLatin1String("LT"))
        return QStringLiteral("select a.*,b.g_name,b.gg_name,b.color_name,b.hj_name,b.g_bz,c.gc_name "
                              "from jxc_bmlysp a,jxc_goods b,jxc_goodsclass c "
                              "where a.g_sn=b.g_sn and b.gc_sn=c.gc_sn and a.gl_djh=? order by a.id");
    return QString();
}

// The first row of a select as name -> text; every name empty when there is no row.
class Row
{
public:
    // Every matching row is read, but only the first one is ever used.
    Row(const QString &sql, const QString &key) : m_rows(db::readRows(sql, {key})) {}
    QString operator[](const char *column) const
    {
        return m_rows.rowCount() > 0 ? m_rows.text(0, QString::fromLatin1(column)) : QString();
    }

private:
    RowSet m_rows;
};

// Flips the sign as text: "-12.5" becomes "12.5" and "12.5" becomes "-12.5". Empty text and "0"
// come back unchanged, so neither "-" nor "-0" is produced.
QString negated(const QString &amount)
{
    if (amount.isEmpty() || amount == QLatin1String("0"))
        return amount;
    return amount.startsWith(QLatin1Char('-')) ? amount.mid(1) : QLatin1Char('-') + amount;
}

QString capital(const QString &amount) { return capitals::amountToCapital(amount); }

// Values are appended, never replaced. A name set twice appears twice, and PrintVars::value
// returns the first one.
class Builder
{
public:
    explicit Builder(PrintVars &out) : m_out(out) {}
    void set(const char *name, const QString &value) { m_out.values.append({QString::fromLatin1(name), reportText(value)}); }

    // Only the kinds that call this set clearFirst. The others add to what the report already
    // holds.
    void company()
    {
        m_out.clearFirst = true;
        set("comName", SysPara.c_name);
        set("comTele", SysPara.c_tele);
        set("comAddress", SysPara.c_address);
    }
    // A supplier code that matches no row still sets all four names, with empty values.
    void supplier(const QString &sn)
    {
        const Row s(QStringLiteral("select * from jxc_ghsxx where ghs_sn=?"), sn);
        set("ghsName", s["ghs_name"]);
        set("ghsLxr", s["ghs_lxr"]);
        set("ghsTele", s["ghs_tele"]);
        set("ghsAddress", s["ghs_address"]);
    }
    void customer(const QString &sn, bool withNote)
    {
        const Row c(QStringLiteral("select * from jxc_khxx where kh_sn=?"), sn);
        set("khName", c["kh_name"]);
        set("khLxr", c["kh_lxr"]);
        set("khTele", c["kh_tele"]);
        set("khAddress", c["kh_address"]);
        // Only the sale print (spxs) asks for the customer's note.
        if (withNote)
            set("khNote", c["kh_note"]);
    }

private:
    PrintVars &m_out;
};

// The customer's balance before this sale (khqk) and including it (ljqkje), whether or
// not the sale is audited yet; a sale settled by the amount paid shows the current balance
// in both.
void saleBalances(Builder &b, const Row &h)
{
    // The stored balance is adjusted only when ls_jsfs is "1". For example, with balance 100, due
    // 50 and paid 20: status "0" gives before 100 and after 130 (100+50-20), and status "1" gives
    // before 70 (100-50+20) and after 100. Any other case prints the stored balance text in both.
    const QString balance = getBalance(h["kh_sn"], QStringLiteral("kh"));
    const double current = balance.toDouble();
    const double due = h["ls_yfje"].toDouble(), paid = h["ls_sfje"].toDouble();
    const bool onAccount = h["ls_jsfs"] == QLatin1String("1");
    QString before = balance, after = balance;
    if (onAccount && h["ls_status"] == QLatin1String("0"))
        after = db::numberText(current + due - paid);
    if (onAccount && h["ls_status"] == QLatin1String("1"))
        before = db::numberText(current - due + paid);
    b.set("khqk", before);
    b.set("ljqkje", after);
}

} // namespace

// The number is the select's only bound parameter. An unknown kind returns empty PrintLines, which
// callers test with isEmpty().
PrintLines getPrintLineSql(const QString &number, const QString &kind)
{
    const QString sql = lineSqlOf(kind);
    if (sql.isEmpty())
        return {};
    return {sql, {number}};
}

// Doubles each single quote, then wraps the whole value in quotes: O'Neil becomes 'O''Neil'.
QString reportText(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// A linear search for the first entry with this name, unquoted through report::unquote. The answer
// is empty when no entry has the name.
QString PrintVars::value(const QString &name) const
{
    for (const auto &v : values)
        if (v.first == name)
            return report::unquote(v.second);
    return QString();
}

// Report kinds here are lowercase names, not the document kinds of getPrintLineSql. An unknown
// kind returns no values and clearFirst false.
PrintVars printVariables(const QString &number, const QString &kind)
{
    PrintVars out;
    Builder b(out);
    if (kind == QLatin1String("cgjh")) {
        b.company();
        const Row h(QStringLiteral("select * from jxc_jhd where gl_djh=?"), number);
        b.set("jhDate", h["j_jhrq"]);
        b.set("Note", h["j_note"]);
        // The xx variables carry the raw amounts, beside the capitalised forms in yf and sf.
        b.set("xxyh", h["j_yhje"]);
        b.set("xxyf", h["j_yfje"]);
        b.set("xxsf", h["j_sfje"]);
        b.set("yf", capital(h["j_yfje"]));
        b.set("sf", capital(h["j_sfje"]));
        b.supplier(h["ghs_sn"]);
        b.set("shr", h["j_checker"]);
    } else if (kind == QLatin1String("cgth")) {
        b.company();
        const Row h(QStringLiteral("select * from jxc_thd where gl_djh=?"), number);
        b.set("jhDate", h["th_thrq"]);
        b.set("Note", h["th_note"]);
        b.set("yf", capital(h["th_yfje"]));   // stored negative, printed as stored
        b.set("sf", capital(h["th_sfje"]));
        b.supplier(h["ghs_sn"]);
        b.set("shr", h["th_checker"]);
    } else if (kind == QLatin1String("spxs")) {
        b.company();
        const Row h(QStringLiteral("select * from jxc_lsxsd where gl_djh=?"), number);
        b.set("jhDate", h["ls_xsrq"]);
        b.set("Note", h["ls_note"]);
        b.set("yf", capital(h["ls_yfje"]));
        b.set("sf", capital(h["ls_sfje"]));
        b.set("xxyh", h["ls_yhje"]);
        b.set("xxyf", h["ls_yfje"]);
        b.set("xxsf", h["ls_sfje"]);
        saleBalances(b, h);
        b.customer(h["kh_sn"], true);
        b.set("shr", h["ls_checker"]);
    } else if (kind == QLatin1String("xsth")) {
        b.company();
        const Row h(QStringLiteral("select * from jxc_xsthd where gl_djh=?"), number);
        b.set("jhDate", h["th_xsrq"]);
        b.set("Note", h["th_note"]);
        b.set("yf", capital(negated(h["th_yfje"])));   // stored negative, shown positive
        b.set("sf", capital(negated(h["th_sfje"])));
        b.customer(h["kh_sn"], false);
        b.set("shr", h["th_checker"]);
    } else if (kind == QLatin1String("scrk") || kind == QLatin1String("bmly")) {
        // Production (scrk) and department (bmly) documents share one branch; only the table and
        // the column prefixes differ. Neither calls company(), so clearFirst stays false.
        const bool production = kind == QLatin1String("scrk");
        // A department deleted since still prints the document's own data.
        const Row h(QStringLiteral("select a.*,c.de_name from ") +
                        (production ? QStringLiteral("jxc_scrkd") : QStringLiteral("jxc_bmlyd")) +
                        QStringLiteral(" a left join jxc_dept c on a.de_sn=c.de_sn where a.gl_djh=?"),
                    number);
        b.set("jhDate", h[production ? "sc_rq" : "ly_rq"]);
        b.set("deName", h["de_name"]);
        b.set("Note", h[production ? "sc_note" : "ly_note"]);
        b.set("shr", h[production ? "sc_checker" : "ly_checker"]);
    } else if (kind == QLatin1String("kcpd")) {
        // A stocktaking print sets no party and no shr.
        const Row h(QStringLiteral("select * from jxc_kcpd where gl_djh=?"), number);
        b.set("jhDate", h["pd_rq"]);
        b.set("Note", h["pd_note"]);
    }
    return out;
}

// Clears the report first only for kinds that set clearFirst, then sets every value in the order
// Builder appended it.
void setPrintVars(report::Report &report, const QString &number, const QString &kind)
{
    const PrintVars vars = printVariables(number, kind);
    if (vars.clearFirst)
        report.clearVariables();
    for (const auto &v : vars.values)
        report.setVariable(v.first, v.second);
}
