#pragma once
// The change-date dialog of pending documents (修改开单日期). It shows the document's
// number and date, proposes a number of the new day whenever the date changes, and only
// reports through dateChanged whether to save; modiDocDate does the opener's part.

#include <QDate>
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TF_ModiDate;
}

class TF_ModiDate : public QDialog
{
    Q_OBJECT
public:
    explicit TF_ModiDate(QWidget *parent = nullptr);
    ~TF_ModiDate() override;

    // The opener puts in the document; this proposes nothing yet.
    void setDocument(const QString &number, const QDate &date);
    QString number() const;
    QDate date() const;

public slots:
    void dateCgChange();
    void btnSaveClick();
    void btnExitClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;   // FormKeyDown: F5 saves, Esc leaves

private:
    std::unique_ptr<Ui::TF_ModiDate> ui;
};

extern TF_ModiDate *F_ModiDate;

// The opener's protocol: shows the dialog (made on first use and kept) for the pending
// document, and when it is accepted moves the document to the chosen date and number
// (saveDocDate). Returns the document's number afterwards, or empty text when nothing
// changed (cancelled, or the document is no longer pending, which it says).
QString modiDocDate(QWidget *parent, const QString &number, const QString &date);
