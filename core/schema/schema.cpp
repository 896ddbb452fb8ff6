/*
 * Builds the single, ordered list of business tables from the three table families, and derives
 * DDL and text-width lookups from it. buildBusinessTables merges masterDataTables, documentTables
 * and systemTables by name and sorts them into kCreateOrder. It runs once, behind the static in
 * businessTables. findTable, textLength and fitColumn search that list first and the separate
 * catalogue table after it. createStatements and indexStatement turn a Table into statements
 * through the dialect functions. flagColumnNames gathers the flag columns of both for the database
 * layer.
 */
#include "core/schema/schema.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "platform/data/textcut.h"

#include <QHash>
#include <stdexcept>

namespace schema {

namespace {

// The order in which a new database creates its tables (createAllTables).
const char *const kCreateOrder[] = {
    "jxc_skin",      "jxc_goodsclass", "jxc_goods",     "jxc_color",       "jxc_dw",
    "jxc_ggxh",      "jxc_ghsxx",      "jxc_import",    "jxc_importchk",   "jxc_importdata",
    "jxc_ghstype",   "jxc_zone",       "jxc_khxx",      "jxc_khtype",      "jxc_admin",
    "jxc_company",   "jxc_goodslist",  "jxc_jhsp",      "jxc_jhd",         "jxc_tempspxf",
    "jxc_wxfk",      "jxc_thd",        "jxc_thsp",      "jxc_log",         "jxc_lsxssp",
    "jxc_lsxsd",     "jxc_xsthsp",     "jxc_xsthd",     "jxc_backup",      "jxc_nj",
    "jxc_role",      "jxc_mryt",       "jxc_xtcs",      "jxc_dept",        "jxc_ysyfk",
    "jxc_plxx",      "jxc_hjxx",       "jxc_scrkd",     "jxc_scrksp",      "jxc_bmlyd",
    "jxc_bmlysp",    "jxc_kcpd",       "jxc_kcpdsp",    "jxc_jxchz",       "jxc_khbj",
    "jxc_txm",       "jxc_tm",         "jxc_ysyfk_dj",  "jxc_goodstm",     "jxc_goodsdw",
    "jxc_goodsdwtmp", "jxc_goodstmp",
};

// take removes each matched description, so a name listed twice in kCreateOrder throws on its
// second listing. Whatever is left in byName at the end is a description that kCreateOrder never
// names. Either mismatch throws std::logic_error from the first call of businessTables.
QList<Table> buildBusinessTables()
{
    QHash<QString, Table> byName;
    for (const QList<Table> &family : {masterDataTables(), documentTables(), systemTables()})
        for (const Table &t : family)
            byName.insert(t.name, t);
    QList<Table> ordered;
    for (const char *name : kCreateOrder) {
        const QString n = QString::fromLatin1(name);
        if (!byName.contains(n))
            throw std::logic_error("schema: no description of " + n.toStdString());
        ordered << byName.take(n);
    }
    if (!byName.isEmpty())
        throw std::logic_error("schema: table outside the creation order: " +
                               byName.begin().key().toStdString());
    return ordered;
}

} // namespace

QString columnDefinition(const Column &c)
{
    // Both text types render through dialect::textColumn with the column's width. Amount passes
    // size as the precision, which is 28 unless the builder was given another. The empty return
    // after the switch is reached only for a value outside the enum.
    switch (c.type) {
    case Type::VarChar:
    case Type::NVarChar:
        return dialect::textColumn(c.name, c.size);
    case Type::Memo:
        return c.name + QLatin1Char(' ') + dialect::memoType();
    case Type::Int:
        return c.name + QLatin1Char(' ') + dialect::intType();
    case Type::Flag:
        return c.name + QLatin1Char(' ') + dialect::flagType();
    case Type::Amount:
        return c.name + QLatin1Char(' ') + dialect::amountType(c.size);
    }
    return QString();
}

QStringList Table::columnNames() const
{
    // id leads because createStatements puts the identity column ahead of the listed columns.
    QStringList out{QStringLiteral("id")};
    for (const Column &c : columns)
        out << c.name;
    return out;
}

const Column *Table::column(const QString &n) const
{
    for (const Column &c : columns)
        if (c.name == n)
            return &c;
    return nullptr;
}

const QList<Table> &businessTables()
{
    // The list is built on first call and kept for the process. The function-local static
    // initialises thread-safely, and if buildBusinessTables throws, the next call tries again.
    static const QList<Table> tables = buildBusinessTables();
    return tables;
}

const Table &catalogueTable()
{
    // Text widths are ours: the account-set windows limit name and note to 32 characters
    // as typed; the sanitiser keeps the count, so 64 leaves room.
    static const Table t{QStringLiteral("jxc_xtzt"),
                         {varchar("zt_sn", 8), nvarchar("zt_name", 64), flag("zt_default"),
                          flag("zt_forbid"), nvarchar("zt_note", 64), varchar("zt_dbname", 64),
                          varchar("zt_dbpwd", 64)},
                         {}};
    return t;
}

const Table *findTable(const QString &name)
{
    for (const Table &t : businessTables())
        if (t.name == name)
            return &t;
    // The catalogue is searched after the business tables, so a business table of the same name
    // would be found instead.
    return name == catalogueTable().name ? &catalogueTable() : nullptr;
}

int textLength(const QString &table, const QString &column)
{
    const Table *t = findTable(table);
    const Column *c = t ? t->column(column) : nullptr;
    // Only VarChar and NVarChar report their size. Amount also carries a size, its precision, but
    // yields 0 here.
    return c && (c->type == Type::VarChar || c->type == Type::NVarChar) ? c->size : 0;
}

QString fitColumn(const QString &table, const QString &column, const QString &text)
{
    const int length = textLength(table, column);
    // A length of 0 (an unknown table or column, or one that is not limited text) returns the text
    // as given.
    return length > 0 ? textcut::leftChars(text, length) : text;
}

QStringList createStatements(const Table &table)
{
    // The identity column always comes first, matching columnNames.
    QStringList cols{dialect::identityColumn()};
    for (const Column &c : table.columns)
        cols << columnDefinition(c);
    QStringList out{QStringLiteral("create table ") + table.name + QStringLiteral(" (") +
                    cols.join(QStringLiteral(", ")) + QLatin1Char(')')};
    for (const QString &index : table.indexes)
        out << indexStatement(table, index);
    return out;
}

QString indexStatement(const Table &table, const QString &index, bool ifMissing)
{
    // Index names are unique per database on the server: table name and columns.
    QString name = QStringLiteral("ix_") + table.name + QLatin1Char('_') + index;
    // Example: table jxc_khbj with index "kh_sn,g_sn" gets the name ix_jxc_khbj_kh_sn_g_sn. The
    // commas become underscores only in the name; the column list keeps them.
    name.replace(QLatin1Char(','), QLatin1Char('_'));
    return QStringLiteral("create index ") + (ifMissing ? QStringLiteral("if not exists ") : QString()) + name +
           QStringLiteral(" on ") + table.name + QStringLiteral(" (") + index + QLatin1Char(')');
}

QStringList flagColumnNames()
{
    QStringList out;
    // A name shared by several tables is kept once, in the order first met, checked by a linear
    // contains.
    auto collect = [&out](const Table &t) {
        for (const Column &c : t.columns)
            if (c.type == Type::Flag && !out.contains(c.name))
                out << c.name;
    };
    for (const Table &t : businessTables())
        collect(t);
    collect(catalogueTable());
    return out;
}

void registerFlagColumns() { db::registerFlagColumns(flagColumnNames()); }

} // namespace schema
