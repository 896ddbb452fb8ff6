/*
 * Turns a code into a Zint vector symbol and draws it, either painted into a white QImage or drawn
 * as lines and text into a rectangle named by a "barcode:" resource string. Every public entry
 * point goes through finalSymbol. finalSymbol looks the symbol up in a per-thread cache and
 * otherwise builds it with encodeFinal, which chooses the symbology, checks the length and calls
 * encode one or two times. Both the painted image and the drawn resource use draw, which turns
 * Zint's rectangles, circles and strings into QPainter calls at a given pixels-per-unit scale.
 * renderedSize keeps a second, larger per-thread cache of picture sizes only.
 */
#include "platform/report/barcode.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <zint.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace barcode {

namespace {

// Frees the symbol with ZBarcode_Delete for both the unique_ptr and the shared_ptr; the const_cast
// lets the shared_ptr hold a const symbol.
struct SymbolDeleter {
    void operator()(const zint_symbol *s) const { ZBarcode_Delete(const_cast<zint_symbol *>(s)); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

bool allDigits(const QString &s)
{
    // QChar::isDigit also accepts non-ASCII digits, but their code points lie above '9', so only
    // 0-9 pass; an empty string gives false.
    for (QChar c : s)
        if (!c.isDigit() || c.unicode() > '9')
            return false;
    return !s.isEmpty();
}

// Zint takes any 1 to 13 digits (plus add-ons) for EAN; a label that asks for EAN-13 must
// not silently come out as an EAN-8 or an add-on, so the length is checked here.
bool lengthFits(Symbology s, const QString &code)
{
    switch (s) {
    case Symbology::Ean13: return allDigits(code) && (code.size() == 12 || code.size() == 13);
    case Symbology::Ean8: return allDigits(code) && (code.size() == 7 || code.size() == 8);
    default: return true;
    }
}

int zintSymbology(Symbology s)
{
    switch (s) {
    // Both EAN kinds map to BARCODE_EANX, and Zint picks EAN-8 or EAN-13 from the length, which is
    // why lengthFits must run first.
    case Symbology::Ean13: case Symbology::Ean8: return BARCODE_EANX;
    case Symbology::Code39: return BARCODE_CODE39;
    case Symbology::QrCode: return BARCODE_QRCODE;
    default: return BARCODE_CODE128;
    }
}

// A height of 0 keeps Zint's default bar height. Zint results below ZINT_ERROR (warnings) still
// count as success. The vector output this fills in is what draw and pictureSize read.
Symbol encode(Symbology s, const QByteArray &data, float height, const Options &o, QString *error)
{
    Symbol sym(ZBarcode_Create());
    sym->symbology = zintSymbology(s);
    sym->show_hrt = o.humanReadable ? 1 : 0;
    if (height > 0)
        sym->height = height;
    // Scanners need a quiet zone; EAN brings its own through the digits beside the bars.
    if (sym->symbology != BARCODE_EANX)
        sym->whitespace_width = s == Symbology::QrCode ? 2 : 10;
    const int rc = ZBarcode_Encode_and_Buffer_Vector(sym.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                                     int(data.size()), 0);
    if (rc >= ZINT_ERROR) {
        if (error)
            *error = QString::fromUtf8(sym->errtxt);
        return nullptr;
    }
    return sym;
}

// The symbol in the picture's pixels (ppu of them to Zint's unit), on a white ground.
void draw(QPainter &p, const zint_symbol &sym, double ppu)
{
    // Bars are filled with no pen so that no outline widens them. For text, halign 0 centres on x,
    // 2 right-aligns and anything else starts at x; y is the baseline.
    const zint_vector &v = *sym.vector;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const zint_vector_rect *r = v.rectangles; r; r = r->next)
        p.drawRect(QRectF(r->x * ppu, r->y * ppu, r->width * ppu, r->height * ppu));
    for (const zint_vector_circle *c = v.circles; c; c = c->next)
        p.drawEllipse(QPointF(c->x * ppu, c->y * ppu), c->diameter * ppu / 2, c->diameter * ppu / 2);
    p.setPen(Qt::black);
    for (const zint_vector_string *s = v.strings; s; s = s->next) {
        QFont f(QStringLiteral("DejaVu Sans"));
        // The font is 0.8 of Zint's size, at least 1 pixel: fsize 7 at ppu 2 gives int(11.2) = 11
        // pixels.
        f.setPixelSize(qMax(1, int(s->fsize * ppu * 0.8)));
        p.setFont(f);
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(s->text), s->length);
        const double w = p.fontMetrics().horizontalAdvance(text);
        double x = s->x * ppu;
        if (s->halign == 0)
            x -= w / 2;
        else if (s->halign == 2)
            x -= w;
        p.drawText(QPointF(x, s->y * ppu), text);
    }
    p.restore();
}

QSize pictureSize(const zint_symbol &sym, double ppu)
{
    // Rounded to whole pixels and never smaller than 1 by 1: a vector width of 100.5 at ppu 2
    // gives 201.
    return QSize(qMax(1, qRound(sym.vector->width * ppu)), qMax(1, qRound(sym.vector->height * ppu)));
}

QImage paint(const zint_symbol &sym, double ppu)
{
    // draw only paints black, so the image is filled white first; RGB32 has no alpha.
    QImage img(pictureSize(sym, ppu), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    draw(p, sym, ppu);
    return img;
}

} // namespace

bool symbologyFromName(const QString &name, Symbology *out)
{
    static const struct { const char *name; Symbology s; } names[] = {
        {"ean13", Symbology::Ean13}, {"ean-13", Symbology::Ean13}, {"ean8", Symbology::Ean8},
        {"ean-8", Symbology::Ean8}, {"code128", Symbology::Code128}, {"code39", Symbology::Code39},
        {"qr", Symbology::QrCode}, {"qrcode", Symbology::QrCode}, {"auto", Symbology::Auto},
    };
    // " EAN-13 " matches after trimming and lowering; *out stays unchanged when nothing matches.
    const QString n = name.trimmed().toLower();
    for (const auto &e : names)
        if (n == QLatin1String(e.name)) {
            *out = e.s;
            return true;
        }
    return false;
}

namespace {

// The symbol as render draws it, with the scale of its picture.
Symbol encodeFinal(Symbology symbology, const QString &code, const Options &options, QString *error)
{
    if (code.isEmpty()) {
        if (error)
            *error = QStringLiteral("empty code");
        return nullptr;
    }
    Symbology s = symbology;
    const QByteArray data = code.toUtf8();
    // Auto: EAN-13 for thirteen digits that make one (that symbol is the first step then).
    Symbol sym = s == Symbology::Auto && code.size() == 13 && allDigits(code)
                     ? encode(Symbology::Ean13, data, 0, options, nullptr) : nullptr;
    if (s == Symbology::Auto)
        s = sym ? Symbology::Ean13 : Symbology::Code128;
    if (!lengthFits(s, code)) {
        if (error)
            *error = QStringLiteral("wrong length for the symbology: ") + code;
        return nullptr;
    }
    // A symbol already made by the Auto trial is reused, not encoded again.
    if (!sym)
        sym = encode(s, data, 0, options, error);
    if (!sym)
        return nullptr;
    if (options.aspect > 0 && s != Symbology::QrCode) {
        // Stretch the bars (not the modules) so that the whole image has the wanted shape.
        const zint_vector &v = *sym->vector;
        // Trace: vector width 200, height 60, aspect 0.5 gives extra (100 - 60) / 2 = 20, so the
        // bars grow by 20 units, never below 10 in total. If the second encoding fails, the first
        // symbol is kept.
        const float extra = float((options.aspect * v.width - v.height) / 2.0);
        const float height = qMax(10.0f, sym->height + extra);
        if (Symbol again = encode(s, data, height, options, error))
            sym = std::move(again);
    }
    return sym;
}

using Shared = std::shared_ptr<const zint_symbol>;

QString symbolKey(Symbology symbology, const QString &code, const Options &options)
{
    // aspect is written with 17 significant digits so that distinct doubles give distinct keys;
    // the code comes last because it may itself contain commas.
    return QStringLiteral("%1,%2,%3,%4,").arg(int(symbology)).arg(options.pixelsPerModule)
               .arg(options.humanReadable ? 1 : 0).arg(QString::number(options.aspect, 'g', 17)) + code;
}

// The symbols encoded last: a label's barcode is sized when its row is filled in and laid
// out, and drawn when its page is, each of which encoded it again (up to three times).
Shared finalSymbol(Symbology symbology, const QString &codeIn, const Options &options, QString *error)
{
    const QString code = codeIn.trimmed();
    const QString key = symbolKey(symbology, code, options);
    // thread_local gives each thread its own cache with no locking; once it holds 64 symbols it is
    // emptied whole.
    thread_local QHash<QString, Shared> known;
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    Symbol encoded = encodeFinal(symbology, code, options, error);
    if (!encoded)
        return nullptr;
    // Ownership passes to a shared pointer with the same deleter, so the cache and every caller
    // hold the one symbol.
    Shared sym(encoded.release(), SymbolDeleter());
    if (known.size() >= 64)
        known.clear();   // a page's worth, not the job's
    known.insert(key, sym);
    return sym;
}

// pixelsPerModule 4 gives 2 pixels per Zint vector unit.
double scaleOf(const Options &options) { return options.pixelsPerModule / 2.0; }

const QLatin1String kScheme("barcode:");

} // namespace

QImage render(Symbology symbology, const QString &code, const Options &options, QString *error)
{
    const Shared sym = finalSymbol(symbology, code, options, error);
    return sym ? paint(*sym, scaleOf(options)) : QImage();
}

QSize renderedSize(Symbology symbology, const QString &code, const Options &options)
{
    // A label's size is asked for each time its row is filled in: kept for many more
    // labels than their symbols are.
    thread_local QHash<QString, QSize> sizes;
    // The code is trimmed here as finalSymbol trims it, so both caches use the same key. A failed
    // code is cached too, as an empty size.
    const QString key = symbolKey(symbology, code.trimmed(), options);
    const auto found = sizes.constFind(key);
    if (found != sizes.constEnd())
        return *found;
    const Shared sym = finalSymbol(symbology, code, options, nullptr);
    const QSize size = sym ? pictureSize(*sym, scaleOf(options)) : QSize();
    if (sizes.size() >= 8192)
        sizes.clear();
    sizes.insert(key, size);
    return size;
}

QString resourceName(Symbology symbology, const QString &code, const Options &options)
{
    // The code travels as hex so that no comma in it can add a field: "A,B" becomes "412c42", and
    // the name always has five comma-separated fields.
    return kScheme + QStringLiteral("%1,%2,%3,%4,%5")
                         .arg(int(symbology))
                         .arg(options.pixelsPerModule)
                         .arg(options.humanReadable ? 1 : 0)
                         .arg(QString::number(options.aspect, 'g', 17), QString::fromLatin1(code.toUtf8().toHex()));
}

bool isResourceName(const QString &name)
{
    return name.startsWith(kScheme);
}

bool drawResource(QPainter &painter, const QRectF &target, const QString &name)
{
    if (!isResourceName(name))
        return false;
    const QStringList parts = name.mid(kScheme.size()).split(QLatin1Char(','));
    if (parts.size() != 5)
        return false;
    bool ok[4] = {};
    const int symbology = parts[0].toInt(&ok[0]);
    Options options;
    options.pixelsPerModule = parts[1].toInt(&ok[1]);
    options.humanReadable = parts[2] == QLatin1String("1");
    options.aspect = parts[3].toDouble(&ok[2]);
    const QByteArray hex = parts[4].toLatin1();
    ok[3] = hex.size() % 2 == 0 && std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(uchar(c)); });
    // The negated range test also rejects a NaN aspect, which fails both comparisons; symbology
    // must fall within the enum, and pixelsPerModule between 1 and 16.
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || symbology < int(Symbology::Ean13) || symbology > int(Symbology::Auto)
        || options.pixelsPerModule < 1 || options.pixelsPerModule > 16 || !(options.aspect >= 0 && options.aspect < 100))
        return false;
    const Shared sym = finalSymbol(Symbology(symbology), QString::fromUtf8(QByteArray::fromHex(hex)), options, nullptr);
    if (!sym)
        return false;
    const double ppu = scaleOf(options);
    const QSize size = pictureSize(*sym, ppu);
    // The target is first filled white; then the picture's pixel coordinates are scaled onto it.
    // pictureSize is at least 1 by 1, so the scale never divides by zero.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(target);
    painter.translate(target.topLeft());
    painter.scale(target.width() / size.width(), target.height() / size.height());
    draw(painter, *sym, ppu);
    painter.restore();
    return true;
}

} // namespace barcode
