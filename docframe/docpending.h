#pragma once
// The pending page of a stock-document window: the saved, unaudited documents of the
// kind with their party, the lines of the selected one (all operators'), their search by
// number/note and party, deleting a document or one of its lines (the last line takes the
// header with it), and auditing the selected document or all listed ones.
//
// The database work is in plain functions (namespace docframe::pending) a test calls
// without the page.

#include "core/posting/pendingedit.h"
#include "docframe/dockinds.h"

#include <QWidget>
#include <functional>

class DataGrid;
class ListQuery;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class PartyListPanel;
class QPushButton;
class QToolButton;

namespace docframe::pending {

// The party table of a kind (suppliers, customers or departments); empty for the others.
struct PartyTable {
    QString table, code, name, shortCode;
};
PartyTable partyTable(const DocWindowKind &k);

// The department kinds (SC, ST): their list is searched by number and note only and runs
// oldest first; their captions name the kind's date and department.
bool byDepartment(const DocWindowKind &k);
struct DepartmentCaptions {
    QString date, department, qty;
    // The pending list's amount column and caption, the line grid's quantity and amount
    // captions.
    QString amount = QStringLiteral("sc_yfje");
    QString amountCaption = QStringLiteral("生产成本");
    QString lineQty = QStringLiteral("生产数量");
    QString lineAmount = QStringLiteral("总成本");
};
DepartmentCaptions departmentCaptions(const DocWindowKind &k);

// The party text as a search key in the form party names are stored in (safeText2); ""
// for the key words that mean "no party filter".
QString partyKey(const QString &text);
// The list of pending headers: status 0, party name joined, newest first; params from
// listParams.
QString listSql(const DocWindowKind &k);
QVariantList listParams(const QString &partyText, const QString &key);
// The same for a kind: the department kinds search by number and note only; the customer
// returns match the note with the party text (the number text matches the number only).
QVariantList listParams(const DocWindowKind &k, const QString &partyText, const QString &key);
// All lines of a number with their goods' texts, in entry order.
QString linesSql(const DocWindowKind &k);
// Deletes the pending header headerId of number and its operator's lines (other
// operators' drafts of the number keep theirs; lines an audited header of the same
// operator holds stay). Under the document's locks; false, with nothing changed and the
// operator told, when the header is no longer pending under that number.
bool deleteDocument(const DocWindowKind &k, qint64 headerId, const QString &number);
// Deletes one line of the pending document headerId (number); when it was the last line
// of the number, the header goes too. Under the document's locks, checked like
// deleteDocument (the line must still be the number's); totals, when given, recomputes
// the header in the same transaction when lines remain.
enum class LineDeleted { Line, Document, Refused };
LineDeleted deleteLine(const DocWindowKind &k, qint64 headerId, qint64 lineId, const QString &number,
                       const std::function<void(const QString &)> &totals = {});
// The data set name the pending-list template reads the list under: "cgjhaaa" for the
// purchase receipts, the template's own name (cgthdsh, spxsdsh …) for the others.
QString listDataSet(const DocWindowKind &k);
// The pending list's right-click menu of a kind: its entries with their &-keys, in order.
enum class ListAction { Audit, View, Delete, Export, Print };
struct ListMenuEntry {
    QString text;
    ListAction action;
};
QList<ListMenuEntry> listMenu(const DocWindowKind &k);

} // namespace docframe::pending

class DocPending : public QWidget
{
    Q_OBJECT
public:
    explicit DocPending(const docframe::DocWindowKind &kind, QWidget *parent = nullptr);

    // Recomputes the selected document's header totals after its lines changed (the
    // window's own rule); called with the number.
    std::function<void(const QString &)> lineTotals;
    // The one-document audit (the window's audit dialog); when unset the audit asks
    // and audits with the stored values.
    std::function<void(const QString &number, qint64 headerId)> auditOne;
    // A window's own check before either audit path (the stocktaking's later-business
    // text): a non-empty text leaves the document pending and is shown instead.
    std::function<QString(const QString &number)> auditRefusal;
    // Picker and line dialog on the selected pending document (the window's).
    std::function<void(const QString &number)> addGoods;
    std::function<void(const QString &number, qint64 lineId)> modifyGoods;
    // The gift picker on the selected pending document (sale); unset: no "添加赠品".
    std::function<void(const QString &number)> addGift;

    QLineEdit *tchkKey() const { return m_key; }
    QLineEdit *tPartyName() const { return m_party; }
    DataGrid *listGrid() const { return m_list; }
    DataGrid *linesGrid() const { return m_lineGrid; }
    QPushButton *btnCheck() const { return m_check; }
    QPushButton *btnDate() const { return m_date; }
    QPushButton *btnAdd() const { return m_add; }
    QPushButton *btnModi() const { return m_modi; }
    QPushButton *btnDele() const { return m_dele; }
    QPushButton *btnZpAdd() const { return m_gift; }
    QToolButton *btnSearchGhs() const { return m_partySele; }
    PartyListPanel *partyPanel() const { return m_partyPanel; }
    QPushButton *btnChaKan() const { return m_chaKan; }
    QPushButton *btnPrin() const { return m_prin; }
    QPushButton *btnExport() const { return m_export; }
    QPushButton *btnExit() const { return m_exit; }
    ListQuery *listQuery() const { return m_listQ; }
    ListQuery *linesQuery() const { return m_linesQ; }
    QMenu *listMenu() const { return m_listMenu; }

    QString selectedNumber() const;
    qint64 selectedHeaderId() const;
    // Entering the page: search edits cleared, list searched.
    void enter(bool auditAllowed);
    // F5 and Esc while the party list is shown; true when taken.
    bool windowKey(int key);
    // The page's queries closed (the window closes).
    void closeQueries();

public slots:
    void search();
    void setLinesList();
    void deleteDocument();
    void deleteGoods();
    void addGoodsClick();
    void modifyGoodsClick();
    void addGiftClick();
    void auditAll();
    void auditSelected();
    // btn_DateClick: the selected document's date (and number), and its party where the
    // kind's dialog offers one.
    void redate();
    // "查看单据": the selected document's preview; "打印": the list's template over the
    // listed documents; "导出": the list to a spreadsheet; "退出": closes the window.
    void viewDocument();
    void printList();
    void exportList();
    void exitWindow();

private:
    void reselect(const QString &number);
    // The selected document as the page shows it (and the line a dialog works on).
    pendingedit::Shown shown(qint64 lineId = -1) const;

    const docframe::DocWindowKind &m_kind;
    ListQuery *m_listQ, *m_linesQ;
    QLineEdit *m_key, *m_party;
    QLabel *m_partyName;
    DataGrid *m_list, *m_lineGrid;
    QPushButton *m_check, *m_date, *m_add, *m_modi, *m_dele, *m_gift;
    QToolButton *m_partySele;
    PartyListPanel *m_partyPanel;
    QPushButton *m_chaKan, *m_prin, *m_export, *m_exit;
    QMenu *m_listMenu;
    QAction *m_auditOneAction = nullptr;   // 单据审核(&W), with the audit right like 审核数据
};
