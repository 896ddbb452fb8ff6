#pragma once
// The query page of a stock-document window: the audited documents of a period in three
// views — 单据表 (documents, with the ledger rows of the selected one below), 汇总表
// (totals per goods in base units, with the selected goods' ledger rows below) and 明细表
// (the kind's ledger rows) — filtered by the period and the party, with the period
// shortcuts, document preview, list printing, export and cancel-audit (单据表 only).
//
// What differs between kinds (the line columns summed, the ledger flags, the row's kind
// text, the three list templates and their data set names) is the kind's query row below;
// the SQL is built from it and from the kind's tables. The page's words, the 单据表's
// columns and each view's order are the kind's own, in its window row (dockinds.h). The database work is in plain
// functions (namespace docframe::query) a test calls without the page.

#include "docframe/dockinds.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

class DataGrid;
class DocQuery;
class ListQuery;
class PartyListPanel;
class PeriodButton;
class QDateEdit;
class QAction;
class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

class QComboBox;
class RowSet;

namespace docframe::query {

struct PartyFilter;
struct Sql;

struct QueryKind {
    QString prefix;
    QString lineQty, lineAmount;   // line columns the 汇总表 sums (base-unit quantity, amount)
    QString ledgerFlag;            // the kind's ledger rows (明细表)
    QStringList goodsFlags;        // ledger rows of the 汇总表's goods detail
    QString kindText;              // the 单据表's 单据类型
    QString djbTitle;              // bTitle of the 单据表 print
    // Data set names of the three list templates (the templates are the window row's).
    QString djbSet, hzbSet, mxbSet;
    // The 单据表's column of the kind text (shown where the kind's columns list it).
    QString kindColumn = QStringLiteral("zflx");
    // The 单据表 print's bTitle begins with the party filter ("所有客户" when blank).
    bool titleFromParty = false;
    // The 明细表 shows the ledger's profit (lr) and the profit rate in percent (lrl).
    bool profit = false;
    // Kinds whose lists have another shape (the department kinds): their own statements
    // and the 单据表's number column; unset, the trading statements below.
    Sql (*djb)(const DocWindowKind &, const QDate &, const QDate &, const PartyFilter &) = nullptr;
    Sql (*hzb)(const DocWindowKind &, const QDate &, const QDate &, const PartyFilter &) = nullptr;
    Sql (*mxb)(const DocWindowKind &, const QDate &, const QDate &, const PartyFilter &) = nullptr;
    Sql (*documentLines)(const QString &number) = nullptr;
    Sql (*goodsLines)(const DocWindowKind &, const RowSet &rows, int row, const QDate &, const QDate &,
                      const PartyFilter &) = nullptr;
    QString djbNumber = QStringLiteral("djh");
    // The department kinds' grids (every department kind sets them).
    void (*columns)(DocQuery &, const DocWindowKind &) = nullptr;
    // The 单据表 print takes the rows the grid's filter lets through (else the whole list).
    bool djbPrintFiltered = true;
    // Entering the page searches the view shown (the activation chose 单据表) rather than
    // switching to 单据表.
    bool enterKeepsView = false;
    // The party edit also finds a document by its number (the purchase return's
    // "供货商/单据号").
    bool partyKeyFindsNumber = false;
};

// The query row of a prefix; nullptr for a kind without a query page here yet.
// The lists of the returns (CT) show their amounts and quantities positive: the 单据表's
// amounts due and paid, and the ledger rows' quantity and amount (sl, zje) in every view.
const QueryKind *queryKind(const QString &prefix);
// The rows of the kinds whose statements live with their own subsystem (production's SC,
// ST, LY and LT, the customer return's XT): each subsystem hands its rows in at start
// (its registerKinds). A row of a prefix handed in before is replaced.
void registerQueryKind(const QueryKind &row);

// The party filter of a query: the text of the party edit and the code the chooser
// took. A blank text (or one of the chooser's words for "all") filters nothing; else the
// chosen code filters, and without a chosen code the text is looked for in the party's
// code, name and short code.
// The department kinds filter by the department's code ("-1" all) and by a key.
struct PartyFilter {
    QString text;
    QString code;
    QString key;
};

struct Sql {
    QString text;
    QVariantList params;
};

Sql djbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &party);
Sql hzbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &party);
Sql mxbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &party);
// The ledger rows of one document (单据表's detail); each with its quantity and amount
// as sl and zje, negated for the returns (their ledger rows are negative).
Sql documentLinesSql(const QString &number, bool negated = false);
// A return's own lines (their unit, price, quantity and amount as entered) under the
// ledger detail's column names: the line table and its column prefix ("th_").
Sql returnLinesSql(const QString &lineTable, const QString &number);
// The ledger rows of one goods item in the period (汇总表's detail).
Sql goodsLinesSql(const DocWindowKind &k, const QString &goodsSn, const QDate &from, const QDate &to,
                  const PartyFilter &party);

} // namespace docframe::query

// The page's controls and grids are built the first time it is shown or reached (a
// window opens on its entry page, and the grids cost more than the rest of the window);
// the period and view a window sets before that are kept and applied then. The page
// opens on its 单据表: the 汇总表's and the 明细表's grids are built when their view is
// first chosen or reached.
class DocQuery : public QWidget
{
    Q_OBJECT
public:
    enum class View { Djb, Hzb, Mxb };

    explicit DocQuery(const docframe::DocWindowKind &kind, QWidget *parent = nullptr);

    // Whether the controls stand yet; built() is emitted once they do, before the kept
    // period and view are applied.
    bool isBuilt() const { return m_built; }

    // Previews the stored document of a number (the window's document print); unset:
    // 查看单据 does nothing.
    std::function<void(const QString &number)> previewDocument;
    // Closes the window (退出).
    std::function<void()> exitWindow;

    // The activation's period.
    void setPeriod(const QDate &from, const QDate &to);
    // Entering the page: party cleared, 单据表 chosen (the view shown, where the kind's row
    // keeps it) and searched; 取消审核 with the audit
    // right, 打印 and the price columns with the price right.
    void enter(bool auditAllowed);
    // The chooser took a party: its name into the edit, its code for the query.
    void setParty(const QString &code, const QString &name);
    // F5 and Esc while the party list is shown; true when taken.
    bool windowKey(int key);

    View view() const;
    void setView(View v);
    // The number of the current row of the shown view's list (单据表, the 汇总表's detail,
    // 明细表), "" when it has none.
    QString currentNumber() const;

    // The controls (reaching one builds the page).
    QDateEdit *tdate1() const { return made()->m_date1; }
    QDateEdit *tdate2() const { return made()->m_date2; }
    PeriodButton *btnMenu() const { return made()->m_periodButton; }
    QLineEdit *tPartyName() const { return made()->m_party; }
    QToolButton *btnPartySele() const { return made()->m_partySele; }
    PartyListPanel *partyPanel() const { return made()->partyListPanel(); }
    QRadioButton *rDjb() const { return made()->m_rDjb; }
    QRadioButton *rHzb() const { return made()->m_rHzb; }
    QRadioButton *rMxb() const { return made()->m_rMxb; }
    QPushButton *btnPrin() const { return made()->m_prin; }
    QPushButton *btnUnChk() const { return made()->m_unChk; }
    // The stocktaking's batch cancel button (nullptr for other kinds).
    QPushButton *btnUnChkAll() const { return made()->m_unChkAll; }
    DataGrid *djbGrid() const { return made()->m_djb; }
    DataGrid *djbLinesGrid() const { return made()->m_djbLines; }
    DataGrid *hzbGrid() const { return madeView(View::Hzb)->m_hzb; }
    DataGrid *hzbLinesGrid() const { return madeView(View::Hzb)->m_hzbLines; }
    DataGrid *mxbGrid() const { return madeView(View::Mxb)->m_mxb; }
    ListQuery *djbQuery() const { return made()->m_djbQ; }
    ListQuery *djbLinesQuery() const { return made()->m_djbLinesQ; }
    ListQuery *hzbQuery() const { return made()->m_hzbQ; }
    ListQuery *hzbLinesQuery() const { return made()->m_hzbLinesQ; }
    ListQuery *mxbQuery() const { return made()->m_mxbQ; }
    QLabel *label6() const { return made()->m_label6; }
    QLabel *gname() const { return madeView(View::Hzb)->m_gname; }
    // The department kinds' filters: department (leading "所有部门"), key and its label.
    QComboBox *deptCombo() const { return made()->m_dept; }
    QLineEdit *tkey3() const { return made()->m_key; }
    QLabel *lDisp() const { return made()->m_keyLabel; }
    // The shown view's main grid (what 导出 writes).
    DataGrid *currentGrid() const;
    // Closes the page's queries (the window closes).
    void closeQueries();

public slots:
    void search();
    void setDjDetailList();
    void setGoodsList();
    void preview();
    void print();
    void exportList();
    void unCheck();

signals:
    void built();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void build();
    // The page, built: the getters build it on first use, as a cached value would be.
    DocQuery *made() const
    {
        auto *self = const_cast<DocQuery *>(this);
        self->build();
        return self;
    }
    // The party list under the party edit, made on first need.
    PartyListPanel *partyListPanel();
    // A view's grids, built on first need (the 单据表's stand with the page).
    void buildView(View v);
    DocQuery *madeView(View v) const
    {
        DocQuery *self = made();
        self->buildView(v);
        return self;
    }
    // The column rules on the grids built so far, or only on those given; a grid that
    // has the rules of the same rights and settings already is left as it is.
    void applyColumnRules(const QList<DataGrid *> &only = {});
    // Right-click and double-click on a list whose rows name a document.
    void addDocumentMenu(DataGrid *g);
    docframe::query::PartyFilter partyFilter() const;

    const docframe::DocWindowKind &m_kind;
    const docframe::query::QueryKind *m_q;
    bool m_priceShown = true;
    // What each grid's column rules were applied with: the price right, the decimals,
    // and whether colours and notes show.
    struct ColumnRules {
        bool priceShown;
        int amountDecimals, qtyDecimals;
        bool colours, notes;
        bool operator==(const ColumnRules &) const = default;
    };
    QHash<const DataGrid *, ColumnRules> m_rulesApplied;
    QString m_partyCode;
    bool m_built = false;
    std::optional<std::pair<QDate, QDate>> m_laterPeriod;
    std::optional<View> m_laterView;
    ListQuery *m_djbQ, *m_djbLinesQ, *m_hzbQ, *m_hzbLinesQ, *m_mxbQ;
    QDateEdit *m_date1 = nullptr, *m_date2 = nullptr;
    PeriodButton *m_periodButton = nullptr;
    QLineEdit *m_party = nullptr;
    QToolButton *m_partySele = nullptr;
    PartyListPanel *m_partyPanel = nullptr;
    QRadioButton *m_rDjb = nullptr, *m_rHzb = nullptr, *m_rMxb = nullptr;
    QStackedWidget *m_views = nullptr;
    QWidget *m_hzbView = nullptr, *m_mxbView = nullptr;   // hold their grids once built
    QMenu *m_documentMenu = nullptr;
    QAction *m_unChkAction = nullptr;
    DataGrid *m_djb = nullptr, *m_djbLines = nullptr, *m_hzb = nullptr, *m_hzbLines = nullptr, *m_mxb = nullptr;
    QLabel *m_label6 = nullptr, *m_gname = nullptr;
    QPushButton *m_prin = nullptr, *m_unChk = nullptr;
    QComboBox *m_dept = nullptr;
    QLineEdit *m_key = nullptr;
    QLabel *m_keyLabel = nullptr;
    QPushButton *m_unChkAll = nullptr;
};
