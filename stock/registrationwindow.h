#pragma once
// The registration windows of receivables (TF_Yskdj), receipts (TF_Ysksk), payables
// (TF_Yfkdj) and payments (TF_Yfkfk): one design configured by the kind (registration.h).
// A query bar (period with its shortcut menu, the party's name with the party list,
// "查询(F2)"), the list of the kind's registrations in the period, newest first, and the
// buttons to add, modify, delete, audit, print and export. Audit and cancel go through
// registration::checkDJ / unCheck by the listed row's id; with audit on save (cs_shdj) a new
// registration is audited by its id from the table, whether or not the list shows it.

#include "shell/listwindow.h"
#include "stock/registration.h"

namespace Ui { class RegistrationWindow; }
class PartyListPanel;
class QAction;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class RegistrationDialog;

class RegistrationWindow : public ListWindow
{
    Q_OBJECT
public:
    ~RegistrationWindow() override;

    const registration::RegKind &kind() const { return m_kind; }
    QDateEdit *date1() const;
    QDateEdit *date2() const;
    QLineEdit *partyName() const;     // tKhName1, or tkey for the supplier kinds
    QPushButton *btnCheck() const;
    PartyListPanel *partyList() const { return m_parties; }
    RegistrationDialog *dialog();     // made on first use and kept
    QMenu *rowMenu() const { return m_rowMenu; }
    QAction *checkAction() const { return m_actCheck; }
    // The chosen party: curKhSn, or curGhsSn for the supplier kinds.
    QString chosenParty() const;

public slots:
    void FormActivate() override;
    void btnSearch1Click();
    void btn_AddClick();
    void btn_ModiClick();
    void btn_DeleClick();
    void btn_CheckClick();
    void btnRCheckClick();
    void checkDJ(qint64 id);
    void unCheck();
    void btn_PrinClick();
    void btn_ExportClick();
    // Readies the right-button menu for the current row (the menu opens at the mouse).
    void prepareRowMenu();

protected:
    RegistrationWindow(const registration::RegKind &kind, QWidget *parent);
    virtual RegistrationDialog *makeDialog() = 0;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void choose(const QString &name);
    bool currentAudited() const;
    // The party list under the name field.
    void setupPartyList();
    void resetPartyList();
    bool partyListKey(QKeyEvent *e);

    const registration::RegKind &m_kind;
    Ui::RegistrationWindow *ui;
    PartyListPanel *m_parties = nullptr;
    RegistrationDialog *m_dialog = nullptr;
    QString m_chosenName;
    QMenu *m_rowMenu;
    QAction *m_actAdd, *m_actModi, *m_actDele, *m_actCheck;
};

class TF_Yskdj : public RegistrationWindow
{
    Q_OBJECT
public:
    explicit TF_Yskdj(QWidget *parent = nullptr) : RegistrationWindow(registration::ys(), parent) {}
protected:
    RegistrationDialog *makeDialog() override;
};
class TF_Ysksk : public RegistrationWindow
{
    Q_OBJECT
public:
    explicit TF_Ysksk(QWidget *parent = nullptr) : RegistrationWindow(registration::sk(), parent) {}
protected:
    RegistrationDialog *makeDialog() override;
};
class TF_Yfkdj : public RegistrationWindow
{
    Q_OBJECT
public:
    explicit TF_Yfkdj(QWidget *parent = nullptr) : RegistrationWindow(registration::yf(), parent) {}
protected:
    RegistrationDialog *makeDialog() override;
};
class TF_Yfkfk : public RegistrationWindow
{
    Q_OBJECT
public:
    explicit TF_Yfkfk(QWidget *parent = nullptr) : RegistrationWindow(registration::fk(), parent) {}
protected:
    RegistrationDialog *makeDialog() override;
};
