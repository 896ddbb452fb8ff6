/*
 * Runs the payment log list over the data module's Q_Xjyh2 query, with id as its key. The
 * constructor adds a period button after the end date, defines the grid columns and routes keys
 * through an event filter on the children. FormActivate resets the search to the current month and
 * the first wallet entry, then searches. Each search builds its SQL and parameters with
 * paylog::searchSql and reopens the query. Delete, export and print act on the rows loaded.
 */
#include "trading/wxcx.h"
#include "ui_wxcx.h"

#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "platform/widgets/period.h"
#include "trading/paylog.h"

#include <QApplication>
#include <QKeyEvent>

TF_Wxcx::TF_Wxcx(QWidget *parent)
    : ListWindow(QStringLiteral("Q_Xjyh2"), QString(), QStringLiteral("id"), parent), ui(new Ui::TF_Wxcx)
{
    ui->setupUi(this);
    period::setupDateEdit(ui->tdate11);
    period::setupDateEdit(ui->tdate12);
    // The period button sets both date edits. Its periodChosen signal runs the search, so choosing
    // a period reloads the list at once.
    m_btnMenu1 = new PeriodButton(ui->tdate11, ui->tdate12, this);
    m_btnMenu1->setObjectName(QStringLiteral("btnMenu1"));
    // The button goes into the search row right after the end date.
    ui->searchLayout->insertWidget(ui->searchLayout->indexOf(ui->tdate12) + 1, m_btnMenu1);
    connect(m_btnMenu1, &PeriodButton::periodChosen, this, &TF_Wxcx::btnSearch1Click);

    DataGrid *g = ui->cxGrid;
    setGrid(g);
    // Each entry gives field, caption, width and visibility. Hidden fields are still in the grid,
    // so the current row's id can be read for deleting.
    const struct {
        const char *field;
        const char *caption;
        int width;
        bool visible;
    } columns[] = {
        {"id", "id", 50, false},
        {"gl_djh", "单据号", 120, true},
        {"auth_code", "授权码", 150, true},
        {"out_trade_no", "out_trade_no", 100, false},
        {"xsje", "交易额", 80, true},
        {"refund_fee", "refund_fee", 80, false},
        {"service", "service", 100, false},
        {"out_refund_no", "out_refund_no", 100, false},
        {"err_code", "错误代码", 80, false},
        {"refund_id", "refund_id", 100, false},
        {"trade_type", "交易类型", 110, true},
        {"wx_flag", "业务类型", 60, true},
        {"mch_create_ip", "操作员IP", 100, true},
        {"wx_time", "时间", 150, true},
        {"a_name", "操作员", 70, true},
        {"err_msg", "提示信息", 100, true},
        {"transaction_id", "机器订单号", 170, true},
        {"out_transaction_id", "第三方订单号", 170, true},
        {"mch_id", "mch_id", 80, false},
        {"time_end", "time_end", 100, false},
    };
    for (const auto &c : columns)
        g->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.width).setVisible(c.visible);
    // The amount column's footer sums the amounts of the rows shown.
    g->column(QStringLiteral("xsje"))->summary().setKind(GridSummary::Kind::Sum);
    g->applyColumns();

    connect(ui->btnSearch1, &QPushButton::clicked, this, &TF_Wxcx::btnSearch1Click);
    connect(ui->btn_Dele, &QPushButton::clicked, this, &TF_Wxcx::btn_DeleClick);
    connect(ui->btn_Export0, &QPushButton::clicked, this, &TF_Wxcx::btn_Export0Click);
    connect(ui->btn_Prin, &QPushButton::clicked, this, &TF_Wxcx::btn_PrinClick);
    // Exit rejects the dialog, the same as Esc.
    connect(ui->btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // F2 and Esc act whatever control has the focus (the date edits and the list would
    // otherwise keep them).
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

TF_Wxcx::~TF_Wxcx() { delete ui; }

QDateEdit *TF_Wxcx::tdate11() const { return ui->tdate11; }
QDateEdit *TF_Wxcx::tdate12() const { return ui->tdate12; }
QLineEdit *TF_Wxcx::tKey1() const { return ui->tKey1; }
QComboBox *TF_Wxcx::comZffs() const { return ui->comZffs; }

void TF_Wxcx::FormActivate()
{
    const QDate today = seams::today();
    // The range runs from the 1st of this month to today. For example, on the 17th it covers the
    // 1st to the 17th.
    ui->tdate11->setDate(QDate(today.year(), today.month(), 1));
    ui->tdate12->setDate(today);
    ui->comZffs->setCurrentIndex(0);
    DataGrid *g = ui->cxGrid;
    // A payment is whole fen: shown to the fen whatever the amount decimals of the books.
    formats::setMoneyColumnFormat(*g->column(QStringLiteral("xsje")), 2);
    formats::setMoneySummaryFormat(g->column(QStringLiteral("xsje"))->summary(), 2);
    g->applyColumns();
    // The search runs at once, so the window opens with the month's rows.
    btnSearch1Click();
}

void TF_Wxcx::btnSearch1Click()
{
    const paylog::Sql s =
        paylog::searchSql(ui->tdate11->date(), ui->tdate12->date(), ui->tKey1->text().trimmed(),
                          static_cast<paylog::Wallet>(qMax(0, ui->comZffs->currentIndex())));
    setSql(s.text, s.params);
    reopen();
}

void TF_Wxcx::btn_DeleClick()
{
    if (!hasCurrentRow())
        return;
    // The id is read before the question, from the row focused at the time of the click.
    const qint64 id = currentText(QStringLiteral("id")).toLongLong();
    if (!msg::askYesNo(QStringLiteral("您确定要删除该信息吗！"), this))
        return;
    // Reopening drops the deleted row from the grid.
    paylog::deleteRow(id);
    reopen();
}

void TF_Wxcx::btn_Export0Click() { gridexport::exportGrid(ui->cxGrid, this); }

void TF_Wxcx::btn_PrinClick()
{
    // An empty list gives no preview.
    if (ui->cxGrid->rowCount() == 0)
        return;
    report::Report r;
    // If the layout text cannot be loaded, nothing is shown.
    if (!r.setTemplateText(paylog::printLayout(), QStringLiteral("微信支付宝付款信息表")))
        return;
    r.setDataSet(QStringLiteral("frxDBDataset1"), query());
    // Both dates are passed as yyyy-MM-dd text inside single quotes.
    r.setVariable(QStringLiteral("date1"),
                  QLatin1Char('\'') + ui->tdate11->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\''));
    r.setVariable(QStringLiteral("date2"),
                  QLatin1Char('\'') + ui->tdate12->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\''));
    r.showPreview(this);
}

bool TF_Wxcx::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses while this window is active are taken. Returning true consumes F2 and Esc,
    // so the focused child never receives them.
    if (event->type() == QEvent::KeyPress && isActiveWindow()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_F2) {
            btnSearch1Click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    // Every other event, and every other key, is handled as usual.
    return ListWindow::eventFilter(watched, event);
}

void TF_Wxcx::keyPressEvent(QKeyEvent *e)
{
    // Covers F2 when the window itself has the focus. Esc and other keys here go to the base
    // class.
    if (e->key() == Qt::Key_F2) {
        btnSearch1Click();
        return;
    }
    ListWindow::keyPressEvent(e);
}
