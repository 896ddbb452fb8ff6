#pragma once
// A table's borders and cell backgrounds as plain fills: recorded once from a laid-out
// document, then cut, moved and painted for each row a page draws.

#include "platform/report/reportdocument.h"

#include <QList>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>

namespace report {

// A device that a document is drawn on to be read rather than shown (its fills, or its
// drawing passed on with some of it left out): as large as any document, at the layout's
// resolution.
class LayoutPaintDevice : public QPaintDevice
{
protected:
    int metric(PaintDeviceMetric metric) const override;
};

// A picture a document draws by name through its object handler (a barcode), and where.
struct NamedPicture {
    QString name;
    QRectF rect;
};

// The fills a document draws. With pictures, the pictures named go there rather than among
// the fills (see notePicture).
QList<ReportFill> documentFills(const QTextDocument &doc, bool *suited, QList<NamedPicture> *pictures = nullptr);

// For an object handler about to draw a picture by name: true when the painter is
// documentFills' with a list of pictures, which then holds it; the handler draws nothing.
bool notePicture(QPainter &painter, const QRectF &rect, const QString &name);

// The part of each fill between top and bottom (in its own coordinates), moved by dy.
void cutFills(const QList<ReportFill> &fills, double top, double bottom, double dy, QList<ReportFill> *out);

// Draws fills (in the painter's coordinates) cut to clip. Joined: fills one above the
// other with the same colour and sides become one, and the fills of one opaque colour are
// drawn as their union in as few rectangles as it takes (a table's grid as its lines from
// end to end rather than each cell's borders: a PDF page of a long list held hundreds of
// rectangles where some tens draw the same). Otherwise each is drawn as it is, in
// its turn, as the document draws them: where two smoothed edges meet in one pixel, the
// pixel comes out as the document's only so.
void paintFills(QPainter &p, QList<ReportFill> fills, const QRectF &clip, bool join = true);

} // namespace report
