/*
 * Adds or edits one auxiliary unit of a goods: a dictionary unit name, a barcode, a conversion
 * factor and seven prices. FormActivate must run first: it turns seleMode into the mode and
 * fetches the owning goods. In a modify mode it loads the owner's unit row; otherwise it sets the
 * defaults. btnOKClick hands the typed unit to goodssides::saveUnit, which either refuses with a
 * message or stores it, after which the Q_GoodsDw query is refreshed and the dialog accepted.
 */
#include "masterdata/spxxgl_dw.h"
#include "ui_spxxgl_dw.h"

#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "masterdata/dictionaries.h"
#include "masterdata/openers.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "platform/widgets/currencyedit.h"

using goodssides::Mode;

namespace {
const QString unitCallForm = QStringLiteral("spxxgl_dw");
}

TF_Spxxgl_Dw::TF_Spxxgl_Dw(QWidget *parent) : EntryDialog(parent), ui(new Ui::TF_Spxxgl_Dw)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    ui->g_zhxs->setDecimals(2);
    ui->g_zhxs->setMaxInputLength(9);
    ui->g_zhxs->setDisplayFormat(QStringLiteral("0.00;-0.00"));
    // Indexes 0 to 6 cover g_jj, g_sj and g_sj1 to g_sj5; price() returns nullptr for any other
    // index, so these loops must stay at 7.
    for (int i = 0; i < 7; ++i)
        price(i)->setMaxInputLength(9);
    connect(ui->g_zhxs, &CurrencyEdit::valueChanged, this, &TF_Spxxgl_Dw::zhxsChange);
    connect(ui->ComDw, &QComboBox::activated, this, &TF_Spxxgl_Dw::comDwSelect);
    connect(ui->btnSave, &QPushButton::clicked, this, &TF_Spxxgl_Dw::btnOKClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Spxxgl_Dw::~TF_Spxxgl_Dw() { delete ui; }

QComboBox *TF_Spxxgl_Dw::comDw() const { return ui->ComDw; }
CurrencyEdit *TF_Spxxgl_Dw::zhxs() const { return ui->g_zhxs; }
QLineEdit *TF_Spxxgl_Dw::sptm() const { return ui->g_sptm; }

CurrencyEdit *TF_Spxxgl_Dw::price(int i) const
{
    CurrencyEdit *const edits[] = {ui->g_jj, ui->g_sj, ui->g_sj1, ui->g_sj2, ui->g_sj3, ui->g_sj4, ui->g_sj5};
    return i >= 0 && i < 7 ? edits[i] : nullptr;
}

void TF_Spxxgl_Dw::FormActivate()
{
    callForm = unitCallForm;
    dictionaries::fillCombo(dictionaries::Kind::Unit, ui->ComDw);
    ui->ComDw->setCurrentIndex(-1);
    m_mode = goodssides::modeOf(seleMode);
    m_owner = goodssides::owner(m_mode);
    m_id = 0;
    {
        // Blocking the factor edit keeps zhxsChange from overwriting the loaded or zeroed prices
        // while the factor is set.
        const QSignalBlocker block(ui->g_zhxs);
        if (goodssides::isModify(m_mode)) {
            m_id = m_owner.unitRowId;
            // True reads the editing copies' row (Modify); false reads the stored goods' row
            // (Modify2).
            const goodssides::Unit u = goodssides::readUnit(m_mode == Mode::Modify, m_id);
            ui->g_sptm->setText(u.barcode);
            ui->g_zhxs->setValue(u.factor);
            for (int i = 0; i < 7; ++i)
                price(i)->setValue(u.prices[size_t(i)]);
            // A name no longer in the dictionary gives -1, leaving no unit selected.
            ui->ComDw->setCurrentIndex(ui->ComDw->findText(u.name, Qt::MatchExactly));
        } else {
            ui->g_zhxs->setValue(1);
            ui->g_sptm->clear();
            for (int i = 0; i < 7; ++i)
                price(i)->setValue(0);
        }
    }
    for (int i = 0; i < 7; ++i)
        formats::setMoneyEditFormat(price(i), amountDecimals);
    ui->ComDw->setFocus();
}

void TF_Spxxgl_Dw::zhxsChange()
{
    // Only a unit added to a goods being entered takes its prices from the goods'.
    if (m_mode != Mode::Add)
        return;
    // Each price is the goods' price times the factor, e.g. factor 12 on a selling price of 2.50
    // gives 30.00.
    const double factor = ui->g_zhxs->value();
    for (int i = 0; i < 7; ++i)
        price(i)->setValue(factor * m_owner.prices[size_t(i)]);
}

void TF_Spxxgl_Dw::comDwSelect(int index)
{
    if (ui->ComDw->count() == 0) {
        msg::showInfo(QStringLiteral("请添加商品单位！"), this);
        return;
    }
    // Only the combo's dictionary item opens the unit list; afterwards the combo is refilled and
    // left unselected.
    if (ui->ComDw->itemText(index) != dictionaries::spec(dictionaries::Kind::Unit).comboItem)
        return;
    masterdata::openDictionaryList(dictionaries::Kind::Unit, ui->ComDw, unitCallForm, this);
    callForm = unitCallForm;
    dictionaries::fillCombo(dictionaries::Kind::Unit, ui->ComDw);
    ui->ComDw->setCurrentIndex(-1);
}

void TF_Spxxgl_Dw::btnOKClick()
{
    goodssides::Unit u;
    // With nothing selected the name is empty, and saveUnit decides whether that is refused.
    u.name = ui->ComDw->currentIndex() < 0 ? QString() : ui->ComDw->currentText();
    u.barcode = ui->g_sptm->text();
    u.factor = ui->g_zhxs->value();
    for (int i = 0; i < 7; ++i)
        u.prices[size_t(i)] = price(i)->value();
    const QString refusal = goodssides::saveUnit(m_mode, u, m_owner, m_id, curAdmin);
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    ListQuery *q = TF_DataModule::instance()->query(QStringLiteral("Q_GoodsDw"));
    // Only an open query is reopened, so a visible unit grid lists the saved row.
    if (q->isOpen())
        q->reopen();
    accept();
}
