/*
 * Builds and drives the 综合查询 page. The page has a toolbar (period, department, key), a grid over
 * the ListQuery Q_Bmlycx2 on ADOConn, and a button row. search takes the toolbar's values, gets
 * the statement from bmly::overviewSql and opens the query, which the grid shows. reset fills the
 * department combo that search reads its code from. The host supplies previewDocument and
 * exitWindow; each is checked before it is called, so while one is unset its button does nothing.
 */
#include "production/bmlyoverview.h"

#include "core/database/apppaths.h"
#include "core/database/listquery.h"
#include "core/session/combos.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "core/text/textutil.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "platform/report/report.h"
#include "platform/widgets/period.h"
#include "production/bmlyentry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

// The query is parented to the page, so it is destroyed with it.
BmlyOverview::BmlyOverview(QWidget *parent)
    : QWidget(parent), m_q(new ListQuery(QStringLiteral("Q_Bmlycx2"), QStringLiteral("ADOConn"), this))
{
    setObjectName(QStringLiteral("cxTab4Page"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("查询时间："), this));
    m_date1 = new QDateEdit(this);
    m_date1->setObjectName(QStringLiteral("tdate41"));
    m_date2 = new QDateEdit(this);
    m_date2->setObjectName(QStringLiteral("tdate42"));
    period::setupDateEdit(m_date1);
    period::setupDateEdit(m_date2);
    bar->addWidget(m_date1);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    bar->addWidget(m_date2);
    // The period button sets both date edits; its periodChosen signal runs search straight away.
    m_period = new PeriodButton(m_date1, m_date2, this);
    m_period->setObjectName(QStringLiteral("btnMenu4"));
    bar->addWidget(m_period);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("领用部门："), this));
    m_dept = new QComboBox(this);
    m_dept->setObjectName(QStringLiteral("comDept4"));
    m_dept->setMinimumWidth(140);
    bar->addWidget(m_dept);
    bar->addWidget(new QLabel(QStringLiteral("单据号/商品信息/备注："), this));
    m_key = new QLineEdit(this);
    m_key->setObjectName(QStringLiteral("tKey4"));
    m_key->setMinimumWidth(140);
    bar->addWidget(m_key);
    auto *find = new QPushButton(QStringLiteral("查询(F2)"), this);
    find->setObjectName(QStringLiteral("btnSearch4"));
    bar->addWidget(find);
    bar->addStretch();
    v->addLayout(bar);

    m_grid = new DataGrid(this);
    m_grid->setDataSet(m_q);
    // Returns the column by reference so a summary can be chained onto it.
    const auto col = [this](const char *f, const char *caption, int width) -> GridColumn & {
        return m_grid->addColumn(QString::fromLatin1(f), QString::fromUtf8(caption), width);
    };
    // Each row is one issue line, so this footer counts lines, not documents.
    col("gl_djh", "单据号", 130).summary().setKind(GridSummary::Kind::Count);
    col("ly_rq", "领用日期", 90);
    col("g_sn", "商品编号", 100);
    col("g_name", "商品名称", 160);
    col("dw_name", "单位", 50);
    col("gg_name", "规格型号", 90);
    // The returned and consumed quantities are summed beside the issued one.
    col("ly_sl", "领用数量", 80).summary().setKind(GridSummary::Kind::Sum);
    col("ly_hhsl", "退回数量", 80).summary().setKind(GridSummary::Kind::Sum);
    col("ly_qxsl", "消耗数量", 80).summary().setKind(GridSummary::Kind::Sum);
    col("de_name", "领用部门", 110);
    col("color_name", "颜色", 60);
    col("t_ph", "说明", 120);
    col("gl_djh2", "领用单号", 120);
    col("a_name", "操作员", 70);
    col("ly_checker", "审核人", 70);
    col("ly_chkrq", "审核日期", 90);
    col("ly_note", "单据备注", 160);
    m_grid->setCountCaption(QStringLiteral("记录数："));
    // Called once all columns have been added.
    m_grid->applyColumns();
    v->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    auto *chakan = new QPushButton(QStringLiteral("查看单据"), this);
    chakan->setObjectName(QStringLiteral("btn_Chakan4"));
    m_prin = new QPushButton(QStringLiteral("打印"), this);
    m_prin->setObjectName(QStringLiteral("btn_Prin4"));
    auto *exportButton = new QPushButton(QStringLiteral("导出"), this);
    exportButton->setObjectName(QStringLiteral("btn_Export4"));
    auto *exitButton = new QPushButton(QStringLiteral("退出"), this);
    exitButton->setObjectName(QStringLiteral("btn_Exit4"));
    buttons->addStretch();
    // Buttons are right-aligned by the stretch placed before them.
    for (QPushButton *b : {chakan, m_prin, exportButton, exitButton})
        buttons->addWidget(b);
    v->addLayout(buttons);

    connect(find, &QPushButton::clicked, this, &BmlyOverview::search);
    connect(m_key, &QLineEdit::returnPressed, this, &BmlyOverview::search);
    connect(m_period, &PeriodButton::periodChosen, this, &BmlyOverview::search);
    connect(chakan, &QPushButton::clicked, this, &BmlyOverview::preview);
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &BmlyOverview::preview);
    connect(m_prin, &QPushButton::clicked, this, &BmlyOverview::print);
    connect(exportButton, &QPushButton::clicked, this, &BmlyOverview::exportList);
    connect(exitButton, &QPushButton::clicked, this, [this] {
        if (exitWindow)
            exitWindow();
    });
    // WidgetWithChildrenShortcut: F2 searches only while focus is inside this page.
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this, this, &BmlyOverview::search);
    f2->setContext(Qt::WidgetWithChildrenShortcut);
}

void BmlyOverview::reset(const QDate &today)
{
    // "所有部门" is the first entry, so index 0 selects every department.
    fillCodeComboBox(m_dept, QStringLiteral("jxc_dept"), QStringLiteral("de_name"), QStringLiteral("所有部门"),
                     QStringLiteral("id"), QStringLiteral("de_sn"));
    m_dept->setCurrentIndex(0);
    m_key->clear();
    // The period runs from the first of the current month to today; on the 17th it covers the 1st
    // to the 17th.
    m_date1->setDate(QDate(today.year(), today.month(), 1));
    m_date2->setDate(today);
}

void BmlyOverview::applyFormats()
{
    // The three quantity columns and their footer sums share the quantity decimals.
    for (const char *f : {"ly_sl", "ly_hhsl", "ly_qxsl"})
        if (GridColumn *c = m_grid->column(QString::fromLatin1(f))) {
            formats::setQtyColumnFormat(*c, qtyDecimals);
            formats::setQtySummaryFormat(c->summary(), qtyDecimals);
        }
    // The colour column is shown only when cs_ys is on.
    if (GridColumn *c = m_grid->column(QStringLiteral("color_name")))
        c->setVisible(textutil::strToBool(SysPara.cs_ys));
    // Reapplied so the changed formats and visibility take effect.
    m_grid->applyColumns();
}

void BmlyOverview::search()
{
    // The key is trimmed before it is searched for.
    const bmly::Sql s = bmly::overviewSql(m_date1->date(), m_date2->date(), getComboCode(m_dept, m_dept->currentIndex()),
                                          m_key->text().trimmed());
    m_q->open(s.text, s.params);
    // The first row becomes current only when rows came back; on an empty result currentNumber
    // returns an empty string.
    if (m_q->rows().rowCount() > 0)
        m_grid->setCurrentRow(0);
}

QString BmlyOverview::currentNumber() const
{
    const int r = m_grid->currentRow();
    return r < 0 ? QString() : m_q->rows().text(r, QStringLiteral("gl_djh"));
}

void BmlyOverview::preview()
{
    const QString number = currentNumber();
    // Does nothing without a current number or without a previewDocument handler.
    if (!number.isEmpty() && previewDocument)
        previewDocument(number);
}

void BmlyOverview::print()
{
    report::Report r;
    // If the report file fails to load, the function returns without any message.
    if (r.load(apppaths::reportDir() + QStringLiteral("bmlyzhb.fr3")) != report::Report::Loaded)
        return;
    // Fields hidden in the grid are left out, so the printout matches the columns on screen.
    r.leaveOutFields(m_grid->hiddenFields());
    r.setDataSet(QStringLiteral("bmlyzhb"), m_q);
    // The dates are passed as quoted yyyy-MM-dd text.
    const auto quoted = [](const QDate &d) {
        return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    };
    r.setVariable(QStringLiteral("date1"), quoted(m_date1->date()));
    r.setVariable(QStringLiteral("date2"), quoted(m_date2->date()));
    r.showPreview(this);
}

void BmlyOverview::exportList() { gridexport::exportGrid(m_grid, this); }

// Closes the page's only query.
void BmlyOverview::closeQueries() { m_q->close(); }
