#pragma once
// The entry dialog of a registration kind (TF_Yskdj_Sele and its three siblings): it learns
// its job from seleMode each time it is shown. "add" fills it for the party its window
// chose (name, last balance, today's number); a confirmed add leaves the new number in
// seleMode. "modi" fills it from the registration of the number the window hands over;
// the party and the saved number do not change. The number label follows the date.

#include "stock/registration.h"

#include <QDialog>

namespace Ui { class RegistrationDialog; }
class CurrencyEdit;
class QDateEdit;
class QLabel;
class QLineEdit;

class RegistrationDialog : public QDialog
{
    Q_OBJECT
public:
    ~RegistrationDialog() override;

    const registration::RegKind &kind() const { return m_kind; }
    // What the next showing works on: the chosen party (add), or the registration (modi).
    void setParty(const QString &party, const QString &name);
    // The registration to modify: its id and number (the number the dialog shows).
    void setNumber(qint64 id, const QString &number);
    // The id of the registration the last add stored; -1 when none.
    qint64 addedId() const { return m_addedId; }

    QLabel *gldjh() const;
    QLabel *partyNameLabel() const;
    QLabel *balanceLabel() const;
    QDateEdit *dateCg() const;
    CurrencyEdit *tgsj() const;
    QLineEdit *tnote() const;

public slots:
    void FormActivate();
    void dateCgChange();
    void btnOKClick();
    void btnCancelClick();

protected:
    RegistrationDialog(const registration::RegKind &kind, QWidget *parent);
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    const registration::RegKind &m_kind;
    Ui::RegistrationDialog *ui;
    QString m_party;
    QString m_partyName;
    QString m_number;
    qint64 m_id = -1;
    qint64 m_addedId = -1;
};

class TF_Yskdj_Sele : public RegistrationDialog
{
    Q_OBJECT
public:
    explicit TF_Yskdj_Sele(QWidget *parent = nullptr) : RegistrationDialog(registration::ys(), parent) {}
};
class TF_Ysksk_Sele : public RegistrationDialog
{
    Q_OBJECT
public:
    explicit TF_Ysksk_Sele(QWidget *parent = nullptr) : RegistrationDialog(registration::sk(), parent) {}
};
class TF_Yfkdj_Sele : public RegistrationDialog
{
    Q_OBJECT
public:
    explicit TF_Yfkdj_Sele(QWidget *parent = nullptr) : RegistrationDialog(registration::yf(), parent) {}
};
class TF_Yfkfk_Sele : public RegistrationDialog
{
    Q_OBJECT
public:
    explicit TF_Yfkfk_Sele(QWidget *parent = nullptr) : RegistrationDialog(registration::fk(), parent) {}
};
