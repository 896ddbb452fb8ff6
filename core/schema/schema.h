#pragma once
// The business database described once, as data: every table with its columns in their
// stored order and the indexes the ledger re-run and the reports lean on. The DDL of
// either backend is rendered from this description (core/database/dialect.h holds the differences),
// and the flag columns are registered from it so that they read back "True"/"False".
//
// Every table has the identity key `id` before the listed columns; every other column
// is nullable, without default, foreign key or unique index: uniqueness of codes and
// document numbers rests on the code that writes them (a pending duplicate number is
// legal until the audit repairs it).

#include <QList>
#include <QString>
#include <QStringList>

namespace schema {

enum class Type {
    VarChar,    // text of at most `size` characters
    NVarChar,   // the same; kept apart because older databases differ in it
    Memo,       // unlimited text
    Int,
    Flag,       // yes/no, stored 0/1
    Amount      // amounts, prices and quantities; `size` is the precision on the server
};

struct Column {
    QString name;
    Type type;
    int size = 0;
};

struct Table {
    QString name;
    QList<Column> columns;     // without the identity column id
    QStringList indexes;       // each "col1,col2,..."

    QStringList columnNames() const;   // "id" first
    const Column *column(const QString &name) const;
};

// Column builders for the table lists.
inline Column varchar(const char *name, int len) { return {QString::fromLatin1(name), Type::VarChar, len}; }
inline Column nvarchar(const char *name, int len) { return {QString::fromLatin1(name), Type::NVarChar, len}; }
inline Column memo(const char *name) { return {QString::fromLatin1(name), Type::Memo, 0}; }
inline Column integer(const char *name) { return {QString::fromLatin1(name), Type::Int, 0}; }
inline Column flag(const char *name) { return {QString::fromLatin1(name), Type::Flag, 0}; }
inline Column amount(const char *name, int precision = 28) { return {QString::fromLatin1(name), Type::Amount, precision}; }

// The 52 tables of the business database, in the order a new database creates them.
const QList<Table> &businessTables();
// The account-set catalogue table jxc_xtzt (its own database, data/codeinfo.dll).
const Table &catalogueTable();
// A business table (or jxc_xtzt) by name; nullptr when there is none.
const Table *findTable(const QString &name);

// The characters a text column of that table takes (both backends count characters, not
// UTF-16 units); 0 for a column of another type, or none of that name.
int textLength(const QString &table, const QString &column);
// text cut to the characters its column takes, never half of one; unchanged for a
// column that is not a limited text.
QString fitColumn(const QString &table, const QString &column, const QString &text);

// The statements that create a table and its indexes on the current backend.
QStringList createStatements(const Table &table);
// The statement that creates one of the table's indexes ("col1,col2"); with ifMissing, one
// that leaves an index of that name standing (an upgrade of older books).
QString indexStatement(const Table &table, const QString &index, bool ifMissing = false);
// The DDL of one column ("c_name VARCHAR(32) ..."), as create table and add column use it.
QString columnDefinition(const Column &c);

// Every flag column name of the business tables and the catalogue.
QStringList flagColumnNames();
// Registers them with the database layer (db::registerFlagColumns); idempotent.
void registerFlagColumns();

// The table families, each in its own file.
QList<Table> masterDataTables();
QList<Table> documentTables();
QList<Table> systemTables();

} // namespace schema
