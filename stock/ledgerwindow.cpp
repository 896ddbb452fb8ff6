/*
 * Implements the controls the ledger windows share and the query, reset and print flow around
 * them. setControls wires the period edits, period button, class panel, key box and "统计本期" box so
 * that each of them runs btnQueryClick. FormActivate then resets those controls, runs the query
 * and applies showColumns. currentFilter reads the same controls into a ledgerreports::Filter.
 * Every control pointer starts null, so setControls must run before activation, currentFilter or
 * printing.
 */
#include "stock/ledgerwindow.h"

#include "core/database/apppaths.h"
#include "masterdata/classpanel.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/seams.h"
#include "platform/widgets/period.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

LedgerWindow::LedgerWindow(const QString &queryName, QWidget *parent)
    : ListWindow(queryName, QString(), QStringLiteral("id"), parent)
{
}

void LedgerWindow::setControls(QDateEdit *date1, QDateEdit *date2, QLineEdit *tsplb, QLineEdit *tkey, QCheckBox *chkBq)
{
    m_date1 = date1;
    m_date2 = date2;
    m_key = tkey;
    m_bq = chkBq;
    period::setupDateEdit(date1);
    period::setupDateEdit(date2);
    auto *periodButton = new PeriodButton(date1, date2, this);
    // The period button goes right after date2 only when date2's parent uses a horizontal box
    // layout; otherwise it is created but not placed in any layout.
    if (auto *row = qobject_cast<QHBoxLayout *>(date2->parentWidget()->layout()))
        row->insertWidget(row->indexOf(date2) + 1, periodButton);
    connect(periodButton, &PeriodButton::periodChosen, this, &LedgerWindow::btnQueryClick);
    m_classes = new ClassPanel(tsplb, this);
    connect(m_classes, &ClassPanel::chosen, this, &LedgerWindow::btnQueryClick);
    // A click, not a toggle by code: activation sets it without running the query twice.
    connect(chkBq, &QCheckBox::clicked, this, &LedgerWindow::btnQueryClick);
}

void LedgerWindow::addBand(const QString &band, std::initializer_list<Column> columns)
{
    for (const Column &c : columns)
        grid()->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.width).setBand(band);
}

ledgerreports::Filter LedgerWindow::currentFilter() const
{
    ledgerreports::Filter f;
    f.classSn = m_classes->classSn();
    f.key = m_key->text().trimmed();
    f.start = m_date1->date();
    f.end = m_date2->date();
    f.periodOnly = m_bq->isChecked();
    return f;
}

void LedgerWindow::FormActivate()
{
    m_classes->reset();
    m_key->clear();
    const QDate today = seams::today();
    // The period runs from the first of the current month to today; on day 17 of a month it covers
    // days 1 to 17.
    m_date1->setDate(QDate(today.year(), today.month(), 1));
    m_date2->setDate(today);
    m_bq->setChecked(true);
    btnQueryClick();
    showColumns();
}

void LedgerWindow::printTemplate(const QString &templateName, const QString &dataSetName)
{
    // An empty grid previews nothing, and a template that does not load is skipped without a
    // message.
    if (grid()->rowCount() == 0)
        return;
    report::Report r;
    if (r.load(apppaths::reportDir() + templateName) != report::Report::Loaded)
        return;
    r.leaveOutFields(grid()->hiddenFields());
    const RowFilter f = grid()->currentFilter();
    const DataSet *ds = grid()->dataSet();
    // The report reads only the rows the grid's current filter accepts; the lambda holds its own
    // copy of that filter.
    r.setDataSet(dataSetName, ds, [f, ds](int row) { return f.accepts(ds->rows(), row); });
    // The dates go to the template as quoted yyyy-MM-dd text, so the template receives them as
    // string literals.
    const auto quoted = [](const QDate &d) {
        return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    };
    r.setVariable(QStringLiteral("date1"), quoted(m_date1->date()));
    r.setVariable(QStringLiteral("date2"), quoted(m_date2->date()));
    // When the preview's engine window closes, FormActivate resets the controls and reruns the
    // query.
    connect(&r, &report::Report::engineWindowClosed, this, &LedgerWindow::FormActivate);
    r.showPreview(this);
}

void LedgerWindow::keyPressEvent(QKeyEvent *e)
{
    // F2 runs the query wherever the focus is in the window; every other key goes to ListWindow.
    if (e->key() == Qt::Key_F2) {
        btnQueryClick();
        return;
    }
    ListWindow::keyPressEvent(e);
}
