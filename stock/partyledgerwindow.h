#pragma once
// The receivable (TF_Yskgl, "应收款管理") and payable (TF_Yfkgl, "应付款管理") ledger
// windows: one design configured by the side (partyledger.h). "明细表" lists the period's
// ledger rows per party after a computed opening line (Q_Ysk), "汇总表" one line per party
// (Q_Yskhz), with "所有客户" / "所有供货商" adding the parties that did not move. Both print
// (yskmxb.fr3 / yshzb.fr3, yfkmxb.fr3 / yfkhzb.fr3 with date1 and date2) and export;
// "重新计算" opens the recompute dialog and queries again after a run.

#include "stock/partyledger.h"

#include <QDialog>

namespace Ui { class PartyLedgerWindow; }
class DataGrid;
class ListQuery;
class PartyListPanel;
class PartyRecalcDialog;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;

class PartyLedgerWindow : public QDialog
{
    Q_OBJECT
public:
    ~PartyLedgerWindow() override;

    const partyledger::Side &side() const { return m_side; }
    QDateEdit *date1() const;
    QDateEdit *date2() const;
    QLineEdit *partyName() const;     // tKhName1, or tkey on the payable side
    QRadioButton *rMxb() const;
    QRadioButton *rHzb() const;
    QCheckBox *chkAll() const;
    DataGrid *cxGrid1() const;        // detail
    DataGrid *cxGrid2() const;        // summary
    PartyListPanel *partyList() const { return m_parties; }
    PartyRecalcDialog *recalcDialog();   // made on first use and kept
    QString chosenParty() const;         // curKhSn, or curGhsSn on the payable side
    partyledger::Filter currentFilter() const;

public slots:
    void FormActivate();
    void FormClose();
    void btnSearch1Click();
    void rMxbClick();
    void rHzbClick();
    void chkAllClick();
    void btn_PrinClick();
    void btn_ExportClick();
    void btn_CxjsClick();

protected:
    PartyLedgerWindow(const partyledger::Side &side, QWidget *parent);
    virtual PartyRecalcDialog *makeRecalcDialog() = 0;
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool detailShown() const;
    void choose(const QString &name);
    void setupPartyList();
    void resetPartyList();
    bool partyListKey(QKeyEvent *e);

    const partyledger::Side &m_side;
    Ui::PartyLedgerWindow *ui;
    ListQuery *m_detail;
    ListQuery *m_summary;
    PartyListPanel *m_parties = nullptr;
    PartyRecalcDialog *m_recalc = nullptr;
};

class TF_Yskgl : public PartyLedgerWindow
{
    Q_OBJECT
public:
    explicit TF_Yskgl(QWidget *parent = nullptr) : PartyLedgerWindow(partyledger::customers(), parent) {}
protected:
    PartyRecalcDialog *makeRecalcDialog() override;
};
class TF_Yfkgl : public PartyLedgerWindow
{
    Q_OBJECT
public:
    explicit TF_Yfkgl(QWidget *parent = nullptr) : PartyLedgerWindow(partyledger::suppliers(), parent) {}
protected:
    PartyRecalcDialog *makeRecalcDialog() override;
};
