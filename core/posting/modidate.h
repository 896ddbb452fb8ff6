#pragma once
// The change-date dialog of pending documents (修改开单日期). It shows the document's
// number and date, proposes a number of the new day whenever the date changes, and only
// reports through dateChanged whether to save; modiDocDate does the opener's part.
//
// One dialog with an optional party row: TF_ModiDate has none; TF_ModiDateJh (purchase
// receipts) lets the supplier and TF_ModiDateXs (sales) the customer be changed too, from
// the parties that are not forbidden and the document's own.

#include <QDate>
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TF_ModiDate;
}
class QComboBox;

class TF_ModiDate : public QDialog
{
    Q_OBJECT
public:
    // Whose party the dialog offers besides the date.
    enum class PartyChoice { None, Supplier, Customer };

    explicit TF_ModiDate(QWidget *parent = nullptr) : TF_ModiDate(PartyChoice::None, parent) {}
    TF_ModiDate(PartyChoice party, QWidget *parent);
    ~TF_ModiDate() override;

    // The opener puts in the document; this proposes nothing yet. With a party row the
    // list is filled anew and the party of that name chosen, else the first one. Given the
    // document's party code, that party is listed (also when it is forbidden meanwhile)
    // and chosen.
    void setDocument(const QString &number, const QDate &date, const QString &partyName = QString(),
                     const QString &partyCode = QString());
    QString number() const;
    QDate date() const;
    PartyChoice partyChoice() const { return m_party; }
    QComboBox *partyCombo() const;   // comGhs / comKh; nullptr without a party row
    // The chosen party's code; empty without a party row or with an empty list.
    QString partyCode() const;

public slots:
    void dateCgChange();
    void btnSaveClick();
    void btnExitClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;   // FormKeyDown: F5 saves, Esc leaves

private:
    std::unique_ptr<Ui::TF_ModiDate> ui;
    PartyChoice m_party;
};

// Purchase receipts: date and supplier.
class TF_ModiDateJh : public TF_ModiDate
{
    Q_OBJECT
public:
    explicit TF_ModiDateJh(QWidget *parent = nullptr) : TF_ModiDate(PartyChoice::Supplier, parent) {}
};

// Sales: date and customer.
class TF_ModiDateXs : public TF_ModiDate
{
    Q_OBJECT
public:
    explicit TF_ModiDateXs(QWidget *parent = nullptr) : TF_ModiDate(PartyChoice::Customer, parent) {}
};

extern TF_ModiDate *F_ModiDate;
extern TF_ModiDateJh *F_ModiDateJh;
extern TF_ModiDateXs *F_ModiDateXs;

// The kept dialog of a document number's kind (made on first use): TF_ModiDateJh for CJ,
// TF_ModiDateXs for XS, TF_ModiDate for the others.
TF_ModiDate *modiDateDialogFor(const QString &number);

// The opener's protocol: shows the kind's dialog for the pending document, and when it is
// accepted moves the document to the chosen date and number (saveDocDate), with the
// chosen party where the dialog offers one and the operator changed it, in one
// transaction under the document's posting locks. headerId is the pending header the
// screen showed (-1: any of the number); the dialog opens on its party. Returns the
// document's number afterwards, or empty text when nothing changed (cancelled, or the
// document is no longer pending as shown, which it says).
QString modiDocDate(QWidget *parent, const QString &number, const QString &date,
                    const QString &partyName = QString(), qint64 headerId = -1);
