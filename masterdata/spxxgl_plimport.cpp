#include "masterdata/spxxgl_plimport.h"
#include "ui_spxxgl_plimport.h"

#include "core/datamodule.h"
#include "core/db.h"
#include "core/dberror.h"
#include "core/listquery.h"
#include "core/session.h"
#include "platform/datagrid.h"
#include "platform/messages.h"
#include "platform/seams.h"

#include <QKeyEvent>

namespace {
ListQuery *basket() { return TF_DataModule::instance()->query(QStringLiteral("Q_JhImport")); }
} // namespace

TF_Spxxgl_PlImport::TF_Spxxgl_PlImport(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Spxxgl_PlImport)
{
    ui->setupUi(this);
    DataGrid *g = ui->cxGrid4;
    g->setDataSet(basket());
    g->addColumn(QStringLiteral("ts_dzl"), QStringLiteral("状态"), 40);
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 160);
    g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 60);
    g->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    g->addColumn(QStringLiteral("ts_dj"), QStringLiteral("单价"), 70);
    g->addColumn(QStringLiteral("ts_sl"), QStringLiteral("数量"), 70);
    g->addColumn(QStringLiteral("ts_note"), QStringLiteral("提示信息"), 160);
    g->setHeaderFiltersEnabled(false);
    g->setFooterVisible(false);
    g->applyColumns();
    connect(ui->btnOpen, &QPushButton::clicked, this, &TF_Spxxgl_PlImport::btnOpenClick);
    connect(ui->btnNext, &QPushButton::clicked, this, &TF_Spxxgl_PlImport::btnNextClick);
    connect(ui->btnPrev, &QPushButton::clicked, this, &TF_Spxxgl_PlImport::FormActivate);
    connect(ui->btnImport, &QPushButton::clicked, this, &TF_Spxxgl_PlImport::btnImportClick);
    connect(ui->btnCancel1, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnCancel2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->urlExcel, &QLabel::linkActivated, this, &TF_Spxxgl_PlImport::urlExcelClick);
}

TF_Spxxgl_PlImport::~TF_Spxxgl_PlImport() { delete ui; }

QWidget *TF_Spxxgl_PlImport::step1() const { return ui->RzPanel3; }
QWidget *TF_Spxxgl_PlImport::step2() const { return ui->RzPanel4; }
QPushButton *TF_Spxxgl_PlImport::nextButton() const { return ui->btnNext; }
DataGrid *TF_Spxxgl_PlImport::grid() const { return ui->cxGrid4; }

void TF_Spxxgl_PlImport::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormActivate();
}

void TF_Spxxgl_PlImport::FormActivate()
{
    m_counts = {};
    ui->RzPanel3->show();
    ui->RzPanel4->hide();
    ui->btnNext->setEnabled(false);
}

void TF_Spxxgl_PlImport::btnOpenClick()
{
    const QString path = seams::getOpenFileName(this, QString(), QString(), QStringLiteral("Excel (*.xls)"));
    if (path.isEmpty())
        return;
    try {
        m_counts = plimport::readSheet(path, retValue, curAdmin);
    } catch (const DbError &e) {
        msg::showInfo(e.message(), this);
        return;
    }
    ui->btnNext->setEnabled(true);
}

void TF_Spxxgl_PlImport::btnNextClick()
{
    ui->RzPanel3->hide();
    ui->RzPanel4->show();
    db::openQuery(basket(), plimport::basketSql(), {curAdmin});
}

void TF_Spxxgl_PlImport::btnImportClick()
{
    const QString text = plimport::importRows(m_counts, retValue, curAdmin);
    msg::showInfo(text, this);
    if (m_counts.rows == 0)
        return;
    m_counts = {};
    accept();   // the opener reopens its component list
}

void TF_Spxxgl_PlImport::urlExcelClick() { seams::openWithShell(plimport::templatePath()); }

void TF_Spxxgl_PlImport::keyPressEvent(QKeyEvent *e)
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
    default:
        QDialog::keyPressEvent(e);
    }
}

void TF_Spxxgl_PlImport::done(int r)
{
    basket()->close();
    QDialog::done(r);
}
