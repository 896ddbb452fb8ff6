/*
 * Implements a dialog for entering or editing one document line: price, quantity, amount, unit and
 * note, with a history of the goods' recent lines. A Kind sets the captions, the history columns,
 * the row modes and whether the dialog is a stock count. Each time the dialog is shown,
 * FormActivate loads the goods. If the mode is one of the Kind's row modes, it prefills an
 * existing row; otherwise it sets up a new line. The price, quantity and amount handlers keep the
 * amount equal to quantity × price, and m_recalc stops them from feeding back into each other. OK
 * checks the line, completes it and writes it through writeLine. When the dialog was opened on a
 * pending page's line, that write goes through pendingedit.
 */
#include "docframe/linedialogbase.h"

#include "ui_linedialogbase.h"

#include "core/posting/pendingedit.h"

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/lookups.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "core/text/textutil.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "platform/widgets/currencyedit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QScopeGuard>
#include <algorithm>
#include <QScopedValueRollback>

namespace linedialog {

// The row id the opener hands to the next opening, or -1 for none. FormActivate resets it after
// every opening.
qint64 curLineId = -1;

// Searches every visible top-level window for a visible grid whose data set is named list and has
// a current row. Returns the first such row's id. Rows with an empty id are skipped, and -1 is
// returned when none is found.
qint64 currentRowId(const QString &list)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (const DataGrid *g : top->findChildren<DataGrid *>()) {
            const DataSet *ds = g->dataSet();
            if (!ds || ds->name() != list || !g->isVisible() || g->currentRow() < 0)
                continue;
            const QString id = ds->rows().text(g->currentRow(), QStringLiteral("id"));
            if (!id.isEmpty())
                return id.toLongLong();
        }
    }
    return -1;
}

} // namespace linedialog

LineDialog::LineDialog(const linedialog::Kind &kind, QWidget *parent)
    : QDialog(parent), ui(new Ui::LineDialog), m_kind(kind)
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    setWindowTitle(kind.caption);
    ui->ltgpjjj->setText(kind.priceCaption);
    // The quantity edit starts at 1 and keeps its value from one use to the next.
    ui->tsl->setValue(1);
    ui->tsl->installEventFilter(this);

    DataGrid *g = ui->cxGrid;
    // Without a history query, m_history stays null. Every later use of the history checks for
    // that.
    if (kind.historyQuery.isEmpty()) {
        m_history = nullptr;
        g->hide();
    } else {
        m_history = TF_DataModule::instance()->query(kind.historyQuery);
        g->setDataSet(m_history);
    }
    if (kind.counts())
        applyCountLayout();
    else if (m_history) {
        g->addColumn(kind.historyDate, kind.historyDateCaption, 80);
        g->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 110);
        g->addColumn(kind.historyPrice, kind.historyPriceCaption, 70);
        g->addColumn(kind.historyQty, QStringLiteral("数量"), 60).summary().setKind(GridSummary::Kind::Sum);
        g->addColumn(kind.historyAmount, QStringLiteral("总金额"), 80);
        // These columns are added to the grid but kept hidden.
        for (const QString &h : kind.historyHidden)
            g->addColumn(h, h).setVisible(false);
        g->applyColumns();
        g->setHeaderFiltersEnabled(false);
    }

    connect(ui->btnOK, &QPushButton::clicked, this, &LineDialog::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &LineDialog::reject);
    connect(ui->comDw, &QComboBox::activated, this, &LineDialog::comDwChange);
    // The rules run on each typed character, as on a finished value or one the dialog puts in.
    for (CurrencyEdit *e : {ui->tgpjjj, ui->tsl, ui->tzje}) {
        // One handler per edit: the price runs priceChange, the quantity qtyChange, and the amount
        // amountChange.
        void (LineDialog::*rule)() = e == ui->tgpjjj ? &LineDialog::priceChange
                                   : e == ui->tsl    ? &LineDialog::qtyChange
                                                     : &LineDialog::amountChange;
        connect(e, &CurrencyEdit::valueChanged, this, rule);
        connect(e, &QLineEdit::textEdited, this, rule);
    }
    // A pasted minus goes the way of a typed one.
    connect(ui->tsl, &QLineEdit::textEdited, this, [this](const QString &t) {
        // Every minus is removed, not just the first one. qtyChange is called directly afterwards
        // so the amount follows the cleaned text.
        if (t.contains(QLatin1Char('-')) && !negativeQuantity() && !m_kind.counts()) {
            QString plain = t;
            ui->tsl->setText(plain.remove(QLatin1Char('-')));
            qtyChange();
        }
    });
}

LineDialog::~LineDialog() { delete ui; }

void LineDialog::applyCountLayout()
{
    // Only the goods, its stock and the count: the rest of the line dialog stays hidden.
    for (QWidget *w : {static_cast<QWidget *>(ui->ltgpjjj), static_cast<QWidget *>(ui->tgpjjj),
                       static_cast<QWidget *>(ui->ltzje), static_cast<QWidget *>(ui->tzje),
                       static_cast<QWidget *>(ui->lDw), static_cast<QWidget *>(ui->comDw),
                       static_cast<QWidget *>(ui->lNote), static_cast<QWidget *>(ui->tnote),
                       static_cast<QWidget *>(ui->cxGrid)})
        w->hide();
    // Without a qtyCaption of its own, the count keeps the form's quantity caption.
    if (!m_kind.qtyCaption.isEmpty())
        ui->ltsl->setText(m_kind.qtyCaption);
    // With most inputs hidden, the dialog narrows to half its width plus 80.
    resize(width() / 2 + 80, height());
}

QLabel *LineDialog::gsn() const { return ui->gsn; }
QLabel *LineDialog::gname() const { return ui->gname; }
QLabel *LineDialog::ggname() const { return ui->ggname; }
QLabel *LineDialog::dwname() const { return ui->dwname; }
QLabel *LineDialog::colorname() const { return ui->colorname; }
QLabel *LineDialog::gbz() const { return ui->gbz; }
QLabel *LineDialog::gsccs() const { return ui->gsccs; }
QLabel *LineDialog::gkc() const { return ui->gkc; }
CurrencyEdit *LineDialog::tgpjjj() const { return ui->tgpjjj; }
CurrencyEdit *LineDialog::tsl() const { return ui->tsl; }
CurrencyEdit *LineDialog::tzje() const { return ui->tzje; }
QLineEdit *LineDialog::tnote() const { return ui->tnote; }
QComboBox *LineDialog::comDw() const { return ui->comDw; }
QLabel *LineDialog::lDw() const { return ui->lDw; }
QLabel *LineDialog::lNote() const { return ui->lNote; }
DataGrid *LineDialog::historyGrid() const { return ui->cxGrid; }
QPushButton *LineDialog::btnOK() const { return ui->btnOK; }
QPushButton *LineDialog::btnCancel() const { return ui->btnCancel; }

void LineDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void LineDialog::FormActivate()
{
    // Clears a unit flag that an earlier opening may have left behind. m_opening keeps
    // amountChange from rewriting the price while the values are loaded.
    m_unitChange = false;
    m_opening = true;
    // The mode is read once here. It picks the row mode, and writeLine later receives it.
    m_mode = seleMode;
    m_goodsSn = goodsOf(curGoodsSn);
    beginActivate();

    ui->tzje->setValue(0);
    const RowSet g = db::readRows(
        QStringLiteral("select g_sn,g_name,gg_name,dw_name,color_name,g_sccs,g_kc,g_bz from jxc_goods where g_sn=?"),
        {m_goodsSn});
    // Every label shows empty text when the goods row is not found.
    const auto field = [&g](const char *name) {
        return g.rowCount() > 0 ? g.text(0, QString::fromLatin1(name)) : QString();
    };
    ui->gsn->setText(field("g_sn"));
    ui->gname->setText(field("g_name"));
    ui->ggname->setText(field("gg_name"));
    ui->dwname->setText(field("dw_name"));
    ui->colorname->setText(field("color_name"));
    ui->gsccs->setText(field("g_sccs"));
    ui->gkc->setText(field("g_kc"));
    ui->gbz->setText(field("g_bz"));

    ui->tgpjjj->setValue(openingPrice(m_goodsSn));
    fillGoodsUnits(ui->comDw, m_goodsSn);
    ui->tnote->clear();

    if (m_history && !m_kind.counts()) {
        const linedialog::Sql h = historySql(m_goodsSn);
        m_history->open(h.text, h.params);
    }

    m_rowId = -1;
    // The row named by the opener serves this opening only.
    const auto clearRowHandOver = qScopeGuard([] { linedialog::curLineId = -1; });
    const auto rm = std::find_if(m_kind.rowModes.cbegin(), m_kind.rowModes.cend(),
                                 [this](const linedialog::Kind::RowMode &r) { return r.mode == m_mode; });
    if (rm != m_kind.rowModes.cend()) {
        // A row handed over by the opener takes precedence over the row under the list grid's
        // cursor.
        m_rowId = linedialog::curLineId >= 0 ? linedialog::curLineId : linedialog::currentRowId(rm->list);
        prefillRow(*rm, m_rowId);
        rowFilled(*rm, m_rowId);
    } else {
        // A new line: the base unit, the opening price, the quantity as last used (a new
        // count starts at the stock, a new sale line at 1).
        ui->comDw->setCurrentIndex(0);
        // The count opens at the goods' stock, or at 0 when the goods row is missing.
        if (m_kind.counts())
            ui->tsl->setValue(g.rowCount() > 0 ? g.number(0, QStringLiteral("g_kc")) : 0.0);
        else if (m_kind.newLineQtyOne)
            ui->tsl->setValue(1);
    }

    // The amount is always recomputed as quantity × price at the end of opening, and this includes
    // a prefilled row. The amount stored with the row is therefore replaced by the computed one.
    setAmountFromPrice();
    ui->tsl->setFocus();
    ui->tsl->selectAll();
    m_opening = false;
    // Runs only after m_opening is cleared, once the values are in place.
    applyFormatsAndRights();
    endActivate();
}

// Loads the existing row id into the edits using the row mode's own column names. A count reads
// only its quantity. A missing row leaves the edits as FormActivate set them.
void LineDialog::prefillRow(const linedialog::Kind::RowMode &rm, qint64 id)
{
    if (m_kind.counts()) {
        const RowSet r = db::readRows(QStringLiteral("select ") + rm.qty + QStringLiteral(" from ") + rm.table +
                                          QStringLiteral(" where id=?"),
                                      {id});
        if (r.rowCount() > 0)
            ui->tsl->setValue(r.number(0, rm.qty));
        return;
    }
    const RowSet r = db::readRows(QStringLiteral("select ") + rm.price + QLatin1Char(',') + rm.qty +
                                      QStringLiteral(",t_ph,") + rm.amount + QStringLiteral(",dw_name from ") +
                                      rm.table + QStringLiteral(" where id=?"),
                                  {id});
    if (r.rowCount() == 0)
        return;
    ui->tgpjjj->setValue(r.number(0, rm.price));
    ui->tsl->setValue(r.number(0, rm.qty));
    ui->tnote->setText(r.text(0, QStringLiteral("t_ph")));
    ui->tzje->setValue(r.number(0, rm.amount));
    const QString unit = r.text(0, QStringLiteral("dw_name"));
    // A stored unit that is not in the unit list leaves the list's selection unchanged. The unit
    // label still shows the stored unit.
    const int i = ui->comDw->findText(unit);
    if (i >= 0)
        ui->comDw->setCurrentIndex(i);
    ui->dwname->setText(unit);
}

void LineDialog::applyFormatsAndRights()
{
    if (m_kind.counts()) {
        formats::setQtyEditFormat(ui->tsl, qtyDecimals);
        return;
    }
    DataGrid *g = ui->cxGrid;
    if (m_history) {
        formats::setMoneyColumnFormat(*g->column(m_kind.historyPrice), amountDecimals);
        formats::setMoneyColumnFormat(*g->column(m_kind.historyAmount), amountDecimals);
        formats::setQtyColumnFormat(*g->column(m_kind.historyQty), qtyDecimals);
        formats::setQtySummaryFormat(g->column(m_kind.historyQty)->summary(), qtyDecimals);
    }
    formats::setMoneyEditFormat(ui->tgpjjj, amountDecimals);
    formats::setMoneyEditFormat(ui->tzje, amountDecimals);
    formats::setQtyEditFormat(ui->tsl, qtyDecimals);

    // When prices are not shown, the price and amount edits and the matching history columns are
    // all hidden.
    const bool prices = pricesShown();
    for (QWidget *w : {static_cast<QWidget *>(ui->ltgpjjj), static_cast<QWidget *>(ui->tgpjjj),
                       static_cast<QWidget *>(ui->ltzje), static_cast<QWidget *>(ui->tzje)})
        w->setVisible(prices);
    if (m_history) {
        g->column(m_kind.historyPrice)->setVisible(prices);
        g->column(m_kind.historyAmount)->setVisible(prices);
        g->applyColumns();
    }
    // cs_possk shows the note; cs_fzdw shows the unit choice.
    const bool note = textutil::strToBool(SysPara.cs_possk);
    ui->lNote->setVisible(note);
    ui->tnote->setVisible(note);
    const bool units = textutil::strToBool(SysPara.cs_fzdw);
    ui->lDw->setVisible(units);
    ui->comDw->setVisible(units);
}

double LineDialog::computedAmount() const { return linedialog::amountOf(ui->tsl->value(), ui->tgpjjj->value()); }

// amountChange has already made sure qty is not 0. It calls this with m_recalc set, so the new
// price does not recompute the typed amount.
void LineDialog::amountTyped(double amount, double qty) { ui->tgpjjj->setValue(amount / qty); }

void LineDialog::addInputRow(QWidget *label, QWidget *field)
{
    // Above the spacer that keeps the inputs at the top.
    const int row = ui->inputGrid->rowCount() - 1;
    // The spacer fills the last row. The new row takes the spacer's place and the spacer moves one
    // row down. For example, with 5 rows the inputs go to row 4 and the spacer to row 5.
    ui->inputGrid->removeItem(ui->inputSpacer);
    ui->inputGrid->addWidget(label, row, 0);
    ui->inputGrid->addWidget(field, row, 1);
    ui->inputGrid->addItem(ui->inputSpacer, row + 1, 1);
}

void LineDialog::insertInputRow(QWidget *before, QWidget *label, QWidget *field)
{
    QGridLayout *grid = ui->inputGrid;
    const int at = grid->indexOf(before);
    // When before is not in the grid, the inputs are appended instead.
    if (at < 0) {
        addInputRow(label, field);
        return;
    }
    int row, col, rowSpan, colSpan;
    grid->getItemPosition(at, &row, &col, &rowSpan, &colSpan);
    // Every item from that row on moves one row down.
    struct Placed {
        QLayoutItem *item;
        int row, col, rowSpan, colSpan;
    };
    QList<Placed> moved;
    // The loop runs from the end because takeAt shifts only the indices after the one it removes.
    // All the items are taken out before any goes back, so no two items ever share a cell.
    for (int i = grid->count() - 1; i >= 0; --i) {
        int r, c, rs, cs;
        grid->getItemPosition(i, &r, &c, &rs, &cs);
        if (r >= row)
            moved.append({grid->takeAt(i), r + 1, c, rs, cs});
    }
    for (const Placed &p : std::as_const(moved))
        grid->addItem(p.item, p.row, p.col, p.rowSpan, p.colSpan);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
}

void LineDialog::placeBeside(QWidget *input, QWidget *extra)
{
    QGridLayout *grid = ui->inputGrid;
    const int at = grid->indexOf(input);
    // Does nothing when input is not in the grid. Otherwise extra goes in the first column right
    // of input's span.
    if (at < 0)
        return;
    int row, col, rowSpan, colSpan;
    grid->getItemPosition(at, &row, &col, &rowSpan, &colSpan);
    grid->addWidget(extra, row, col + colSpan);
}

QLabel *LineDialog::inputLabel(QWidget *input) const
{
    QGridLayout *grid = ui->inputGrid;
    const int at = grid->indexOf(input);
    if (at < 0)
        return nullptr;
    int row, col, rowSpan, colSpan;
    grid->getItemPosition(at, &row, &col, &rowSpan, &colSpan);
    // The label is whatever sits in the column to the input's left in the same row, provided it is
    // a QLabel. An input in column 0 has no label.
    QLayoutItem *item = col > 0 ? grid->itemAtPosition(row, col - 1) : nullptr;
    return item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
}

void LineDialog::setAmountFromPrice()
{
    // While this runs, the amount edit's change does not run amountChange back into the price. The
    // earlier m_recalc value is restored on return.
    QScopedValueRollback<bool> guard(m_recalc, true);
    ui->tzje->setValue(computedAmount());
}

void LineDialog::priceChange()
{
    if (m_recalc)
        return;
    // A price set by a unit change skips this one recalculation. comDwChange does its own
    // recalculation after setting the price.
    if (m_unitChange) {
        m_unitChange = false;
        return;
    }
    setAmountFromPrice();
}

void LineDialog::qtyChange()
{
    if (m_recalc)
        return;
    setAmountFromPrice();
}

void LineDialog::amountChange()
{
    // While the dialog is opening, amounts that are set or prefilled do not derive a price.
    if (m_recalc || m_opening)
        return;
    const double qty = ui->tsl->value();
    // An amount over a zero quantity gives no price, so the price is left as it is.
    if (qty == 0)
        return;
    QScopedValueRollback<bool> guard(m_recalc, true);
    amountTyped(ui->tzje->value(), qty);
}

void LineDialog::comDwChange(int index)
{
    if (index < 0)
        return;
    const QString unit = ui->comDw->itemText(index);
    m_unitChange = true;
    // Index 0 is the base unit, as in FormActivate's new-line setup, so its price comes from the
    // goods row.
    ui->tgpjjj->setValue(unitPrice(m_goodsSn, unit, index == 0));
    // The same price as before changes nothing, and leaves no flag behind for the
    // operator's next price.
    m_unitChange = false;
    setAmountFromPrice();
}

linedialog::Line LineDialog::currentLine() const
{
    linedialog::Line l;
    l.goodsSn = m_goodsSn;
    l.price = ui->tgpjjj->value();
    l.qty = ui->tsl->value();
    l.amount = ui->tzje->value();
    l.note = ui->tnote->text();
    l.unit = ui->comDw->currentText();
    return l;
}

// Steps run in this order: acceptInputs, then the quantity check, then completeLine and
// acceptLine, and finally the write and the close. A failed step keeps the dialog open.
void LineDialog::btnOKClick()
{
    if (!acceptInputs())
        return;
    linedialog::Line l = currentLine();
    // A count accepts a zero quantity and refuses only a negative one. Any other kind refuses a
    // zero quantity.
    if (m_kind.counts()) {
        if (l.qty < 0) {
            msg::showInfo(m_kind.negativeQtyText, this);
            ui->tsl->setFocus();
            return;
        }
        writeShown(l);
        accept();
        return;
    }
    if (l.qty == 0) {
        msg::showInfo(m_kind.zeroQtyText, this);
        ui->tsl->setFocus();
        return;
    }
    l = completeLine(l);
    if (!acceptLine(l))
        return;
    writeShown(l);
    accept();
}

void LineDialog::writeShown(const linedialog::Line &l)
{
    // Opened on a pending page's line: the write goes through only while that document is
    // still pending as the page showed it. A refusal has told the operator; the dialog
    // closes and the page reads the document again.
    const pendingedit::Shown *shown = pendingedit::shownDocument();
    if (shown && shown->lineId >= 0)
        pendingedit::change(*shown, [&] { writeLine(m_mode, l, m_rowId); });
    else
        writeLine(m_mode, l, m_rowId);
}

void LineDialog::done(int r)
{
    // Runs on both accept and reject, because both of them end in done.
    if (m_history)
        m_history->close();
    QDialog::done(r);
}

void LineDialog::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return and Enter move to the next input instead of pressing a default button.
        focusNextChild();
        return;
    case Qt::Key_F5:
        // F5 confirms, and goes through the same checks as OK.
        btnOKClick();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

bool LineDialog::eventFilter(QObject *watched, QEvent *e)
{
    // The dialog opens with the quantity selected, so a typed quantity replaces it; the
    // edit's own focus handling rewrites its text (and drops the selection) when the
    // window becomes active, so the selection is made again after it.
    if (watched == ui->tsl && e->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent *>(e)->reason() == Qt::ActiveWindowFocusReason)
        QTimer::singleShot(0, ui->tsl, &QLineEdit::selectAll);
    // The quantity takes no minus sign.
    if (watched == ui->tsl && !m_kind.counts() && e->type() == QEvent::KeyPress && !negativeQuantity() &&
        static_cast<QKeyEvent *>(e)->text() == QLatin1String("-"))
        return true;
    return QDialog::eventFilter(watched, e);
}
