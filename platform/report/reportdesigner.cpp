/*
 * Shows a template's text in an editor beside a preview of a private Report that takes the opening
 * report's variables and data sets and runs in design mode. Each edit restarts a 400 ms
 * single-shot timer; refreshPreview then reloads the text and, on success, prepares the report and
 * repaints the preview from its document, while on failure it shows the fault in red and keeps the
 * last good pages. save refreshes first so that its fault check sees the current text, and reject
 * offers to save unsaved changes.
 */
#include "platform/report/reportdesigner.h"

#include "platform/data/durablefile.h"
#include "platform/system/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

namespace report {

ReportDesigner::ReportDesigner(const QString &path, const Report *bindings, QWidget *parent)
    : QDialog(parent), m_path(path)
{
    setWindowTitle(QStringLiteral("报表设计 - ") + QFileInfo(path).fileName());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    if (bindings)
        m_report.copyBindings(*bindings);
    m_report.setDesignMode(true);

    m_editor = new QPlainTextEdit(this);
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFile f(path);
    // A file that cannot be opened, missing or not, fills the editor with the blank template text.
    m_editor->setPlainText(f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : Template::blankText());
    // A file that does not exist yet starts as modified, so closing without saving asks to save
    // it.
    m_editor->document()->setModified(!QFileInfo::exists(path));

    m_printer = new QPrinter(QPrinter::ScreenResolution);
    m_printer->setFullPage(true);
    m_preview = new QPrintPreviewWidget(m_printer, this);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *p) {
        // Each repaint gives the printer the document's paper size and orientation with zero
        // margins before painting the pages.
        p->setPageLayout(QPageLayout(m_report.document().pageLayout().pageSize(),
                                     m_report.document().pageLayout().orientation(), QMarginsF()));
        m_report.document().paint(*p);
    });

    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_editor);
    splitter->addWidget(m_preview);
    splitter->setSizes({500, 500});

    auto *btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    auto *btnClose = new QPushButton(QStringLiteral("退出(Esc)"), this);
    connect(btnSave, &QPushButton::clicked, this, &ReportDesigner::save);
    connect(btnClose, &QPushButton::clicked, this, &ReportDesigner::reject);
    new QShortcut(QKeySequence::Save, this, this, &ReportDesigner::save);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(1200, 760);

    m_refresh.setSingleShot(true);
    m_refresh.setInterval(400);
    connect(&m_refresh, &QTimer::timeout, this, &ReportDesigner::refreshPreview);
    // Every text change restarts the timer, so the preview refreshes only once typing has paused
    // for 400 ms.
    connect(m_editor, &QPlainTextEdit::textChanged, &m_refresh, qOverload<>(&QTimer::start));
    // A first refresh fills the preview before the dialog is shown.
    refreshPreview();
}

QString ReportDesigner::faultText() const
{
    return m_report.lastError().isError() ? m_report.lastError().text() : QString();
}

bool ReportDesigner::isModified() const
{
    return m_editor->document()->isModified();
}

void ReportDesigner::refreshPreview()
{
    // Stops a pending timer when called directly, as save does, so the same text is not refreshed
    // twice.
    m_refresh.stop();
    if (!m_report.setTemplateText(m_editor->toPlainText(), m_path)) {
        // Keep the last good preview while the text is being fixed.
        m_status->setStyleSheet(QStringLiteral("color: #c00000;"));
        m_status->setText(faultText());
        return;
    }
    m_status->setStyleSheet(QString());
    m_report.prepare();
    // What prints without being an error (a picture left out) is said beside the count.
    QStringList lines{QStringLiteral("共 %1 页").arg(m_report.document().pageCount())};
    // The template's notes follow the page count, one per line.
    lines << m_report.templ().notes();
    m_status->setText(lines.join(QLatin1Char('\n')));
    m_preview->updatePreview();
}

bool ReportDesigner::save()
{
    refreshPreview();
    // A faulty text is saved only after the user confirms; answering no leaves the file as it was.
    if (!faultText().isEmpty() && !msg::askYesNo(faultText() + QStringLiteral("\n\n仍然保存吗？"), this))
        return false;
    // Creates the folder of a new file before writing it.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QString why;
    if (!durablefile::replace(m_path, m_editor->toPlainText().toUtf8(), &why)) {
        msg::showInfo(QStringLiteral("无法保存报表模板文件“%1”：%2").arg(m_path, why), this);
        return false;
    }
    // Only a successful write clears the modified flag.
    m_editor->document()->setModified(false);
    return true;
}

void ReportDesigner::reject()
{
    if (isModified()) {
        const msg::Answer a = msg::askYesNoCancel(QStringLiteral("报表模板已修改，是否保存？"), this);
        // Cancel or a failed save keeps the dialog open; No closes it and drops the edits.
        if (a == msg::Answer::Cancel || (a == msg::Answer::Yes && !save()))
            return;
    }
    QDialog::reject();
}

} // namespace report
