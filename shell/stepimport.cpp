/*
 * Implements the shared two-step import window. The constructor binds the grid to the Q_JhImport
 * query and builds a status legend. btnOpenClick reads a file through the subclass's readFile,
 * stores the counts and enables Next. btnNextClick opens the basket query for the operator.
 * btnImportClick calls importRows and then either shows the basket again or shows the result, runs
 * imported() and accepts. m_counts goes back to zero on each non-spontaneous show and on Prev, and
 * done closes the basket query however the window ends.
 */
#include "shell/stepimport.h"
#include "ui_stepimport.h"

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/dberror.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>

namespace stepimport {

QString summary(const Counts &c, const QString &tail)
{
    // With rows 12 and failed 3 the text reads 共12条记录, 成功导入9条, 失败3条, with the tail appended last.
    return QStringLiteral("导入完毕\r\n\r\n共") + QString::number(c.rows) + QStringLiteral("条记录") +
           QStringLiteral("\r\n\r\n") + QStringLiteral("成功导入") + QString::number(c.rows - c.failed) +
           QStringLiteral("条") + QStringLiteral("\r\n\r\n") + QStringLiteral("失败") + QString::number(c.failed) +
           QStringLiteral("条") + tail;
}

QString noDataText() { return QStringLiteral("模板中没有数据，不能进行导入操作！"); }

QIcon statusMark(int status)
{
    static const QStyle::StandardPixmap marks[] = {QStyle::SP_DialogApplyButton, QStyle::SP_MessageBoxWarning,
                                                   QStyle::SP_MessageBoxCritical};
    // A status outside 0 to 2, such as -1 or 3, gets a null icon, so no mark is drawn.
    return status >= 0 && status < 3 ? QApplication::style()->standardIcon(marks[status]) : QIcon();
}

} // namespace stepimport

StepImportWindow::StepImportWindow(QWidget *parent) : QDialog(parent), ui(new Ui::StepImportWindow)
{
    ui->setupUi(this);
    // Whichever step shows takes the whole window; its buttons stand at the bottom.
    ui->topLayout->setStretchFactor(ui->RzPanel3, 1);
    ui->topLayout->setStretchFactor(ui->RzPanel4, 1);
    // The basket is looked up in the data module by name on each basket() call, so the grid and
    // the queries all work on that one shared query.
    ui->cxGrid4->setDataSet(basket());
    // The rows are counted as the sheet's rows are, from 1: a fault is found by its number.
    ui->cxGrid4->setRowNumbersVisible(true);
    // The legend: each status's mark beside its meaning.
    auto *legend = new QHBoxLayout;
    legend->addWidget(new QLabel(QStringLiteral("符号："), ui->RzPanel4));
    // The meanings are listed in the order of statusMark's indices, so each text stands beside its
    // own mark.
    const char *const meanings[] = {"表示数据正确", "表示数据存在问题，但可导入", "表示不可导入"};
    for (int status = 0; status < 3; ++status) {
        auto *mark = new QLabel(ui->RzPanel4);
        mark->setObjectName(QStringLiteral("lMark%1").arg(status));
        mark->setPixmap(stepimport::statusMark(status).pixmap(16, 16));
        legend->addWidget(mark);
        legend->addWidget(new QLabel(QString::fromUtf8(meanings[status]), ui->RzPanel4));
        legend->addSpacing(12);
    }
    legend->addWidget(new QLabel(QStringLiteral("“提示信息”列有详细说明"), ui->RzPanel4));
    legend->addStretch();
    // The legend goes in as the second item of the step-2 layout.
    ui->step2Layout->insertLayout(1, legend);
    connect(ui->btnOpen, &QPushButton::clicked, this, &StepImportWindow::btnOpenClick);
    connect(ui->btnNext, &QPushButton::clicked, this, &StepImportWindow::btnNextClick);
    connect(ui->btnPrev, &QPushButton::clicked, this, &StepImportWindow::FormActivate);
    connect(ui->btnImport, &QPushButton::clicked, this, &StepImportWindow::btnImportClick);
    connect(ui->btnCancel1, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnCancel2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->urlExcel, &QLabel::linkActivated, this, &StepImportWindow::urlExcelClick);
}

StepImportWindow::~StepImportWindow() { delete ui; }

QWidget *StepImportWindow::step1() const { return ui->RzPanel3; }
QWidget *StepImportWindow::step2() const { return ui->RzPanel4; }
QPushButton *StepImportWindow::nextButton() const { return ui->btnNext; }
DataGrid *StepImportWindow::grid() const { return ui->cxGrid4; }
ListQuery *StepImportWindow::basket() const { return TF_DataModule::instance()->query(QStringLiteral("Q_JhImport")); }
void StepImportWindow::setNotes(const QString &text) { ui->lHelpText->setText(text); }

void StepImportWindow::addRowColumns(const QString &statusField)
{
    DataGrid *g = ui->cxGrid4;
    QHash<QString, QIcon> marks;
    // The keys are the statuses as text, so a row whose status field holds 0, 1 or 2 shows the
    // same mark as the legend.
    for (int status = 0; status < 3; ++status)
        marks.insert(QString::number(status), stepimport::statusMark(status));
    g->addColumn(statusField, QStringLiteral("状态"), 40).setMarks(marks);
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 160);
    g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 60);
    g->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    g->addColumn(QStringLiteral("ts_dj"), QStringLiteral("单价"), 70);
    g->addColumn(QStringLiteral("ts_sl"), QStringLiteral("数量"), 70);
    g->addColumn(QStringLiteral("ts_note"), QStringLiteral("提示信息"), 170);
    // The reason a row fails, which the legend points to, stays in sight: a long goods
    // name is cut at the name column's edge (it widens only into room the others leave)
    // rather than pushing the reason past the grid's right edge.
    g->setCutColumn(QStringLiteral("g_name"));
    g->setHeaderFiltersEnabled(false);
    g->setFooterVisible(false);
}

void StepImportWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormActivate();
}

void StepImportWindow::FormActivate()
{
    // Zero counts make Import refuse until a new file is read, even through F5 at step 1.
    m_counts = {};
    ui->RzPanel3->show();
    ui->RzPanel4->hide();
    ui->btnNext->setEnabled(false);
}

void StepImportWindow::btnOpenClick()
{
    const QString path = seams::getOpenFileName(this, QString(), QString(), m_filter);
    // A cancelled file dialog keeps the earlier counts and the Next button's state.
    if (path.isEmpty())
        return;
    try {
        m_counts = readFile(path);
    } catch (const stepimport::LoadStopped &e) {
        // LoadStopped means the basket was emptied, so the counts are forgotten and Next is
        // disabled. Any other DbError leaves the basket as it was and keeps both.
        m_counts = {};
        ui->btnNext->setEnabled(false);
        msg::showInfo(e.message(), this);
        return;
    } catch (const DbError &e) {
        msg::showInfo(e.message(), this);
        return;
    }
    ui->btnNext->setEnabled(true);
}

void StepImportWindow::btnNextClick()
{
    // The letter N works only once a file was read, like the button.
    if (!ui->btnNext->isEnabled())
        return;
    ui->RzPanel3->hide();
    ui->RzPanel4->show();
    // The basket is read again each time step 2 shows, with the operator as the query's one
    // parameter.
    db::openQuery(basket(), basketSql(), {curAdmin});
}

void StepImportWindow::btnImportClick()
{
    // Zero rows covers no file read yet, a reset by Prev or a new show, and a sheet with no rows.
    if (m_counts.rows == 0) {
        msg::showInfo(stepimport::noDataText(), this);
        return;
    }
    const QString text = importRows();
    // Only a null text means refusal; an empty but non-null text still counts as a finished
    // import.
    if (text.isNull()) {
        // Reopened so the basket shows its state after the refused copy, ready for another press.
        db::openQuery(basket(), basketSql(), {curAdmin});
        return;
    }
    msg::showInfo(text, this);
    // The counts are cleared and imported() runs while the window is still open, before accept
    // closes it.
    m_counts = {};
    imported();
    accept();
}

void StepImportWindow::urlExcelClick() { seams::openWithShell(templatePath()); }

void StepImportWindow::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        btnOpenClick();
        return;
    case Qt::Key_F5:
        btnImportClick();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    // N and P act only when setStepLetters turned them on; otherwise the key falls through to
    // QDialog. P resets through FormActivate, so it also forgets the counts.
    case Qt::Key_N:
        if (m_letters) {
            btnNextClick();
            return;
        }
        break;
    case Qt::Key_P:
        if (m_letters) {
            FormActivate();
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

void StepImportWindow::done(int r)
{
    // accept, reject and Esc all end in done, so the basket query is closed on every exit.
    basket()->close();
    QDialog::done(r);
}
