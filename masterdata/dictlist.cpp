/*
 * Drives one dictionary's list window from its Spec. The constructor binds the data module's named
 * query to the grid, each showing reopens it on the list SQL, and every close closes it. Add and
 * modify go through the entry dialog that the subclass makes once, then reopen on the saved id.
 * Delete asks deleteRefusal before confirming and deleteEntry after. Results reach the opener
 * through masterdata::writeBack with the current row's name, steered by the session values
 * seleMode and callForm.
 */
#include "masterdata/dictlist.h"
#include "ui_dictlist.h"

#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "masterdata/codelist.h"
#include "masterdata/dictentry.h"
#include "masterdata/openers.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"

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
    codelist::setUp(ui->cxGrid, query(), {{s.codeColumn, s.codeCaption, 90}, {s.nameColumn, s.nameCaption, 220}});
    connect(ui->btnAdd, &QPushButton::clicked, this, &DictListWindow::btnAddClick);
    connect(ui->btnModi, &QPushButton::clicked, this, &DictListWindow::btnModiClick);
    connect(ui->btnDel, &QPushButton::clicked, this, &DictListWindow::btnDelClick);
    connect(ui->btnOK, &QPushButton::clicked, this, &DictListWindow::btnOKClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &DictListWindow::btnExitClick);
    connect(ui->cxGrid, &DataGrid::rowDoubleClicked, this, &DictListWindow::btnOKClick);
}

DictListWindow::~DictListWindow() { delete ui; }

DataGrid *DictListWindow::grid() const { return ui->cxGrid; }

ListQuery *DictListWindow::query() const
{
    return TF_DataModule::instance()->query(dictionaries::spec(m_kind).listQuery);
}

DictEntryDialog *DictListWindow::entryDialog()
{
    // Parented to this window by the subclasses and reused across showings, so its text survives
    // between uses, which entryKeepsText relies on.
    if (!m_entry)
        m_entry = makeEntryDialog();
    return m_entry;
}

void DictListWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

// Id 0 with fallback 0, so after each showing the first row is current.
void DictListWindow::FormActivate() { reopen(0, 0); }

void DictListWindow::done(int r)
{
    // The query comes from the data module rather than this window, so it is closed on every way
    // the dialog ends.
    query()->close();
    QDialog::done(r);
}

void DictListWindow::reopen(qint64 id, int fallbackRow)
{
    codelist::reopen(ui->cxGrid, query(), dictionaries::spec(m_kind).listSql, id, fallbackRow);
}

QString DictListWindow::currentText(const QString &field) const { return codelist::currentText(ui->cxGrid, query(), field); }

qint64 DictListWindow::currentId() const { return codelist::currentId(ui->cxGrid, query()); }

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
    // Handed over even for an add, though the dialog uses it only when modifying. With no rows,
    // currentId is 0 and the name is empty.
    entry->setCurrentRow(currentId(), currentName());
    // seleMode is a shared session value. It is set only for the kind with hasModify and cleared
    // after exec, whatever the result.
    if (s.hasModify)
        seleMode = mode;
    const int result = entry->exec();
    if (s.hasModify)
        seleMode.clear();
    if (result != QDialog::Accepted)
        return;
    // The saved row is found by savedId, and the previous current position is used only if that id
    // is not shown.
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
    // Taken before the reopen moves it. Shelf, which does not select the first row, returns to
    // this position, so the row after the deleted one becomes current, clamped at the end.
    const int shownRow = g->view()->currentIndex().row();
    // Asked again as it goes: a document may have named the department meanwhile.
    if (const QString late = dictionaries::deleteEntry(m_kind, currentId()); !late.isEmpty())
        msg::showInfo(late, this);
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
