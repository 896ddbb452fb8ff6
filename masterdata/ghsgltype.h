#pragma once
// The supplier types ("基本资料设置", tab "供货商类型设置"): a free list with add, modify,
// delete and one default. Its "退出" writes the current type back to the add or modify
// dialog that callForm names; Esc closes without writing back.

#include <QDialog>

namespace Ui { class TF_Ghsgl_Type; }
class DataGrid;
class ListQuery;
class QCheckBox;
class QLineEdit;
class QWidget;

class TF_Ghsgl_Type : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Ghsgl_Type(QWidget *parent = nullptr);
    ~TF_Ghsgl_Type() override;

    DataGrid *grid() const;
    QLineEdit *tname() const;
    QCheckBox *chkDefault() const;
    QWidget *pnlEdit() const;

public slots:
    void FormActivate();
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
    QString currentText(const QString &field) const;
    void showPanel(bool on);
    void reopen(qint64 id);

    Ui::TF_Ghsgl_Type *ui;
    bool m_adding = false;
    qint64 m_editId = 0;
};
