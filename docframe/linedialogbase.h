#pragma once
// The line dialog every document kind shares: one goods item with its labels, the unit,
// unit price, quantity, amount and note of one line, the goods' last ten lines of the
// kind beside it, and "确定(F5)" writing the line into the table the job names.
//
// The opener sets the goods in curGoodsSn and the job in seleMode; the dialog writes and
// closes, the opener clears them afterwards. A job that edits a row changes the row the
// opener names in linedialog::curLineId, or else the current row of the opener's visible
// grid over the job's list (Q_Tempspxf, Q_Jhsp ...). The window is kept, so the quantity of a new line starts
// from the value of the dialog's previous use.
//
// A kind configures the window with its Kind row (caption, texts, history columns, which
// jobs add and which edit a row) and its subclass answers the questions that differ:
// prices, history SQL, the edited row, further checks, and the write itself.
//
// Recalculation: a price or quantity change makes amount = quantity × price; an amount
// the operator types makes price = amount ÷ quantity. Two flags keep the dialog's own
// changes from setting off the other rule: the unit-change flag (the price a unit change
// puts in does not recompute the amount through the price rule; the unit change does
// that itself) and the opening flag (while the dialog fills itself, amounts do not
// recompute prices).

#include "docframe/linedialog.h"

#include <QDialog>
#include <QStringList>

namespace Ui { class LineDialog; }
class CurrencyEdit;
class DataGrid;
class ListQuery;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace linedialog {

// The row a job that edits a row changes (its id in its table); -1 when the opener names
// none. Set by the opener with seleMode; the dialog's opening takes it and sets it back
// to -1, so a value never outlives the opening it was meant for.
extern qint64 curLineId;
// The id of the current row of a visible grid whose data set has that name; -1 without.
qint64 currentRowId(const QString &list);

// What one kind's dialog shows and where its jobs read their row.
struct Kind {
    QString caption;          // "商品信息(采购进货)"
    QString priceCaption;     // "参考进价："
    QString zeroQtyText;      // "数量不能为0！"
    // History grid: its data-module query, the date column and caption, the price caption,
    // and the line columns of number, price, quantity and amount. No query: no history
    // grid (historySql is not asked).
    QString historyQuery;
    QString historyDate, historyDateCaption, historyPriceCaption;
    QString historyPrice, historyQty, historyAmount;
    QStringList historyHidden;
    // Jobs that edit a row: the list whose current row it is (the name of the data set a
    // grid of the opener shows), the row's table and its price, quantity and amount
    // columns (note t_ph and unit dw_name are the same in every line table).
    struct RowMode {
        QString mode, list, table, price, qty, amount;
    };
    // Any other job adds a new row: the base unit, the opening price and the quantity of
    // the previous use.
    QList<RowMode> rowModes;
    // A count dialog (the stocktaking's): one quantity under qtyCaption, no price, amount,
    // unit, note or history; a new row starts at the goods' stock, zero is accepted and a
    // negative count is refused with negativeQtyText. Empty: a line dialog.
    QString negativeQtyText;
    QString qtyCaption;
    // A new line proposes the quantity 1 instead of the previous use's (the sale, where
    // a quantity carried over from other goods is easily confirmed by mistake).
    bool newLineQtyOne = false;

    bool counts() const { return !negativeQtyText.isEmpty(); }
};

} // namespace linedialog

class LineDialog : public QDialog
{
    Q_OBJECT
public:
    LineDialog(const linedialog::Kind &kind, QWidget *parent = nullptr);
    ~LineDialog() override;

    const linedialog::Kind &kind() const { return m_kind; }

    // Controls, for the kinds and for tests.
    QLabel *gsn() const;
    QLabel *gname() const;
    QLabel *ggname() const;
    QLabel *dwname() const;
    QLabel *colorname() const;
    QLabel *gbz() const;
    QLabel *gsccs() const;
    QLabel *gkc() const;
    CurrencyEdit *tgpjjj() const;   // unit price
    CurrencyEdit *tsl() const;      // quantity
    CurrencyEdit *tzje() const;     // amount
    QLineEdit *tnote() const;
    QComboBox *comDw() const;
    QLabel *lDw() const;
    QLabel *lNote() const;
    DataGrid *historyGrid() const;
    QPushButton *btnOK() const;
    QPushButton *btnCancel() const;

    // The job of the last activation.
    const QString &mode() const { return m_mode; }

public slots:
    void FormActivate();
    void btnOKClick();
    // The operator picked a unit (also the one already shown).
    void comDwChange(int index);
    void priceChange();
    void qtyChange();
    void amountChange();

protected:
    // --- what a kind answers ---
    virtual double openingPrice(const QString &goodsSn) = 0;
    virtual double unitPrice(const QString &goodsSn, const QString &unit, bool baseUnit) = 0;
    // The kind's last ten lines of the goods (its party rule inside).
    virtual linedialog::Sql historySql(const QString &goodsSn) = 0;
    // Prices shown (the price and amount edits and the history's price and amount).
    virtual bool pricesShown() const = 0;
    // Checks before the quantity check (a discount rate); false keeps the dialog open.
    virtual bool acceptInputs() { return true; }
    // Checks after the quantity check; false keeps the dialog open.
    virtual bool acceptLine(const linedialog::Line &) { return true; }
    // A job that edits a row filled the inputs from it: the kind's own inputs (a rate).
    virtual void rowFilled(const linedialog::Kind::RowMode &, qint64) {}
    // After each activation has filled the inputs and set the formats and rights: a kind's
    // own visibility of controls.
    virtual void endActivate() {}
    // The quantity takes a minus sign (a sale's return of goods); the purchase's does not.
    virtual bool negativeQuantity() const { return false; }
    // Writes the completed line of the job (rowId as sourceRowId gave it).
    virtual void writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId) = 0;
    // Before anything else at each activation (the history's party).
    virtual void beginActivate() {}
    // The goods of the value the opener handed over in curGoodsSn: the goods number itself,
    // or what a kind hands over instead (the department return: an issue line's id).
    virtual QString goodsOf(const QString &handedOver) { return handedOver; }
    // The amount of the price and quantity shown (a kind with a discount rate adds it).
    virtual double computedAmount() const;
    // An amount the operator typed, for a non-zero quantity: the price follows (a kind
    // with a discount rate may move the rate instead).
    virtual void amountTyped(double amount, double qty);
    // The confirmed line's values (factor, base quantity, barcode; a kind adds its cost).
    virtual linedialog::Line completeLine(const linedialog::Line &l) const { return linedialog::complete(l); }

    // A further input row under the dialog's own (a discount rate, a price button).
    void addInputRow(QWidget *label, QWidget *field);
    // A further input row just above the row of the input `before`.
    void insertInputRow(QWidget *before, QWidget *label, QWidget *field);
    // A control to the right of an input (a price button, a unit text).
    void placeBeside(QWidget *input, QWidget *extra);
    QLabel *inputLabel(QWidget *input) const;
    // Recomputes the amount from the inputs, as a price change does.
    void setAmountFromPrice();

    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void done(int r) override;

    // The line as the controls hold it (not yet completed).
    linedialog::Line currentLine() const;

private:
    void prefillRow(const linedialog::Kind::RowMode &rm, qint64 id);
    // writeLine, checked against the pending page's document when a page opened it.
    void writeShown(const linedialog::Line &l);
    void applyFormatsAndRights();

    void applyCountLayout();

    Ui::LineDialog *ui;
    const linedialog::Kind &m_kind;
    ListQuery *m_history;
    QString m_mode;
    QString m_goodsSn;
    qint64 m_rowId = -1;
    bool m_unitChange = false;   // the unit-change flag
    bool m_opening = false;      // the opening flag
    bool m_recalc = false;       // one rule is running: the other stays out
};
