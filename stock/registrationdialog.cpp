/*
 * Fills the entry dialog of one registration kind each time it is shown, and stores it when
 * confirmed. FormActivate reads the global seleMode. In "modi" it loads the party, date, note,
 * amount and party name of the row with id m_id and shows m_number. Otherwise it clears the
 * fields, previews the next number and sets the date to today. btnOKClick calls
 * registration::modifyRegistration or addRegistration. After an add it writes the returned number
 * back into seleMode, which the calling window reads once exec returns. The window passes the
 * party (add) or the id and number (modi) before calling exec.
 */
#include "stock/registrationdialog.h"
#include "ui_registrationdialog.h"

#include "core/database/db.h"
#include "core/posting/recordguard.h"
#include "core/session/numbering.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "platform/widgets/charlimit.h"
#include "platform/widgets/currencyedit.h"
#include "platform/widgets/period.h"

#include <QKeyEvent>

namespace {
QString u(const char *s) { return QString::fromUtf8(s); }
const QString dateFormat = QStringLiteral("yyyy-MM-dd");
} // namespace

RegistrationDialog::RegistrationDialog(const registration::RegKind &kind, QWidget *parent)
    : QDialog(parent), m_kind(kind), ui(new Ui::RegistrationDialog)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The name is built from the kind's two flags. For example, a customer kind whose audit
    // increases the balance gives F_Yskdj_Sele, which matches the name of the concrete subclass.
    setObjectName(QStringLiteral("F_") + QLatin1String(kind.customers() ? (kind.increases ? "Yskdj" : "Ysksk")
                                                                         : (kind.increases ? "Yfkdj" : "Yfkfk")) +
                  QStringLiteral("_Sele"));
    // Supplier kinds relabel the party box and give the name and balance labels supplier object
    // names; customer kinds keep the names from the form.
    if (!kind.customers()) {
        ui->partyBox->setTitle(QStringLiteral("供货商信息"));
        ui->lPartyName->setText(QStringLiteral("供货商名称："));
        ui->lBalance->setText(QStringLiteral("应付金额："));
        ui->kh_name->setObjectName(QStringLiteral("ghs_name"));
        ui->kh_ye->setObjectName(QStringLiteral("yfye"));
    }
    ui->lAmount->setText(u(kind.amountCaption));
    period::setupDateEdit(ui->dateCg);
    connect(ui->dateCg, &QDateEdit::dateChanged, this, &RegistrationDialog::dateCgChange);
    connect(ui->btnOK, &QPushButton::clicked, this, &RegistrationDialog::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &RegistrationDialog::btnCancelClick);
}

RegistrationDialog::~RegistrationDialog() { delete ui; }

void RegistrationDialog::setParty(const QString &party, const QString &name)
{
    m_party = party;
    m_partyName = name;
}

void RegistrationDialog::setNumber(qint64 id, const QString &number)
{
    m_id = id;
    m_number = number;
}

QLabel *RegistrationDialog::gldjh() const { return ui->gldjh; }
QLabel *RegistrationDialog::partyNameLabel() const { return ui->kh_name; }
QLabel *RegistrationDialog::balanceLabel() const { return ui->kh_ye; }
QDateEdit *RegistrationDialog::dateCg() const { return ui->dateCg; }
CurrencyEdit *RegistrationDialog::tgsj() const { return ui->tgsj; }
QLineEdit *RegistrationDialog::tnote() const { return ui->tnote; }

void RegistrationDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void RegistrationDialog::FormActivate()
{
    // Blocks dateChanged while the fields are loaded. Without it, setDate would run dateCgChange
    // and replace the number just put in gldjh: the saved number in modi, or the preview in add.
    const QSignalBlocker quiet(ui->dateCg);
    if (seleMode == QLatin1String("modi")) {
        setWindowTitle(u(m_kind.modiCaption));
        // The left join still returns the registration when its party record is gone; the name
        // column (index 4) is then empty. Columns: 0 party code, 1 date, 2 note, 3 amount, 4 name.
        const RowSet r = db::readRows(QStringLiteral("select a.k_ghskh,a.k_rq,a.k_note,a.") + m_kind.amountColumn() +
                                          QStringLiteral(",b.") + m_kind.partyName() +
                                          QStringLiteral(" from jxc_ysyfk_dj a left join ") + m_kind.partyTable() +
                                          QStringLiteral(" b on a.k_ghskh=b.") + m_kind.partyCode() +
                                          QStringLiteral(" where a.id=?"),
                                      {m_id});
        // Every field falls back to empty or zero when no row has that id, for example when it was
        // deleted elsewhere after the list was read.
        m_party = r.rowCount() ? r.text(0, 0) : QString();
        m_partyName = r.rowCount() ? r.text(0, 4) : QString();
        ui->gldjh->setText(m_number);
        // Only the first ten characters, the yyyy-MM-dd part, are parsed. A time part after them
        // would make fromString with this format return an invalid date.
        ui->dateCg->setDate(QDate::fromString(r.rowCount() ? r.text(0, 1).left(10) : QString(), dateFormat));
        ui->tnote->setText(r.rowCount() ? r.text(0, 2) : QString());
        ui->tgsj->setValue(r.rowCount() ? r.value(0, 3).toDouble() : 0);
    } else {
        setWindowTitle(u(m_kind.addCaption));
        ui->tnote->clear();
        ui->tgsj->setValue(0);
        // The number is only a preview. addRegistration draws the stored number again under the
        // day's number lock and returns it.
        ui->gldjh->setText(getDjh(registration::ledgerTable, QStringLiteral("gl_djh"), u(m_kind.prefix)));
        ui->dateCg->setDate(seams::today());
    }
    ui->kh_name->setText(m_partyName);
    // lastBalanceText gives "" when the party has no ledger row, so the label is then blank.
    ui->kh_ye->setText(registration::lastBalanceText(m_kind, m_party));
    formats::setMoneyEditFormat(ui->tgsj, amountDecimals);
    ui->tgsj->setFocus();
}

void RegistrationDialog::dateCgChange()
{
    ui->gldjh->setText(getDjhByDate(registration::ledgerTable, QStringLiteral("gl_djh"), u(m_kind.prefix),
                                    ui->dateCg->date().toString(dateFormat)));
}

void RegistrationDialog::btnOKClick()
{
    const double amount = ui->tgsj->value();
    // A zero amount is refused with the kind's message and the dialog stays open.
    if (amount == 0) {
        msg::showInfo(u(m_kind.zeroAmount), this);
        return;
    }
    if (seleMode == QLatin1String("modi")) {
        // Audited by another workstation since the list was read: it stays as it is.
        if (!registration::modifyRegistration(m_kind, m_id, m_partyName, ui->dateCg->date(), amount,
                                              ui->tnote->text()))
            msg::showInfo(QStringLiteral("该单据已审核，不能修改！"), this);
    } else {
        try {
            // The new number replaces "add" in seleMode. The window treats a seleMode still equal
            // to "add", or empty, as nothing stored.
            seleMode = registration::addRegistration(m_kind, m_party, m_partyName, ui->dateCg->date(), amount,
                                                     ui->tnote->text(), &m_addedId);
        } catch (const recordguard::Gone &gone) {
            msg::showInfo(gone.text(), this);
            return;
        }
    }
    // Both paths accept, so after a refused modify the window still reloads the list and shows the
    // row's current state.
    accept();
}

void RegistrationDialog::btnCancelClick() { reject(); }

void RegistrationDialog::keyPressEvent(QKeyEvent *e)
{
    // F5 works as the OK button, with the same checks.
    if (e->key() == Qt::Key_F5) {
        btnOKClick();
        return;
    }
    QDialog::keyPressEvent(e);   // Esc rejects
}
