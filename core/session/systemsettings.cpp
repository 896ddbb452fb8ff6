/*
 * Keeps the table that links each settings-window control to a jxc_xtcs column and a kind, and
 * converts values between their stored and window forms in both directions. load reads the first
 * rows into a Values. save checks the company names, writes the company data and the chosen
 * parameters in one transaction, then reloads the session. restoreDefaults replaces the parameter
 * row with seeded defaults. Both writers call loadSysPara after the commit, so SysPara holds the
 * committed values.
 */
#include "core/session/systemsettings.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/transaction.h"
#include "core/schema/seed.h"
#include "core/session/syspara.h"
#include "core/text/textutil.h"
#include "platform/data/textcut.h"

namespace settings {

namespace {

const QString kXtcs = QStringLiteral("jxc_xtcs");

// The text is trimmed, passed through safeText2, then cut to maxLength characters; a maxLength of
// 0 means no cut, which is what the telephone uses.
QString stored(const QString &typed, int maxLength)
{
    const QString s = textutil::safeText2(typed.trimmed());
    return maxLength > 0 ? textcut::leftChars(s, maxLength) : s;
}

// Turns a stored value into its window form: a flag is true only for a non-null, nonzero value
// (NULL or 0 give false, 1 gives true). A table without rows yields a null variant, so each kind
// falls back to its empty default.
QVariant typedValue(const RowSet &rs, const QString &column, Kind kind)
{
    const QVariant v = rs.rowCount() > 0 ? rs.value(0, column) : QVariant();
    switch (kind) {
    case Kind::Flag:
        return !v.isNull() && v.toInt() != 0;
    case Kind::Choice:
    case Kind::Digit:
        return v.isNull() ? 0 : v.toInt();
    case Kind::Text:
        return v.isNull() ? QString() : v.toString();
    }
    return {};
}

// The inverse of typedValue: flags are stored as 1 or 0, and text is stored trimmed.
QVariant storedValue(const QVariant &v, Kind kind)
{
    switch (kind) {
    case Kind::Flag:
        return v.toBool() ? 1 : 0;
    case Kind::Choice:
    case Kind::Digit:
        return v.toInt();
    case Kind::Text:
        return v.toString().trimmed();
    }
    return {};
}

// The update has no where clause and so changes every company row; only when it reports no
// affected row is a row inserted, with c_sn 100001.
void writeCompany(const Values &v)
{
    const db::Params values = {companyName(v.c_name), companyShortName(v.c_jc), companyTele(v.c_tele),
                               companyAddress(v.c_address)};
    if (db::runSql(QStringLiteral("update jxc_company set c_name=?,c_jc=?,c_tele=?,c_address=?"), values) > 0)
        return;
    db::insertRow(QStringLiteral("jxc_company"), {{QStringLiteral("c_sn"), QStringLiteral("100001")},
                                                  {QStringLiteral("c_name"), values[0]},
                                                  {QStringLiteral("c_jc"), values[1]},
                                                  {QStringLiteral("c_tele"), values[2]},
                                                  {QStringLiteral("c_address"), values[3]}});
}

// Collects the columns present in v.params and skips the payment columns unless paymentSettings is
// set; with nothing collected, the table is not touched at all.
void writeParams(const Values &v, bool paymentSettings)
{
    db::Fields changed;
    for (const Field &f : fields()) {
        const QString column = QString::fromLatin1(f.column);
        if (!v.params.contains(column) || (!paymentSettings && isPaymentColumn(column)))
            continue;
        changed.append({column, storedValue(v.params.value(column), f.kind)});
    }
    if (changed.isEmpty())
        return;
    // An empty jxc_xtcs gets a new row holding only the collected columns; otherwise a single
    // update without a where clause sets them on every row.
    if (db::getSqlValue(QStringLiteral("select count(*) from jxc_xtcs")).toInt() == 0) {
        db::insertRow(kXtcs, changed);
        return;
    }
    QStringList sets;
    db::Params params;
    for (const auto &c : changed) {
        // Column names come from the fixed field table, and the values are bound in the same order
        // as their placeholders.
        sets << c.first + QStringLiteral("=?");
        params << c.second;
    }
    db::runSql(QStringLiteral("update jxc_xtcs set ") + sets.join(QLatin1Char(',')), params);
}

} // namespace

const QList<Field> &fields()
{
    // Entries are listed in the window's order. fillValues and readValues find each control by the
    // name given here, so a control renamed in the form must be renamed here too.
    static const QList<Field> list = {
        {"chkXgdj", "cs_xgdj", Kind::Flag},       {"chkKc", "cs_kc", Kind::Flag},
        {"chkCt", "cs_ct", Kind::Flag},           {"chkXt", "cs_xt", Kind::Flag},
        {"chkSpbh", "cs_spbh", Kind::Flag},       {"chkPyjm", "cs_pyjm", Kind::Flag},
        {"chkActivate", "cs_activate", Kind::Flag}, {"chkEmploy", "cs_employ", Kind::Flag},
        {"chkShdj", "cs_shdj", Kind::Flag},       {"chkMryt", "cs_mryt", Kind::Flag},
        {"chkTx", "cs_tx", Kind::Flag},           {"chkPossk", "cs_possk", Kind::Flag},
        {"chkChandi", "cs_chandi", Kind::Flag},   {"chkHuojia", "cs_huojia", Kind::Flag},
        {"chkYs", "cs_ys", Kind::Flag},           {"chkTmzdsc", "cs_tmzdsc", Kind::Flag},
        {"chkHcj", "cs_hcj", Kind::Flag},         {"chkDjzddy", "cs_djzddy", Kind::Flag},
        {"chkFzdw", "cs_fzdw", Kind::Flag},       {"chkZjews", "cs_zjews", Kind::Flag},
        {"comXsjgts", "cs_xsjgts", Kind::Choice}, {"comActivatets", "cs_activatets", Kind::Choice},
        {"comCgje", "cs_cgje", Kind::Choice},     {"comXsje", "cs_xsje", Kind::Choice},
        {"comDjrq", "cs_djrq", Kind::Choice},     {"tCbjs", "cs_cbjs", Kind::Digit},
        {"tXsws", "cs_xsws", Kind::Digit},        {"chkWxzf", "cs_wxzf", Kind::Flag},
        {"tmchid", "cs_mchid", Kind::Text},       {"tkey", "cs_key", Kind::Text},
    };
    return list;
}

// cs_wxzf, cs_mchid and cs_key are the payment columns; writeParams leaves them out unless the
// payment right is passed.
bool isPaymentColumn(const QString &column)
{
    return column == QLatin1String("cs_wxzf") || column == QLatin1String("cs_mchid") ||
           column == QLatin1String("cs_key");
}

QString companyName(const QString &typed) { return stored(typed, 32); }
QString companyShortName(const QString &typed) { return stored(typed, 16); }
QString companyTele(const QString &typed) { return stored(typed, 0); }
QString companyAddress(const QString &typed) { return stored(typed, 100); }

// The company fields stay empty when jxc_company has no row, and every field of the table gets an
// entry in params even without a jxc_xtcs row.
Values load()
{
    Values v;
    const RowSet company = db::readRows(QStringLiteral("select * from jxc_company") + dialect::limit(1));
    if (company.rowCount() > 0) {
        v.c_name = company.text(0, QStringLiteral("c_name"));
        v.c_jc = company.text(0, QStringLiteral("c_jc"));
        v.c_tele = company.text(0, QStringLiteral("c_tele"));
        v.c_address = company.text(0, QStringLiteral("c_address"));
    }
    const RowSet para = db::readRows(QStringLiteral("select * from jxc_xtcs") + dialect::limit(1));
    for (const Field &f : fields()) {
        const QString column = QString::fromLatin1(f.column);
        v.params.insert(column, typedValue(para, column, f.kind));
    }
    return v;
}

QString save(const Values &values, bool paymentSettings)
{
    // The check runs before any transaction is opened, so a refusal writes nothing.
    if (values.c_name.trimmed().isEmpty() || values.c_jc.trimmed().isEmpty())
        return QStringLiteral("公司信息必须填写！");
    // Company data are written first, then the parameters; loadSysPara runs only after the commit,
    // and the empty text returned is save's success result.
    return runTransaction([&]() -> QString {
        Transaction tx;
        writeCompany(values);
        writeParams(values, paymentSettings);
        tx.commit();
        loadSysPara();
        return QString();
    });
}

void restoreDefaults()
{
    runTransaction([&] {
        Transaction tx;
        // The schema date is read before the delete removes it, and it is handed to the seeded
        // defaults.
        const QString schemaDate = db::getSqlValue(QStringLiteral("select cs_employdate from jxc_xtcs") + dialect::limit(1));
        db::runSql(QStringLiteral("delete from jxc_xtcs"));
        db::insertRow(kXtcs, seed::xtcsDefaults(schemaDate));
        tx.commit();
        loadSysPara();
    });
}

} // namespace settings
