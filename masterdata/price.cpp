/*
 * Lets the operator pick one of a goods' six stored prices and write it back into the calling
 * form. FormActivate takes the goods code and name from the caller's labels and loads the six
 * levels. A level is picked by its button or by double-clicking its edit; choosePrice copies that
 * value into the caller's price edit and accepts. Escape and the exit button reject without
 * writing anything.
 */
#include "masterdata/price.h"
#include "ui_price.h"

#include "core/database/db.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "masterdata/openers.h"
#include "platform/widgets/currencyedit.h"

#include <QKeyEvent>

// Columns g_sj to g_sj5 become levels 0 to 5. An unknown code leaves all six at 0.0, and a NULL
// column gives 0.0 for its level only; for example, a NULL g_sj2 gives prices[2] = 0.0.
std::array<double, 6> goodsPriceLevels(const QString &goodsSn)
{
    std::array<double, 6> prices{};
    QSqlQuery q = db::openSelect(QStringLiteral("select g_sj,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5 from jxc_goods where g_sn=?"),
                                 {goodsSn});
    if (q.next())
        for (int i = 0; i < 6; ++i)
            prices[i] = q.value(i).isNull() ? 0.0 : q.value(i).toDouble();
    return prices;
}

TF_Price::TF_Price(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Price)
{
    ui->setupUi(this);
    // Both arrays are indexed by level in the same order as goodsPriceLevels' columns, so index i
    // in each refers to the same price.
    m_edits = {ui->tspsj, ui->tspsj1, ui->tspsj2, ui->tspsj3, ui->tspsj4, ui->tspsj5};
    m_buttons = {ui->sbtspsj, ui->sbtspsj1, ui->sbtspsj2, ui->sbtspsj3, ui->sbtspsj4, ui->sbtspsj5};
    for (int i = 0; i < 6; ++i) {
        m_edits[i]->installEventFilter(this);
        // i is captured by value, so each button keeps its own level after the loop ends.
        connect(m_buttons[i], &QToolButton::clicked, this, [this, i] { choosePrice(i); });
    }
    connect(ui->btnExit, &QPushButton::clicked, this, &TF_Price::btnExitClick);
}

TF_Price::~TF_Price() { delete ui; }

QLabel *TF_Price::gsn() const { return ui->gsn; }
QLabel *TF_Price::gname() const { return ui->gname; }
CurrencyEdit *TF_Price::priceEdit(int level) const { return m_edits.at(level); }
QToolButton *TF_Price::priceButton(int level) const { return m_buttons.at(level); }

void TF_Price::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Price::FormActivate()
{
    const masterdata::PriceCaller caller = masterdata::priceCaller(retValue);
    // A caller without these labels leaves them empty.
    ui->gsn->setText(caller.gsn ? caller.gsn->text() : QString());
    ui->gname->setText(caller.gname ? caller.gname->text() : QString());
    const std::array<double, 6> prices = goodsPriceLevels(ui->gsn->text());
    for (int i = 0; i < 6; ++i) {
        // The money format is applied again on each activation, before the value is set, so the
        // current amountDecimals always governs the display.
        formats::setMoneyEditFormat(m_edits[i], amountDecimals);
        m_edits[i]->setValue(prices[i]);
    }
    ui->btnExit->setFocus();
}

void TF_Price::choosePrice(int level)
{
    // The price as stored, not as shown.
    if (CurrencyEdit *tgsj = masterdata::priceCaller(retValue).tgsj)
        tgsj->setValue(m_edits.at(level)->value());
    accept();
}

void TF_Price::btnExitClick() { reject(); }

bool TF_Price::eventFilter(QObject *watched, QEvent *e)
{
    // Only double-clicks on the six price edits are consumed; every other event takes QDialog's
    // normal path.
    if (e->type() == QEvent::MouseButtonDblClick)
        for (int i = 0; i < 6; ++i)
            if (watched == m_edits[i]) {
                choosePrice(i);
                return true;
            }
    return QDialog::eventFilter(watched, e);
}

void TF_Price::keyPressEvent(QKeyEvent *e)
{
    // Escape goes through btnExitClick, so it rejects exactly as the exit button does.
    if (e->key() == Qt::Key_Escape) {
        btnExitClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
