#pragma once
// The statistics and statement windows over the stock ledger (receipts, returns, issues,
// returns to stock, the supplier and customer statements) as one table of configurations,
// and what their queries read, as plain functions a test calls without a window.
//
// Each window lists the jxc_goodslist rows of its kinds for a period, newest first,
// narrowed by a goods key and by one party or one department. The party picker lists
// parties and departments together, a department's code carrying a "d" before it; the
// kind in the query is what tells a department from a party of the same number. The gross
// margin and shipment cost windows add a second view, a summary of their own query with
// its own grid and template, and show the cost the sale postings stored on each row.

#include "platform/data/rowfilter.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ledgerstats {

// The price right a column (in the detail view) or the print needs.
enum class Needs { Nothing, CostPrice, SalePrice, BothPrices };
// Money and quantity columns take the session's column formats, and their footer sums
// the summary formats.
enum class Shape { Text, Money, Qty };
enum class Footer { None, Sum, Count };

struct Column {
    const char *field;
    const char *caption;   // "" for the date column: it takes the config's dateCaption
    int width;
    Needs needs = Needs::Nothing;
    Shape shape = Shape::Text;
    Footer footer = Footer::None;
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
    Needs printNeeds = Needs::CostPrice;
    QString listTemplate;     // "rktjb": report/rktjb.fr3 reading the rows as "rktjb"
    bool titleVariable = false;   // the print also sets `title` to the caption
    bool closesQuery = false;     // closing the window closes Q_Rktj (and the summary's query)
    // What the detail rows select from jxc_goodslist: "*" and the aliases a window adds.
    QString selectList = QStringLiteral("*");
    bool withDepartments = true;  // the party list also offers the departments
    bool classPanel = false;      // a goods-class choice in the filter bar
    QString keyLabel = QStringLiteral("商品名称或编码：");
    // The footer's count: "记录数：" and the count under the first column (else the
    // count stands in the next one).
    bool countUnderCaption = false;
    // A detail column whose long texts are cut at its set width rather than widening the
    // list past the window (empty: none).
    QString cutField;
    // The summary view (汇总表): a query of the data module with its own columns and
    // template; none when summaryQuery is empty.
    QString summaryQuery;
    QList<Column> summaryColumns;
    QString summaryTemplate;

    bool hasSummary() const { return !summaryQuery.isEmpty(); }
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

// Whether the session's price rights allow what needs them.
bool allowed(Needs needs);

// The party picker's rows: the active suppliers (or customers) and every department with
// its code "d"-prefixed (unless withDepartments is false), under the party's column names,
// by code.
QString partyListSql(bool customerSide, bool withDepartments = true);

// The rows of a period (the whole end day), of the goods whose number, name or initials
// contain the key (trimmed as typed, in each stored form; "" for every goods), of the chosen party
// ("dNNNNNN" a department, "" none): every column of the ledger (and the config's
// selectList), newest first.
Sql querySql(const Config &c, const QDate &start, const QDate &end, const QString &key, const QString &partyCode);

// The gross margin of sales and customer returns. The key also matches the customer's
// address as posted (ck_name); a class code ("" none) keeps the goods of exactly that
// class. The stored unit cost is read as gl_cbdj (the ledger's own gl_pjjj is the running
// average), the line cost as glcbj, the profit as xslr.
Sql marginDetailSql(const QDate &start, const QDate &end, const QString &key, const QString &customerSn,
                    const QString &classSn);
// Per goods and customer: glzcb (the line costs), zsl, zje, zlr summed, with the goods',
// class's and customer's names. The discount goods 00000000 stays in, disabled or not, at
// cost 0 with its whole amount as profit, as on the detail's rows, so the two views' profit
// totals agree. Other disabled goods, goods without a class row and rows without a
// customer record are left out.
Sql marginSummarySql(const QDate &start, const QDate &end, const QString &key, const QString &customerSn,
                     const QString &classSn);
// The shipment cost per goods and party name: zsl and zje (the stored line costs; empty
// when no row of the group stored one). It takes no goods key.
Sql shipmentSummarySql(const Config &c, const QDate &start, const QDate &end, const QString &partyCode);

// The kind filter of a menu entry, on the loaded rows.
RowFilter kindFilter(const Config &c, int entry);

} // namespace ledgerstats
