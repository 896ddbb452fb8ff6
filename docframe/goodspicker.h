#pragma once
// The goods picker's work without the window: the goods lists, the sort by re-query, the
// operator's basket (jxc_tempspxf: adding, the repeat question, the default price) and
// the copy of the basket into a document's line table under the checked entry number.
// One picker serves every document kind; what differs per kind is its PickerKind row.

#include "core/database/db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace docframe { struct DocWindowKind; }

namespace goodspicker {

struct PickerKind {
    QString prefix;        // the document kind (CJ, XS, ...)
    QString lineTable;     // jxc_jhsp
    QString numberColumn;  // gl_djh
    QString headerTable;   // jxc_jhd
    QString statusColumn;  // j_status
    QString partyColumn;   // ghs_sn: the party filter box keeps goods of audited documents of the party
    QString orderColumn;   // g_cgpl: most used goods first
    // The line table's price, quantity, amount and base-quantity columns.
    QString priceColumn, qtyColumn, amountColumn, baseQtyColumn;
    // The question when the picker closes with goods in the basket.
    QString closeQuestion;
    // The default price column of a direct add.
    std::function<QString()> defaultPriceColumn;
    // --- what a sale kind adds ---
    // The price of a direct add for the target party; when set it replaces
    // defaultPriceColumn.
    std::function<double(const QString &goodsSn, const QString &partySn)> partyPrice = {};
    // The lists keep only goods in stock unless cs_kc allows selling beyond it, and a
    // direct add checks the stock.
    bool stockChecked = false;
    // A direct add records the goods' unit cost (ts_cbj = g_pjjj, ts_zcb) and a gift text.
    bool costed = false;
    // Further line columns the copy fills from the basket: {line column, basket column}.
    QList<QPair<QString, QString>> extraLineColumns = {};
    // A kind that refuses a goods already added (the stocktaking) rather than asking
    // whether to add it again: the refusal's text; empty asks.
    QString repeatRefusal;
    // A kind whose basket rows or lines hold other columns: its direct add and its copy of
    // the basket into the lines; unset, addDirect and insertBasket's own.
    std::function<void(const QString &goodsSn)> directAdd;
    std::function<void(const QString &number)> insertLines;
    // The basket grid's select (one "?": the operator); empty, basketSql().
    QString basketSelect;
    // A column the copy into the line table sets to one value for every line (the
    // production kinds' sc_flag); none when empty.
    QString fixedColumn;
    QVariant fixedValue;
    // The search looks in the colour too.
    bool searchColour = true;
    // A kind that checks stock keeps the lists to goods in stock unless cs_kc allows
    // going beyond it; off: every goods is listed and only the direct add checks.
    bool stockListFilter = true;
    // ts_dzl of a direct add's basket row.
    double directRate = 1;
};

// A list's select. Empty text: nothing to list (a party's list with no party chosen), and
// nothing is run.
struct Sql {
    QString text;
    db::Params params;
};

// The condition "goods a is on a document of the party" over the documents of kind k (its
// header, line and party columns), auditedOnly: of its audited documents only; one "?", the
// party. It reads the party's headers by their party index and their lines by the number
// index, so it costs what the party's own documents cost, not the years of every party's.
QString partyGoodsCondition(const PickerKind &k, bool auditedOnly);

// The goods list of a tab: all goods (classSn empty) or those of one class; with partyOnly
// only goods on audited documents of partySn (nothing, with no party). Disabled goods and
// the discount goods are left out. orderBy empty: the kind's usage order.
Sql goodsListSql(const PickerKind &k, bool partyOnly, const QString &partySn, const QString &classSn,
                 const QString &orderBy = QString());
// The order of a click on a column header: the stock column sorts by g_kc; with partyOnly
// every field is prefixed "a.".
QString sortOrder(const QString &field, bool descending, bool partyOnly);
// The search key: trimmed and upper-cased.
QString searchKey(const QString &text);
// The fields the search looks in.
QStringList searchFields();
// Those of a kind (without the colour when the kind leaves it out).
QStringList searchFields(const PickerKind &k);

// The goods is in the operator's basket or already on the target document.
bool alreadyAdded(const PickerKind &k, const QString &goodsSn, const QString &number);
// The default price of a direct add (empty counts as 0); partySn for a kind that prices
// by party.
double defaultPrice(const PickerKind &k, const QString &goodsSn, const QString &partySn = QString());
// Appends the basket row of a direct add: quantity 1 at the default price.
void addDirect(const PickerKind &k, const QString &goodsSn, const QString &partySn = QString());

// Several goods added at once. The repeat question is asked for the first goods already
// added; No skips it and every later one already added, Yes takes it and all later ones
// without asking (no askRepeat: every goods is taken). A goods that admit refuses is
// skipped. A kind that checks stock asks shortStock (true adds) for the first goods
// with stock below 1; its answer holds for the rest of the selection. Returns the number
// of rows added.
int addSelection(const PickerKind &k, const QStringList &goods, const QString &number,
                 const std::function<bool()> &askRepeat, const QString &partySn = QString(),
                 const std::function<bool()> &shortStock = {},
                 const std::function<bool(const QString &goodsSn)> &admit = {});
// A kind that checks stock lists only goods in stock: cs_kc does not allow selling beyond it.
bool stockRequired(const PickerKind &k);

int basketCount();
// The basket grid's rows: the operator's rows with their goods' name, model and colour and
// the price after discount (g_sj), newest first; one bound value, curAdmin.
QString basketSql();
// Inserts the operator's basket rows into the kind's line table under number, in the
// order they were added, with the kind's fixed column.
void insertBasket(const PickerKind &k, const QString &number);
// A document window's own writer of entry lines (DocWindow::writeEntryLines): it checks
// the number, runs the insert under the number it settled on, and shows that number.
using EntryWriter = std::function<void(const std::function<void(const QString &number)> &insert)>;
// The copy through such a writer: the basket inserted and emptied in the writer's
// transaction; nothing for an empty basket. When the writer refuses (a goods of the basket
// deleted meanwhile on another workstation) nothing is written, the basket rows of the
// deleted goods go and the rest stay.
void copyBasketVia(const PickerKind &k, const EntryWriter &writeEntryLines);
// Copies the operator's basket into the kind's line table under the number checked by
// docframe::entry::writeLines, empties the basket and returns the number used. An empty
// basket writes nothing and returns the number unchanged. A deleted goods: as above, and
// the writer's recordguard::Gone goes on to the caller.
QString copyBasket(const PickerKind &k, const QString &number, const QDate &date);
// The copy under a fixed number (a pending document: no renumbering), into the pending
// header headerId the page shows (-1: any pending header of the number). Under the
// document's locks; false, with the basket kept (less the rows of deleted goods) and the
// operator told, when the document is no longer pending as shown or a goods of the basket
// is gone.
bool copyBasketTo(const PickerKind &k, const QString &number, qint64 headerId);

} // namespace goodspicker
