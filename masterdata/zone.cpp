/*
 * A dialog that lists the jxc_zone rows through the data module's shared list query and adds,
 * edits and deletes zones through the zones functions. Add and Modify both open the same edit
 * panel. They set m_adding and m_editId, which btnOKClick reads when it saves. Each change reloads
 * the list, and the reload keeps the affected row current. The query is closed whenever the dialog
 * finishes.
 */
#include "masterdata/zone.h"
#include "ui_zone.h"

#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/text/textutil.h"
#include "masterdata/codelist.h"
#include "masterdata/zones.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"

namespace {
// The name under which TF_DataModule keeps this list query; query() looks it up by this name on
// every call.
const QString zoneQuery = QStringLiteral("Q_Zone");
const QString zoneSql = QStringLiteral("select * from jxc_zone order by id");
} // namespace

TF_Zone::TF_Zone(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Zone)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    codelist::setUp(ui->cxGrid, query(),
                    {{QStringLiteral("z_sn"), QStringLiteral("编号"), 90},
                     {QStringLiteral("z_name"), QStringLiteral("所属地区"), 200},
                     {QStringLiteral("z_jm"), QStringLiteral("简码"), 110},
                     {QStringLiteral("z_default"), QStringLiteral("默认选择"), 80}});
    // The edit panel is hidden until Add or Modify opens it through showPanel(true).
    ui->pnlEdit->hide();
    connect(ui->tKey, &QLineEdit::textChanged, this, &TF_Zone::tKeyChange);
    connect(ui->btnAdd, &QPushButton::clicked, this, &TF_Zone::btnAddClick);
    connect(ui->btnModi, &QPushButton::clicked, this, &TF_Zone::btnModiClick);
    connect(ui->btnDel, &QPushButton::clicked, this, &TF_Zone::btnDelClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &TF_Zone::btnExitClick);
    connect(ui->btnOK, &QPushButton::clicked, this, &TF_Zone::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TF_Zone::btnCancelClick);
    // A double-click goes through btnModiClick, whose isEnabled check keeps it from reloading the
    // panel while an edit is open.
    connect(ui->cxGrid, &DataGrid::rowDoubleClicked, this, &TF_Zone::btnModiClick);
}

TF_Zone::~TF_Zone() { delete ui; }

DataGrid *TF_Zone::grid() const { return ui->cxGrid; }
QLineEdit *TF_Zone::tKey() const { return ui->tKey; }
QLineEdit *TF_Zone::tname() const { return ui->tname; }
QCheckBox *TF_Zone::chkDefault() const { return ui->chkDefault; }
QWidget *TF_Zone::pnlEdit() const { return ui->pnlEdit; }
QPushButton *TF_Zone::btnAdd() const { return ui->btnAdd; }
QPushButton *TF_Zone::btnModi() const { return ui->btnModi; }

ListQuery *TF_Zone::query() const { return TF_DataModule::instance()->query(zoneQuery); }

void TF_Zone::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Runs on every show, so a dialog opened again starts with an empty filter and a freshly
    // loaded list.
    FormActivate();
}

void TF_Zone::FormActivate()
{
    // A panel left open at the last closing would edit a row of the old list.
    showPanel(false);
    ui->tKey->clear();
    reopen(0);
}

void TF_Zone::done(int r)
{
    // done() is the common path for accept, reject and Esc, so the query is closed however the
    // dialog ends.
    query()->close();
    QDialog::done(r);
}

void TF_Zone::reopen(qint64 id) { codelist::reopen(ui->cxGrid, query(), zoneSql, id); }

QString TF_Zone::currentText(const QString &field) const { return codelist::currentText(ui->cxGrid, query(), field); }

qint64 TF_Zone::currentId() const { return codelist::currentId(ui->cxGrid, query()); }

void TF_Zone::tKeyChange()
{
    DataGrid *g = ui->cxGrid;
    // The typed key is put in the stored, upper-cased form that the search columns hold.
    g->setSearch(zones::searchColumns(), zones::searchKey(ui->tKey->text()));
    // Filtering can leave no current row; the first visible row becomes current, so Modify and
    // Delete act on a row the user can see.
    if (g->currentRow() < 0 && g->rowCount() > 0)
        g->setCurrentRow(0);
}

void TF_Zone::showPanel(bool on)
{
    ui->pnlEdit->setVisible(on);
    // Add and Modify stay disabled while the panel is open, so m_adding and m_editId cannot change
    // in the middle of an edit.
    ui->btnAdd->setEnabled(!on);
    ui->btnModi->setEnabled(!on);
    if (on)
        ui->tname->setFocus();
}

void TF_Zone::btnAddClick()
{
    m_adding = true;
    ui->tname->clear();
    ui->chkDefault->setChecked(false);
    showPanel(true);
}

void TF_Zone::btnModiClick()
{
    // The isEnabled test turns away a grid double-click while the panel is already open.
    if (ui->cxGrid->rowCount() == 0 || ui->cxGrid->currentRow() < 0 || !ui->btnModi->isEnabled())
        return;
    m_adding = false;
    // The id is captured now; btnOKClick saves to this row even if the grid's current row moves.
    m_editId = currentId();
    ui->tname->setText(currentText(QStringLiteral("z_name")));
    ui->chkDefault->setChecked(textutil::strToBool(currentText(QStringLiteral("z_default"))));
    showPanel(true);
}

void TF_Zone::btnOKClick()
{
    // A name made only of spaces counts as blank and is not saved.
    if (ui->tname->text().trimmed().isEmpty()) {
        msg::showInfo(QStringLiteral("地区名称必须填写！"), this);
        return;
    }
    // The row 修改 was pressed on, even when another row became current meanwhile.
    qint64 id = m_editId;
    if (m_adding)
        id = zones::addZone(ui->tname->text(), ui->chkDefault->isChecked());
    else if (const QString refusal = zones::modifyZone(id, ui->tname->text(), ui->chkDefault->isChecked());
             !refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    // Reached only on success: a refused modify returns above and leaves the panel open with the
    // typed values. addZone's new id makes the added row current.
    reopen(id);
    showPanel(false);
}

void TF_Zone::btnCancelClick() { showPanel(false); }

void TF_Zone::btnDelClick()
{
    if (ui->cxGrid->rowCount() == 0 || ui->cxGrid->currentRow() < 0)
        return;
    // This pre-check refuses before the yes/no question, so the user is not asked about a zone
    // that cannot be deleted.
    if (zones::zoneInUse(currentText(QStringLiteral("z_name")))) {
        msg::showInfo(zones::zoneInUseText(), this);
        return;
    }
    if (!msg::askYesNo(QStringLiteral("您确定要删除当前地区吗！"), this))
        return;
    // Asked again as it goes: a partner may have been saved in the zone meanwhile.
    if (const QString refusal = zones::deleteZone(currentId()); !refusal.isEmpty())
        msg::showInfo(refusal, this);
    // The list is reloaded whether the delete went through or was refused, since the row may have
    // changed on another workstation.
    reopen(0);
}

// reject() ends in done(), which closes the query.
void TF_Zone::btnExitClick() { reject(); }
