#include "shell/mainform.h"
#include "ui_mainform.h"

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/session/paylogqueue.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "core/session/xtcs.h"
#include "core/text/textutil.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "shell/backupjobs.h"
#include "shell/bqjl.h"
#include "shell/links.h"
#include "shell/loading.h"
#include "shell/login.h"
#include "shell/mainmenu.h"
#include "shell/modules.h"
#include "shell/mryt.h"
#include "shell/rjbz.h"
#include "shell/skin.h"
#include "shell/xtsd.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

TF_MainForm *F_MainForm = nullptr;

namespace {

const int tileColumns = 4;

} // namespace

TF_MainForm::TF_MainForm(QWidget *parent)
    : QMainWindow(parent), ui(new Ui::TF_MainForm), m_timer1(new QTimer(this)), m_timerBackUp(new QTimer(this)),
      m_clock(new QTimer(this))
{
    ui->setupUi(this);
    F_MainForm = this;
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setSingleShot(true);
    connect(m_timer1, &QTimer::timeout, this, &TF_MainForm::Timer1Timer);
    m_timerBackUp->setObjectName(QStringLiteral("TimerBackUp"));
    connect(m_timerBackUp, &QTimer::timeout, this, &TF_MainForm::TimerBackUpTimer);
    connect(m_clock, &QTimer::timeout, this, &TF_MainForm::tickClock);

    for (QLabel *pane : std::initializer_list<QLabel *>{ui->RzStatusPane_Rj, ui->RzStatusPane_Admin, ui->RzClockStatus1, ui->RzStatusPane_Help,
                         ui->RzStatusPane_Btns})
        statusBar()->addPermanentWidget(pane);
    connect(ui->RzStatusPane_Help, &UrlLabel::clicked, this, [this] { links::openWebAddress(paraWebUrl, this); });

    buildPanels();
    connect(ui->btn_Bqjl, &QToolButton::clicked, this, &TF_MainForm::showMemoPad);
    connect(ui->btn_Login, &QToolButton::clicked, this, &TF_MainForm::btn_LoginClick);
    connect(ui->btn_ModiPwd, &QToolButton::clicked, this,
            [this] { openModule(QStringLiteral("TF_PwdModi"), ui->btn_ModiPwd->text()); });
    connect(ui->btn_Rjbz, &QToolButton::clicked, this, &TF_MainForm::showHelpCentre);
    connect(ui->btn_Tcxt, &QToolButton::clicked, this, &QWidget::close);

    // Every button is reached by Tab and opens with Enter or Space; the skin frames the
    // focused one.
    for (QToolButton *b : findChildren<QToolButton *>()) {
        b->setFocusPolicy(Qt::TabFocus);
        b->installEventFilter(this);
    }
}

bool TF_MainForm::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        auto *b = qobject_cast<QToolButton *>(watched);
        if (b && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            b->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

TF_MainForm::~TF_MainForm()
{
    delete ui;
    delete F_Login;   // parentless: it is centred on the desktop, not on this window
    if (F_MainForm == this)
        F_MainForm = nullptr;
}

QLabel *TF_MainForm::statusPane(const QString &name) const { return findChild<QLabel *>(name); }

QToolButton *TF_MainForm::tile(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setProperty("tile", true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(150, 84);
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

void TF_MainForm::buildPanels()
{
    auto *menus = new QButtonGroup(this);
    const QList<QToolButton *> menuButtons = {ui->menu1_btn, ui->menu2_btn, ui->menu3_btn,
                                              ui->menu4_btn, ui->menu5_btn, ui->menu6_btn};
    for (int i = 0; i < 6; ++i) {
        menuButtons[i]->setProperty("menu", true);
        menus->addButton(menuButtons[i], i + 1);
    }
    connect(menus, &QButtonGroup::idClicked, this, &TF_MainForm::menuClick);

    for (int panel = 1; panel <= 6; ++panel) {
        QWidget *page = ui->panels->widget(panel - 1);
        auto *row = new QHBoxLayout(page);
        row->setContentsMargins(24, 18, 18, 18);
        row->setSpacing(24);
        auto *centre = new QVBoxLayout;
        auto *title = new QLabel(mainmenu::panelCaptions().at(panel), page);
        title->setObjectName(QStringLiteral("panelTitle"));
        title->setStyleSheet(QStringLiteral("font-size:22px; font-weight:bold;"));
        centre->addWidget(title);
        auto *grid = new QGridLayout;
        grid->setSpacing(16);
        int n = 0;
        for (const ModuleButton &b : mainmenu::moduleButtons()) {
            if (b.panel != panel)
                continue;
            QToolButton *t = tile(page, b.name, b.caption);
            connect(t, &QToolButton::clicked, this, [this, &b] { moduleClick(b); });
            grid->addWidget(t, n / tileColumns, n % tileColumns);
            ++n;
        }
        centre->addLayout(grid);
        centre->addStretch();
        row->addLayout(centre, 1);

        auto *strip = new QVBoxLayout;
        strip->setSpacing(10);
        auto *stripTitle = new QLabel(QStringLiteral("常用功能"), page);
        stripTitle->setStyleSheet(QStringLiteral("font-weight:bold;"));
        strip->addWidget(stripTitle);
        for (const StripButton &s : mainmenu::stripButtons()) {
            if (s.panel != panel)
                continue;
            auto *b = new QToolButton(page);
            b->setObjectName(s.name);
            b->setText(s.caption);
            b->setMinimumSize(120, 36);
            b->setCursor(Qt::PointingHandCursor);
            connect(b, &QToolButton::clicked, this, [this, action = s.action] {
                if (const ModuleButton *target = mainmenu::shortcutTarget(action))
                    moduleClick(*target);
                else
                    showSkinWindow();
            });
            strip->addWidget(b);
        }
        strip->addStretch();
        row->addLayout(strip);
    }
    ui->menu1_btn->setChecked(true);
    ui->panels->setCurrentIndex(0);
}

bool TF_MainForm::start()
{
    FormShow();
    if (!F_Login->accepted()) {
        endProgram();
        return false;
    }
    FormActivate();
    afterLogin();
    return true;
}

void TF_MainForm::FormShow()
{
    setWindowTitle(paraBrand + QStringLiteral("岚栖管理系统 ") + paraVersion);
    ui->RzStatusPane_Rj->setText(paraBrand + QStringLiteral("软件"));
    const QString slogan = QStringLiteral("管理软件  ") + paraBrand + QStringLiteral("是专家");
    ui->homeUrl->setText(slogan);
    ui->homeUrl_Left->setText(slogan);
    ui->lBrand->setText(paraBrand + QStringLiteral("岚栖管理系统"));

    const QString skin =
        db::getSqlValue(QStringLiteral("select skin_name from jxc_skin order by id") + dialect::limit(1));
    if (!F_Skin)
        F_Skin = new TF_Skin(this);
    F_Skin->ChangeSkin(skin);

    if (!F_Login) {
        F_Login = new TF_Login;
        connect(F_Login, &TF_Login::loggedIn, this, &TF_MainForm::onLoggedIn);
    }
    F_Login->exec();
}

void TF_MainForm::FormActivate()
{
    // Dates are always written as yyyy-MM-dd by the program itself, so the desktop's own
    // date format needs no change.
    loadSysPara();
    ui->homeUrl->setUrl(paraWebUrl);
    ui->homeUrl_Left->setUrl(paraWebUrl);
    ui->RzStatusPane_Help->setText(QStringLiteral("按F1键查看帮助文档  ") + paraWebUrl +
                                   QStringLiteral("        专注完美 近乎苛求"));
    menuOpen.clear();
    showCaption();
    // The timed backup; once started it runs until the program ends.
    if (SysPara.back_auto == QLatin1String("1"))
        startBackupTimer(SysPara.back_sj);
    tickClock();
    m_clock->start(1000);
    // Fill the screen also where no window manager maximises.
    if (QScreen *sc = screen())
        setGeometry(sc->availableGeometry());
    showMaximized();
    restFocus();
}

void TF_MainForm::showCaption()
{
    setWindowTitle(paraBrand + QStringLiteral("岚栖管理系统 [") + SysPara.c_jc + QStringLiteral("] ") + paraVersion);
}

void TF_MainForm::execOver(QDialog *w)
{
    w->exec();
    showCaption();
    restFocus();
}

void TF_MainForm::restFocus() { centralWidget()->setFocus(Qt::OtherFocusReason); }

void TF_MainForm::onLoggedIn()
{
    showSessionPanes();
    m_loginTipsDue = true;
}

void TF_MainForm::afterLogin()
{
    // The notice runs a loop of its own: a timer started before it would open the tip and
    // the alarm over it, and a cashier closing windows in a hurry would never read it.
    writeWaitingPayments();
    if (std::exchange(m_loginTipsDue, false))
        m_timer1->start(200);
}

void TF_MainForm::showSessionPanes()
{
    ui->RzStatusPane_Admin->setText(QStringLiteral("操作员：") + curAdmin);
    ui->RzStatusPane_Rj->setText(QStringLiteral("当前帐套:") + curZtName);
}

void TF_MainForm::tickClock()
{
    ui->RzClockStatus1->setText(seams::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

void TF_MainForm::Timer1Timer()
{
    m_timer1->stop();
    // The start-up tip and the alarm are off only for "0" and "False": an empty value (a
    // column without a value) counts as on, unlike strToBool.
    if (!textutil::isOff(SysPara.cs_mryt)) {
        if (!F_Mryt)
            F_Mryt = new TF_Mryt(this);
        execOver(F_Mryt);
    }
    // The stock alarm is the panel-3 button's window; shown without a rights check.
    if (!textutil::isOff(SysPara.cs_tx))
        if (QDialog *alarm = modules::window(QStringLiteral("TF_Kcbj"), this))
            execOver(alarm);
}

void TF_MainForm::startBackupTimer(int hours)
{
    // A stored interval below one hour would back up without pause.
    if (hours >= 1)
        m_timerBackUp->start(hours * 3600000);
}

void TF_MainForm::TimerBackUpTimer() { backupDatabase(); }

void TF_MainForm::btn_LoginClick()
{
    seleMode = QStringLiteral("hb");
    F_Login->exec();
    seleMode.clear();
    if (!F_Login->accepted()) {
        endProgram();
        return;
    }
    loadSysPara();
    showSessionPanes();
    showCaption();
    afterLogin();
    restFocus();
}

void TF_MainForm::writeWaitingPayments()
{
    // Rows of charges the payment log could not take when the gateway answered, kept from
    // an earlier run of this set: written now, each only when the log does not hold it yet.
    tellWaitingPayments(paylogqueue::writeWaiting());
}

void TF_MainForm::tellWaitingPayments(const paylogqueue::Result &r)
{
    // What was put aside, and what still waits, told at the login as at the exit.
    QStringList parts;
    if (!r.fileProblem.isEmpty())
        parts << r.fileProblem;
    if (const QString waiting = paylogqueue::waitingText(); !waiting.isEmpty())
        parts << waiting;
    if (!parts.isEmpty())
        msg::showInfo(parts.join(QStringLiteral("\r\n\r\n")), paylogqueue::waitingDetails(), this);
}

void TF_MainForm::menuClick(int panel)
{
    if (panel == 2)
        findChild<QToolButton *>(QStringLiteral("btn_Menu2_BtnC"))->setVisible(textutil::strToBool(SysPara.cs_wxzf));
    ui->panels->setCurrentIndex(panel - 1);
    if (QAbstractButton *b = findChild<QAbstractButton *>(QStringLiteral("menu%1_btn").arg(panel)))
        b->setChecked(true);
}

void TF_MainForm::dispMsg(const QString &text) { msg::showInfo(QStringLiteral("您没有权限进行") + text); }

bool TF_MainForm::stockQueryGate()
{
    if (!hasRight(QStringLiteral("kcgl"), 3)) {
        dispMsg(QStringLiteral("商品库存查询！"));
        return false;
    }
    return true;
}

void TF_MainForm::moduleClick(const ModuleButton &b)
{
    const bool granted = hasRight(b.column, b.right1) || (b.right2 > 0 && hasRight(b.column, b.right2));
    if (!granted) {
        dispMsg(b.refusal);
        return;
    }
    if (b.stockQuery && !stockQueryGate())
        return;
    if (b.window == QLatin1String("TF_Xtcs"))
        openSettingsWindow();
    else
        openModule(b.window, b.caption, b.resetMenuOpen);
}

void TF_MainForm::openModule(const QString &windowClass, const QString &caption, bool resetMenuOpen)
{
    QDialog *w = modules::window(windowClass, this);
    if (!w) {
        // Its window is not part of this build yet: say so rather than pretend.
        statusBar()->showMessage(QStringLiteral("“") + caption + QStringLiteral("”功能尚未开放，暂时不能使用。"), 8000);
        return;
    }
    if (resetMenuOpen)
        menuOpen = QStringLiteral("0");
    execOver(w);
}

// The settings window of the core services, made on first use and kept.
void TF_MainForm::openSettingsWindow() { execOver(settingsWindow(this)); }

TF_Xtcs *TF_MainForm::settingsWindow(QWidget *owner)
{
    if (!F_Xtcs) {
        F_Xtcs = new TF_Xtcs(owner);
        connect(F_Xtcs, &QObject::destroyed, [] { F_Xtcs = nullptr; });
    }
    return F_Xtcs;
}

void TF_MainForm::showHelpFile()
{
    // Without a desktop opener the same page shows in the program's own help centre.
    if (!seams::openWithShell(apppaths::programDir() + QStringLiteral("readme.htm")))
        showHelpCentre();
}

void TF_MainForm::showScreenLock()
{
    if (!F_Xtsd)
        F_Xtsd = new TF_Xtsd(this);
    execOver(F_Xtsd);
}

void TF_MainForm::showSkinWindow()
{
    if (!F_Skin)
        F_Skin = new TF_Skin(this);
    execOver(F_Skin);
}

void TF_MainForm::showMemoPad()
{
    if (!F_Bqjl)
        F_Bqjl = new TF_Bqjl(this);
    execOver(F_Bqjl);
}

void TF_MainForm::showHelpCentre()
{
    if (!F_Rjbz)
        F_Rjbz = new TF_Rjbz(this);
    execOver(F_Rjbz);
}

void TF_MainForm::endProgram()
{
    m_ended = true;
    m_closing = true;
    close();
    qApp->quit();
}

void TF_MainForm::keyPressEvent(QKeyEvent *e)
{
    // Keys the focused button or field leaves alone arrive here.
    switch (e->key()) {
    case Qt::Key_F1: showHelpFile(); return;
    case Qt::Key_F2: showScreenLock(); return;
    case Qt::Key_Escape: close(); return;
    default: QMainWindow::keyPressEvent(e);
    }
}

void TF_MainForm::closeEvent(QCloseEvent *e)
{
    if (m_closing) {
        e->accept();
        return;
    }
    if (!msg::askYesNo(QStringLiteral("是否要退出系统？"), this)) {
        e->ignore();
        return;
    }
    try {
        writeLog(QStringLiteral("退出系统"));
    } catch (...) {
        // The log cannot stop the exit.
    }
    // Money taken whose log row the server has not taken yet: a last try, then the
    // operator reads which orders are still missing from the log and whether they are kept.
    tellWaitingPayments(paylogqueue::writeWaiting());
    if (SysPara.back_exit == QLatin1String("1"))
        backupDatabase();
    m_closing = true;
    m_ended = true;
    e->accept();
    qApp->quit();
}
