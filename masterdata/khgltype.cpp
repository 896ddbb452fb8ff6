/*
 * The customer-type list window and its rename dialog. Each show opens the shared Q_Khtype query
 * through FormActivate, and done closes it again. "修改" hands the current type's code and name to
 * the kept rename dialog, waits for it, then reopens the list on the same id. "确定" passes the
 * chosen name to the partner entry dialog that callForm names. The rename dialog keeps the code
 * from setType and saves through partners::renameCustomerType, staying open when that returns a
 * refusal.
 */
#include "masterdata/khgltype.h"
#include "ui_khgltype.h"
#include "ui_khgltypesele.h"

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "masterdata/codelist.h"
#include "masterdata/partnerentry.h"
#include "masterdata/partners.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "shell/modules.h"

#include <QKeyEvent>

namespace {
// The one query text for every open and reopen of the list, so the row order is the same each
// time.
const QString typeSql = QStringLiteral("select * from jxc_khtype order by id");
} // namespace

TF_Khgl_Type::TF_Khgl_Type(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Khgl_Type)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    // Each column is given as field, caption and width, on the shared Q_Khtype query rather than a
    // query of this window.
    codelist::setUp(ui->cxGrid, query(),
                    {{QStringLiteral("kt_sn"), QStringLiteral("类型编号"), 90},
                     {QStringLiteral("kt_name"), QStringLiteral("类型名称"), 180}});
    connect(ui->btnModi, &QPushButton::clicked, this, &TF_Khgl_Type::btnModiClick);
    connect(ui->btnOK, &QPushButton::clicked, this, &TF_Khgl_Type::btnOKClick);
    // A double-click chooses exactly as "确定" does, write-back included.
    connect(ui->cxGrid, &DataGrid::rowDoubleClicked, this, &TF_Khgl_Type::btnOKClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Khgl_Type::~TF_Khgl_Type() { delete ui; }

DataGrid *TF_Khgl_Type::grid() const { return ui->cxGrid; }
ListQuery *TF_Khgl_Type::query() const { return TF_DataModule::instance()->query(QStringLiteral("Q_Khtype")); }
QString TF_Khgl_Type::currentText(const QString &field) const { return codelist::currentText(ui->cxGrid, query(), field); }

void TF_Khgl_Type::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Khgl_Type::FormActivate() { codelist::reopen(ui->cxGrid, query(), typeSql, 0); }

// Closed on every accept or reject; the next show reopens it through showEvent and FormActivate.
void TF_Khgl_Type::done(int r)
{
    query()->close();
    QDialog::done(r);
}

// The list handles no keys of its own: Esc does not close it.
void TF_Khgl_Type::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

void TF_Khgl_Type::btnModiClick()
{
    // An empty list or no current row does nothing.
    if (ui->cxGrid->rowCount() == 0 || ui->cxGrid->currentRow() < 0)
        return;
    // Nothing happens when the registry gives no window or one of another class.
    auto *sele = qobject_cast<TF_Khgl_Type_Sele *>(modules::window(QStringLiteral("TF_Khgl_Type_Sele"), this));
    if (!sele)
        return;
    // The id is read before the rename, so the same type is current again after the reopen below.
    const qint64 id = codelist::currentId(ui->cxGrid, query());
    sele->setType(currentText(QStringLiteral("kt_sn")), currentText(QStringLiteral("kt_name")));
    sele->exec();
    // The list reopens after the dialog closes, whether it saved or was cancelled.
    codelist::reopen(ui->cxGrid, query(), typeSql, id);
    // The customer list shows the type through its join.
    ListQuery *khxx = TF_DataModule::instance()->query(QStringLiteral("Q_Khxx"));
    if (khxx->isOpen())
        khxx->reopen();
}

void TF_Khgl_Type::btnOKClick()
{
    if (ui->cxGrid->rowCount() == 0 || ui->cxGrid->currentRow() < 0)
        return;
    const QString name = currentText(QStringLiteral("kt_name"));
    // callForm is set by the entry dialog's type button ("khgl_add" or "khgl_modi"). Any other
    // value, the empty one included, accepts without writing anything back.
    if (callForm == QLatin1String("khgl_add")) {
        if (auto *add = qobject_cast<PartnerEntryDialog *>(modules::window(QStringLiteral("TF_Khgl_Add"), nullptr)))
            add->refillTypes(name);
    } else if (callForm == QLatin1String("khgl_modi")) {
        // The comparison reads the type stored in the database for the dialog's partner, not the
        // type its combo shows.
        auto *modi = qobject_cast<PartnerEntryDialog *>(modules::window(QStringLiteral("TF_Khgl_Modi"), nullptr));
        // A customer stored with the retail type keeps what the dialog shows.
        if (modi && db::getSqlValue(QStringLiteral("select kt_sn from jxc_khxx where kh_sn=?"), {modi->partnerSn()}) != QLatin1String("1000"))
            modi->refillTypes(name);
    }
    // Accepts even when the named dialog was not found.
    accept();
}

TF_Khgl_Type_Sele::TF_Khgl_Type_Sele(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Khgl_Type_Sele)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    connect(ui->btnSave, &QPushButton::clicked, this, &TF_Khgl_Type_Sele::btnSaveClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Khgl_Type_Sele::~TF_Khgl_Type_Sele() { delete ui; }

QLineEdit *TF_Khgl_Type_Sele::tname() const { return ui->tname; }

void TF_Khgl_Type_Sele::setType(const QString &ktSn, const QString &name)
{
    // The code is kept for the save: only the name is editable.
    m_ktSn = ktSn;
    ui->tname->setText(name);
    ui->tname->setFocus();
}

void TF_Khgl_Type_Sele::btnSaveClick()
{
    // An empty result means renamed. Any other text is shown, and the dialog stays open for
    // another try.
    const QString refusal = partners::renameCustomerType(m_ktSn, ui->tname->text());
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    accept();
}

void TF_Khgl_Type_Sele::keyPressEvent(QKeyEvent *e)
{
    // F5 saves as the button does. Every other key gets the default handling, so here Esc cancels,
    // unlike in the list.
    if (e->key() == Qt::Key_F5) {
        btnSaveClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
