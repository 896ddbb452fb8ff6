/*
 * Component-line dialog. FormActivate shows the goods curGoodsSn and formats the quantity. In
 * "add" mode the quantity starts at 1; otherwise the stored quantity of m_line is read. The save
 * adds through goodssides::addComponent under the kit number retValue, or changes m_line's
 * quantity. A refusal keeps the dialog open; otherwise Q_Plxx is reopened when open.
 */
#include "masterdata/spxxgl_sele.h"
#include "ui_spxxgl_sele.h"

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "masterdata/goodsinfo.h"
#include "masterdata/goodssides.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"

TF_Spxxgl_Sele::TF_Spxxgl_Sele(QWidget *parent) : EntryDialog(parent), ui(new Ui::TF_Spxxgl_Sele)
{
    ui->setupUi(this);
    ui->tsl->setMaxInputLength(9);
    connect(ui->btnOK, &QPushButton::clicked, this, &TF_Spxxgl_Sele::btnOKClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Spxxgl_Sele::~TF_Spxxgl_Sele() { delete ui; }

CurrencyEdit *TF_Spxxgl_Sele::tsl() const { return ui->tsl; }
QLabel *TF_Spxxgl_Sele::gsn() const { return ui->gsn; }
QLabel *TF_Spxxgl_Sele::gname() const { return ui->gname; }

void TF_Spxxgl_Sele::FormActivate()
{
    showGoodsInfo(this, curGoodsSn);
    formats::setQtyEditFormat(ui->tsl, qtyDecimals);
    // The 9-character limit is applied again after the quantity format is set.
    ui->tsl->setMaxInputLength(9);
    if (seleMode == QLatin1String("add")) {
        setWindowTitle(QStringLiteral("添加配料"));
        ui->tsl->setValue(1);
    } else {
        setWindowTitle(QStringLiteral("修改配料"));
        // The quantity is read from the database by line id rather than taken from the grid. If
        // the line is gone, the null value reads as 0.
        ui->tsl->setValue(
            db::getSqlValue(QStringLiteral("select pl_sl from jxc_plxx where id=?"), {m_line.id}).toDouble());
    }
    ui->tsl->setFocus();
    ui->tsl->selectAll();
}

void TF_Spxxgl_Sele::btnOKClick()
{
    // The goods number comes from the gsn label filled at activation.
    const double qty = ui->tsl->value();
    const QString refusal = seleMode == QLatin1String("add")
                                ? goodssides::addComponent(retValue, ui->gsn->text(), qty, curAdmin)
                                : goodssides::setComponentQty(m_line, qty);
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    ListQuery *q = TF_DataModule::instance()->query(QStringLiteral("Q_Plxx"));
    // Q_Plxx is reopened only when open, so a grid not currently showing is not opened here.
    if (q->isOpen())
        q->reopen();
    accept();
}
