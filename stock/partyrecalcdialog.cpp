/*
 * Runs the recompute of running balances for one side. The constructor sets the texts by side, and
 * setSubject takes the name, party and start date from the ledger window. FormActivate puts them
 * into the labels on each show, using the all-parties text when the name is blank. btnSaveClick
 * checks and asks, then runs partyledger::recalcParties under the posting locks.
 */
#include "stock/partyrecalcdialog.h"
#include "ui_partyrecalcdialog.h"

#include "core/posting/postinglocks.h"
#include "core/session/session.h"
#include "platform/system/messages.h"

#include <QKeyEvent>

PartyRecalcDialog::PartyRecalcDialog(const partyledger::Side &side, QWidget *parent)
    : QDialog(parent), m_side(side), ui(new Ui::PartyRecalcDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (QLatin1String(side.kind) == QLatin1String("kh")) {
        ui->explanation->setText(QStringLiteral("一般情况下不需要重新计算。当期末应收金额与期初应收、本期应收、"
                                                "本期已收不相符时，可从开始计算日期起重新计算客户的应收金额。"));
    } else {
        setObjectName(QStringLiteral("F_Yfkgl_Js"));
        setWindowTitle(QStringLiteral("重新计算应付款"));
        ui->noteBox->setTitle(QStringLiteral("重新计算应付款说明"));
        ui->lParty->setText(QStringLiteral("供货商名称："));
        ui->explanation->setText(QStringLiteral("一般情况下不需要重新计算。当期末应付金额与期初应付、本期应付、"
                                                "本期已付不相符时，可从开始计算日期起重新计算供货商的应付金额。"));
    }
    connect(ui->btnSave, &QPushButton::clicked, this, &PartyRecalcDialog::btnSaveClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &PartyRecalcDialog::btnExitClick);
}

PartyRecalcDialog::~PartyRecalcDialog() { delete ui; }

void PartyRecalcDialog::setSubject(const QString &nameText, const QString &party, const QDate &start)
{
    // The name is trimmed, so a field of only spaces counts as blank and means every party.
    m_nameText = nameText.trimmed();
    m_party = party;
    m_start = start;
}

QLabel *PartyRecalcDialog::ghsname() const { return ui->ghsname; }
QLabel *PartyRecalcDialog::ksrq() const { return ui->ksrq; }

void PartyRecalcDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void PartyRecalcDialog::FormActivate()
{
    ui->ghsname->setText(m_nameText.isEmpty() ? QString::fromUtf8(m_side.allParties) : m_nameText);
    ui->ksrq->setText(m_start.toString(QStringLiteral("yyyy-MM-dd")));
}

void PartyRecalcDialog::btnSaveClick()
{
    // Whether the run covers one party depends on the name text, not on whether a code was chosen;
    // the next check catches a name typed without a choice.
    const bool partyOn = !m_nameText.isEmpty();
    // A name typed but never chosen names no party: nothing would be recomputed.
    if (partyOn && m_party.isEmpty()) {
        msg::showInfo(QString::fromUtf8(m_side.noParty), this);
        return;
    }
    if (!msg::askYesNo(QString::fromUtf8(m_side.question), this)) {
        // Answering No closes the dialog without running anything.
        reject();
        return;
    }
    const auto done = postinglocks::runPostingOrTell(
        [&] { return partyledger::recalcParties(m_side, partyOn, m_party, m_start); });
    // When the posting run does not finish, the dialog stays open and seleMode stays empty.
    if (!done)
        return;
    // "1" tells the ledger window to query again after the dialog closes.
    seleMode = QStringLiteral("1");
    msg::showInfo(QStringLiteral("重新计算完成！"), this);
    accept();
}

void PartyRecalcDialog::btnExitClick() { reject(); }

void PartyRecalcDialog::keyPressEvent(QKeyEvent *e)
{
    // F5 does the same as the save button.
    if (e->key() == Qt::Key_F5) {
        btnSaveClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
