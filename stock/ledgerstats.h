#pragma once
// The statistics and statement windows over the stock ledger (receipts, returns, issues,
// returns to stock, the supplier and customer statements) as one table of configurations,
// and what their queries read, as plain functions a test calls without a window.
//
// Each window lists the jxc_goodslist rows of its kinds for a period, newest first,
// narrowed by a goods key and by one party or one department. The party picker lists
// parties and departments together, a department's code carrying a "d" before it; the
// kind in the query is what tells a department from a party of the same number. Windows
// built later on the same frame (gross margin, shipment cost) add their own rows here.

#include "platform/rowfilter.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ledgerstats {

struct Column {
    const char *field;
    const char *caption;   // "" for the date column: it takes the config's dateCaption
    int width;
};

// An entry of the 数据过滤 menu: the kind it keeps ("" keeps every row).
struct FilterEntry {
    QString caption;
    QString kind;
};

struct Config {
    QString className;        // "TF_Rktj"
    QString caption;          // window caption
    bool customerSide = false;    // customers and curKhSn, else suppliers and curGhsSn
    QStringList partyKinds;   // the kinds of a chosen party
    QStringList deptKinds;    // the kinds of a chosen department
    QString dateCaption;      // caption of gl_kdrq
    QList<Column> columns;    // the shown columns in order
    QList<FilterEntry> filterMenu;
    // The kind filter keeps rows whose kind contains the entry's kind (the statements);
    // else rows whose kind equals it, the first entry keeping every row.
    bool filterContains = false;
    // Prices, amounts and printing need the sale-price right besides the cost-price right.
    bool needsSalePrice = false;
    QString listTemplate;     // "rktjb": report/rktjb.fr3 reading the rows as "rktjb"
    bool titleVariable = false;   // the print also sets `title` to the caption
    bool closesQuery = false;     // closing the window closes Q_Rktj

    QString partyLabel() const;
    // Every kind the window lists, and the document prefixes it previews (upper case).
    QStringList allKinds() const;
    QStringList prefixes() const;
};

// The row of a window class; throws std::out_of_range for another.
const Config &config(const QString &className);
const QList<Config> &configs();

struct Sql {
    QString text;
    QVariantList params;
};

// The party picker's rows: the active suppliers (or customers) and every department with
// its code "d"-prefixed, under the party's column names, by code.
QString partyListSql(bool customerSide);

// The rows of a period (the whole end day), of the goods whose number, name or initials
// contain the key (already trimmed and sanitised; "" for every goods), of the chosen party
// ("dNNNNNN" a department, "" none): every column of the ledger, newest first.
Sql querySql(const Config &c, const QDate &start, const QDate &end, const QString &key, const QString &partyCode);

// The kind filter of a menu entry, on the loaded rows.
RowFilter kindFilter(const Config &c, int entry);

} // namespace ledgerstats
