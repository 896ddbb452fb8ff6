#pragma once
// The stocktaking (库存盘点, kind PD) without its windows: the entry totals and the save
// with its two refusals, the header totals after its lines change, the later-business
// text that keeps a pending stocktaking from its audit, the cancel of every document
// after the last audited stocktaking, and the basket and line writes of the picker and
// the count dialog.
//
// Why the refusals: a stocktaking fixes the stock ledger up to its date. Counts taken on a
// day after which business was already posted, or before a later stocktaking, would post
// differences against a book quantity that no longer holds.

#include "docframe/goodspicker.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace kcpd {

// Sums of all lines of a number (every operator's).
struct Totals {
    double counted = 0;   // pd_sl
    double book = 0;      // kc_sl
};
Totals totals(const QString &number);

// Empty when a stocktaking of that date may be saved; else the refusal: a stocktaking of
// any status dated later, or a ledger row dated later (rows of the same day do not count).
QString saveRefusal(const QDate &date);

// Writes the pending header of the number (totals from its lines, the note trimmed and
// made safe, the operator) in one transaction that holds the stocktaking barrier and
// checks the refusals again (DbError with the refusal's text). With writeSaveLog the log
// reads "增加库存盘点单<number>，共<lines>种商品".
void save(const QString &number, const QDate &date, const QString &note, int lines, bool writeSaveLog);

// After the lines of a pending stocktaking changed: its header totals from its lines.
void updatePdsl(const QString &number);

// getPdMsg (core/posting/auditguards.h) of a stored stocktaking, its date read from its header:
// empty, or the text that leaves it pending.
QString pdMsgOf(const QString &number);

// The batch cancel of "取消盘点之后的全部单据".
struct LastStocktaking {
    QString number, date;
};
// The audited stocktaking with the latest date (the last entered of that date).
std::optional<LastStocktaking> lastAudited();
QString cancelQuestion(const LastStocktaking &s);
// Numbers of the documents with ledger rows dated after the date (neither stocktakings
// nor opening stock), in number order: CJ, CT, LT, LY, SC, ST, XS, XT, each ascending.
QStringList documentsAfter(const QString &date);
struct BatchResult {
    int total = 0;
    int cancelled = 0;
};
// Cancels each through its kind's routine in batch mode (retValue "kcpd": no
// confirmation; refusals and the stock question remain), each in its own transaction,
// in the order above; a refused document counts in the total only.
BatchResult cancelAfter(const QString &date);
QString batchSummary(const BatchResult &r);

// The picker's row: refusal of a goods already added, direct add at the stock, the
// basket's select and the copy of the basket into jxc_kcpdsp.
const goodspicker::PickerKind &picker();
QString repeatRefusal();
// A basket row: the book quantity (the goods' stock now) and the count.
void addCount(const QString &goodsSn, double count);
// A basket row counted equal to the stock (quick add).
void addAtStock(const QString &goodsSn);
// Copies the operator's basket into the number's lines, leaving out goods it already has.
void insertBasket(const QString &number);
// The count of a basket row (jxc_tempspxf) or a line (jxc_kcpdsp).
void setBasketCount(qint64 id, double count);
void setLineCount(qint64 id, double count);

} // namespace kcpd
