/*
 * One dialog for adding or modifying a customer or a supplier, chosen by kind and by the modifying
 * flag at construction. Each show runs FormActivate: it refills the type combo, opens the shared
 * Q_Zone query, and either loads the partner named by curKhSn or curGhsSn or blanks the form. OK
 * gathers the form into partners::Entry and hands it to addPartner or modifyPartner, accepting
 * only when no refusal comes back. The type button opens the type list with callForm naming this
 * dialog, and that list writes its choice back through refillTypes. An inner zone panel filters
 * Q_Zone and copies a zone name into tZone. done closes Q_Zone.
 */
#include "masterdata/partnerentry.h"
#include "ui_partnerentry.h"

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/posting/balance.h"
#include "core/session/combos.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "masterdata/codelist.h"
#include "masterdata/openers.h"
#include "masterdata/zones.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "platform/widgets/currencyedit.h"
#include "platform/widgets/readonlyfield.h"
#include "shell/modules.h"

#include <QKeyEvent>

using partners::Kind;

namespace {
const QString zoneQueryName = QStringLiteral("Q_Zone");
const QString zoneSql = QStringLiteral("select * from jxc_zone order by id");
} // namespace

PartnerEntryDialog::PartnerEntryDialog(Kind kind, bool modifying, QWidget *parent)
    : QDialog(parent), ui(new Ui::PartnerEntryDialog), m_kind(kind), m_modifying(modifying)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    // Only the supplier gets its labels and note length changed here; the balance note is set for
    // both kinds.
    const bool kh = kind == Kind::Customer;
    setWindowTitle(kh ? (modifying ? QStringLiteral("修改客户") : QStringLiteral("增加客户"))
                      : (modifying ? QStringLiteral("修改供货商") : QStringLiteral("添加供货商")));
    if (!kh) {
        ui->lName->setText(QStringLiteral("供货商名称："));
        ui->lType->setText(QStringLiteral("供货商类型："));
        ui->lBalance->setText(QStringLiteral("期初应付："));
        ui->chkDefault->setText(QStringLiteral("默认供货商"));
        charlimit::setMaxChars(ui->tnote, 255);
        ui->lBalanceNote->setText(QStringLiteral("(期初应付:新增此供应商时,我方目前欠此供应商的货款金额.\r"
                                                 "在往来帐款的应付款功能中输入期初金额.)"));
    } else {
        ui->lBalanceNote->setText(QStringLiteral("(期初应收:新增此客户时,此客户目前欠我方的货款金额,在往来帐款\r"
                                                 "中的应收款功能输入期初金额.)"));
    }
    // The balance is the books' (receivable or payable registrations set it), only shown.
    readonlyfield::set(ui->tje);
    // The zone grid works on the shared Q_Zone query, which FormActivate opens and done closes.
    codelist::setUp(ui->zoneGrid, zoneQuery(),
                    {{QStringLiteral("z_sn"), QStringLiteral("编号"), 80},
                     {QStringLiteral("z_name"), QStringLiteral("所属地区"), 160},
                     {QStringLiteral("z_jm"), QStringLiteral("简码"), 100}});
    // Hidden until the zone button is pressed.
    ui->pnlZone->hide();
    connect(ui->btnOK, &QPushButton::clicked, this, &PartnerEntryDialog::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnType, &QPushButton::clicked, this, &PartnerEntryDialog::btnTypeClick);
    connect(ui->btnZone, &QPushButton::clicked, this, &PartnerEntryDialog::btnZoneClick);
    // textEdited fires only on the operator's typing, so setText in loadPartner and btnZoneOKClick
    // does not refilter the grid.
    connect(ui->tZone, &QLineEdit::textEdited, this, &PartnerEntryDialog::tZoneChange);
    connect(ui->btnZoneOK, &QPushButton::clicked, this, &PartnerEntryDialog::btnZoneOKClick);
    connect(ui->btnZoneAdd, &QPushButton::clicked, this, &PartnerEntryDialog::btnZoneAddClick);
    connect(ui->btnZoneExit, &QPushButton::clicked, this, &PartnerEntryDialog::btnZoneExitClick);
    connect(ui->zoneGrid, &DataGrid::rowDoubleClicked, this, &PartnerEntryDialog::btnZoneOKClick);
}

PartnerEntryDialog::~PartnerEntryDialog() { delete ui; }

QLineEdit *PartnerEntryDialog::tname() const { return ui->tname; }
QLineEdit *PartnerEntryDialog::tlxr() const { return ui->tlxr; }
QLineEdit *PartnerEntryDialog::ttele() const { return ui->ttele; }
QLineEdit *PartnerEntryDialog::taddress() const { return ui->taddress; }
QLineEdit *PartnerEntryDialog::tnote() const { return ui->tnote; }
QLineEdit *PartnerEntryDialog::tZone() const { return ui->tZone; }
QComboBox *PartnerEntryDialog::comType() const { return ui->comType; }
CurrencyEdit *PartnerEntryDialog::tje() const { return ui->tje; }
QCheckBox *PartnerEntryDialog::chkDefault() const { return ui->chkDefault; }
QCheckBox *PartnerEntryDialog::chkForbid() const { return ui->chkForbid; }
QWidget *PartnerEntryDialog::pnlZone() const { return ui->pnlZone; }
DataGrid *PartnerEntryDialog::zoneGrid() const { return ui->zoneGrid; }

ListQuery *PartnerEntryDialog::zoneQuery() const { return TF_DataModule::instance()->query(zoneQueryName); }

void PartnerEntryDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

// A null name selects the first item. Any other name, even an empty one, selects its exact match,
// or no item (-1) when it is absent.
void PartnerEntryDialog::refillTypes(const QString &selectName)
{
    if (m_kind == Kind::Customer) {
        fillCodeComboBox(ui->comType, QStringLiteral("jxc_khtype"), QStringLiteral("kt_name"), QString(),
                         QStringLiteral("id"), QStringLiteral("kt_sn"));
    } else {
        fillCxComboBox(ui->comType, QStringLiteral("jxc_ghstype"), QStringLiteral("gt_name"), QString(),
                       QStringLiteral("1"), QStringLiteral("id"));
    }
    ui->comType->setCurrentIndex(selectName.isNull() ? 0 : ui->comType->findText(selectName, Qt::MatchExactly));
}

void PartnerEntryDialog::FormActivate()
{
    // Types are refilled on every show, so renames made in the type list appear here.
    refillTypes(QString());
    ui->pnlZone->hide();
    zoneQuery()->open(zoneSql);
    // Re-enabled on every show, because loadPartner disables the combo for the built-in customer.
    // Without this, a later showing would keep it disabled.
    ui->comType->setEnabled(true);
    if (m_modifying) {
        loadPartner();
    } else {
        // m_id is left as it was; only the modify path reads it, after loadPartner has set it.
        m_sn.clear();
        for (QLineEdit *e : {ui->tname, ui->tlxr, ui->ttele, ui->taddress, ui->tnote})
            e->clear();
        ui->chkDefault->setChecked(false);
        ui->chkForbid->setChecked(false);
        ui->tje->setValue(0);
    }
    ui->tname->setFocus();
}

void PartnerEntryDialog::loadPartner()
{
    const partners::Spec &s = partners::spec(m_kind);
    const bool kh = m_kind == Kind::Customer;
    // The partner is the one the list window made current before showing this dialog.
    m_sn = kh ? curKhSn : curGhsSn;
    const QString p = s.prefix;
    // The customer's type name comes through a left join, so a customer whose type row is missing
    // still loads, with no type selected.
    const RowSet rs = kh ? db::readRows(QStringLiteral("select a.*,b.kt_name as ktname from jxc_khxx a "
                                                       "left join jxc_khtype b on a.kt_sn=b.kt_sn where a.kh_sn=?"),
                                        {m_sn})
                         : db::readRows(QStringLiteral("select * from jxc_ghsxx where ghs_sn=?"), {m_sn});
    // Without a row, every field reads "", so the form comes up blank and m_id is 0.
    auto t = [&](const QString &c) { return rs.rowCount() ? rs.text(0, c) : QString(); };
    m_id = t(QStringLiteral("id")).toLongLong();
    ui->tname->setText(t(p + QStringLiteral("_name")));
    ui->tlxr->setText(t(p + QStringLiteral("_lxr")));
    ui->ttele->setText(t(p + QStringLiteral("_tele")));
    ui->taddress->setText(t(p + QStringLiteral("_address")));
    ui->tnote->setText(t(p + QStringLiteral("_note")));
    ui->tZone->setText(t(QStringLiteral("z_name")));
    ui->chkDefault->setChecked(textutil::strToBool(t(p + QStringLiteral("_default"))));
    ui->chkForbid->setChecked(textutil::strToBool(t(p + QStringLiteral("_forbid"))));
    ui->tje->setValue(getBalance(m_sn, p).toDouble());
    // The type is matched by name; no match leaves the combo with no selection (-1).
    ui->comType->setCurrentIndex(ui->comType->findText(t(kh ? QStringLiteral("ktname") : QStringLiteral("gt_name")),
                                                       Qt::MatchExactly));
    // The built-in customer keeps its type.
    if (kh)
        ui->comType->setEnabled(m_sn != QLatin1String(partners::builtInSn));
}

partners::Entry PartnerEntryDialog::entry() const
{
    partners::Entry e;
    e.name = ui->tname->text();
    e.lxr = ui->tlxr->text();
    e.tele = ui->ttele->text();
    e.address = ui->taddress->text();
    e.note = ui->tnote->text();
    e.zone = ui->tZone->text();
    e.isDefault = ui->chkDefault->isChecked();
    e.forbid = ui->chkForbid->isChecked();
    // With no type selected the index is -1, and typeName stays empty.
    const int i = ui->comType->currentIndex();
    e.typeSn = getComboCode(ui->comType, i);
    e.typeName = i < 0 ? QString() : ui->comType->itemText(i);
    return e;
}

void PartnerEntryDialog::btnOKClick()
{
    // An empty refusal means saved. Otherwise it is shown, and the dialog stays open with
    // everything typed.
    const QString refusal = m_modifying ? partners::modifyPartner(m_kind, m_id, m_sn, entry())
                                        : partners::addPartner(m_kind, entry());
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    // Only an add reopens the opener's query; a modify leaves it as it is.
    if (!m_modifying) {
        // The query the opener shows gets the new row.
        ListQuery *q = TF_DataModule::instance()->query(partners::spec(m_kind).queryName);
        if (q->isOpen())
            q->reopen();
        // Left in retValue as the hand-over string once a customer has been added.
        if (m_kind == Kind::Customer)
            retValue = QStringLiteral("xs9");
    }
    accept();
}

void PartnerEntryDialog::btnTypeClick()
{
    const bool kh = m_kind == Kind::Customer;
    QDialog *list = modules::window(kh ? QStringLiteral("TF_Khgl_Type") : QStringLiteral("TF_Ghsgl_Type"), this);
    if (!list)
        return;
    // A customer being modified gives "khgl_modi", which TF_Khgl_Type::btnOKClick matches to write
    // back into TF_Khgl_Modi. It is cleared once the list closes.
    callForm = (kh ? QStringLiteral("khgl_") : QStringLiteral("ghsgl_")) +
               (m_modifying ? QStringLiteral("modi") : QStringLiteral("add"));
    list->exec();
    callForm.clear();
}

void PartnerEntryDialog::btnZoneClick()
{
    ui->pnlZone->show();
    // The panel opens already filtered by whatever is in tZone.
    tZoneChange();
}

void PartnerEntryDialog::tZoneChange()
{
    ui->zoneGrid->setSearch(zones::searchColumns(), zones::searchKey(ui->tZone->text()));
    // When the filter leaves no current row but rows remain, the first row becomes current, so OK
    // or a double-click has a zone to take.
    if (ui->zoneGrid->currentRow() < 0 && ui->zoneGrid->rowCount() > 0)
        ui->zoneGrid->setCurrentRow(0);
}

void PartnerEntryDialog::btnZoneOKClick()
{
    if (ui->zoneGrid->rowCount() == 0 || ui->zoneGrid->currentRow() < 0)
        return;
    // Only the zone's name is copied into tZone.
    ui->tZone->setText(codelist::currentText(ui->zoneGrid, zoneQuery(), QStringLiteral("z_name")));
    ui->pnlZone->hide();
}

void PartnerEntryDialog::btnZoneAddClick()
{
    // The zone list may have added or renamed zones, so Q_Zone is reopened and the filter applied
    // again before the panel is used.
    masterdata::showZoneList(this);
    zoneQuery()->open(zoneSql);
    tZoneChange();
}

void PartnerEntryDialog::btnZoneExitClick() { ui->pnlZone->hide(); }

void PartnerEntryDialog::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_F5:
        // While the zone panel is up its buttons are what F5 and Esc mean: the zone is
        // picked (the partner is not saved with a half-typed zone), or the panel closes
        // (not the dialog with everything typed).
        if (ui->pnlZone->isVisible())
            btnZoneOKClick();
        else
            btnOKClick();
        return;
    case Qt::Key_Escape:
        if (ui->pnlZone->isVisible()) {
            btnZoneExitClick();
            return;
        }
        QDialog::keyPressEvent(e);
        return;
    // F8 adds a zone only while the panel is up; otherwise the key is swallowed.
    case Qt::Key_F8:
        if (ui->pnlZone->isVisible())
            btnZoneAddClick();
        return;
    // Enter moves to the next field instead of pressing a default button.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void PartnerEntryDialog::done(int r)
{
    // Closed on every accept or reject; FormActivate reopens it on the next show.
    zoneQuery()->close();
    QDialog::done(r);
}
