#include "shell/loading.h"
#include "ui_loading.h"

#include "core/schema/makerinfo.h"
#include "core/schema/startup.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

QString paraWebUrl, paraTel, paraCompany, paraCompanyJc, paraBrand, paraVersion;
TF_Loading *F_Loading = nullptr;

void initPara()
{
    paraWebUrl = makerinfo::webUrl();
    paraTel = makerinfo::tel();
    paraCompany = makerinfo::company();
    paraCompanyJc = makerinfo::companyJc();
    paraBrand = makerinfo::brand();
    paraVersion = makerinfo::version();
}

TF_Loading::TF_Loading(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), ui(new Ui::TF_Loading),
      m_timer(new QTimer(this))
{
    ui->setupUi(this);
    setFixedSize(700, 323);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer, &QTimer::timeout, this, &TF_Loading::Timer1Timer);
}

TF_Loading::~TF_Loading() { delete ui; }

QString TF_Loading::stageText() const { return ui->lMsg->text(); }

void TF_Loading::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

void TF_Loading::FormActivate()
{
    initPara();
    setWindowTitle(paraBrand + QStringLiteral("岚栖管理系统"));
    ui->lTitle->setText(paraBrand + QStringLiteral("岚栖管理系统"));
    ui->lVersion->setText(QStringLiteral("版本 ") + paraVersion);
    m_timer->start(1000);
    ui->lMsg->setText(QStringLiteral("正在装载系统......"));
    m_stage = 1;
    // In place of copying a database engine into the system folder: make sure the SQL
    // driver is there; the program main tells the user when it is not.
    m_driverProblem = startup::missingSqlDriver();
}

void TF_Loading::Timer1Timer()
{
    // One step per tick, the latest stage first.
    if (m_stage == 3) {
        m_timer->stop();
        accept();
    } else if (m_stage == 2) {
        ui->lMsg->setText(QStringLiteral("系统即将启动......"));
        m_stage = 3;
    } else if (m_stage == 1) {
        ui->lMsg->setText(QStringLiteral("正在设置环境参数......"));
        m_stage = 2;
    }
}

void TF_Loading::paintEvent(QPaintEvent *)
{
    // The splash picture: a calm gradient with a lighter band for the title.
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0.0, QColor(0xdf, 0xee, 0xfb));
    g.setColorAt(1.0, QColor(0x9c, 0xc8, 0xee));
    p.fillRect(rect(), g);
    p.fillRect(QRect(0, 70, width(), 110), QColor(255, 255, 255, 110));
    p.setPen(QColor(0x3a, 0x6d, 0x99));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TF_Loading::keyPressEvent(QKeyEvent *e)
{
    // The splash closes by its timer only.
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}
