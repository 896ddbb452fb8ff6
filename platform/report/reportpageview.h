#pragma once
// The pages of a prepared report, one under the other, for the preview window. A page is
// painted only while it is in sight, and only the few pages last in sight are kept as
// pictures, so a report of a thousand pages costs no more to show than one of three.

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>

namespace report {

class ReportDocument;

class ReportPageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum ZoomMode { FitToWidth, FitInView, CustomZoom };

    explicit ReportPageView(const ReportDocument &doc, QWidget *parent = nullptr);

    int pageCount() const;
    int currentPage() const;
    void setCurrentPage(int page);
    double zoomFactor() const { return m_zoom; }
    void setZoomFactor(double factor);
    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return m_mode; }

public slots:
    void zoomIn() { setZoomFactor(m_zoom * 1.25); }
    void zoomOut() { setZoomFactor(m_zoom / 1.25); }
    void fitToWidth() { setZoomMode(FitToWidth); }
    void fitInView() { setZoomMode(FitInView); }
    // The document changed (more pages counted, prepared again): forget the pictures.
    void updatePreview();

signals:
    void previewChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF pageSize() const;   // in layout pixels
    double pageStep() const;   // one page and the gap below it, in screen pixels
    void applyZoom(int page = -1);   // keeps that page (-1: the current one) in sight
    QImage pageImage(int page);

    const ReportDocument &m_doc;
    double m_zoom = 1.0;
    ZoomMode m_mode = FitToWidth;
    struct Cached {
        int page;
        QImage image;
    };
    QList<Cached> m_cache;   // most recent first
};

} // namespace report
