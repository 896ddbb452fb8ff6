#pragma once
// The production receipt (生产入库, SC) and defective-rework (次品返工, ST) windows share
// this configuration of the document window frame: the producing department with its
// "添加新部门..." item, the red total cost, the pending page's totals and dialogs, and
// "删除" taking every line of the same goods. TF_Scrk adds the barcode panel; TF_Sctk
// has none, no menu and no double-click on the entry grid, and F2 adds goods from any page.
//
// Both open the production picker TF_Scrk_Add and line dialog TF_Scrk_Sele by name
// (shell/modules.h); newGoodsSn ("scrk" / "sctk") tells them which kind they serve.
// The department issue and return (LY, LT) stand on the same frame over their own
// tables: the line columns follow the kind, and a window names its own picker, line
// dialog and hand-over modes (dialogs()).

#include "docframe/docwindow.h"

namespace Ui { class ProdDocWindow; }
namespace production { struct Scanned; }
class CurrencyEdit;
class DocPending;
class DocQuery;
class QComboBox;
class QLabel;

class ProdDocWindow : public DocWindow
{
    Q_OBJECT
public:
    ProdDocWindow(const QString &prefix, QWidget *parent = nullptr);
    ~ProdDocWindow() override;

    QComboBox *comDept() const;
    QLabel *lDept() const;
    CurrencyEdit *tsfje() const;
    DocPending *pending() const { return m_pending; }
    DocQuery *query() const { return m_query; }
    // The hand-over value of this kind: "scrk", "sctk", "bmly" or "bmth" (newGoodsSn,
    // callForm).
    QString handOver() const;

public slots:
    // comDept's choice: the trailing item opens the department list.
    void comDeptChange(int index);
    // Enter in the barcode edit (windows with the barcode panel): one line of quantity 1
    // at the goods' (or unit's) cost, when acceptScan lets it.
    void tSptmKeyDown();

protected:
    // The picker and line dialog a window opens by name, and the hand-over modes it sets:
    // addMode for the entry page and the pending page, seleMode for an entry line and a
    // pending line.
    struct Dialogs {
        QString picker, lineDialog, addMode, pendingAddMode, lineMode, pendingLineMode;
    };
    virtual Dialogs dialogs() const;
    // The barcode panel with its Enter (tSptmKeyDown).
    void useScanPanel();
    // The window's own test of a scanned goods before its line is written (its stock);
    // false when it refused or the operator declined.
    virtual bool acceptScan(const production::Scanned &) { return true; }
    // The header totals of a pending document after its lines changed on the pending page.
    virtual void pendingLinesChanged(const QString &number);

    void resetEntry() override;
    void activateWindowParts() override;
    void updateTotals() override;
    bool hasParty() const override;
    void saveDocument(int lines, bool writeSaveLog) override;
    PrintVars entryPrintVars() const override;
    void openPicker() override;
    void openLineDialog() override;
    void deleteEntryLine(qint64 id) override;
    bool windowKey(int key) override;
    void closeQueries() override;

private:
    // The query page's department choice, filled afresh ("所有部门" first, chosen).
    void fillQueryDepartments();

    Ui::ProdDocWindow *parts;
    DocPending *m_pending;
    DocQuery *m_query;
};
