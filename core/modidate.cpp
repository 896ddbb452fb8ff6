/*
 * Runs the change-date dialog. The dialog renumbers its shown number whenever the date changes;
 * Save or F5 sets the shared dateChanged flag and accepts, and Esc or Exit rejects. modiDocDate
 * clears the flag, fills the single kept dialog and shows it modally. Only when the flag is set
 * does it move the document through saveDocDate, and it reports a document that is no longer
 * pending.
 */
#include "core/modidate.h"

#include "ui_modidate.h"

#include "core/docdate.h"
#include "core/session.h"
#include "platform/messages.h"

#include <QKeyEvent>

TF_ModiDate *F_ModiDate = nullptr;

TF_ModiDate::TF_ModiDate(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TF_ModiDate>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(ui->dateCg, &QDateEdit::dateChanged, this, &TF_ModiDate::dateCgChange);
    connect(ui->btnSave, &QPushButton::clicked, this, &TF_ModiDate::btnSaveClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &TF_ModiDate::btnExitClick);
}

TF_ModiDate::~TF_ModiDate() = default;

void TF_ModiDate::setDocument(const QString &number, const QDate &date)
{
    ui->gldjh->setText(number);
    // The blocker keeps setDate from firing dateCgChange, so the dialog first shows the document's
    // own number rather than a proposed one.
    const QSignalBlocker quiet(ui->dateCg);
    ui->dateCg->setDate(date.isValid() ? date : QDate::currentDate());
}

QString TF_ModiDate::number() const { return ui->gldjh->text(); }
QDate TF_ModiDate::date() const { return ui->dateCg->date(); }

void TF_ModiDate::dateCgChange() { ui->gldjh->setText(proposeDjhForDate(ui->gldjh->text(), ui->dateCg->date())); }

void TF_ModiDate::btnSaveClick()
{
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

QString modiDocDate(QWidget *parent, const QString &number, const QString &date)
{
    dateChanged.clear();
    if (!F_ModiDate)
        F_ModiDate = new TF_ModiDate();   // kept for the run; centred on the desktop
    F_ModiDate->setDocument(number, QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd")));
    F_ModiDate->exec();
    // The flag is cleared on every return path after exec, including when saveDocDate throws.
    struct Clear {
        ~Clear() { dateChanged.clear(); }
    } clearAfter;
    if (dateChanged.isEmpty())
        return QString();
    // The dialog's number may already be a proposal for the new date, and saveDocDate can still
    // replace it with another.
    const QString moved = saveDocDate(number, F_ModiDate->number(),
                                      F_ModiDate->date().toString(QStringLiteral("yyyy-MM-dd")));
    if (moved.isEmpty())
        msg::showInfo(QStringLiteral("该单据已经审核或已被删除，不能修改开单日期！"), parent);
    return moved;
}
