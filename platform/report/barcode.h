#pragma once
// Barcode symbols for labels and price tags, drawn by Zint. A code that is empty or not
// valid for its symbology gives a null image and a reason; the caller decides what to
// print instead, so one bad code never stops a label run.

#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace barcode {

enum class Symbology {
    Ean13,   // 12 digits (check digit added) or 13 digits with a correct check digit
    Ean8,
    Code128, // any printable ASCII
    Code39,
    QrCode,
    Auto,    // EAN-13 when the code is a valid EAN-13, otherwise Code 128
};

// "ean13", "ean8", "code128", "code39", "qr", "auto" (case-insensitive).
bool symbologyFromName(const QString &name, Symbology *out);

struct Options {
    int pixelsPerModule = 4;   // width of the narrowest bar in pixels
    bool humanReadable = true; // the code printed under the bars
    double aspect = 0;         // wanted height / width of the whole image; 0 keeps Zint's default
};

// Black bars on white. Null image when the code cannot be encoded; *error then says why.
QImage render(Symbology symbology, const QString &code, const Options &options = {},
              QString *error = nullptr);
// The size render gives, without drawing the picture; empty when the code cannot be
// encoded.
QSize renderedSize(Symbology symbology, const QString &code, const Options &options = {});

// A picture named by what it shows, so that a page draws it only when it is drawn rather
// than a long label run keeping every picture of the job: "barcode:" followed by the
// symbology, the options and the code (as hexadecimal UTF-8, so that no character of a
// code can break the HTML attribute or the URL it stands in).
QString resourceName(Symbology symbology, const QString &code, const Options &options = {});
bool isResourceName(const QString &name);
// Draws the picture a resource name stands for into target, as the picture render gives
// would be drawn there but in lines and text rather than pixels: sharp on paper, small in
// a PDF. False when the name is not one.
bool drawResource(QPainter &painter, const QRectF &target, const QString &name);

} // namespace barcode
