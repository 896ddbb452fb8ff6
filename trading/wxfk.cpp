/*
 * Runs the payment dialog on the globals payDjh, payValue and dateChanged, which collect sets.
 * FormShow copies the order number and amount into the edits. send packs the edits into a
 * LogContext, disables the dialog during the blocking gateway call, and shows the reply and
 * message. Exit writes the amount back into payValue. collect reads it after the dialog is
 * destroyed, then clears all three globals.
 */
#include "trading/wxfk.h"
#include "ui_wxfk.h"

#include "core/session/paylogqueue.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "platform/data/valuetext.h"
#include "platform/system/application.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "trading/wxpay.h"

#include <QKeyEvent>

TF_Wxfk::TF_Wxfk(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Wxfk)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    ui->tzje->setDecimals(2);
    ui->tzje->setMaxInputLength(10);
    connect(ui->btnFk, &QPushButton::clicked, this, &TF_Wxfk::btnFkClick);
    connect(ui->btnFkcx, &QPushButton::clicked, this, &TF_Wxfk::btnFkcxClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TF_Wxfk::btnCancelClick);
}

TF_Wxfk::~TF_Wxfk() { delete ui; }

void TF_Wxfk::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example restoring from minimized.
    // Only the show started by exec resets the fields, so a scanned code survives a restore.
    if (!e->spontaneous())
        FormShow();
}

void TF_Wxfk::FormShow()
{
    // A log row an earlier charge could not write goes in now if it can.
    const QString notice = paylogqueue::writeWaiting().fileProblem;
    // The reply from the last showing is cleared, and the query button stays hidden until a charge
    // asks for a query.
    ui->rfk->clear();
    ui->btnFkcx->setVisible(false);
    ui->tddh->setText(payDjh);
    // The amount charged is the amount shown: whole fen.
    ui->tzje->setValue(wxpay::roundToFen(payValue.trimmed().toDouble()));
    ui->tsqm->clear();
    // The cursor starts in the authorisation-code field, ready for a scan.
    ui->tsqm->setFocus();
    if (!notice.isEmpty())
        msg::showInfo(notice, this);
}

template <class Call>
void TF_Wxfk::send(Call call)
{
    wxpay::LogContext ctx;
    ctx.authCode = ui->tsqm->text().trimmed();
    ctx.orderNo = ui->tddh->text();
    ctx.amount = ui->tzje->value();
    // The caller name is logged as the row's wx_flag.
    ctx.flag = dateChanged;
    // The request waits on this thread with user input held back; the dialog shows it, and
    // is usable again however the call ends.
    setEnabled(false);
    setCursor(Qt::WaitCursor);
    // The destructor restores the cursor and re-enables the dialog when send leaves, on every path
    // out.
    struct Usable {
        TF_Wxfk *dialog;
        ~Usable()
        {
            dialog->unsetCursor();
            dialog->setEnabled(true);
        }
    } usable{this};
    const wxpay::Outcome out = call(ctx);
    using Kind = wxpay::Outcome::Kind;
    // The raw reply is shown only when the gateway answered. Refused and transport outcomes leave
    // the reply box as it was.
    if (out.kind == Kind::Answered || out.kind == Kind::BadReply)
        ui->rfk->setPlainText(out.replyText);
    // Once shown, the query button stays visible for the rest of this showing.
    if (out.askQuery)
        ui->btnFkcx->setVisible(true);
    // An unreadable reply goes to the application's error handler instead of an info box.
    if (out.kind == Kind::BadReply)
        JxcApplication::handleError(out.message);
    else
        msg::showInfo(out.message, this);
}

void TF_Wxfk::btnFkClick() { send(&wxpay::charge); }

void TF_Wxfk::btnFkcxClick() { send(&wxpay::query); }

void TF_Wxfk::btnCancelClick()
{
    // Leaving also tries to write any log rows still waiting.
    if (const QString notice = paylogqueue::writeWaiting().fileProblem; !notice.isEmpty())
        msg::showInfo(notice, this);
    // If a charge still awaits its query, payValue keeps the text collect passed in.
    if (wxpay::wxNeedQuery != QLatin1String("1"))
        payValue = valuetext::numberText(ui->tzje->value());
    accept();
}

void TF_Wxfk::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_F5:
        btnFkClick();
        return;
    case Qt::Key_F6:
        // F6 does nothing while the query button is hidden.
        if (ui->btnFkcx->isVisible())
            btnFkcxClick();
        return;
    case Qt::Key_Escape:
        btnCancelClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves to the next field instead of pressing a default button.
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

namespace wxfk {

bool isAvailable()
{
    // Online payment must be switched on, and both the merchant id and the key must be non-empty.
    return textutil::strToBool(SysPara.cs_wxzf) && !SysPara.cs_mchid.isEmpty() && !SysPara.cs_key.isEmpty();
}

QString collect(QWidget *parent, const QString &djh, const QString &amountText, const QString &caller)
{
    payDjh = djh;
    payValue = amountText;
    dateChanged = caller;
    {
        TF_Wxfk dialog(parent);
        dialog.exec();
    }
    // The result is copied before the globals are cleared.
    const QString received = payValue;
    payDjh.clear();
    payValue.clear();
    dateChanged.clear();
    return received;
}

} // namespace wxfk
