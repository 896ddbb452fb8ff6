/*
 * The customer quote window: for the customer curKhSn it lists quotes in one grid, offers a goods
 * picker panel for adding, and hands both adding and changing to the entry dialog TF_Khbj_Sele,
 * which saves through quotes::addQuote or quotes::modifyQuote. The two dialogs share seleMode
 * ("add" or "modi"), curGoodsSn and curKhSn, so those must be set before the entry dialog is
 * shown. After the entry dialog closes, the quote list is reopened and a row is chosen again.
 */
#include "masterdata/khbj.h"
#include "ui_khbj.h"
#include "ui_khbjsele.h"

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "masterdata/codelist.h"
#include "masterdata/goodsinfo.h"
#include "masterdata/quotes.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"

#include <QKeyEvent>

TF_Khbj::TF_Khbj(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Khbj)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    DataGrid *g = ui->cxGrid1;
    g->setDataSet(quotes());
    g->addColumn("g_sn", "商品编号", 100);
    g->addColumn("g_name", "商品名称", 180);
    g->addColumn("dw_name", "单位", 50);
    g->addColumn("gg_name", "规格型号", 100);
    g->addColumn("kb_dj", "报价", 80);
    g->addColumn("kb_note", "备注", 140);
    g->addColumn("kb_date", "报价日期", 90);
    // The hidden columns keep each quote's id in the grid, which modify and delete read through
    // currentText.
    for (const char *h : {"id", "kh_sn", "a_name"})
        g->addColumn(h, h).setVisible(false);
    g->applyColumns();

    DataGrid *gg = ui->cxGridGoods;
    gg->setDataSet(goods());
    gg->addColumn("g_sn", "商品编号", 100);
    gg->addColumn("g_name", "商品名称", 180);
    gg->addColumn("dw_name", "单位", 50);
    gg->addColumn("gg_name", "规格型号", 100);
    gg->addColumn("g_jj", "商品进价", 80);
    gg->addColumn("g_pjjj", "平均进价", 80);
    gg->addColumn("g_sj", "商品售价", 80);
    for (const char *h : {"g_jm", "color_name", "id"})
        gg->addColumn(h, h).setVisible(false);
    gg->applyColumns();
    gg->setFooterVisible(false);

    // Both add buttons only open the goods panel. A double-click picks a goods row or opens the
    // quote for changing, the same as the matching buttons.
    connect(ui->btnAdd, &QPushButton::clicked, this, &TF_Khbj::btnAddClick);
    connect(ui->btnSele1, &QPushButton::clicked, this, &TF_Khbj::btnAddClick);
    connect(ui->btnGoodsOK, &QPushButton::clicked, this, &TF_Khbj::btnGoodsOKClick);
    connect(gg, &DataGrid::rowDoubleClicked, this, &TF_Khbj::btnGoodsOKClick);
    connect(ui->btnGoodsExit, &QPushButton::clicked, ui->RzPanel_Goods, &QWidget::hide);
    connect(ui->btnModi, &QPushButton::clicked, this, &TF_Khbj::btnModiClick);
    connect(g, &DataGrid::rowDoubleClicked, this, &TF_Khbj::btnModiClick);
    connect(ui->btnDel, &QPushButton::clicked, this, &TF_Khbj::btnDelClick);
    connect(ui->btnExport, &QPushButton::clicked, this, &TF_Khbj::btnExportClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->tname1, &QLineEdit::textChanged, this, &TF_Khbj::tname1Change);
}

TF_Khbj::~TF_Khbj() { delete ui; }

DataGrid *TF_Khbj::grid() const { return ui->cxGrid1; }
DataGrid *TF_Khbj::goodsGrid() const { return ui->cxGridGoods; }
QWidget *TF_Khbj::goodsPanel() const { return ui->RzPanel_Goods; }
QLineEdit *TF_Khbj::tname1() const { return ui->tname1; }
ListQuery *TF_Khbj::quotes() const { return TF_DataModule::instance()->query(QStringLiteral("Q_Khbj")); }
ListQuery *TF_Khbj::goods() const { return TF_DataModule::instance()->query(QStringLiteral("Q_Goods1")); }
QString TF_Khbj::currentText(const QString &field) const { return codelist::currentText(ui->cxGrid1, quotes(), field); }

void TF_Khbj::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

// Runs on every show: the panel is hidden, quotes are reloaded for the current customer, and
// m_goodsOpen is reset so the goods list is read again at the next add.
void TF_Khbj::FormActivate()
{
    ui->RzPanel_Goods->hide();
    reopenQuotes(0);
    m_goodsOpen = false;
    DataGrid *gg = ui->cxGridGoods;
    formats::setMoneyColumnFormat(*ui->cxGrid1->column("kb_dj"), amountDecimals);
    for (const char *c : {"g_jj", "g_pjjj", "g_sj"})
        formats::setMoneyColumnFormat(*gg->column(c), amountDecimals);
    // Cost prices stay hidden from an operator without the right to see them.
    gg->column("g_jj")->setVisible(showCostPrice);
    gg->column("g_pjjj")->setVisible(showCostPrice);
    ui->cxGrid1->applyColumns();
    gg->applyColumns();
}

// The filter key is trimmed and upper-cased. If filtering leaves no current row while rows remain,
// the first row is made current so the pick button has a row.
void TF_Khbj::tname1Change()
{
    const QString key = ui->tname1->text().trimmed().toUpper();
    QStringList columns;
    for (const char *c : quotes::goodsSearchColumns)
        columns << QString::fromLatin1(c);
    ui->cxGridGoods->setSearch(columns, key);
    if (ui->cxGridGoods->currentRow() < 0 && ui->cxGridGoods->rowCount() > 0)
        ui->cxGridGoods->setCurrentRow(0);
}

void TF_Khbj::btnAddClick()
{
    openGoodsOnce();
    ui->RzPanel_Goods->show();
}

// Opens the goods query only once per activation, so repeated adds or picks do not reload it.
void TF_Khbj::openGoodsOnce()
{
    if (m_goodsOpen)
        return;
    m_goodsOpen = true;
    goods()->open(quotes::goodsSql());
    if (ui->cxGridGoods->rowCount() > 0)
        ui->cxGridGoods->setCurrentRow(0);
}

// Nothing happens if the module lookup gives no TF_Khbj_Sele. In "modi" mode the current quote is
// passed in before exec because the dialog reads it when shown. The id is also taken before exec
// because reopening replaces the grid's data. The list is reopened whether the dialog was accepted
// or cancelled.
void TF_Khbj::openEntry()
{
    auto *sele = qobject_cast<TF_Khbj_Sele *>(modules::window(QStringLiteral("TF_Khbj_Sele"), this));
    if (!sele)
        return;
    if (seleMode == QLatin1String("modi"))
        sele->setQuote(currentText(QStringLiteral("id")).toLongLong(), currentText(QStringLiteral("kb_dj")).toDouble(),
                       currentText(QStringLiteral("kb_note")));
    const qint64 id = currentText(QStringLiteral("id")).toLongLong();
    sele->exec();
    reopenQuotes(seleMode == QLatin1String("modi") ? id : 0);
}

// The current row is noted before reopening (at least 0). A non-zero id selects the last row
// carrying it. Otherwise, or if that id is gone, the old row position is kept but clamped to the
// last row: with row 5 current and 5 rows left, row 4 is selected. An empty list selects nothing.
void TF_Khbj::reopenQuotes(qint64 id)
{
    const int fallback = qMax(0, ui->cxGrid1->currentRow());
    quotes()->open(quotes::listSql(), {curKhSn});
    int row = -1;
    for (int r = 0; id > 0 && r < ui->cxGrid1->rowCount(); ++r)
        if (ui->cxGrid1->text(r, QStringLiteral("id")).toLongLong() == id)
            row = r;
    if (row < 0 && ui->cxGrid1->rowCount() > 0)
        row = qMin(fallback, ui->cxGrid1->rowCount() - 1);
    if (row >= 0)
        ui->cxGrid1->setCurrentRow(row);
}

// Returns silently with no goods row. curGoodsSn must be set before openEntry, since the entry
// dialog shows that goods item and prices it.
void TF_Khbj::btnGoodsOKClick()
{
    openGoodsOnce();
    DataGrid *gg = ui->cxGridGoods;
    if (gg->rowCount() == 0 || gg->currentRow() < 0)
        return;
    curGoodsSn = codelist::currentText(gg, goods(), QStringLiteral("g_sn"));
    ui->RzPanel_Goods->hide();
    seleMode = QStringLiteral("add");
    openEntry();
}

// The goods number comes from the chosen quote, so the entry dialog shows that quote's goods item.
void TF_Khbj::btnModiClick()
{
    if (ui->cxGrid1->rowCount() == 0 || ui->cxGrid1->currentRow() < 0)
        return;
    curGoodsSn = currentText(QStringLiteral("g_sn"));
    ui->RzPanel_Goods->hide();
    seleMode = QStringLiteral("modi");
    openEntry();
}

void TF_Khbj::btnDelClick()
{
    if (ui->cxGrid1->rowCount() == 0 || ui->cxGrid1->currentRow() < 0)
        return;
    if (!msg::askYesNo(QStringLiteral("您确定要删除当前客户报价吗！"), this))
        return;
    // An empty refusal means the quote was deleted; any other text is shown. Either way the list
    // is reopened near the same position.
    if (const QString refusal = quotes::deleteQuote(currentText(QStringLiteral("id")).toLongLong(), curKhSn,
                                                    currentText(QStringLiteral("g_sn")));
        !refusal.isEmpty())
        msg::showInfo(refusal, this);
    reopenQuotes(0);
}

void TF_Khbj::btnExportClick() { gridexport::exportGrid(ui->cxGrid1, this); }

TF_Khbj_Sele::TF_Khbj_Sele(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Khbj_Sele)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    connect(ui->btnOK, &QPushButton::clicked, this, &TF_Khbj_Sele::btnOKClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Khbj_Sele::~TF_Khbj_Sele() { delete ui; }

CurrencyEdit *TF_Khbj_Sele::tbj() const { return ui->tbj; }
QLineEdit *TF_Khbj_Sele::tnote() const { return ui->tnote; }

// These values are only used in "modi" mode, when FormActivate fills the fields from them.
void TF_Khbj_Sele::setQuote(qint64 id, double price, const QString &note)
{
    m_id = id;
    m_price = price;
    m_note = note;
}

void TF_Khbj_Sele::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

// "add" starts from quotes::startPrice for the goods item and an empty note; any other mode shows
// the values stored by setQuote.
void TF_Khbj_Sele::FormActivate()
{
    showGoodsInfo(this, curGoodsSn);
    formats::setMoneyEditFormat(ui->tbj, amountDecimals);
    if (seleMode == QLatin1String("add")) {
        setWindowTitle(QStringLiteral("添加报价"));
        ui->tbj->setValue(quotes::startPrice(curGoodsSn));
        ui->tnote->clear();
    } else {
        setWindowTitle(QStringLiteral("修改报价"));
        ui->tbj->setValue(m_price);
        ui->tnote->setText(m_note);
    }
    ui->tbj->setFocus();
}

void TF_Khbj_Sele::btnOKClick()
{
    const double price = ui->tbj->value();
    const QString refusal = seleMode == QLatin1String("add")
                                ? quotes::addQuote(curKhSn, curGoodsSn, price, ui->tnote->text())
                                : quotes::modifyQuote(m_id, curKhSn, curGoodsSn, price, ui->tnote->text());
    // On a refusal the dialog stays open so the operator can correct the price or note.
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    accept();
}

// F5 saves, the same as the OK button; other keys keep the dialog's usual handling.
void TF_Khbj_Sele::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F5) {
        btnOKClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
