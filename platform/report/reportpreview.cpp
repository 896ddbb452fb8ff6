#include "platform/report/reportpreview.h"

#include "platform/report/report.h"
#include "platform/report/reportdocument.h"
#include "platform/report/reportpageview.h"
#include "platform/report/reportprogress.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "platform/widgets/screenfit.h"

#include <QAction>
#include <QLabel>
#include <QPrintDialog>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

ReportPreview::ReportPreview(const ReportDocument &doc, const QString &title, QWidget *parent)
    : QDialog(parent), m_doc(doc), m_title(title), m_printer(QPrinter::HighResolution)
{
    setWindowTitle(QStringLiteral("打印预览 - ") + title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    m_printer.setPageLayout(QPageLayout(doc.pageLayout().pageSize(), doc.pageLayout().orientation(), QMarginsF()));
    m_printer.setFullPage(true);
    m_view = new ReportPageView(doc, this);
    connect(m_view, &ReportPageView::previewChanged, this, &ReportPreview::updatePageLabel);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Thirteen captions side by side: with the roomy side padding the skins give buttons
    // the bar alone is wider than a 1024-pixel screen and "关闭(C)" falls off its right
    // edge. The bar's buttons keep the skin's look with less room beside their captions.
    bar->setStyleSheet(QStringLiteral("QToolButton { padding-left: 6px; padding-right: 6px; }"
                                      "QToolButton:focus { padding-left: 5px; padding-right: 5px; }"));
    // A toolbar button takes its caption without the mnemonic, and no focus: the keys are
    // given to the actions here, and the buttons are reached by Tab as well. Lists print
    // only through this window, so a keyboard alone must be able to print.
    auto add = [&](const QString &text, auto receiver, auto slot) {
        QAction *a = bar->addAction(text, receiver, slot);
        const QKeySequence mnemonic = QKeySequence::mnemonic(text);
        if (!mnemonic.isEmpty())
            a->setShortcut(mnemonic);
        a->setShortcutContext(Qt::WindowShortcut);
        if (QWidget *button = bar->widgetForAction(a))
            button->setFocusPolicy(Qt::TabFocus);
        return a;
    };
    QAction *print = add(QStringLiteral("打印(&P)"), this, &ReportPreview::printReport);
    print->setShortcuts({print->shortcut(), QKeySequence::Print});
    add(QStringLiteral("导出PDF(&E)"), this, &ReportPreview::exportPdf);
    bar->addSeparator();
    add(QStringLiteral("放大(&+)"), m_view, [this] { m_view->zoomIn(); });
    add(QStringLiteral("缩小(&-)"), m_view, [this] { m_view->zoomOut(); });
    add(QStringLiteral("整页(&W)"), m_view, &ReportPageView::fitInView);
    add(QStringLiteral("页宽(&D)"), m_view, &ReportPageView::fitToWidth);
    add(QStringLiteral("100%"), m_view, [this] { m_view->setZoomFactor(1.0); });
    bar->addSeparator();
    add(QStringLiteral("首页"), m_view, [this] { m_view->setCurrentPage(1); });
    add(QStringLiteral("上页"), m_view, [this] { m_view->setCurrentPage(m_view->currentPage() - 1); });
    add(QStringLiteral("下页"), m_view, [this] { m_view->setCurrentPage(m_view->currentPage() + 1); });
    add(QStringLiteral("末页"), m_view, [this] { m_view->setCurrentPage(m_view->pageCount()); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(m_pageLabel);
    bar->addSeparator();
    add(QStringLiteral("关闭(&C)"), this, &QDialog::reject);
    // Esc closes wherever the focus is (the page view would otherwise keep the key).
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QDialog::reject);
    esc->setContext(Qt::WindowShortcut);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);
    // Every button of the bar stays in sight: a narrower window would fold the last ones
    // into the bar's overflow arrow. The page label is measured at its widest.
    m_pageLabel->setMinimumWidth(m_pageLabel->fontMetrics().horizontalAdvance(QStringLiteral("第 9999 / 9999 页")) + 16);
    bar->setMinimumWidth(bar->sizeHint().width());
    resize(std::max(900, bar->sizeHint().width()), 700);
    screenfit::fitToScreen(this);
    m_view->fitToWidth();
}

void ReportPreview::refresh()
{
    m_view->updatePreview();
}

void ReportPreview::updatePageLabel()
{
    m_pageLabel->setText(QStringLiteral("第 %1 / %2 页").arg(m_view->currentPage()).arg(m_view->pageCount()));
}

void ReportPreview::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_printer.pageLayout());
    printer.setDocName(m_title);
    printer.setFromTo(1, m_doc.pageCount());
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ReportProgress progress(QStringLiteral("正在打印"), this);
    QString why;
    const bool done = m_doc.print(printer, printer.fromPage() > 0 ? printer.fromPage() : 1, printer.toPage(),
                                  [&](int page, int pages) { return progress.step(page, pages); }, &why);
    if (!done && !progress.wasCancelled() && printer.outputFormat() == QPrinter::PdfFormat)
        msg::showInfo(pdfPrintFailedText(printer.outputFileName(), why));
}

QString pdfPrintFailedText(const QString &path, const QString &why)
{
    return QStringLiteral("打印到PDF文件失败：") + path + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why);
}

void ReportPreview::exportPdf()
{
    // The file is named after the report; the dialog proposes the folder (the one last
    // used, else the user's documents).
    QString path = seams::getSaveFileName(this, QStringLiteral("导出PDF"), fileNameOfTitle(m_title) + QStringLiteral(".pdf"),
                                          QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    ReportProgress progress(QStringLiteral("正在导出PDF"), this);
    QString why;
    const bool done =
        m_doc.exportPdf(path, m_title, [&](int page, int pages) { return progress.step(page, pages); }, &why);
    if (!done && !progress.wasCancelled())
        msg::showInfo(QStringLiteral("导出PDF文件失败：") + path + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why));
}

} // namespace report
