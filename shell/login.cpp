#include "shell/login.h"
#include "ui_login.h"

#include "core/database/db.h"
#include "core/schema/startup.h"
#include "core/schema/upgrade.h"
#include "core/session/combos.h"
#include "core/session/password.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "platform/system/application.h"
#include "platform/system/messages.h"
#include "shell/loading.h"
#include "shell/skin.h"

#include <QKeyEvent>
#include <QNetworkInterface>
#include <array>

TF_Login *F_Login = nullptr;

namespace {

// The schema upgrade of the business database just logged into.
void runSchemaUpgrade() { updateDatabase(); }

} // namespace

QString findLocalIp()
{
    for (const QNetworkInterface &nif : QNetworkInterface::allInterfaces()) {
        const auto flags = nif.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &e : nif.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback())
                return e.ip().toString();
    }
    return QStringLiteral("127.0.0.1");
}

TF_Login::TF_Login(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(new Ui::TF_Login)
{
    ui->setupUi(this);
    connect(ui->comZt, &QComboBox::currentIndexChanged, this, &TF_Login::comZtPropertiesChange);
    connect(ui->comAdmin, &QComboBox::currentIndexChanged, this, &TF_Login::comAdminPropertiesChange);
    connect(ui->btnOK, &QPushButton::clicked, this, &TF_Login::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TF_Login::btnCancelClick);
}

TF_Login::~TF_Login()
{
    delete ui;
    if (F_Login == this)
        F_Login = nullptr;
}

QComboBox *TF_Login::comZt() const { return ui->comZt; }
QComboBox *TF_Login::comAdmin() const { return ui->comAdmin; }
QLineEdit *TF_Login::tpwd() const { return ui->tpwd; }
QLabel *TF_Login::lMsg() const { return ui->lMsg; }

void TF_Login::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Login::FormActivate()
{
    setWindowTitle(paraBrand + QStringLiteral("岚栖管理系统 ---- 操作员登录"));
    m_filling = QStringLiteral("1");
    db::connectZtDb();
    fillZtComboBox(ui->comZt, QStringLiteral("jxc_xtzt"), QStringLiteral("zt_name"), QStringLiteral("zt_sn"),
                   QStringLiteral("zt_dbname"));
    ui->comZt->setCurrentIndex(ui->comZt->count() > 0 ? 0 : -1);
    db::closeZtDb();
    setAdminValue();
    m_filling = QStringLiteral("0");
    m_accepted.clear();
}

void TF_Login::comZtPropertiesChange()
{
    if (m_filling == QLatin1String("0"))
        setAdminValue();
}

void TF_Login::comAdminPropertiesChange() { setPwd(); }

void TF_Login::setAdminValue()
{
    ui->comAdmin->clear();
    ui->lMsg->clear();
    bool connected = false;
    QString problem;
    try {
        const QString file = getComboCode(ui->comZt, ui->comZt->currentIndex());
        // Another program's database, or one this user may not write, is refused untouched.
        startup::checkBooks(file);
        db::connectDb(file);
        connected = true;
    } catch (const std::exception &e) {
        problem = QString::fromUtf8(e.what());
    }
    if (connected) {
        fillCxComboBox(ui->comAdmin, QStringLiteral("jxc_admin"), QStringLiteral("a_name"), QString(), QString(),
                       QStringLiteral("id"));
        ui->comAdmin->setCurrentIndex(ui->comAdmin->count() > 0 ? 0 : -1);
    } else {
        // No login into a set whose database cannot be opened: say why, leave the list empty.
        JxcApplication::handleError(problem);
    }
    ui->tpwd->clear();
    ui->tpwd->setFocus();
}

void TF_Login::setPwd()
{
    ui->lMsg->clear();
    if (ui->comAdmin->currentIndex() < 0)
        return;
    // The stored value is only tested for emptiness: a hash is never shown.
    const QString stored = db::getSqlValue(QStringLiteral("select a_pwd from jxc_admin where a_name=?"),
                                           {ui->comAdmin->currentText()});
    if (stored.isEmpty())
        ui->lMsg->setText(QStringLiteral("初始密码为空"));
}

void TF_Login::btnOKClick()
{
    const QString name = ui->comAdmin->currentText();
    if (ui->comAdmin->currentIndex() < 0 || !password::checkOperator(name, ui->tpwd->text())) {
        msg::showInfo(QStringLiteral("用户密码不正确，请重新输入！"), this);
        ui->tpwd->clear();
        ui->tpwd->setFocus();
        return;
    }
    const RowSet row = db::readRows(QStringLiteral("select a_name,r_sn from jxc_admin where a_name=? order by id"),
                                    {name});
    // The session as it stood: a login whose writes fail leaves it so.
    const std::array<QString *, 6> session{&localIp, &curAdmin, &curRole, &curDbName, &curZtName, &loginFlag};
    std::array<QString, 6> before;
    for (size_t i = 0; i < session.size(); ++i)
        before[i] = *session[i];
    localIp = findLocalIp();
    curAdmin = row.text(0, 0);
    curRole = row.text(0, 1);
    curDbName = getComboCode(ui->comZt, ui->comZt->currentIndex());
    curZtName = ui->comZt->currentText();
    loginFlag = QStringLiteral("1");
    // The login's writes come before it counts as done: one that fails (a full disk, the
    // books being upgraded elsewhere) is told once, and the operator stays at this window,
    // with no main window behind it and no daily tip or stock alarm over it.
    try {
        writeLog(QStringLiteral("登录系统"));
        runSchemaUpgrade();
        if (!F_Skin)
            F_Skin = new TF_Skin(parentWidget());
        F_Skin->setAdminSkin();
    } catch (const std::exception &e) {
        for (size_t i = 0; i < session.size(); ++i)
            *session[i] = before[i];
        JxcApplication::handleError(QString::fromUtf8(e.what()));
        return;
    }
    emit loggedIn();
    m_accepted = QStringLiteral("1");
    accept();
}

void TF_Login::btnCancelClick()
{
    if (seleMode == QLatin1String("hb")) {
        m_accepted = QStringLiteral("1");
        // Choosing a set while logging in switched the business connection; the session
        // goes on in its own set, so go back to it.
        if (!curDbName.isEmpty() && db::currentDbFile() != curDbName)
            db::connectDb(curDbName);
    }
    reject();
}

void TF_Login::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F5:
        btnOKClick();
        return;
    case Qt::Key_Escape:
        btnCancelClick();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}
