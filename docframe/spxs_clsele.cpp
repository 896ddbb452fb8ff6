/*
 * Lets the operator pick one kit goods and a quantity. On each showing, FormActivate resets the
 * labels and the quantity to 1, picks the price or cost column by seleMode, reloads the enabled
 * kits (g_jy=0, g_tssp<>0) into the upper grid and reapplies the search. Moving to a kit's row
 * makes setPlxx fill the number and name labels and load that kit's parts into the lower grid. OK
 * checks the kit's stock and the quantity, then sets retValue to "ok" and accepts. done closes
 * both queries on every way out.
 */
#include "docframe/spxs_clsele.h"
#include "ui_spxs_clsele.h"

#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "core/text/formats.h"
#include "core/text/textutil.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"

#include <QKeyEvent>
#include <QTableView>

// Pointer to the live dialog: the constructor sets it, and the destructor clears it only while it
// still points at this instance, so a newer dialog keeps its pointer.
TF_Spxs_Clsele *F_Spxs_Clsele = nullptr;

TF_Spxs_Clsele::TF_Spxs_Clsele(QWidget *parent)
    : QDialog(parent), ui(new Ui::TF_Spxs_Clsele), m_kits(TF_DataModule::instance()->query(QStringLiteral("Q_Goods3"))),
      m_parts(TF_DataModule::instance()->query(QStringLiteral("Q_Plxx")))
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("TF_Spxs_Clsele"));
    F_Spxs_Clsele = this;
    // The quantity shows two decimals and takes at most 9 typed characters.
    ui->tsl->setDisplayFormat(QStringLiteral("0.00;-0.00"));
    ui->tsl->setMaxInputLength(9);

    DataGrid *g = ui->cxGrid;
    g->setDataSet(m_kits);
    g->setHeaderFiltersEnabled(false);
    g->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90);
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 160);
    g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 45);
    g->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 80);
    g->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 50);
    g->addColumn(QStringLiteral("g_sj"), QStringLiteral("预设售价"), 75);
    g->addColumn(QStringLiteral("g_pjjj"), QStringLiteral("成本价"), 75);
    g->addColumn(QStringLiteral("kc_sl"), QStringLiteral("库存数"), 70);
    // These columns are hidden but stay in the grid. g_jm is one of the fields the search in
    // tkeyChange matches.
    for (const char *h : {"id", "g_jm", "g_sptm", "gc_sn", "g_kc"})
        g->addColumn(QString::fromLatin1(h), QString::fromLatin1(h)).setVisible(false);
    g->setCountCaption(QStringLiteral("记录数："));
    g->setCountPlace(DataGrid::CountPlace::NextColumn);
    g->applyColumns();

    DataGrid *c = ui->cxGrid1;
    c->setDataSet(m_parts);
    c->setHeaderFiltersEnabled(false);
    c->addColumn(QStringLiteral("pl_gsn"), QStringLiteral("配料编号"), 90);
    c->addColumn(QStringLiteral("g_name"), QStringLiteral("配料名称"), 160);
    c->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 45);
    c->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 80);
    // The parts grid totals both the part quantities and their stock.
    c->addColumn(QStringLiteral("pl_sl"), QStringLiteral("数量"), 70).summary().setKind(GridSummary::Kind::Sum);
    c->addColumn(QStringLiteral("g_kc"), QStringLiteral("当前库存"), 70).summary().setKind(GridSummary::Kind::Sum);
    c->setCountCaption(QStringLiteral("记录数："));
    c->setCountPlace(DataGrid::CountPlace::NextColumn);
    c->applyColumns();

    connect(ui->tkey, &QLineEdit::textChanged, this, &TF_Spxs_Clsele::tkeyChange);
    // A row change reloads the parts for the new kit, and a double-click confirms like OK.
    connect(g, &DataGrid::currentRowChanged, this, &TF_Spxs_Clsele::setPlxx);
    connect(g, &DataGrid::rowDoubleClicked, this, &TF_Spxs_Clsele::btnOKClick);
    connect(ui->btnOK, &QPushButton::clicked, this, &TF_Spxs_Clsele::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TF_Spxs_Clsele::btnCancelClick);
}

TF_Spxs_Clsele::~TF_Spxs_Clsele()
{
    delete ui;
    if (F_Spxs_Clsele == this)
        F_Spxs_Clsele = nullptr;
}

QLabel *TF_Spxs_Clsele::gsn() const { return ui->gsn; }
QLabel *TF_Spxs_Clsele::gname() const { return ui->gname; }
CurrencyEdit *TF_Spxs_Clsele::tsl() const { return ui->tsl; }
QLineEdit *TF_Spxs_Clsele::tkey() const { return ui->tkey; }
DataGrid *TF_Spxs_Clsele::cxGrid() const { return ui->cxGrid; }
DataGrid *TF_Spxs_Clsele::cxGrid1() const { return ui->cxGrid1; }
QPushButton *TF_Spxs_Clsele::btnOK() const { return ui->btnOK; }
QPushButton *TF_Spxs_Clsele::btnCancel() const { return ui->btnCancel; }

void TF_Spxs_Clsele::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Spxs_Clsele::FormActivate()
{
    ui->gsn->clear();
    ui->gname->clear();
    ui->tsl->setValue(1);
    // The department issue shows what a kit costs, the sale what it sells for.
    DataGrid *g = ui->cxGrid;
    const bool issue = seleMode == QLatin1String("bmly");
    g->column(QStringLiteral("g_sj"))->setVisible(!issue);
    g->column(QStringLiteral("g_pjjj"))->setVisible(issue);
    formats::setMoneyColumnFormat(*g->column(QStringLiteral("g_sj")), amountDecimals);
    formats::setMoneyColumnFormat(*g->column(QStringLiteral("g_pjjj")), amountDecimals);
    formats::setQtyColumnFormat(*g->column(QStringLiteral("kc_sl")), qtyDecimals);
    // The visibility and format changes above take effect only once applyColumns runs.
    g->applyColumns();
    DataGrid *c = ui->cxGrid1;
    for (const char *f : {"pl_sl", "g_kc"}) {
        GridColumn *col = c->column(QString::fromLatin1(f));
        formats::setQtyColumnFormat(*col, qtyDecimals);
        formats::setQtySummaryFormat(col->summary(), qtyDecimals);
    }
    c->applyColumns();

    // Closing the parts first leaves the lower grid empty when the kit list loads with no rows,
    // because setPlxx then returns without opening it.
    m_parts->close();
    // kc_sl is g_kc under another name, so the stock check in btnOKClick reads the kit's own
    // stock. Kits come out by g_xspl, highest first.
    m_kits->open(QStringLiteral("select *,g_kc as kc_sl from jxc_goods where g_jy=0 and g_tssp<>0  order by g_xspl desc"));
    // The search of the previous opening stays on the reloaded list.
    tkeyChange();
    // Moving onto the first row shows its parts (the grid's row change); they are read
    // here only when the list did not move.
    if (g->rowCount() == 0 || !g->setCurrentRow(0))
        setPlxx();
}

void TF_Spxs_Clsele::setPlxx()
{
    DataGrid *g = ui->cxGrid;
    const int r = g->currentRow();
    // With no rows or no current row, the labels stay cleared and the parts stay as they were.
    if (g->rowCount() == 0 || r < 0)
        return;
    const RowSet &rows = m_kits->rows();
    ui->gsn->setText(rows.text(r, QStringLiteral("g_sn")));
    ui->gname->setText(rows.text(r, QStringLiteral("g_name")));
    // Parts are the kit's jxc_plxx rows in id order, joined to jxc_goods on the part's number to
    // get its name, unit, model and stock. The bound value is the kit number just put into the
    // label.
    m_parts->open(QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.g_kc from jxc_plxx a,jxc_goods b "
                                 "where a.pl_gsn=b.g_sn and a.g_sn=? order by a.id"),
                  {ui->gsn->text()});
}

void TF_Spxs_Clsele::tkeyChange()
{
    DataGrid *g = ui->cxGrid;
    // The filter is cleared first so each key is searched against the whole loaded list.
    g->clearFilter();
    g->setSearch({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"), QStringLiteral("gg_name")},
                 ui->tkey->text().trimmed());
}

void TF_Spxs_Clsele::btnOKClick()
{
    DataGrid *g = ui->cxGrid;
    // With no rows, r is -1 and the stock counts as 0.
    const int r = g->rowCount() > 0 ? g->currentRow() : -1;
    const double stock = r < 0 ? 0 : m_kits->rows().number(r, QStringLiteral("kc_sl"));
    // For example, a kit with kc_sl 0 or -2 is refused unless stockMayGoNegative() allows it. The
    // quantity is not compared with the stock, so a quantity of 3 on a stock of 1 passes.
    if (stock <= 0 && !stockMayGoNegative()) {
        msg::showInfo(QStringLiteral("库存为零不能销售！"), this);
        return;
    }
    if (ui->tsl->value() <= 0) {
        msg::showInfo(QStringLiteral("数量不能为0或负数，重新输入！"), this);
        ui->tsl->setFocus();
        return;
    }
    // retValue is set only on this accepting path.
    retValue = QStringLiteral("ok");
    accept();
}

void TF_Spxs_Clsele::btnCancelClick() { reject(); }

void TF_Spxs_Clsele::done(int r)
{
    // Accept, reject, Esc and Cancel all end here, so both queries are closed whatever the result.
    m_kits->close();
    m_parts->close();
    QDialog::done(r);
}

void TF_Spxs_Clsele::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_F5:
        btnOKClick();
        return;
    // Esc goes through btnCancelClick, which calls reject and so done.
    case Qt::Key_Escape:
        btnCancelClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter confirms nothing: F5 or a double-click does.
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}
