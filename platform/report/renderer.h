// The filling in of a template, shared by the files that do it: reportrender.cpp (the
// template expanded, pictures and barcodes resolved, the page's HTML written) and
// bandcompile.cpp (a band made into rows: its slots, each row's values, where its table
// stands). Only those two include it.

#pragma once

#include "platform/report/evaluator.h"
#include "platform/report/reportrender.h"

#include <QDomDocument>
#include <QDomElement>
#include <QHash>

#include <functional>
#include <optional>

namespace report::detail {

inline const QString kBand = QStringLiteral("band");

// What a band's slot holds: one [ ] expression, a barcode (its attributes as written,
// expressions and all) or a picture a field chooses (its element's attributes so) whose
// HTML is worked out for each row.
struct BarcodeSpec {
    QString type, value, fallback, width, height, text;
};
struct SlotSource {
    Expression expr;
    std::optional<BarcodeSpec> barcode;
    QList<QPair<QString, QString>> picture;
};

class Renderer
{
public:
    explicit Renderer(const RenderInput &in) : m_in(in), m_eval(in, false) {}

    RenderOutput run();

private:
    const DataView *view(const QString &name) const { return m_eval.view(name); }
    QString evaluate(const Expression &e, const RowContext &ctx, bool pageMode) const
    {
        return m_eval.evaluate(e, ctx, pageMode);
    }
    QString expandText(const QString &s, const RowContext &ctx, bool pageMode) const
    {
        return m_eval.expandText(s, ctx, pageMode);
    }
    void expandNode(QDomNode n, const RowContext &ctx, bool pageMode);
    void expandBand(QDomElement band, bool pageMode);
    QDomElement labelGrid(const QDomElement &band, const DataView *v);
    QDomElement labelTable(const QDomElement &band);
    QDomElement labelCell(const QDomElement &band, int columns);
    void replaceBarcode(QDomElement e);
    void replaceImage(QDomElement e);
    QString pictureKey(const QString &src);
    void resolveResources(QDomElement e);
    QString document(const QDomElement &bodyContent) const;
    QString documentHead() const;
    bool compileBand(const QDomElement &band, BandRows *out, QList<SlotSource> *sources, bool labels) const;
    QDomElement withOwnPictures(const QDomElement &band);
    void bandValues(const DataView &v, const QList<SlotSource> &sources, BandRows *out) const;
    bool finishBand(QDomElement body);
    // Another band of the body than the one kept as rows, made into rows that the body's
    // parts (see BodyFlow) work out page by page: its marker in its place; false when it
    // holds what only the body text takes.
    bool compileOtherBand(QDomElement band, const DataView &v, bool labels);
    void splitFlow(const QDomElement &body);

    const RenderInput &m_in;
    Evaluator m_eval;
    std::shared_ptr<BandRows> m_band;   // the band kept as rows (see chooseRowsBand)
    QDomElement m_bandMarker;
    QDomElement m_rowsBand;   // the body's band to keep as rows (null: the first)
    // The body's other bands made into rows, and the markers standing in their places.
    QList<std::shared_ptr<BandRows>> m_otherBands;
    QList<QDomElement> m_otherMarkers;
    void chooseRowsBand(const QDomElement &body);
    QDomDocument m_dom;
    QString m_style;
    RenderOutput m_out;
    QHash<QString, QString> m_pictureKeys;   // src as written -> resource name ("" refused)
};

// What a barcode prints: its picture (named, drawn when its page is), the code as text
// when the symbology cannot carry it, or nothing. The size is worked out here, without
// drawing, so that the page's layout never needs the picture.
struct BarcodePick {
    QString src;
    int width = 0, height = 0;
    QString text;
};

bool isVoid(const QString &tag);
// The rows of the table holding a band's marker (its parent, or a thead, tbody or tfoot of
// it) above the band (heads) and below it: false when the table holds anything else.
bool bandTableRows(const QDomElement &marker, QDomNode *table, QList<QDomElement> *heads, QList<QDomElement> *below,
                   bool *inBody);
// Those heads as the column heads a page repeats (a thead); templateHead: the table's own
// thead stands as written.
QString bandHeadHtml(const QDomNode &table, const QDomElement &marker, const QList<QDomElement> &heads, bool inBody);
void writeStartTag(const QDomElement &e, QString &out);
bool isBlank(const QDomNode &n);
void writeHtml(const QDomNode &n, QString &out);
BarcodePick pickBarcode(const BarcodeSpec &spec);
QString barcodeHtml(const BarcodePick &pick);
BarcodeSpec barcodeSpec(const QDomElement &e);
QString rowPictureHtml(const QList<QPair<QString, QString>> &attrs, const std::function<QString(const QString &)> &expand,
                       const QString &templatePath);

} // namespace report::detail
