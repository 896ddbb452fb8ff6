#pragma once
// The role list "角色管理": add, modify and delete roles; the administrator role 100001 is
// neither modified nor deleted.

#include "shell/listwindow.h"

namespace Ui { class TF_Role; }
class TF_Role_Add;
class TF_Role_Modi;

class TF_Role : public ListWindow
{
    Q_OBJECT
public:
    explicit TF_Role(QWidget *parent = nullptr);
    ~TF_Role() override;

    // The dialogs, made on first use and kept.
    TF_Role_Add *addDialog();
    TF_Role_Modi *modiDialog();

public slots:
    void btn_AddClick();
    void btn_ModiClick();
    void btn_DeleClick();
    void btn_ExitClick();

private:
    Ui::TF_Role *ui;
    TF_Role_Add *m_add = nullptr;
    TF_Role_Modi *m_modi = nullptr;
};
