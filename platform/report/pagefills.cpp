#include "platform/report/pagefills.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QPaintEngine>
#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>

namespace report {

namespace {

// A paint device that keeps the solid fills drawn on it (a table's borders and cell
// backgrounds) and ignores text. Anything else it cannot keep marks the drawing unsuited.
class FillRecorder : public QPaintEngine
{
public:
    QList<ReportFill> fills;
    bool unsuited = false;

    FillRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
        if (state.state() & DirtyPen)
            m_pen = state.pen();
    }
    void drawRects(const QRectF *rects, int count) override
    {
        if (m_pen.style() != Qt::NoPen || m_transform.type() > QTransform::TxScale
            || (m_brush.style() != Qt::SolidPattern && m_brush.style() != Qt::NoBrush)) {
            unsuited = true;
            return;
        }
        if (m_brush.style() == Qt::NoBrush)
            return;
        for (int i = 0; i < count; ++i)
            fills.append({m_brush.color().rgba(), m_transform.mapRect(rects[i])});
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }
    void drawTextItem(const QPointF &, const QTextItem &) override {}
    void drawPath(const QPainterPath &) override { unsuited = true; }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { unsuited = true; }
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override { unsuited = true; }
    void drawLines(const QLineF *, int) override { unsuited = true; }
    void drawLines(const QLine *, int) override { unsuited = true; }
    void drawEllipse(const QRectF &) override { unsuited = true; }
    void drawPoints(const QPointF *, int) override { unsuited = true; }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { unsuited = true; }
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override { unsuited = true; }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override { unsuited = true; }

private:
    QTransform m_transform;
    QBrush m_brush;
    QPen m_pen;
};

class FillDevice : public QPaintDevice
{
public:
    mutable FillRecorder engine;
    QPaintEngine *paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 1 << 20;
        case PdmWidthMM:
        case PdmHeightMM:
            return int((1 << 20) / kLayoutDpi * 25.4);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return int(kLayoutDpi);
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};

} // namespace

QList<ReportFill> documentFills(const QTextDocument &doc, bool *suited)
{
    FillDevice device;
    {
        QPainter p(&device);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&p, ctx);
    }
    *suited = !device.engine.unsuited;
    return device.engine.fills;
}

void cutFills(const QList<ReportFill> &fills, double top, double bottom, double dy, QList<ReportFill> *out)
{
    for (const auto &f : fills) {
        const double t = qMax(f.rect.top(), top), b = qMin(f.rect.bottom(), bottom);
        if (b > t)
            out->append({f.color, QRectF(f.rect.left(), t + dy, f.rect.width(), b - t)});
    }
}

void paintFills(QPainter &p, QList<ReportFill> fills, const QRectF &clip, bool join)
{
    if (join)
        std::sort(fills.begin(), fills.end(), [](const ReportFill &a, const ReportFill &b) {
            return std::make_tuple(a.color, a.rect.left(), a.rect.right(), a.rect.top())
                   < std::make_tuple(b.color, b.rect.left(), b.rect.right(), b.rect.top());
        });
    QList<QRectF> rects;
    p.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < fills.size();) {
        const QRgb color = fills[i].color;
        rects.clear();
        for (; i < fills.size() && fills[i].color == color; ++i) {
            const QRectF &r = fills[i].rect;
            if (join && !rects.isEmpty() && rects.last().left() == r.left() && rects.last().right() == r.right()
                && r.top() <= rects.last().bottom())
                rects.last().setBottom(qMax(rects.last().bottom(), r.bottom()));
            else
                rects.append(r);
        }
        for (QRectF &r : rects)
            r = r.intersected(clip);
        rects.removeIf([](const QRectF &r) { return r.isEmpty(); });
        // One by one: a viewer draws a fill of one thin rectangle as a crisp line, as it
        // drew the document's borders. In the device's own coordinates, so that a PDF
        // holds each as a rectangle alone rather than with a transformation of its own.
        p.setBrush(QColor::fromRgba(color));
        const QTransform toDevice = p.combinedTransform();
        if (toDevice.type() <= QTransform::TxScale) {
            p.save();
            p.resetTransform();
            for (const QRectF &r : std::as_const(rects))
                p.drawRect(toDevice.mapRect(r));
            p.restore();
        } else {
            for (const QRectF &r : std::as_const(rects))
                p.drawRect(r);
        }
    }
    p.setBrush(Qt::NoBrush);
}

} // namespace report
