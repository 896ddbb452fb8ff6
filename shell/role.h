#pragma once
// The role list "角色管理": add, modify and delete roles; the administrator role 100001 is
// neither modified nor deleted.

#include <QDialog>

namespace Ui { class TF_Role; }
class DataGrid;
class ListQuery;
class TF_Role_Add;
class TF_Role_Modi;

class TF_Role : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Role(QWidget *parent = nullptr);
    ~TF_Role() override;

    DataGrid *grid() const;
    // The dialogs, made on first use and kept.
    TF_Role_Add *addDialog();
    TF_Role_Modi *modiDialog();

public slots:
    void FormActivate();
    void FormClose();
    void btn_AddClick();
    void btn_ModiClick();
    void btn_DeleClick();
    void btn_ExitClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void done(int r) override;

private:
    // Reopens the list and puts the current row on that code (the first row when gone).
    void reopen(const QString &code);
    QString currentText(const QString &field) const;

    Ui::TF_Role *ui;
    ListQuery *m_query;
    TF_Role_Add *m_add = nullptr;
    TF_Role_Modi *m_modi = nullptr;
};
