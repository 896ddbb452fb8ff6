#pragma once
// The recompute dialogs of the receivable (TF_Yskgl_Js) and payable (TF_Yfkgl_Js) ledgers:
// they show the party of the ledger window (or all of them) and the start date, ask, and
// recompute the running balances from that date in one transaction
// (partyledger::recalcParties). A confirmed run leaves "1" in seleMode. With a name typed
// in the ledger window but no party chosen there is nothing to recompute: the dialog says
// so ("请选择客户！" / "请选择供货商！") and changes nothing.

#include "stock/partyledger.h"

#include <QDate>
#include <QDialog>

namespace Ui { class PartyRecalcDialog; }
class QLabel;

class PartyRecalcDialog : public QDialog
{
    Q_OBJECT
public:
    ~PartyRecalcDialog() override;

    // What the ledger window shows: its name field, chosen party and start date.
    void setSubject(const QString &nameText, const QString &party, const QDate &start);
    QLabel *ghsname() const;
    QLabel *ksrq() const;

public slots:
    void FormActivate();
    void btnSaveClick();
    void btnExitClick();

protected:
    PartyRecalcDialog(const partyledger::Side &side, QWidget *parent);
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    const partyledger::Side &m_side;
    Ui::PartyRecalcDialog *ui;
    QString m_nameText;
    QString m_party;
    QDate m_start;
};

class TF_Yskgl_Js : public PartyRecalcDialog
{
    Q_OBJECT
public:
    explicit TF_Yskgl_Js(QWidget *parent = nullptr) : PartyRecalcDialog(partyledger::customers(), parent) {}
};
class TF_Yfkgl_Js : public PartyRecalcDialog
{
    Q_OBJECT
public:
    explicit TF_Yfkgl_Js(QWidget *parent = nullptr) : PartyRecalcDialog(partyledger::suppliers(), parent) {}
};
