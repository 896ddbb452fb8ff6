#pragma once
// The department return window (部门退回, kind LT): the department configuration of the
// document window (prodwindow.h) whose lines each return an audited issue line. No barcode
// panel, no kit, no F3; the department is fixed while the entry page has lines. A fourth
// page "待退回单据查询" lists the audited issues that still have goods out, returns all of
// one at once ("整单退回") or declares its remainder consumed ("取消退回", logged). The
// database work is in bmthentry.h.
//
// The window opens its picker TF_Bmth_Add (addMode "bmth" for the entry page, "bmthsh"
// for the pending page) and its line dialog TF_Bmth_Sele (seleMode "bmly" or
// "bmly_modi2", curGoodsSn the issue line's id) by name (shell/modules.h).

#include "production/prodwindow.h"

namespace Ui { class TF_Bmth; }
class DataGrid;
class ListQuery;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QWidget;

class TF_Bmth : public ProdDocWindow
{
    Q_OBJECT
public:
    explicit TF_Bmth(QWidget *parent = nullptr);
    ~TF_Bmth() override;

    // The department of the return being entered (its code; "" when none is chosen).
    QString departmentCode() const;
    // The fourth page.
    QWidget *cxTab4() const;
    QDateEdit *tdate41() const;
    QDateEdit *tdate42() const;
    QComboBox *comDept4() const;
    QLineEdit *tKey4() const;
    QPushButton *btnZdrk4() const;
    QPushButton *btnQxck() const;
    DataGrid *issueGrid() const;
    DataGrid *issueLinesGrid() const;
    ListQuery *issuesQuery() const { return m_issues; }
    ListQuery *issueLinesQuery() const { return m_issueLines; }

public slots:
    // The frame's line buttons, and the department combo enabled only while the entry page
    // has no lines (the picker calls it after its "整单退回").
    void setButtons();
    // The fourth page.
    void searchIssues();
    void setIssueLines();
    void btnZdrk4Click();
    void btnQxckClick();
    void exportIssues();

protected:
    Dialogs dialogs() const override;
    void pendingLinesChanged(const QString &number) override;
    void activateWindowParts() override;
    void updateTotals() override;
    void saveDocument(int lines, bool writeSaveLog) override;
    void openLineDialog() override;
    bool windowKey(int key) override;
    void closeQueries() override;

private:
    void enterTab4();

    Ui::TF_Bmth *parts4;
    ListQuery *m_issues, *m_issueLines;
};

extern TF_Bmth *F_Bmth;
