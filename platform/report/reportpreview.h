#pragma once
// The preview window of a prepared report: pages, zoom, print, export to PDF. Pages are
// drawn as they come into sight; printing and exporting show the progress window.

#include "platform/report/reportpageview.h"

#include <QDialog>
#include <QPrinter>

class QLabel;

namespace report {

class ReportDocument;

class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(const ReportDocument &doc, const QString &title, QWidget *parent = nullptr);

    ReportPageView *view() const { return m_view; }

public slots:
    void printReport();
    void exportPdf();
    void refresh();

private:
    void updatePageLabel();

    const ReportDocument &m_doc;
    QString m_title;
    QPrinter m_printer;
    ReportPageView *m_view;
    QLabel *m_pageLabel;
};

// What the operator reads when a print to a PDF file left no file: the file, and why (a
// full disk in its one sentence).
QString pdfPrintFailedText(const QString &path, const QString &why);

} // namespace report
