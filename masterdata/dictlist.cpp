#include "masterdata/dictlist.h"
#include "ui_dictlist.h"

#include "core/datamodule.h"
#include "core/listquery.h"
#include "core/session.h"
#include "masterdata/dictentry.h"
#include "masterdata/openers.h"
#include "platform/datagrid.h"
#include "platform/messages.h"

#include <QTableView>

namespace {
const QString modeAdd = QStringLiteral("add");
const QString modeModi = QStringLiteral("modi");
} // namespace

DictListWindow::DictListWindow(dictionaries::Kind kind, QWidget *parent)
    : QDialog(parent), ui(new Ui::DictListWindow), m_kind(kind)
{
    ui->setupUi(this);
    const dictionaries::Spec &s = dictionaries::spec(kind);
    setObjectName(s.listClass);
    setWindowTitle(s.listCaption);
    ui->btnModi->setVisible(s.hasModify);
    DataGrid *g = ui->cxGrid;
    g->setDataSet(query());
    g->addColumn(s.codeColumn, s.codeCaption, 90);
    g->addColumn(s.nameColumn, s.nameCaption, 220);
    g->setSortingEnabled(false);
    g->setHeaderFiltersEnabled(false);
    g->setFooterVisible(false);
    connect(ui->btnAdd, &QPushButton::clicked, this, &DictListWindow::btnAddClick);
    connect(ui->btnModi, &QPushButton::clicked, this, &DictListWindow::btnModiClick);
    connect(ui->btnDel, &QPushButton::clicked, this, &DictListWindow::btnDelClick);
    connect(ui->btnOK, &QPushButton::clicked, this, &DictListWindow::btnOKClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &DictListWindow::btnExitClick);
    connect(g, &DataGrid::rowDoubleClicked, this, &DictListWindow::btnOKClick);
}

DictListWindow::~DictListWindow() { delete ui; }

DataGrid *DictListWindow::grid() const { return ui->cxGrid; }

ListQuery *DictListWindow::query() const
{
    return TF_DataModule::instance()->query(dictionaries::spec(m_kind).listQuery);
}

DictEntryDialog *DictListWindow::entryDialog()
{
    if (!m_entry)
        m_entry = makeEntryDialog();
    return m_entry;
}

void DictListWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void DictListWindow::FormActivate() { reopen(0, 0); }

void DictListWindow::done(int r)
{
    query()->close();
    QDialog::done(r);
}

void DictListWindow::reopen(qint64 id, int fallbackRow)
{
    const dictionaries::Spec &s = dictionaries::spec(m_kind);
    ListQuery *q = query();
    q->open(s.listSql);
    DataGrid *g = ui->cxGrid;
    int row = -1;
    for (int r = 0; id > 0 && r < g->rowCount(); ++r)
        if (q->rows().value(g->sourceRow(r), QStringLiteral("id")).toLongLong() == id)
            row = r;
    if (row < 0 && g->rowCount() > 0)
        row = qBound(0, fallbackRow, g->rowCount() - 1);
    if (row >= 0)
        g->setCurrentRow(row);
}

QString DictListWindow::currentText(const QString &field) const
{
    const int r = ui->cxGrid->currentRow();
    return r < 0 ? QString() : query()->rows().text(r, field);
}

qint64 DictListWindow::currentId() const { return currentText(QStringLiteral("id")).toLongLong(); }

QString DictListWindow::currentName() const { return currentText(dictionaries::spec(m_kind).nameColumn); }

void DictListWindow::btnAddClick() { openEntry(modeAdd); }

void DictListWindow::btnModiClick()
{
    if (ui->cxGrid->currentRow() < 0)
        return;
    openEntry(modeModi);
}

void DictListWindow::openEntry(const QString &mode)
{
    const dictionaries::Spec &s = dictionaries::spec(m_kind);
    DictEntryDialog *entry = entryDialog();
    entry->setCurrentRow(currentId(), currentName());
    if (s.hasModify)
        seleMode = mode;
    const int result = entry->exec();
    if (s.hasModify)
        seleMode.clear();
    if (result != QDialog::Accepted)
        return;
    reopen(entry->savedId(), ui->cxGrid->currentRow());
    // A colour saved from a goods dialog is in that dialog's combo at once, whether or not
    // the operator then confirms it here.
    if (s.saveWritesBackTo.contains(callForm))
        masterdata::writeBack(m_kind, currentName());
}

void DictListWindow::btnDelClick()
{
    const dictionaries::Spec &s = dictionaries::spec(m_kind);
    DataGrid *g = ui->cxGrid;
    if (g->rowCount() == 0 || g->currentRow() < 0)
        return;
    const QString refusal = dictionaries::deleteRefusal(m_kind, currentText(s.codeColumn));
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    if (!msg::askYesNo(s.deleteQuestion, this))
        return;
    const int shownRow = g->view()->currentIndex().row();
    dictionaries::deleteEntry(m_kind, currentId());
    reopen(0, s.deleteSelectsFirst ? 0 : shownRow);
    if (s.deleteWritesBack)
        masterdata::writeBack(m_kind, currentName());
}

void DictListWindow::btnOKClick()
{
    masterdata::writeBack(m_kind, currentName());
    accept();
}

void DictListWindow::btnExitClick() { reject(); }
