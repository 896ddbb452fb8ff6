#pragma once
// The document window frame shared by the nine stock-document windows (purchase receipt
// and return, sale and customer return, production receipt and rework, department issue
// and return, stocktaking). One class driven by the kind's row (dockinds.h): a page
// control with the entry page (number, date, party, lines, note, amounts, save), the
// pending page and the query page.
//
// The entry page works on the lines of the current number that belong to the operator;
// they are stored the moment they are picked, the header only by the save. What a window
// adds (its party, amounts, buttons and header columns) it puts into the frame's slots
// (partyBox, amountBox, extraButtons) and into the hooks below.
//
// Activation (FormActivate) rebuilds the entry page for a new document. It runs when the
// window is shown (the main window shows it modally each time it is opened) and at the end
// of each save; closing the window's own dialogs or message boxes does not show the window
// again, so it does not run then. skipActivate "1" makes the next activation do nothing
// but set it back to "0" (printing from the entry page).

#include "core/posting/audit.h"
#include "core/posting/printvars.h"
#include "docframe/dockinds.h"

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <functional>

namespace Ui { class DocWindow; }
class DataGrid;
class DocPending;
class DocQuery;
class ListQuery;
namespace report { class Report; }
class QAction;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;

class DocWindow : public QDialog
{
    Q_OBJECT
public:
    // prefix: the kind's row; linesQuery: the data module's query of the entry grid.
    DocWindow(const QString &prefix, const QString &linesQuery, QWidget *parent = nullptr);
    ~DocWindow() override;

    const docframe::DocWindowKind &kind() const { return m_kind; }

    // The number of the document being entered, and its date.
    QString number() const;
    QDate documentDate() const;
    // Rows of the entry grid (the operator's lines of the number).
    int entryLineCount() const;
    ListQuery *linesQuery() const { return m_lines; }

    // The one way lines reach the document being entered (barcode, picker, line dialog,
    // import, kit): write(number) runs under the checked number (docframe/docentry.h), and
    // the entry page then shows that number and its lines. A goods deleted meanwhile on
    // another workstation: its message, nothing written, and "" returned.
    QString writeEntryLines(const std::function<void(const QString &number)> &write);
    // After a dialog changed the lines: the grid reopened and the totals recomputed.
    void refreshEntry();

    // "1": the next activation only resets this to "0".
    QString skipActivate = QStringLiteral("0");
    // The audit right of the kind, as the last activation found it.
    bool auditAllowed() const { return m_auditAllowed; }
    // The query page's period, as the last activation set it.
    QDate queryFrom() const { return m_queryFrom; }
    QDate queryTo() const { return m_queryTo; }

    // Controls, for the window's dialogs and for tests.
    QTabWidget *cxPage() const;
    QWidget *entryPage() const;
    QWidget *pendingPage() const;
    QWidget *queryPage() const;
    QLabel *gldjh() const;
    QDateEdit *dateCg() const;
    QLineEdit *tnote() const;
    DataGrid *cxGrid() const;
    QPushButton *btnOK() const;
    QPushButton *btnAddOld() const;
    QPushButton *btnModi() const;
    QPushButton *btnDel() const;
    QPushButton *btnPrin() const;
    QFrame *barcodePanel() const;
    QLineEdit *tSptm() const;
    QMenu *entryMenu() const { return m_entryMenu; }

    // The document template with its lines and variables (setPrinPara): mode "1" the
    // document being entered, its header from the window's controls; mode "2" a stored
    // document. False when there is nothing to print (no template).
    bool setPrinPara(report::Report &r, const QString &number, const QString &mode);

public slots:
    void FormActivate();
    void openGridViewData(const QString &number);
    void updateBottomJe();
    void setButtons();
    void dateCgChange();
    void dateCgCloseUp();
    void btnOKClick();
    void btnCancelClick();
    void btnAddOldClick();
    void btnModiClick();
    void btnDelClick();
    void showBarcodePanel(bool on);
    // The entry page's "打印" menu: print through the print dialog, or preview.
    void btnPrin_WClick();
    void btnPrin_XClick();

protected:
    // --- what a window adds to the frame ---
    // The window's own columns of the entry grid; price, amount and quantity fields get
    // the formats and the price right.
    struct EntryFields {
        QStringList price, amount, qty;
    };
    void setEntryFields(const EntryFields &f) { m_fields = f; }
    // The barcode panel (purchase receipt, sale, production receipt, department issue).
    void useBarcodePanel();
    QWidget *partyBox() const;
    QWidget *amountBox() const;
    QWidget *extraButtons() const;
    QLabel *dateLabel() const;
    QAction *actAdd() const { return m_actAdd; }
    QAction *actModi() const { return m_actModi; }
    QAction *actDel() const { return m_actDel; }

    // Activation: the party, amounts and window state of a new document (A5), then the
    // window's own fills once the number and lines stand (A9, A10).
    virtual void resetEntry() {}
    virtual void activateWindowParts() {}
    // The window's amount edits: shown with the price right.
    virtual void setAmountsVisible(bool) {}
    // The window's part of updateBottomJe (its amounts), after the line buttons.
    virtual void updateTotals() {}
    // A line of the entry was deleted; amount is its amount (the returns carry it into
    // their amount edits before the totals are read again).
    virtual void lineDeleted(double) {}
    // The save's party test (E2): true when a party is chosen.
    virtual bool hasParty() const { return true; }
    // The window's own refusals of a save, after the party test and before the question;
    // false when it refused (and showed why).
    virtual bool saveAllowed() { return true; }
    // Writes the pending document in one transaction (E5-E7), with the save log when the
    // save does not audit; `lines` is the number of rows in the entry grid.
    virtual void saveDocument(int lines, bool writeSaveLog) = 0;
    // Audits the document just saved (E8): the trading kinds through auditDocument.
    virtual void auditSaved(const QString &number);
    // The audit of the header this operator just saved under that number (the one
    // audited also when another operator's draft shares the number).
    AuditResult auditOwnDraft(const QString &number);
    // Print on save (E9): the stored document on the default printer, without a dialog.
    virtual void printSaved(const QString &number);
    // "打印单据(&W)" of the entry page, the report prepared: through the print dialog;
    // a window that prints at once overrides it.
    virtual void printEntry(report::Report &r);
    // The header variables of the document being entered (print mode "1").
    virtual PrintVars entryPrintVars() const { return {}; }
    // The goods picker (F2), the line dialog on the current line.
    virtual void openPicker() {}
    virtual void openLineDialog() {}
    // Shows the line dialog registered as className on the current entry line: seleMode
    // and curGoodsSn (the line's goods) handed over, both cleared when it closes.
    void execLineDialog(const QString &className, const QString &mode);
    // "删除" on the entry line of that id, after the question.
    virtual void deleteEntryLine(qint64 id);
    // Keys the window takes before the frame (its panels); true when taken.
    virtual bool windowKey(int) { return false; }
    // Panels lying over the entry page that the activation hides.
    virtual void hidePanels() {}
    // Closing: the data-module queries the window opened (the entry lines, and the
    // window's own).
    virtual void closeQueries();

    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    // Closing (FormClose): the unsaved-document question.
    void reject() override;

    // The pending and query pages of the kind, made and laid into their tabs: the pending
    // page audits one document through the kind's audit dialog, both preview the window's
    // own documents, 退出 closes the window, and entering a tab fills it.
    void setUpListPages(DocPending *&pending, DocQuery *&query);
    // The list pages whose party choosers and searches the frame's keys reach (set by
    // setUpListPages; a window that lays its own pages names them here).
    void setListPages(DocPending *pending, DocQuery *query);

    // A report this window prints: the closing of the report engine's work activates the
    // window again, as the engine's progress window did (skipActivate absorbs it).
    void watchReport(report::Report &r);
    bool saveAudits() const;
    void placeBarcodePanel();
    qint64 currentLineId() const;
    QString currentLineText(const QString &field) const;

    Ui::DocWindow *ui;

private:
    void setNumber(const QString &number);
    void applyFormats();
    // The entry page's keyboard order, as it reads: the barcode, the party, the date, the
    // lines, the note, the amounts, the buttons (whatever the window laid into the slots).
    void orderEntryKeys();
    QDate activationDate();

    const docframe::DocWindowKind &m_kind;
    ListQuery *m_lines;
    EntryFields m_fields;
    bool m_barcodePanel = false;
    bool m_auditAllowed = false;
    bool m_dateSet = false;
    QDate m_queryFrom, m_queryTo;
    QMenu *m_entryMenu;
    DocPending *m_pendingPage = nullptr;
    DocQuery *m_queryPage = nullptr;
    QAction *m_actAdd, *m_actModi, *m_actDel, *m_actPanel = nullptr;
};
