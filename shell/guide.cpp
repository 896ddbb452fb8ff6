#include "shell/guide.h"
#include "ui_guide.h"

#include "core/database/db.h"
#include "core/session/rights.h"
#include "core/session/session.h"
#include "core/session/xtcs.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "shell/backup2.h"
#include "shell/dataclear.h"
#include "shell/loading.h"
#include "shell/mainform.h"
#include "shell/mainmenu.h"
#include "shell/modules.h"

#include <QRadioButton>
#include <QShowEvent>

namespace guide {

void saveCompany(const QString &name, const QString &shortName, const QString &tele, const QString &address)
{
    const QString first = db::getSqlValue(QStringLiteral("select id from jxc_company order by id LIMIT 1"));
    if (first.isEmpty()) {
        db::insertRow(QStringLiteral("jxc_company"), {{QStringLiteral("c_sn"), QStringLiteral("100001")},
                                                      {QStringLiteral("c_name"), name},
                                                      {QStringLiteral("c_jc"), shortName},
                                                      {QStringLiteral("c_tele"), tele},
                                                      {QStringLiteral("c_address"), address}});
        return;
    }
    db::runSql(QStringLiteral("update jxc_company set c_name=?,c_jc=?,c_tele=?,c_address=? where id=?"),
               {name, shortName, tele, address, first.toLongLong()});
}

void useCompany(const QString &name, const QString &shortName, const QString &tele, const QString &address)
{
    saveCompany(name, shortName, tele, address);
    // Prints of this run read the company from the session: they show what was typed
    // now, not the company of the last parameter load.
    SysPara.c_name = name;
    SysPara.c_jc = shortName;
    SysPara.c_tele = tele;
    SysPara.c_address = address;
}

} // namespace guide

TF_Guide::TF_Guide(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Guide)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    connect(ui->btnOK1, &QPushButton::clicked, this, &TF_Guide::btnOK1Click);
    connect(ui->btnNext2, &QPushButton::clicked, this, &TF_Guide::btnNext2Click);
    connect(ui->btnNext3, &QPushButton::clicked, this, &TF_Guide::btnNext3Click);
    connect(ui->btnNext4, &QPushButton::clicked, this, &TF_Guide::btnNext4Click);
    connect(ui->btnNext5, &QPushButton::clicked, this, &TF_Guide::btnNext5Click);
    connect(ui->btnPrev2, &QPushButton::clicked, this, &TF_Guide::btnPrev2Click);
    connect(ui->btnPrev3, &QPushButton::clicked, this, &TF_Guide::btnPrev3Click);
    connect(ui->btnPrev4, &QPushButton::clicked, this, &TF_Guide::btnPrev4Click);
    connect(ui->btnPrev5, &QPushButton::clicked, this, &TF_Guide::btnPrev5Click);
    connect(ui->btnSet1, &QPushButton::clicked, this, &TF_Guide::btnSet1Click);
    connect(ui->btnSet2, &QPushButton::clicked, this, &TF_Guide::btnSet2Click);
    connect(ui->btnSet3, &QPushButton::clicked, this, &TF_Guide::btnSet3Click);
    connect(ui->btnSet6, &QPushButton::clicked, this, &TF_Guide::btnSet6Click);
    connect(ui->btnSet7, &QPushButton::clicked, this, &TF_Guide::btnSet7Click);
    connect(ui->btnUrl, &QPushButton::clicked, this, &TF_Guide::btnUrlClick);
    connect(ui->rData, &QRadioButton::clicked, this, &TF_Guide::rDataClick);
    connect(ui->rUse, &QRadioButton::clicked, this, &TF_Guide::rUseClick);
    for (QPushButton *b : {ui->btnExit1, ui->btnExit2, ui->btnExit3, ui->btnExit4, ui->btnExit5})
        connect(b, &QPushButton::clicked, this, &TF_Guide::btnExit1Click);
    // Enter clicks the focused button, elsewhere the step's forward button (showStep).
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(true);
    // On the clearing step Tab reaches the choice and the step's buttons before the
    // backup link, which stands first in the text above them.
    setTabOrder(ui->rClear4, ui->btnPrev3);
    setTabOrder(ui->btnExit3, ui->btnUrl);
}

TF_Guide::~TF_Guide() { delete ui; }

int TF_Guide::step() const { return ui->pages->currentIndex() + 1; }

void TF_Guide::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormActivate();
}

void TF_Guide::FormActivate()
{
    ui->rData->setChecked(true);
    ui->btnOK1->setText(QStringLiteral("确定"));
    ui->lTitle->setText(QStringLiteral("欢迎使用") + paraBrand + QStringLiteral("进销存管理系统"));
    ui->lFooter->setText(QStringLiteral("注：本向导适用于刚接触") + paraBrand +
                         QStringLiteral("软件的用户。目的在于为用户展现软件的设置及使用顺序。"));
    showStep(1);
}

void TF_Guide::showStep(int n)
{
    ui->pages->setCurrentIndex(n - 1);
    // The step's forward button becomes the dialog's default afresh. Going back, the page
    // hands the focus to the control it last had, often its own forward button, which as
    // an auto-default button is then the default already; setting it again would be
    // ignored and leave the hidden button of the step just left as the one Enter restores
    // to once the focus moves on to the step's choice.
    const QList<QPushButton *> forward{ui->btnOK1, ui->btnNext2, ui->btnNext3, ui->btnNext4, ui->btnNext5};
    for (QPushButton *b : forward)
        b->setDefault(false);
    forward[n - 1]->setDefault(true);
    const QList<QLabel *> steps{ui->lStep1, ui->lStep2, ui->lStep3, ui->lStep4, ui->lStep5};
    for (int i = 0; i < steps.size(); ++i)
        steps[i]->setStyleSheet(i == n - 1 ? QStringLiteral("font-weight:bold; color:#0050a0;")
                                           : QStringLiteral("color:#666;"));
    // Each step opens with the focus on what the operator decides there, so Enter goes
    // on with the step's choice (the forward button is the default) rather than with
    // whatever control happens to stand first; on step 4 on the first numbered button.
    QWidget *first = nullptr;
    switch (n) {
    case 1: first = ui->rUse->isChecked() ? ui->rUse : ui->rData; break;
    case 2: first = ui->tname; break;
    case 3:
        for (QRadioButton *r : {ui->rClear1, ui->rClear2, ui->rClear3, ui->rClear4})
            if (r->isChecked())
                first = r;
        break;
    case 4: first = ui->btnSet1; break;
    default: first = ui->btnNext5; break;
    }
    if (first)
        keyboardFocus(first);
}

void TF_Guide::keyboardFocus(QWidget *w)
{
    w->setFocus(Qt::TabFocusReason);
    // The wizard put the keyboard focus there: every style draws it as keyboard focus, as
    // after a Tab, also when a mouse click or another window had the focus before.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void TF_Guide::openShortcut(const QString &className, QPushButton *shortcut)
{
    openWindow(className);
    // The shortcuts are meant to be worked through in their numbered order.
    const QList<QPushButton *> order{ui->btnSet1, ui->btnSet2, ui->btnSet3, ui->btnSet6, ui->btnSet7, ui->btnNext4};
    const int at = order.indexOf(shortcut);
    if (at >= 0 && at + 1 < order.size() && step() == 4)
        keyboardFocus(order[at + 1]);
}

void TF_Guide::rDataClick() { ui->btnOK1->setText(QStringLiteral("确定")); }
void TF_Guide::rUseClick() { ui->btnOK1->setText(QStringLiteral("下一步")); }

void TF_Guide::btnOK1Click()
{
    if (ui->rData->isChecked()) {
        reject();
        return;
    }
    showStep(2);
    setCompanyVaue();
}

void TF_Guide::setCompanyVaue()
{
    const RowSet c = db::readRows(QStringLiteral("select c_name,c_jc,c_tele,c_address from jxc_company order by id LIMIT 1"));
    auto text = [&c](int col) { return c.rowCount() > 0 ? c.text(0, col) : QString(); };
    ui->tname->setText(text(0));
    ui->tjc->setText(text(1));
    ui->ttele->setText(text(2));
    ui->taddress->setText(text(3));
}

void TF_Guide::btnNext2Click()
{
    const QString name = ui->tname->text().trimmed();
    if (name.isEmpty())
        return;
    guide::useCompany(name, ui->tjc->text().trimmed(), ui->ttele->text().trimmed(), ui->taddress->text().trimmed());
    showStep(3);
}

void TF_Guide::btnNext3Click()
{
    if (ui->rClear4->isChecked()) {
        if (!msg::askYesNo(QStringLiteral("您确定不清除任何数据，准备进行下一步吗？"), this))
            return;
        showStep(4);
        return;
    }
    if (!msg::askYesNo(QStringLiteral("您确定要进行数据清理操做吗？"), this))
        return;
    const ClearLevel level = ui->rClear1->isChecked()   ? ClearLevel::Everything
                             : ui->rClear2->isChecked() ? ClearLevel::KeepGoods
                                                        : ClearLevel::KeepBasics;
    // Step 2 stored the company; the clearing rebuilds or empties tables around it, so
    // what was typed there goes back in the same transaction.
    const RowSet company = db::readRows(QStringLiteral("select c_name,c_jc,c_tele,c_address from jxc_company "
                                                       "order by id LIMIT 1"));
    const auto keepCompany = [&company] {
        if (company.rowCount() > 0)
            guide::saveCompany(company.text(0, 0), company.text(0, 1), company.text(0, 2), company.text(0, 3));
    };
    if (clearData(level, keepCompany))
        showStep(4);
}

void TF_Guide::btnNext4Click() { showStep(5); }
void TF_Guide::btnNext5Click() { accept(); }
void TF_Guide::btnPrev2Click() { showStep(1); }
void TF_Guide::btnPrev3Click() { showStep(2); }
void TF_Guide::btnPrev4Click() { showStep(3); }
void TF_Guide::btnPrev5Click() { showStep(4); }
void TF_Guide::btnExit1Click() { reject(); }

void TF_Guide::btnSet1Click() { openShortcut(QStringLiteral("TF_Admin"), ui->btnSet1); }
void TF_Guide::btnSet2Click() { openShortcut(QStringLiteral("TF_Ghsgl"), ui->btnSet2); }
void TF_Guide::btnSet3Click() { openShortcut(QStringLiteral("TF_Khgl"), ui->btnSet3); }
void TF_Guide::btnSet6Click() { openShortcut(QStringLiteral("TF_Spxxgl"), ui->btnSet6); }
void TF_Guide::btnSet7Click() { openShortcut(QStringLiteral("TF_Xtcs"), ui->btnSet7); }

void TF_Guide::btnUrlClick()
{
    if (!m_backup)
        m_backup = new TF_Backup2(this);
    m_backup->exec();
}

void TF_Guide::openWindow(const QString &className)
{
    for (const ModuleButton &b : mainmenu::moduleButtons()) {
        if (b.window != className)
            continue;
        if (!hasRight(b.column, b.right1) && !(b.right2 > 0 && hasRight(b.column, b.right2))) {
            TF_MainForm::dispMsg(b.refusal);
            return;
        }
        break;
    }
    // The main window's instances, whoever opens them first.
    QWidget *owner = F_MainForm ? static_cast<QWidget *>(F_MainForm) : this;
    if (className == QLatin1String("TF_Xtcs")) {
        TF_MainForm::settingsWindow(owner)->exec();
        return;
    }
    if (QDialog *w = modules::window(className, owner)) {
        w->exec();
        return;
    }
    msg::showInfo(QStringLiteral("该功能尚未开放，暂时不能使用。"), this);
}
