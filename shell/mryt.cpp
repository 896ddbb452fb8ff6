/*
 * Runs the daily tip dialog. Every showing clears the text, puts the current id back to "0", sets
 * the check box from SysPara.cs_mryt and shows the opening tip for today. The previous and next
 * buttons step from the current id. The exit button and Esc both go through btnExitClick.
 */
#include "shell/mryt.h"
#include "ui_mryt.h"

#include "core/session/session.h"
#include "core/text/textutil.h"
#include "platform/system/seams.h"
#include "shell/dailytips.h"

#include <QKeyEvent>

TF_Mryt *F_Mryt = nullptr;

TF_Mryt::TF_Mryt(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Mryt)
{
    ui->setupUi(this);
    connect(ui->btnPrev, &QPushButton::clicked, this, &TF_Mryt::btnPrevClick);
    connect(ui->btnNext, &QPushButton::clicked, this, &TF_Mryt::btnNextClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &TF_Mryt::btnExitClick);
}

TF_Mryt::~TF_Mryt()
{
    // Clears the global F_Mryt only when it points at this instance, so it never refers to a
    // destroyed window.
    delete ui;
    if (F_Mryt == this)
        F_Mryt = nullptr;
}

QLabel *TF_Mryt::lMsg() const { return ui->lMsg; }
QCheckBox *TF_Mryt::chkDisp() const { return ui->chkDisp; }

void TF_Mryt::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Runs on every showing, so a reopened window starts from the opening tip again.
    FormActivate();
}

void TF_Mryt::FormActivate()
{
    ui->lMsg->clear();
    m_current = QStringLiteral("0");
    ui->chkDisp->setChecked(!textutil::isOff(SysPara.cs_mryt));
    showTip(dailytips::openingTip(seams::today()));
}

void TF_Mryt::btnNextClick() { showTip(dailytips::nextTip(m_current, seams::today())); }

void TF_Mryt::btnPrevClick() { showTip(dailytips::previousTip(m_current, seams::today())); }

void TF_Mryt::showTip(const dailytips::Tip &tip)
{
    // Without any tip the window stays as it is.
    if (!tip.isNone()) {
        // The id moves only when a tip is found. At the end of the tips, Next or Prev leaves both
        // the id and the text as they were.
        m_current = tip.id;
        ui->lMsg->setText(tip.text);
    }
}

void TF_Mryt::btnExitClick()
{
    // Only "退出" stores the choice; the close box leaves it as it was.
    dailytips::storeShowAtStart(ui->chkDisp->isChecked());
    accept();
}

void TF_Mryt::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        // Esc stores the check box through btnExitClick instead of taking QDialog's default
        // reject.
        btnExitClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
