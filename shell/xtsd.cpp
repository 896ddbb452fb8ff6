/*
 * A frameless lock dialog that re-locks each time it is shown: showEvent resets the unlock flag,
 * the title, the operator label and the password field. Only a password accepted for curAdmin sets
 * m_unlocked and calls accept(). Until then closeEvent refuses to close, and keyPressEvent sends
 * F5 to the same check as the OK button.
 */
#include "shell/xtsd.h"
#include "ui_xtsd.h"

#include "core/session/password.h"
#include "core/session/session.h"
#include "platform/system/messages.h"
#include "shell/loading.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

// The one global instance; the destructor clears it only when it points at this dialog.
TF_Xtsd *F_Xtsd = nullptr;

TF_Xtsd::TF_Xtsd(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(new Ui::TF_Xtsd)
{
    ui->setupUi(this);
    connect(ui->btnOK, &QPushButton::clicked, this, &TF_Xtsd::btnOKClick);
}

TF_Xtsd::~TF_Xtsd()
{
    delete ui;
    if (F_Xtsd == this)
        F_Xtsd = nullptr;
}

QLineEdit *TF_Xtsd::tpwd() const { return ui->tpwd; }
QLabel *TF_Xtsd::lAdmin() const { return ui->lAdmin; }

void TF_Xtsd::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Xtsd::FormActivate()
{
    m_unlocked = false;
    ui->lTitle->setText(paraBrand + QStringLiteral("岚栖管理系统  已锁定"));
    ui->lAdmin->setText(curAdmin);
    ui->tpwd->clear();
    ui->tpwd->setFocus();
}

void TF_Xtsd::btnOKClick()
{
    if (!password::checkOperator(curAdmin, ui->tpwd->text())) {
        msg::showInfo(QStringLiteral("用户密码错误，请重新输入！"), this);
        ui->tpwd->clear();
        ui->tpwd->setFocus();
        return;
    }
    m_unlocked = true;
    accept();
}

void TF_Xtsd::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F5) {
        btnOKClick();
        return;
    }
    // Only F5 and the button unlock; Esc and Enter do nothing.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}

void TF_Xtsd::closeEvent(QCloseEvent *e)
{
    // m_unlocked is set just before accept(), so any close that arrives before a correct password
    // is ignored.
    if (m_unlocked)
        e->accept();
    else
        e->ignore();
}

void TF_Xtsd::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    // The rectangle is shrunk by one pixel so the right and bottom edges of the border fall inside
    // the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
