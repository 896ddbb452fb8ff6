#pragma once
// The report designer: the template's text in an editor beside a live preview. Saving
// writes the text back to the same file (creating it, and its folder, when missing).
// The preview uses the data sets and variables of the report that opened the designer;
// names bound to nothing show as "[name]".

#include "platform/report/report.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPlainTextEdit;
class QPrintPreviewWidget;

namespace report {

class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    ReportDesigner(const QString &path, const Report *bindings = nullptr, QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    const Report &report() const { return m_report; }
    // The fault of the text in the editor, or empty.
    QString faultText() const;
    bool isModified() const;

public slots:
    // Re-reads the editor into the preview (the editor does this by itself shortly
    // after each change).
    void refreshPreview();
    bool save();

protected:
    void reject() override;

private:
    QString m_path;
    Report m_report;
    QPlainTextEdit *m_editor;
    QPrintPreviewWidget *m_preview;
    QLabel *m_status;
    QTimer m_refresh;
    QPrinter *m_printer;
};

} // namespace report
