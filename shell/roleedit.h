#pragma once
// The role dialogs "增加角色" (TF_Role_Add) and "修改角色" (TF_Role_Modi): the name and the
// rights as a check tree (shell/rightstree.h). Both save and then reopen the role list
// Q_Role.

#include "shell/entrydialog.h"

namespace Ui { class RoleEdit; }
class QCheckBox;
class QLineEdit;
class QTreeWidget;

class RoleEditDialog : public EntryDialog
{
    Q_OBJECT
public:
    ~RoleEditDialog() override;

    QLineEdit *tname() const;
    QTreeWidget *chkTree() const;
    QCheckBox *chkSele() const;

public slots:
    void btnOKClick() override;
    void btnCancelClick();
    void chkSeleClick();

protected:
    RoleEditDialog(const QString &caption, QWidget *parent);
    // Builds the tree, all unticked, and empties the name.
    void setChkTree();
    // Stores the role (the name is already known not to be empty); returns the refusal to
    // show with the dialog kept open, or "".
    virtual QString saveRole() = 0;

    Ui::RoleEdit *ui;
};

class TF_Role_Add : public RoleEditDialog
{
    Q_OBJECT
public:
    explicit TF_Role_Add(QWidget *parent = nullptr);
    const QString &addedCode() const { return m_code; }

public slots:
    void FormActivate() override;

protected:
    QString saveRole() override;

private:
    QString m_code;
};

class TF_Role_Modi : public RoleEditDialog
{
    Q_OBJECT
public:
    explicit TF_Role_Modi(QWidget *parent = nullptr);
    // The list row it modifies (jxc_role.id) and the code it listed, set by the list
    // before showing it.
    void setRow(const QString &id, const QString &code)
    {
        m_id = id;
        m_code = code;
    }

public slots:
    void FormActivate() override;

protected:
    QString saveRole() override;

private:
    QString m_id;
    QString m_code;
};
