#pragma once
// The zone list (caption "基本资料设置"), opened from the zone panel of the customer and
// supplier dialogs. It writes nothing back: the opener reopens Q_Zone afterwards.

#include <QDialog>

namespace Ui { class TF_Zone; }
class DataGrid;
class ListQuery;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

class TF_Zone : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Zone(QWidget *parent = nullptr);
    ~TF_Zone() override;

    DataGrid *grid() const;
    QLineEdit *tKey() const;
    QLineEdit *tname() const;
    QCheckBox *chkDefault() const;
    QWidget *pnlEdit() const;
    QPushButton *btnAdd() const;
    QPushButton *btnModi() const;

public slots:
    void FormActivate();
    void tKeyChange();
    void btnAddClick();
    void btnModiClick();
    void btnDelClick();
    void btnOKClick();
    void btnCancelClick();
    void btnExitClick();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    ListQuery *query() const;
    qint64 currentId() const;
    QString currentText(const QString &field) const;
    void showPanel(bool on);
    void reopen(qint64 currentId);

    Ui::TF_Zone *ui;
    bool m_adding = false;
    qint64 m_editId = 0;
};
