#pragma once
// Barcode symbols for labels and price tags, drawn by Zint. A code that is empty or not
// valid for its symbology gives a null image and a reason; the caller decides what to
// print instead, so one bad code never stops a label run.

#include <QImage>
#include <QString>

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

} // namespace barcode
