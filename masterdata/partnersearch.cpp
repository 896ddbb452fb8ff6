/*
 * Shows the six search criteria of the customer or supplier list and hands them back as text. The
 * constructor picks the object name and, for suppliers, replaces the title and the name and type
 * labels; the customer texts come from the form as it stands. Each time the dialog is shown,
 * FormActivate clears the four edits and refills both combo boxes, so no earlier search carries
 * over. texts() returns the trimmed criteria in the order partners::searchFilter takes them: name,
 * contact, telephone, address, type, zone.
 */
#include "masterdata/partnersearch.h"
#include "ui_partnersearch.h"

#include "core/session/combos.h"
#include "platform/widgets/charlimit.h"

#include <QKeyEvent>

using partners::Kind;

PartnerSearchDialog::PartnerSearchDialog(Kind kind, QWidget *parent)
    : QDialog(parent), ui(new Ui::PartnerSearchDialog), m_kind(kind)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    if (kind == Kind::Customer) {
        setObjectName(QStringLiteral("TF_Khgl_Search"));
    } else {
        setObjectName(QStringLiteral("TF_Ghsgl_Search"));
        setWindowTitle(QStringLiteral("供货商查找"));
        ui->lName->setText(QStringLiteral("供货商名称："));
        ui->lType->setText(QStringLiteral("供货商类型："));
    }
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

PartnerSearchDialog::~PartnerSearchDialog() { delete ui; }

QLineEdit *PartnerSearchDialog::tname() const { return ui->tname; }
QLineEdit *PartnerSearchDialog::tlxr() const { return ui->tlxr; }
QLineEdit *PartnerSearchDialog::ttele() const { return ui->ttele; }
QLineEdit *PartnerSearchDialog::taddress() const { return ui->taddress; }
QComboBox *PartnerSearchDialog::comType() const { return ui->comType; }
QComboBox *PartnerSearchDialog::comZone() const { return ui->comZone; }

QStringList PartnerSearchDialog::texts() const
{
    return {ui->tname->text().trimmed(),    ui->tlxr->text().trimmed(),
            ui->ttele->text().trimmed(),    ui->taddress->text().trimmed(),
            ui->comType->currentText().trimmed(), ui->comZone->currentText().trimmed()};
}

void PartnerSearchDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Run on every show, not only the first, so a dialog that is kept and reopened starts empty
    // again.
    FormActivate();
}

void PartnerSearchDialog::FormActivate()
{
    for (QLineEdit *e : {ui->tname, ui->tlxr, ui->ttele, ui->taddress})
        e->clear();
    // The type list comes from the kind's own table, jxc_khtype for customers and jxc_ghstype for
    // suppliers; zones are shared by both kinds.
    if (m_kind == Kind::Customer)
        fillCxComboBox(ui->comType, QStringLiteral("jxc_khtype"), QStringLiteral("kt_name"), QString(),
                       QStringLiteral("1"), QStringLiteral("id"));
    else
        fillCxComboBox(ui->comType, QStringLiteral("jxc_ghstype"), QStringLiteral("gt_name"), QString(),
                       QStringLiteral("1"), QStringLiteral("id"));
    fillCxComboBox(ui->comZone, QStringLiteral("jxc_zone"), QStringLiteral("z_name"), QString(), QStringLiteral("1"),
                   QStringLiteral("id"));
    // Index 0 is selected after the refill, so the combo does not keep the previous choice.
    ui->comType->setCurrentIndex(0);
    ui->comZone->setCurrentIndex(0);
    ui->tname->setFocus();
}

void PartnerSearchDialog::keyPressEvent(QKeyEvent *e)
{
    // F5 accepts just as the OK button does.
    if (e->key() == Qt::Key_F5) {
        accept();
        return;
    }
    // Return and Enter move to the next field and are not passed on, so they never reach QDialog's
    // handling, which would press the default button and close the dialog halfway through entry.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}
