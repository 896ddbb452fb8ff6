#pragma once
// Barcode labels (caption "条码打印"): the label queue with a goods chooser, the count
// dialog, the print through report/txm.fr3 and its designer ("条码设置").

#include <QDialog>

namespace Ui { class TF_Tmdy; }
namespace Ui { class TF_Tmdy_Modi; }
class DataGrid;
class QLineEdit;
class QWidget;

class TF_Tmdy_Modi : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Tmdy_Modi(QWidget *parent = nullptr);
    ~TF_Tmdy_Modi() override;

    QLineEdit *gsn() const;
    QLineEdit *tsl() const;
    // The queue row the dialog changes (set by the label window before it opens it).
    void setRow(qint64 id, const QString &goodsSn, double count);

public slots:
    void btnSaveClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    Ui::TF_Tmdy_Modi *ui;
    // The queue row as the dialog loaded it.
    qint64 m_id = 0;
    QString m_goodsSn;
    double m_loadedCount = 0;
};

class TF_Tmdy : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Tmdy(QWidget *parent = nullptr);
    ~TF_Tmdy() override;

    DataGrid *queueGrid() const;
    DataGrid *chooserGrid() const;
    QWidget *chooser() const;
    QLineEdit *tgsn() const;
    QLineEdit *tsl() const;
    TF_Tmdy_Modi *countDialog();

public slots:
    void FormActivate();
    void filterChooser();
    void btnSeleClick();
    void chooseGoods();
    void btnAddClick();
    void btnModiClick();
    void btnDelClick();
    void btnPrintClick();
    void btnSetClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void done(int r) override;

private:
    void reopenQueue();
    QString queueText(const QString &field) const;

    Ui::TF_Tmdy *ui;
    TF_Tmdy_Modi *m_modi = nullptr;
};
