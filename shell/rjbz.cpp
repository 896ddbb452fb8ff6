/*
 * The help centre and the about box. Each showing of the help centre turns to the help tab and
 * loads readme.htm from the program folder. Its buttons open the support address, the daily-tip
 * dialog or the about box. The tip and about dialogs are made on first use with the help centre's
 * parent as their own, kept in the globals, and shown modally each time. The about box is
 * frameless and refills its text on every showing.
 */
#include "shell/rjbz.h"
#include "ui_rjbz.h"

#include "core/database/apppaths.h"
#include "platform/system/seams.h"
#include "shell/links.h"
#include "shell/loading.h"
#include "shell/mryt.h"
#include "shell/urllabel.h"

#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBrowser>
#include <QVBoxLayout>

TF_Rjbz *F_Rjbz = nullptr;
TF_About *F_About = nullptr;

TF_Rjbz::TF_Rjbz(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Rjbz)
{
    ui->setupUi(this);
    ui->webBrowser->setOpenExternalLinks(true);
    connect(ui->btnSupport, &QPushButton::clicked, this, &TF_Rjbz::btnSupportClick);
    connect(ui->btnTip, &QPushButton::clicked, this, &TF_Rjbz::btnTipClick);
    connect(ui->btnAbout, &QPushButton::clicked, this, &TF_Rjbz::btnAboutClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::accept);
}

TF_Rjbz::~TF_Rjbz()
{
    delete ui;
    // Clears the global only when it still points at this dialog, so it is not left pointing at a
    // deleted one.
    if (F_Rjbz == this)
        F_Rjbz = nullptr;
}

QTextBrowser *TF_Rjbz::browser() const { return ui->webBrowser; }

void TF_Rjbz::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Rjbz::FormActivate()
{
    ui->pages->setCurrentWidget(ui->tabHelp);
    // A missing help page simply leaves the page empty.
    const QString page = apppaths::programDir() + QStringLiteral("readme.htm");
    if (QFileInfo::exists(page))
        ui->webBrowser->setSource(QUrl::fromLocalFile(page));
    else
        ui->webBrowser->clear();
}

void TF_Rjbz::btnSupportClick() { links::openWebAddress(paraWebUrl, this); }

void TF_Rjbz::btnTipClick()
{
    if (!F_Mryt)
        F_Mryt = new TF_Mryt(parentWidget());
    F_Mryt->exec();
}

void TF_Rjbz::btnAboutClick()
{
    if (!F_About)
        F_About = new TF_About(parentWidget());
    F_About->exec();
}

TF_About::TF_About(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TF_About"));
    setFixedSize(460, 260);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 26, 30, 20);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("lAbout"));
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setWordWrap(true);
    // Clicks on the text pass through to the dialog, whose release handler closes it; the address
    // label below takes its own clicks.
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_text, 1);
    m_homeUrl = new UrlLabel(this);
    m_homeUrl->setObjectName(QStringLiteral("homeUrl"));
    layout->addWidget(m_homeUrl);
}

void TF_About::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The values are HTML-escaped, so characters such as < or & in them show as written.
    m_text->setText(QStringLiteral("<p style='font-size:22px;font-weight:bold'>%1岚栖管理系统</p>"
                                   "<p>版本：%2</p><p>%3</p><p>电话：%4</p>"
                                   "<p style='color:gray'>点击本窗口任意处关闭</p>")
                        .arg(paraBrand.toHtmlEscaped(), paraVersion.toHtmlEscaped(),
                             paraCompany.toHtmlEscaped(), paraTel.toHtmlEscaped()));
    m_homeUrl->setText(paraWebUrl);
    m_homeUrl->setUrl(paraWebUrl);
}

void TF_About::mouseReleaseEvent(QMouseEvent *e)
{
    // The picture closes the box; the address label opens the maker's page instead.
    if (e->button() == Qt::LeftButton)
        accept();
}

void TF_About::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    // The frameless box draws its own one-pixel border; shrinking the rectangle by one keeps the
    // right and bottom edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
