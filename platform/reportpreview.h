#pragma once
// The preview window of a prepared report: pages, zoom, print, export to PDF.

#include <QDialog>
#include <QPrinter>

class QLabel;
class QPrintPreviewWidget;

namespace report {

class ReportDocument;

class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(const ReportDocument &doc, const QString &title, QWidget *parent = nullptr);

    QPrintPreviewWidget *view() const { return m_view; }

public slots:
    void printReport();
    void exportPdf();
    void refresh();

private:
    void updatePageLabel();

    const ReportDocument &m_doc;
    QString m_title;
    QPrinter m_printer;
    QPrintPreviewWidget *m_view;
    QLabel *m_pageLabel;
};

} // namespace report
