#pragma once
// The nine stock-document windows as one table: what the window side of each kind holds
// beyond its tables and columns (core/schema/stockdocs.h). The document window frame
// (docwindow.h) reads its kind's row; a window differs from the others by its row and by
// the few hooks it overrides, never by a copy of the frame.

#include "core/schema/stockdocs.h"

#include <QList>
#include <QString>

namespace docframe {

// Who the document is with, and how the entry page chooses it.
enum class Party { Supplier, Customer, Department, None };
// Which price right shows the price and amount columns and the amount edits.
enum class PriceRight { Cost, Sale, None };

struct Right {
    const char *column;   // cggl, xsgl, kcgl
    int n;
};

// A column of a list: its field and caption.
struct ListColumn {
    QString field, caption;
};

// The pending and query pages in the kind's own words and orders (the trading kinds; the
// department kinds and the stocktaking lay their lists out themselves).
struct ListPageTexts {
    // Pending page: the party edit's label, the caption of the list's party column, and
    // the lines' 单位 column ahead of 规格型号 and 颜色.
    QString pendingPartyLabel, pendingPartyColumn;
    bool pendingUnitFirst = false;
    // Query page: the period's and the party edit's labels, the captions over the two
    // detail lists, and what stands between the number and the party's name over the
    // 单据表's detail.
    QString periodLabel, queryPartyLabel;
    QString djbDetailCaption, hzbDetailCaption, djbDetailSeparator;
    // The 单据表's columns in order (the count under the first), and the count captions
    // of the 单据表's and the 汇总表's footers (empty: the grid's "记录数：").
    QList<ListColumn> djbColumns;
    QString djbCountCaption, hzbCountCaption;
    // The 汇总表 shows the maker (生产厂商) before its note.
    bool hzbMakerShown = false;
    // The order of each view's rows: the statement's "order by" clause.
    QString djbOrder, hzbOrder, mxbOrder;
};

struct DocWindowKind {
    const StockDocKind *doc;        // tables and columns of the kind
    QString prefix;
    QString className;              // "TF_Cgjh"
    QString caption;                // window caption
    QString entryPage, pendingPage, queryPage;   // the three page captions
    Right entryRight;               // the main window opens it with this right or the audit right
    Right auditRight;               // enables auditing and cancel-audit inside the window
    Party party;
    QString partyMissing;           // refusal of a save (or an add) without a party
    // Number at activation: getDjhByDate for the date of dateCg (CJ, XS), else getDjh of today.
    bool numberByDate;
    // cs_djrq "1": the next document keeps the date of the previous one until the main
    // window opens the window again (CJ, XS); the others always start today.
    bool dateFollowsPrevious;
    // The query period starts on the first day of the previous month (CT, XT), else of the
    // current month.
    bool queryFromPreviousMonth;
    bool printOnSave;               // cs_djzddy prints the saved document (CJ, XS)
    bool usesSkipFlag;              // skipActivate absorbs the activations printing causes
    PriceRight priceRight;
    // The audit tests the stock first (CT, XS: checkStockShort).
    bool stockTestAtAudit;
    // Settlement mode chosen on the entry page, and its difference balanced as a discount
    // (CJ, XS); the returns always settle by remainder, the other kinds have none.
    bool settlement;
    // Header amounts stored negative, and the party locked while the document has lines
    // (CT, XT).
    bool negativeHeaderAmounts;
    bool partyLockedWhileLines;
    // The audit dialog's note: safeText (CJ, XS) or safeText2 (CT, XT).
    bool auditNoteKeepsSigns;
    // A line import row whose name differs from its goods record: imported (XS) or
    // shown as a problem and left out (CJ).
    bool importsNameMismatch;
    bool (*cancel)(const QString &number);   // cancel-audit routine (core/posting/unaudit.h)
    QString saveLog;                // log text of a save without audit, before the number
    QString deleteLineQuestion;
    QString pendingSaveQuestion;    // the save question when the save does not audit
    // Templates in report/: the document (spxsReport / xsthReport name a setting), the
    // pending list and the three views of the query page (no 汇总表 for PD).
    QString docTemplate, pendingTemplate, djbTemplate, hzbTemplate, mxbTemplate;
    ListPageTexts pages;

    // The save question when the save audits at once.
    QString auditSaveQuestion() const;
    // The right texts: "cggl" and its position.
    QString auditRightColumn() const { return QString::fromLatin1(auditRight.column); }
};

// The row of a prefix (CJ CT XS XT SC ST LY LT PD); throws DbError for another.
const DocWindowKind &docWindowKind(const QString &prefix);
// Whether the operator sees the kind's prices and amounts (showCostPrice / showSalePrice).
bool pricesShown(const DocWindowKind &k);

} // namespace docframe
