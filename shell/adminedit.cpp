/*
 * The shared add and modify operator dialog, with two subclasses. Each subclass's FormActivate
 * fills the form through clearFields. Its btnOKClick first checks saveAllowed, then calls the
 * operators add or modify function. A non-empty returned message is shown and the dialog stays
 * open; otherwise Q_Admin is reopened and the dialog accepts. Add records the new code in m_code;
 * Modify works on m_id and m_code, which the list sets through setRow before showing it.
 */
#include "shell/adminedit.h"
#include "ui_adminedit.h"

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/combos.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "shell/operators.h"


AdminEditDialog::AdminEditDialog(const QString &caption, QWidget *parent)
    : EntryDialog(parent), ui(new Ui::AdminEdit)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    setWindowTitle(caption);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, &AdminEditDialog::btnCancelClick);
}

AdminEditDialog::~AdminEditDialog() { delete ui; }

QLineEdit *AdminEditDialog::tname() const { return ui->tname; }
QComboBox *AdminEditDialog::comRole() const { return ui->comRole; }
QLineEdit *AdminEditDialog::tpwd() const { return ui->tpwd; }
QLineEdit *AdminEditDialog::tpwd1() const { return ui->tpwd1; }

void AdminEditDialog::btnCancelClick() { reject(); }

void AdminEditDialog::clearFields(const QString &roleCode)
{
    ui->tname->clear();
    ui->tpwd->clear();
    ui->tpwd1->clear();
    fillCodeComboBox(ui->comRole, QStringLiteral("jxc_role"), QStringLiteral("r_name"), QString(), QStringLiteral("id"),
                     QStringLiteral("r_sn"));
    // index stays 0 when roleCode is empty or matches no entry; the loop keeps the last match. For
    // example, codes {"01","02","01"} with roleCode "01" select index 2.
    int index = 0;
    for (int i = 0; i < ui->comRole->count() && !roleCode.isEmpty(); ++i)
        if (getComboCode(ui->comRole, i) == roleCode)
            index = i;
    // -1 is used only for an empty combo, where index 0 would not exist.
    ui->comRole->setCurrentIndex(ui->comRole->count() > 0 ? index : -1);
    ui->comRole->setEnabled(true);
    ui->tname->setFocus();
}

bool AdminEditDialog::saveAllowed(const QString &excludeId)
{
    // excludeId is empty for an add and the row's id for a modify.
    const QString refusal = operators::saveRefusal(ui->tname->text(), ui->tpwd->text(), ui->tpwd1->text(), excludeId);
    if (refusal.isEmpty())
        return true;
    msg::showInfo(refusal, this);
    return false;
}

QString AdminEditDialog::roleCode() const { return getComboCode(ui->comRole, ui->comRole->currentIndex()); }

// This reopens the same query name the list window uses, so the list shows the save before the
// dialog closes.
void AdminEditDialog::reopenList() { F_DataModule->query(QStringLiteral("Q_Admin"))->open(operators::listSql); }

// ---------------------------------------------------------------------------------------

TF_Admin_Add::TF_Admin_Add(QWidget *parent) : AdminEditDialog(QStringLiteral("增加操作员"), parent)
{
    setObjectName(QStringLiteral("TF_Admin_Add"));
}

void TF_Admin_Add::FormActivate() { clearFields(QString()); }

void TF_Admin_Add::btnOKClick()
{
    if (!saveAllowed(QString()))
        return;
    // addOperator writes the new code into m_code through the pointer; the list reads it with
    // addedCode after Accepted.
    if (const QString late = operators::addOperator(ui->tname->text(), roleCode(), ui->tpwd->text(), &m_code);
        !late.isEmpty()) {
        msg::showInfo(late, this);
        return;
    }
    reopenList();
    accept();
}

// ---------------------------------------------------------------------------------------

TF_Admin_Modi::TF_Admin_Modi(QWidget *parent) : AdminEditDialog(QStringLiteral("修改操作员"), parent)
{
    setObjectName(QStringLiteral("TF_Admin_Modi"));
}

void TF_Admin_Modi::FormActivate()
{
    // m_id is converted to an integer for the lookup; when no row is found, the field lambda gives
    // empty strings.
    const RowSet rs =
        db::readRows(QStringLiteral("select a_sn,a_name,r_sn from jxc_admin where id=?"), {m_id.toLongLong()});
    const auto field = [&rs](const char *name) {
        return rs.rowCount() > 0 ? rs.text(0, QString::fromLatin1(name)) : QString();
    };
    // The role is chosen by its code: two roles may share a name.
    clearFields(field("r_sn"));
    ui->tname->setText(field("a_name"));
    // The password fields stay empty: left so, the password is kept.
    ui->comRole->setEnabled(field("a_sn") != operators::builtInOperator);
}

void TF_Admin_Modi::btnOKClick()
{
    if (!saveAllowed(m_id))
        return;
    // m_code is passed alongside m_id, as the code the list showed for this row.
    if (const QString late = operators::modifyOperator(m_id, m_code, ui->tname->text(), roleCode(), ui->tpwd->text());
        !late.isEmpty()) {
        msg::showInfo(late, this);
        return;
    }
    reopenList();
    accept();
}
