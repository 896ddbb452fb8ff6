#pragma once
// The operator dialogs "增加操作员" (TF_Admin_Add) and "修改操作员" (TF_Admin_Modi): one
// layout, the name, the role and the password typed twice. Both save and then reopen the
// operator list Q_Admin.

#include "shell/entrydialog.h"

namespace Ui { class AdminEdit; }
class QComboBox;
class QLineEdit;

class AdminEditDialog : public EntryDialog
{
    Q_OBJECT
public:
    ~AdminEditDialog() override;

    QLineEdit *tname() const;
    QComboBox *comRole() const;
    QLineEdit *tpwd() const;
    QLineEdit *tpwd1() const;

public slots:
    void btnCancelClick();

protected:
    AdminEditDialog(const QString &caption, QWidget *parent);
    // Empties the fields and lists the roles, that code's role chosen (the first when "").
    void clearFields(const QString &roleCode);
    // Shows the first refusal of the save; true when it may go ahead.
    bool saveAllowed(const QString &excludeId);
    QString roleCode() const;
    void reopenList();

    Ui::AdminEdit *ui;
};

class TF_Admin_Add : public AdminEditDialog
{
    Q_OBJECT
public:
    explicit TF_Admin_Add(QWidget *parent = nullptr);
    // The code of the operator the last save added.
    const QString &addedCode() const { return m_code; }

public slots:
    void FormActivate() override;
    void btnOKClick() override;

private:
    QString m_code;
};

class TF_Admin_Modi : public AdminEditDialog
{
    Q_OBJECT
public:
    explicit TF_Admin_Modi(QWidget *parent = nullptr);
    // The list row it modifies (jxc_admin.id) and the code it listed, set by the list
    // before showing it.
    void setRow(const QString &id, const QString &code)
    {
        m_id = id;
        m_code = code;
    }

public slots:
    void FormActivate() override;
    void btnOKClick() override;

private:
    QString m_id;
    QString m_code;
};
