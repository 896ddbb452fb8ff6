/*
 * Runs the change-date dialog of pending documents and the opener's steps around it. One dialog
 * object is kept per kind of number and refilled by setDocument before each showing; a date change
 * proposes a new number, and a save only sets the shared flag dateChanged and accepts. modiDocDate
 * clears that flag, reads the party the document holds now, shows the dialog, and on a save hands
 * the new date, number and any changed party to saveDocDate under the posting locks. It returns
 * the resulting number, or empty text when nothing changed.
 */
#include "core/posting/modidate.h"

#include "ui_modidate.h"

#include "core/database/db.h"
#include "core/posting/docdate.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
#include "core/schema/stockdocs.h"
#include "core/session/combos.h"
#include "core/session/session.h"
#include "platform/system/messages.h"

#include <QKeyEvent>

// Made on first use by modiDateDialogFor and kept for the run, so each later opening reuses the
// same dialog and refills it.
TF_ModiDate *F_ModiDate = nullptr;
TF_ModiDateJh *F_ModiDateJh = nullptr;
TF_ModiDateXs *F_ModiDateXs = nullptr;

TF_ModiDate::TF_ModiDate(PartyChoice party, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TF_ModiDate>()), m_party(party)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (party == PartyChoice::Customer) {
        ui->lblParty->setText(QStringLiteral("客户名称："));
        ui->comGhs->setObjectName(QStringLiteral("comKh"));
    }
    ui->lblParty->setVisible(party != PartyChoice::None);
    ui->comGhs->setVisible(party != PartyChoice::None);
    connect(ui->dateCg, &QDateEdit::dateChanged, this, &TF_ModiDate::dateCgChange);
    connect(ui->btnSave, &QPushButton::clicked, this, &TF_ModiDate::btnSaveClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &TF_ModiDate::btnExitClick);
}

TF_ModiDate::~TF_ModiDate() = default;

void TF_ModiDate::setDocument(const QString &number, const QDate &date, const QString &partyName,
                              const QString &partyCode)
{
    ui->gldjh->setText(number);
    {
        // Blocked so that putting in the document's own date does not run dateCgChange; otherwise
        // the shown number would be replaced by a proposal on every opening.
        const QSignalBlocker quiet(ui->dateCg);
        ui->dateCg->setDate(date.isValid() ? date : QDate::currentDate());
    }
    if (m_party == PartyChoice::None)
        return;
    if (m_party == PartyChoice::Supplier)
        fillCodeComboBoxWhere(ui->comGhs, QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_name"), QString(),
                              QStringLiteral("where ghs_forbid=0"), QStringLiteral("id"), QStringLiteral("ghs_sn"));
    else
        fillCodeComboBoxWhere(ui->comGhs, QStringLiteral("jxc_khxx"), QStringLiteral("kh_name"), QString(),
                              QStringLiteral("where kh_forbid=0"), QStringLiteral("id"), QStringLiteral("kh_sn"));
    if (!partyCode.isEmpty()) {
        // The document's own party stays choosable even when forbidden since: choosing
        // another one by default would move the document to it on a save of the date.
        int own = ui->comGhs->findData(partyCode);
        if (own < 0) {
            ui->comGhs->addItem(partyName.isEmpty() ? partyCode : partyName, partyCode);
            own = ui->comGhs->count() - 1;
        }
        ui->comGhs->setCurrentIndex(own);
        return;
    }
    // Without a party code the party is chosen by exact name; if the name is not listed, the first
    // entry is chosen, and -1 leaves an empty list with nothing chosen.
    const int at = ui->comGhs->findText(partyName, Qt::MatchExactly);
    ui->comGhs->setCurrentIndex(at >= 0 ? at : (ui->comGhs->count() > 0 ? 0 : -1));
}

QString TF_ModiDate::number() const { return ui->gldjh->text(); }
QDate TF_ModiDate::date() const { return ui->dateCg->date(); }
QComboBox *TF_ModiDate::partyCombo() const { return m_party == PartyChoice::None ? nullptr : ui->comGhs; }

QString TF_ModiDate::partyCode() const
{
    return m_party == PartyChoice::None ? QString() : getComboCode(ui->comGhs, ui->comGhs->currentIndex());
}

// The number is proposed from the number shown and the new date, so each date change builds on the
// current text.
void TF_ModiDate::dateCgChange() { ui->gldjh->setText(proposeDjhForDate(ui->gldjh->text(), ui->dateCg->date())); }

void TF_ModiDate::btnSaveClick()
{
    // modiDocDate reads this flag after exec; any non-empty value counts as a save.
    dateChanged = QStringLiteral("1");
    accept();
}

void TF_ModiDate::btnExitClick() { reject(); }

void TF_ModiDate::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5)
        btnSaveClick();
    else if (event->key() == Qt::Key_Escape)
        btnExitClick();
    else
        QDialog::keyPressEvent(event);
}

TF_ModiDate *modiDateDialogFor(const QString &number)
{
    // Kept for the run; centred on the desktop.
    const QString prefix = number.left(2);
    // Only the first two characters choose the kind, so for example "CJ0001" gets the supplier
    // dialog and "XS0001" the customer one.
    if (prefix == QLatin1String("CJ")) {
        if (!F_ModiDateJh)
            F_ModiDateJh = new TF_ModiDateJh();
        return F_ModiDateJh;
    }
    if (prefix == QLatin1String("XS")) {
        if (!F_ModiDateXs)
            F_ModiDateXs = new TF_ModiDateXs();
        return F_ModiDateXs;
    }
    if (!F_ModiDate)
        F_ModiDate = new TF_ModiDate();
    return F_ModiDate;
}

QString modiDocDate(QWidget *parent, const QString &number, const QString &date, const QString &partyName,
                    qint64 headerId)
{
    // Cleared first, so a value left from an earlier showing cannot be read as a save.
    dateChanged.clear();
    TF_ModiDate *d = modiDateDialogFor(number);
    // The party the document holds now, read by the header the screen showed.
    QString ownParty;
    if (d->partyChoice() != TF_ModiDate::PartyChoice::None) {
        const StockDocKind &k = stockDocKindOrThrow(number.left(2));
        // With a header id, that exact header is read. With -1, the first header of the number
        // with status 0 by id is read.
        ownParty = headerId >= 0 ? db::getSqlValue(QStringLiteral("select ") + k.party + QStringLiteral(" from ") + k.header +
                                                       QStringLiteral(" where id=?"),
                                                   {headerId})
                                 : db::getSqlValue(QStringLiteral("select ") + k.party + QStringLiteral(" from ") + k.header +
                                                       QStringLiteral(" where gl_djh=? and ") + k.status +
                                                       QStringLiteral("=0 order by id LIMIT 1"),
                                                   {number});
    }
    d->setDocument(number, QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd")), partyName, ownParty);
    d->exec();
    // Its destructor clears the flag on every way out, returns and exceptions alike.
    struct Clear {
        ~Clear() { dateChanged.clear(); }
    } clearAfter;
    if (dateChanged.isEmpty())
        return QString();
    // Only a party the operator chose is written; a save of the date alone keeps it.
    const QString chosen = d->partyCode();
    // Only a party differing from the held one is passed on. For example, held "G01" and chosen
    // "G01" pass empty text, while chosen "G02" passes "G02".
    const QString party = chosen == ownParty ? QString() : chosen;
    std::optional<QString> moved;
    try {
        moved = postinglocks::runPostingOrTell([&] {
            return saveDocDate(number, d->number(), d->date().toString(QStringLiteral("yyyy-MM-dd")), party, headerId);
        });
    } catch (const recordguard::Gone &gone) {
        msg::showInfo(gone.text(), parent);
        return QString();
    }
    // An empty optional from runPostingOrTell returns empty text without a further message here.
    if (!moved)
        return QString();
    // An empty number back means the document was no longer pending as shown.
    if (moved->isEmpty())
        msg::showInfo(QStringLiteral("该单据已经审核或已被删除，不能修改开单日期！"), parent);
    return *moved;
}
