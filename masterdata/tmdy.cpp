/*
 * Barcode label printing. TF_Tmdy keeps a print queue (Q_Tm) of goods with label counts. It also
 * has a pop-up chooser (Q_Goods8) that filters as the operator types a goods number. TF_Tmdy_Modi
 * changes the count of one queued row. Queue changes go through labels. Printing expands the queue
 * into Q_GoodsPrin and feeds it to the report template txm.fr3 in the report directory. Both
 * queries are opened on each showing and closed in done(), so every showing reads fresh data.
 */
#include "masterdata/tmdy.h"
#include "ui_tmdy.h"
#include "ui_tmdy_modi.h"

#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/text/textutil.h"
#include "masterdata/labels.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"

#include <QHeaderView>
#include <QIntValidator>
#include <QTableView>
#include <QKeyEvent>

namespace {
// Each call looks the query up by name in the shared data module.
ListQuery *query(const char *name) { return TF_DataModule::instance()->query(QString::fromLatin1(name)); }
ListQuery *queueQuery() { return query("Q_Tm"); }
ListQuery *chooserQuery() { return query("Q_Goods8"); }
// Currency display with a separate negative section, e.g. -3.5 shows as -￥3.50.
const QString yuan = QStringLiteral("￥,0.00;-￥,0.00");
QString templatePath() { return apppaths::reportDir() + QStringLiteral("txm.fr3"); }
} // namespace

// --- the count dialog ---

TF_Tmdy_Modi::TF_Tmdy_Modi(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Tmdy_Modi)
{
    ui->setupUi(this);
    // The validator lets -999 to 9999 be typed, but the save refuses anything not above 0.
    ui->tsl->setValidator(new QIntValidator(-999, 9999, ui->tsl));
    charlimit::countCharacters(this);
    connect(ui->btnSave, &QPushButton::clicked, this, &TF_Tmdy_Modi::btnSaveClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Tmdy_Modi::~TF_Tmdy_Modi() { delete ui; }

QLineEdit *TF_Tmdy_Modi::gsn() const { return ui->gsn; }
QLineEdit *TF_Tmdy_Modi::tsl() const { return ui->tsl; }

// The stored count is shown as a whole number, e.g. 2.0 as "2". The count as loaded is kept and
// passed to setLabelCount together with the new one.
void TF_Tmdy_Modi::setRow(qint64 id, const QString &goodsSn, double count)
{
    m_id = id;
    m_goodsSn = goodsSn;
    m_loadedCount = count;
    ui->gsn->setText(goodsSn);
    ui->tsl->setText(QString::number(qint64(count)));
    ui->tsl->setFocus();
    ui->tsl->selectAll();
}

void TF_Tmdy_Modi::btnSaveClick()
{
    // Text that is not a number reads as 0 and is refused by the same check.
    const int count = ui->tsl->text().trimmed().toInt();
    if (count <= 0) {
        msg::showInfo(QStringLiteral("数量必须大于0！"), this);
        return;
    }
    // A refusal keeps the dialog open so the count can be corrected.
    if (const QString refusal = labels::setLabelCount(m_id, m_goodsSn, m_loadedCount, count); !refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    accept();
}

void TF_Tmdy_Modi::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F5) {
        btnSaveClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- the label window ---

TF_Tmdy::TF_Tmdy(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Tmdy)
{
    ui->setupUi(this);
    // The count for adding to the queue accepts 0 to 999.
    ui->tsl->setValidator(new QIntValidator(0, 999, ui->tsl));
    charlimit::countCharacters(this);

    DataGrid *q = ui->cxGrid1;
    q->setDataSet(queueQuery());
    q->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    q->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 220);
    q->addColumn(QStringLiteral("g_sptm"), QStringLiteral("商品条码"), 140);
    q->addColumn(QStringLiteral("g_sj"), QStringLiteral("零售价"), 90).setDisplayFormat(yuan);
    // The quantity column carries a sum, so the footer shows the total number of labels.
    q->addColumn(QStringLiteral("tm_sl"), QStringLiteral("数量"), 80).summary().setKind(GridSummary::Kind::Sum);
    q->setCountCaption(QStringLiteral("商品合计："));
    q->setHeaderFiltersEnabled(false);
    q->view()->horizontalHeader()->setStretchLastSection(true);

    DataGrid *g = ui->cxGridGoods;
    g->setDataSet(chooserQuery());
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 220);
    g->addColumn(QStringLiteral("g_sptm"), QStringLiteral("商品条码"), 140);
    g->addColumn(QStringLiteral("g_sj"), QStringLiteral("零售价"), 90).setDisplayFormat(yuan);
    // The short-code column is hidden but present, so the chooser's search over g_jm has a field
    // to match.
    g->addColumn(QStringLiteral("g_jm"), QStringLiteral("名称简码")).setVisible(false);
    g->setCountCaption(QStringLiteral("商品合计:"));
    g->setCountPlace(DataGrid::CountPlace::NextColumn);
    g->setHeaderFiltersEnabled(false);
    g->applyColumns();
    ui->RzPanel_Goods->hide();

    // Key releases in the number field drive the chooser; focus entering the count field or the
    // queue hides it.
    ui->tgsn->installEventFilter(this);
    ui->tsl->installEventFilter(this);
    q->view()->installEventFilter(this);
    connect(ui->btnSele, &QToolButton::clicked, this, &TF_Tmdy::btnSeleClick);
    connect(g, &DataGrid::rowDoubleClicked, this, &TF_Tmdy::chooseGoods);
    connect(ui->btnAdd, &QPushButton::clicked, this, &TF_Tmdy::btnAddClick);
    connect(ui->btnModi, &QPushButton::clicked, this, &TF_Tmdy::btnModiClick);
    connect(ui->btnDel, &QPushButton::clicked, this, &TF_Tmdy::btnDelClick);
    connect(ui->btnPrint, &QPushButton::clicked, this, &TF_Tmdy::btnPrintClick);
    connect(ui->btnSet, &QPushButton::clicked, this, &TF_Tmdy::btnSetClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Tmdy::~TF_Tmdy() { delete ui; }

DataGrid *TF_Tmdy::queueGrid() const { return ui->cxGrid1; }
DataGrid *TF_Tmdy::chooserGrid() const { return ui->cxGridGoods; }
QWidget *TF_Tmdy::chooser() const { return ui->RzPanel_Goods; }
QLineEdit *TF_Tmdy::tgsn() const { return ui->tgsn; }
QLineEdit *TF_Tmdy::tsl() const { return ui->tsl; }

// Created on first use with this window as parent, then reused for every later change.
TF_Tmdy_Modi *TF_Tmdy::countDialog()
{
    if (!m_modi)
        m_modi = new TF_Tmdy_Modi(this);
    return m_modi;
}

void TF_Tmdy::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Tmdy::FormActivate()
{
    ui->tgsn->clear();
    ui->tsl->setText(QStringLiteral("1"));
    reopenQueue();
    db::openQuery(chooserQuery(), labels::chooserSql);
    ui->tgsn->setFocus();
}

// Every way of closing runs done, so the chooser is hidden and both queries are closed whether the
// dialog is accepted or rejected.
void TF_Tmdy::done(int r)
{
    ui->RzPanel_Goods->hide();
    queueQuery()->close();
    chooserQuery()->close();
    QDialog::done(r);
}

void TF_Tmdy::reopenQueue()
{
    db::openQuery(queueQuery(), labels::queueSql);
    // The first row is selected so modify and delete have a current row right away.
    if (ui->cxGrid1->rowCount() > 0)
        ui->cxGrid1->setCurrentRow(0);
}

QString TF_Tmdy::queueText(const QString &field) const
{
    const int r = ui->cxGrid1->currentRow();
    // With no current row the text is empty.
    return r < 0 ? QString() : queueQuery()->rows().text(r, field);
}

bool TF_Tmdy::eventFilter(QObject *watched, QEvent *e)
{
    // Each key release re-filters and shows the chooser, so the list follows the typed text.
    if (watched == ui->tgsn && e->type() == QEvent::KeyRelease)
        filterChooser();
    else if ((watched == ui->tsl || watched == ui->cxGrid1->view()) && e->type() == QEvent::FocusIn)
        ui->RzPanel_Goods->hide();
    return QDialog::eventFilter(watched, e);
}

void TF_Tmdy::filterChooser()
{
    ui->RzPanel_Goods->show();
    ui->cxGridGoods->setSearch({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn")},
                               ui->tgsn->text().trimmed());
}

void TF_Tmdy::btnSeleClick()
{
    // With text present the chooser is already driven by filterChooser; the button only opens the
    // full list.
    if (ui->tgsn->text().trimmed().isEmpty())
        ui->RzPanel_Goods->show();
}

void TF_Tmdy::chooseGoods()
{
    const int r = ui->cxGridGoods->currentRow();
    if (r < 0)
        return;
    // A double-click copies the chosen number into the field and moves on to the count.
    ui->tgsn->setText(chooserQuery()->rows().text(r, QStringLiteral("g_sn")));
    ui->tsl->setFocus();
    ui->RzPanel_Goods->hide();
}

void TF_Tmdy::btnAddClick()
{
    ui->RzPanel_Goods->hide();
    // Goods numbers are stored as typed or read ("A-003", "P1.5"); the value is bound.
    const QString goodsSn = ui->tgsn->text().trimmed();
    // The count is passed on as read; an empty or unreadable count becomes 0.
    const double count = textutil::safeText(ui->tsl->text().trimmed()).toDouble();
    if (goodsSn.isEmpty()) {
        msg::showInfo(QStringLiteral("请输入商品编号！"), this);
        return;
    }
    if (!labels::goodsExists(goodsSn)) {
        msg::showInfo(labels::notFoundText(), this);
        return;
    }
    // For a goods already queued, the operator chooses whether counts are added; No leaves the
    // queue unchanged.
    if (labels::isQueued(goodsSn) && !msg::askYesNo(QStringLiteral("商品编号已经存在，是否累加条码数量？"), this))
        return;
    if (const QString refusal = labels::queueLabels(goodsSn, count); !refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    reopenQueue();
    ui->tgsn->clear();
    ui->tgsn->setFocus();
}

void TF_Tmdy::btnModiClick()
{
    if (ui->cxGrid1->rowCount() == 0 || ui->cxGrid1->currentRow() < 0)
        return;
    const QString goodsSn = queueText(QStringLiteral("g_sn"));
    TF_Tmdy_Modi *d = countDialog();
    // Id, number and count all come from the queue's current row.
    d->setRow(queueText(QStringLiteral("id")).toLongLong(), goodsSn,
              queueQuery()->rows().number(ui->cxGrid1->currentRow(), QStringLiteral("tm_sl")));
    d->exec();
    // Also after a refused save: the queue then shows what another workstation left.
    reopenQueue();
    // After the reopen, row positions may differ, so the edited goods is found again by its
    // number.
    for (int r = 0; r < ui->cxGrid1->rowCount(); ++r)
        if (ui->cxGrid1->text(r, QStringLiteral("g_sn")) == goodsSn)
            ui->cxGrid1->setCurrentRow(r);
}

void TF_Tmdy::btnDelClick()
{
    if (ui->cxGrid1->rowCount() == 0 || ui->cxGrid1->currentRow() < 0)
        return;
    if (!msg::askYesNo(QStringLiteral("您确定要删除选中的商品条码吗？"), this))
        return;
    // Removal is by goods number, not by row id.
    labels::removeFromQueue(queueText(QStringLiteral("g_sn")));
    reopenQueue();
    ui->tgsn->clear();
    ui->tgsn->setFocus();
}

void TF_Tmdy::btnPrintClick()
{
    if (ui->cxGrid1->rowCount() == 0)
        return;
    // expandLabels fills the print query from the queue. The query is closed afterwards whether or
    // not the template loaded.
    ListQuery *prin = query("Q_GoodsPrin");
    labels::expandLabels(prin);
    report::Report r;
    // The preview opens only for a loaded template; a missing or faulty one shows nothing.
    if (r.load(templatePath()) == report::Report::Loaded) {
        r.setDataSet(QStringLiteral("frxDBDataset1"), prin);
        r.showPreview(this);
    }
    prin->close();
}

void TF_Tmdy::btnSetClick()
{
    report::Report r;
    // A missing template opens blank in the designer; a faulty one has said why.
    if (r.load(templatePath()) == report::Report::Faulty)
        return;
    r.design(this);
}

void TF_Tmdy::keyPressEvent(QKeyEvent *e)
{
    // F4 adds, F3 resets the count to 1 and selects it for overtyping, F2 clears the number for
    // the next entry; any other key goes to QDialog.
    switch (e->key()) {
    case Qt::Key_F4:
        btnAddClick();
        return;
    case Qt::Key_F3:
        ui->tsl->setText(QStringLiteral("1"));
        ui->tsl->setFocus();
        ui->tsl->selectAll();
        return;
    case Qt::Key_F2:
        ui->tgsn->clear();
        ui->tgsn->setFocus();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}
