#pragma once
// The operator list "操作员设置": search, add, modify, delete, and copy and paste of an
// operator (the copy keeps the role, the password and the rounding-off amount).

#include "shell/listwindow.h"
#include "shell/operators.h"

namespace Ui { class TF_Admin; }
class QAction;
class QLineEdit;
class QMenu;
class TF_Admin_Add;
class TF_Admin_Modi;

class TF_Admin : public ListWindow
{
    Q_OBJECT
public:
    explicit TF_Admin(QWidget *parent = nullptr);
    ~TF_Admin() override;

    QLineEdit *tkey() const;
    QMenu *popupMenu() const { return m_menu; }
    QAction *pasteAction() const { return m_paste; }
    // The dialogs, made on first use and kept.
    TF_Admin_Add *addDialog();
    TF_Admin_Modi *modiDialog();

public slots:
    void FormActivate() override;
    void btnSearch2Click();
    void btn_AddClick();
    void btn_ModiClick();
    void btn_DeleClick();
    void btn_ExitClick();
    void copyOperatorClick();
    void pasteOperatorClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    Ui::TF_Admin *ui;
    QMenu *m_menu;
    QAction *m_paste;
    operators::CopyBuffer m_copy;
    TF_Admin_Add *m_add = nullptr;
    TF_Admin_Modi *m_modi = nullptr;
};
