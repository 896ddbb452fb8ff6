#pragma once
// The quotes of one customer (curKhSn, set by the customer list before it shows this
// window): the list with add, modify, delete and export, and a goods chooser for a new
// quote. The entry dialog TF_Khbj_Sele edits one quote.

#include <QDialog>

namespace Ui { class TF_Khbj; }
namespace Ui { class TF_Khbj_Sele; }
class CurrencyEdit;
class DataGrid;
class ListQuery;
class QLineEdit;
class QWidget;

class TF_Khbj : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Khbj(QWidget *parent = nullptr);
    ~TF_Khbj() override;

    DataGrid *grid() const;
    DataGrid *goodsGrid() const;
    QWidget *goodsPanel() const;
    QLineEdit *tname1() const;
    // The current quote's field ("" without one).
    QString currentText(const QString &field) const;

public slots:
    void FormActivate();
    void btnAddClick();
    void btnGoodsOKClick();
    void btnModiClick();
    void btnDelClick();
    void btnExportClick();
    void tname1Change();

protected:
    void showEvent(QShowEvent *e) override;

private:
    ListQuery *quotes() const;
    ListQuery *goods() const;
    void openEntry();
    // Reopens the quotes; the quote of that id stays current when listed.
    void reopenQuotes(qint64 id);
    // The goods chooser's list, read when the chooser first shows after an activation:
    // the whole catalogue is not read for a window that may only edit quotes.
    void openGoodsOnce();

    Ui::TF_Khbj *ui;
    bool m_goodsOpen = false;
};

class TF_Khbj_Sele : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Khbj_Sele(QWidget *parent = nullptr);
    ~TF_Khbj_Sele() override;

    // The quote modified (seleMode "modi"): its id, price and note.
    void setQuote(qint64 id, double price, const QString &note);
    CurrencyEdit *tbj() const;
    QLineEdit *tnote() const;

public slots:
    void FormActivate();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    Ui::TF_Khbj_Sele *ui;
    qint64 m_id = 0;
    double m_price = 0;
    QString m_note;
};
