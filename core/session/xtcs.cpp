/*
 * The settings dialog fills its controls from settings::load whenever the program shows it. On OK
 * it hands their values to settings::save, with the administrator check serving as the payment
 * right. The shared field table drives both directions: each control is found by its object name
 * and cast to the type its kind implies. Restoring defaults rewrites the parameter row and then
 * reloads the controls, and F5 and Esc act as OK and Cancel.
 */
#include "core/session/xtcs.h"

#include "ui_xtcs.h"

#include "core/database/apppaths.h"
#include "core/session/session.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "platform/widgets/charlimit.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>

TF_Xtcs *F_Xtcs = nullptr;

TF_Xtcs::TF_Xtcs(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TF_Xtcs>())
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(ui->btnOK, &QPushButton::clicked, this, &TF_Xtcs::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TF_Xtcs::btnCancelClick);
    connect(ui->btnDefault, &QPushButton::clicked, this, &TF_Xtcs::btnDefaultClick);
    connect(ui->lSqb, &QLabel::linkActivated, this, &TF_Xtcs::lSqbClick);
}

TF_Xtcs::~TF_Xtcs() = default;

QString TF_Xtcs::merchantFormPath() { return apppaths::templateDir() + QStringLiteral("微信支付商户资料表.xls"); }

// Role code 100001 is the administrator; only that role sees the payment group, and only it may
// save the payment columns.
bool TF_Xtcs::isAdministrator() const { return curRole == QLatin1String("100001"); }

void TF_Xtcs::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events, such as un-minimising, do not reload, so unsaved edits survive;
    // only a show requested by the program refreshes the controls.
    if (!event->spontaneous())
        FormActivate();
}

void TF_Xtcs::FormActivate()
{
    ui->RzGroupBox_Wx->setVisible(isAdministrator());
    ui->PageControl1->setCurrentWidget(ui->tabCompany);
    ui->comXsjgts->setEnabled(true);
    fillValues(settings::load());
}

void TF_Xtcs::fillValues(const settings::Values &v)
{
    ui->tname->setText(v.c_name);
    ui->tjc->setText(v.c_jc);
    ui->ttele->setText(v.c_tele);
    ui->taddress->setText(v.c_address);
    for (const settings::Field &f : settings::fields()) {
        const QVariant value = v.params.value(QString::fromLatin1(f.column));
        // The casts below rely on a control existing under this name with the type its kind
        // implies, so the field table and the form must agree.
        QWidget *w = findChild<QWidget *>(QString::fromLatin1(f.control));
        switch (f.kind) {
        case settings::Kind::Flag: {
            // The two numbering radios are set one by one as stored, not as a group.
            auto *b = static_cast<QAbstractButton *>(w);
            // With auto-exclusivity on, Qt ignores setChecked(false) on the checked radio, so it
            // is switched off for the call and then restored.
            const bool exclusive = b->autoExclusive();
            b->setAutoExclusive(false);
            b->setChecked(value.toBool());
            b->setAutoExclusive(exclusive);
            break;
        }
        case settings::Kind::Choice: {
            auto *c = static_cast<QComboBox *>(w);
            const int index = value.toInt();
            // An index outside the list, for example a stored 7 in a five-item list, selects the
            // first item instead.
            c->setCurrentIndex(index >= 0 && index < c->count() ? index : 0);
            break;
        }
        case settings::Kind::Digit:
            static_cast<QSpinBox *>(w)->setValue(value.toInt());
            break;
        case settings::Kind::Text:
            static_cast<QLineEdit *>(w)->setText(value.toString());   // also clears isModified
            break;
        }
    }
}

settings::Values TF_Xtcs::readValues() const
{
    settings::Values v;
    v.c_name = ui->tname->text();
    v.c_jc = ui->tjc->text();
    v.c_tele = ui->ttele->text();
    v.c_address = ui->taddress->text();
    for (const settings::Field &f : settings::fields()) {
        const QString column = QString::fromLatin1(f.column);
        const QWidget *w = findChild<QWidget *>(QString::fromLatin1(f.control));
        switch (f.kind) {
        case settings::Kind::Flag:
            v.params.insert(column, static_cast<const QAbstractButton *>(w)->isChecked());
            break;
        case settings::Kind::Choice:
            // currentIndex is -1 for an empty or unselected list, and qMax stores 0 in that case.
            v.params.insert(column, qMax(0, static_cast<const QComboBox *>(w)->currentIndex()));
            break;
        case settings::Kind::Digit:
            v.params.insert(column, static_cast<const QSpinBox *>(w)->value());
            break;
        case settings::Kind::Text:
            v.params.insert(column, static_cast<const QLineEdit *>(w)->text());
            break;
        }
    }
    // The key is shown masked; a key nobody typed over is not written back at all.
    if (!ui->tkey->isModified())
        v.params.remove(QStringLiteral("cs_key"));
    return v;
}

void TF_Xtcs::btnOKClick()
{
    // settings::save returns empty text on success; any other text is shown as a message and the
    // dialog stays open.
    const QString refused = settings::save(readValues(), isAdministrator());
    if (!refused.isEmpty()) {
        msg::showInfo(refused, this);
        return;
    }
    accept();
}

void TF_Xtcs::btnCancelClick() { reject(); }

void TF_Xtcs::btnDefaultClick()
{
    if (!msg::askYesNo(QStringLiteral("您的操作要恢复系统默认设置，确认吗？"), this))
        return;
    // FormActivate reloads every control from the rewritten row before the parameters tab is
    // brought forward.
    settings::restoreDefaults();
    FormActivate();
    ui->PageControl1->setCurrentWidget(ui->tabParams);
    msg::showInfo(QStringLiteral("默认系统设置已恢复！"), this);
}

void TF_Xtcs::lSqbClick()
{
    const QString path = merchantFormPath();
    // When the template is missing, only its native path is shown and nothing is opened.
    if (!QFileInfo::exists(path)) {
        msg::showInfo(QStringLiteral("文件不存在：") + QDir::toNativeSeparators(path), this);
        return;
    }
    seams::openWithShell(path);
}

void TF_Xtcs::keyPressEvent(QKeyEvent *event)
{
    // F5 runs the same save as OK, so a refused save keeps the dialog open here too; Esc goes
    // through Cancel.
    if (event->key() == Qt::Key_F5)
        btnOKClick();
    else if (event->key() == Qt::Key_Escape)
        btnCancelClick();
    else
        QDialog::keyPressEvent(event);
}
