/*
 * Fills drop-down lists with "select * from" SQL built by joining the caller's table, column,
 * where and order text as they stand, so these must be valid SQL fragments. Coded lists store each
 * record's code as the item's data under Qt::UserRole, and getComboCode reads it back. The default
 * supplier and customer lookups share one two-step query. The basket clear removes only the
 * current operator's rows.
 */
#include "core/session/combos.h"

#include "core/database/db.h"
#include "core/session/session.h"

#include <QComboBox>

namespace {

// QComboBox::addItem stores its second argument under Qt::UserRole, so getComboCode reads exactly
// what addCoded stored.
const int CodeRole = Qt::UserRole;

void addCoded(QComboBox *combo, const QString &text, const QString &code)
{
    combo->addItem(text, code);
}

// tail follows the table after one space: an order clause, or a caller's where clause that
// includes its own "where". Reads the business database unless conn says otherwise.
RowSet selectAll(const QString &table, const QString &tail, const QString &conn = db::ADOConn)
{
    return db::readRows(QStringLiteral("select * from ") + table + QLatin1Char(' ') + tail, {}, conn);
}

void addColumnValues(QComboBox *combo, const QString &table, const QString &column, const QString &order)
{
    const RowSet rs = selectAll(table, QStringLiteral("order by ") + order);
    // The column is found by name once, and each value is trimmed before it is added.
    const int c = rs.column(column);
    for (int r = 0; r < rs.rowCount(); ++r)
        combo->addItem(rs.text(r, c).trimmed());
}

void addCodedRows(QComboBox *combo, const RowSet &rs, const QString &nameColumn, const QString &codeColumn)
{
    // Name and code column positions are looked up once for all rows.
    const int n = rs.column(nameColumn), c = rs.column(codeColumn);
    for (int r = 0; r < rs.rowCount(); ++r)
        addCoded(combo, rs.text(r, n), rs.text(r, c));
}

QString defaultPartner(const QString &table, const QString &column, const QString &prefix)
{
    // The prefix and column are spliced into the SQL, so "ghs" gives ghs_forbid and ghs_default.
    const QString forbid = prefix + QStringLiteral("_forbid=0");
    QString v = db::getSqlValue(QStringLiteral("select ") + column + QStringLiteral(" from ") + table +
                                QStringLiteral(" where ") + prefix + QStringLiteral("_default<>0 and ") + forbid +
                                QStringLiteral(" order by id LIMIT 1"));
    // With no enabled default, the first enabled row by id is used; with no enabled row at all,
    // the text stays empty.
    if (v.isEmpty())
        v = db::getSqlValue(QStringLiteral("select ") + column + QStringLiteral(" from ") + table +
                            QStringLiteral(" where ") + forbid + QStringLiteral(" order by id LIMIT 1"));
    return v;
}

} // namespace

void fillComboBox(QComboBox *combo, const QString &table, const QString &column,
                  const QString &extra, const QString &blank, const QString &order)
{
    combo->clear();
    // Only the exact text "1" adds the blank item; any other value adds none.
    if (blank == QLatin1String("1"))
        combo->addItem(QString());
    if (!extra.isEmpty())
        combo->addItem(extra);
    addColumnValues(combo, table, column, order);
}

void fillCxComboBox(QComboBox *combo, const QString &table, const QString &column,
                    const QString &first, const QString &blank, const QString &order)
{
    combo->clear();
    // Same as fillComboBox with the two leading items swapped: the given first item comes before
    // the blank one.
    if (!first.isEmpty())
        combo->addItem(first);
    if (blank == QLatin1String("1"))
        combo->addItem(QString());
    addColumnValues(combo, table, column, order);
}

void fillZtComboBox(QComboBox *combo, const QString &table, const QString &nameColumn,
                    const QString &orderColumn, const QString &codeColumn)
{
    combo->clear();
    // The default set first: a yes flag is 1 here, so it sorts descending.
    const RowSet rs = selectAll(table, QStringLiteral("where zt_forbid=0 order by zt_default desc,") + orderColumn,
                                db::ADOConnZT);
    addCodedRows(combo, rs, nameColumn, codeColumn);
}

void fillCodeComboBox(QComboBox *combo, const QString &table, const QString &nameColumn,
                      const QString &leading, const QString &order, const QString &codeColumn)
{
    combo->clear();
    // The leading item is added before the rows, so it sits at index 0 with code "-1".
    if (!leading.isEmpty())
        addCoded(combo, leading, QStringLiteral("-1"));
    addCodedRows(combo, selectAll(table, QStringLiteral("order by ") + order), nameColumn, codeColumn);
}

void fillCodeComboBoxWhere(QComboBox *combo, const QString &table, const QString &nameColumn,
                           const QString &trailing, const QString &where, const QString &order,
                           const QString &codeColumn)
{
    combo->clear();
    // An empty where still works, giving "select * from t  order by ...". The trailing item,
    // though, is added only when a where clause is given.
    addCodedRows(combo, selectAll(table, where + QStringLiteral(" order by ") + order), nameColumn, codeColumn);
    if (!where.isEmpty() && !trailing.isEmpty())
        addCoded(combo, trailing, QStringLiteral("-1"));
}

QString getComboCode(const QComboBox *combo, int index)
{
    // currentIndex() is -1 on an empty list, and this check turns that into "".
    if (index < 0 || index >= combo->count())
        return QString();
    return combo->itemData(index, CodeRole).toString();
}

void fillJsfsCombo(QComboBox *combo, const QString &kind)
{
    combo->clear();
    // Code "1" settles on the amount actually paid. Code "2", offered only for "cg" and "xs",
    // books the rest to payables or receivables; any other kind gets the first item alone.
    addCoded(combo, QStringLiteral("按实付款结算"), QStringLiteral("1"));
    if (kind == QLatin1String("cg"))
        addCoded(combo, QStringLiteral("余款记入应付帐"), QStringLiteral("2"));
    else if (kind == QLatin1String("xs"))
        addCoded(combo, QStringLiteral("余款记入应收帐"), QStringLiteral("2"));
}

QString getDefaultGhsSn() { return defaultPartner(QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_sn"), QStringLiteral("ghs")); }
QString getDefaultGhsName() { return defaultPartner(QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_name"), QStringLiteral("ghs")); }
QString getDefaultKhSn() { return defaultPartner(QStringLiteral("jxc_khxx"), QStringLiteral("kh_sn"), QStringLiteral("kh")); }
QString getDefaultKhName() { return defaultPartner(QStringLiteral("jxc_khxx"), QStringLiteral("kh_name"), QStringLiteral("kh")); }

void clearTempSpxf()
{
    // Deletes only rows whose a_name is the logged-in operator, leaving other operators' baskets
    // untouched.
    db::runSql(QStringLiteral("delete from jxc_tempspxf where a_name=?"), {curAdmin});
}
