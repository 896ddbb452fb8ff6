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
#include <vector>

namespace report {

int LayoutPaintDevice::metric(PaintDeviceMetric metric) const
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

namespace {

// A paint device that keeps the solid fills drawn on it (a table's borders and cell
// backgrounds) and ignores text. Anything else it cannot keep marks the drawing unsuited.
class FillRecorder : public QPaintEngine
{
public:
    QList<ReportFill> fills;
    bool unsuited = false;
    QList<NamedPicture> *pictures = nullptr;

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

class FillDevice : public LayoutPaintDevice
{
public:
    mutable FillRecorder engine;
    QPaintEngine *paintEngine() const override { return &engine; }
};

// The union of rectangles of one opaque colour as few rectangles, which may overlap (the
// colour is the same wherever they do). The page is cut into bands between the rectangles'
// tops and bottoms; in each band the rectangles' extent makes runs along x. A run is
// drawn by a rectangle from the band above that it equals and that goes on down, or else
// by a rectangle opened there; a rectangle goes on down through every band where one run
// holds it whole. A table's grid, each cell's borders a rectangle of their own, so comes
// out as its lines from end to end.
QList<QRectF> unionOf(const QList<QRectF> &in)
{
    constexpr double eps = 1e-6;
    std::vector<double> ys;
    ys.reserve(in.size() * 2);
    for (const QRectF &r : in) {
        ys.push_back(r.top());
        ys.push_back(r.bottom());
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end(), [](double a, double b) { return b - a < eps; }), ys.end());
    std::vector<QRectF> byTop(in.begin(), in.end());
    std::sort(byTop.begin(), byTop.end(), [](const QRectF &a, const QRectF &b) { return a.top() < b.top(); });
    struct Open {
        double a, b, top;
    };
    std::vector<Open> open, next;
    std::vector<std::pair<double, double>> runs;
    std::vector<const QRectF *> active;
    QList<QRectF> out;
    size_t added = 0;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        const double top = ys[k], bottom = ys[k + 1];
        while (added < byTop.size() && byTop[added].top() < top + eps)
            active.push_back(&byTop[added++]);
        active.erase(std::remove_if(active.begin(), active.end(), [&](const QRectF *r) { return r->bottom() < bottom - eps; }),
                     active.end());
        runs.clear();
        for (const QRectF *r : active)
            runs.emplace_back(r->left(), r->right());
        std::sort(runs.begin(), runs.end());
        size_t n = 0;
        for (const auto &run : runs) {
            if (n > 0 && run.first <= runs[n - 1].second + eps)
                runs[n - 1].second = std::max(runs[n - 1].second, run.second);
            else
                runs[n++] = run;
        }
        runs.resize(n);
        // The open rectangles a run holds go on; the others end above this band.
        next.clear();
        for (const Open &o : open) {
            auto it = std::upper_bound(runs.begin(), runs.end(), std::make_pair(o.a + eps, 1e300));
            if (it != runs.begin() && (--it)->first <= o.a + eps && it->second >= o.b - eps)
                next.push_back(o);
            else
                out.append(QRectF(QPointF(o.a, o.top), QPointF(o.b, top)));
        }
        // A run no open rectangle equals opens one.
        const size_t kept = next.size();
        for (const auto &run : runs) {
            auto it = std::lower_bound(next.begin(), next.begin() + kept, run.first - eps,
                                       [](const Open &o, double a) { return o.a < a; });
            bool drawn = false;
            for (; it != next.begin() + kept && it->a <= run.first + eps && !drawn; ++it)
                drawn = std::abs(it->b - run.second) < eps;
            if (!drawn)
                next.push_back({run.first, run.second, top});
        }
        std::sort(next.begin(), next.end(), [](const Open &x, const Open &y) { return x.a < y.a; });
        std::swap(open, next);
    }
    for (const Open &o : open)
        out.append(QRectF(QPointF(o.a, o.top), QPointF(o.b, ys.back())));
    return out;
}

} // namespace

QList<ReportFill> documentFills(const QTextDocument &doc, bool *suited, QList<NamedPicture> *pictures)
{
    FillDevice device;
    device.engine.pictures = pictures;
    {
        QPainter p(&device);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&p, ctx);
    }
    *suited = !device.engine.unsuited;
    return device.engine.fills;
}

bool notePicture(QPainter &painter, const QRectF &rect, const QString &name)
{
    auto *recorder = dynamic_cast<FillRecorder *>(painter.paintEngine());
    if (!recorder || !recorder->pictures)
        return false;
    recorder->pictures->append({name, painter.combinedTransform().mapRect(rect)});
    return true;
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
        if (join && qAlpha(color) == 255 && rects.size() > 2) {
            QList<QRectF> joined = unionOf(rects);
            if (joined.size() < rects.size())
                rects = std::move(joined);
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
