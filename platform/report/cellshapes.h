#pragma once
// A band row's cells read as the document lays them out: each cell's paragraphs, each made
// of the template's own text and the row's values, every character in its format. A row's
// cell is then measured (how many lines, how tall each) and drawn through one text layout
// per paragraph, with the formats as ranges, without laying a document out: a cell of
// several paragraphs, or of a bold name over a small note, goes the same way as a cell of
// plain text.

#include "platform/report/reportrender.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTextOption>

class QPaintDevice;
class QTextDocument;
class QTextTable;

namespace report {

class CellShapes
{
public:
    // The values for a band row that tell its slots apart once laid out: a character of
    // the private use area for each text, the first row's value for each attribute.
    static QStringList markers(const BandRows &band);

    // From the first band row of t, laid out with markers() in doc. False (and nothing set
    // up) when a cell holds more than paragraphs of text (a table, a list, a picture beside
    // a value); a cell of only the template's own text and pictures adds no lines to a
    // row's key (see addLines): it is the same on every row.
    bool setUp(const QTextDocument &doc, const QTextTable &t, const BandRows &band);
    bool isSetUp() const { return !m_cells.isEmpty(); }

    int cellCount() const { return int(m_cells.size()); }
    int paragraphCount() const { return int(m_paragraphs.size()); }
    // The band cell a paragraph (0..paragraphCount()-1, in the document's order) is in.
    int cellOf(int paragraph) const { return m_paragraphs[paragraph].cell; }
    // A cell of one paragraph whose text is all of one font: its lines are counted from its
    // text alone (LineCounter).
    bool isPlain(int cell) const { return m_cells[cell].plain; }
    // A plain cell whose paragraph is in its text's font: empty, it lays out as one line of
    // text does.
    bool emptyAsText(int cell) const { return m_cells[cell].emptyAsText; }

    // A paragraph's text for a row's slot values, as the document reads it (runs of white
    // space folded, a line break a line separator), and the formats of its characters, each
    // font at scale (see smaller(): a cell too narrow for its figure prints smaller).
    QString text(int paragraph, const QStringList &values, QList<QTextLayout::FormatRange> *formats = nullptr,
                 double scale = 1) const;
    // Whether every character of a paragraph is in one format, whatever the values: its
    // text alone then tells how it lays out (of two values side by side in two formats,
    // "ab"+"c" and "a"+"bc" read alike but print otherwise).
    bool isOneFormat(int paragraph) const;
    // A paragraph's text laid out as the document lays it out (unpositioned lines).
    void layOut(QTextLayout &layout, int paragraph, const QStringList &values, double scale = 1) const;
    // Each line of a cell, as the cell's paragraphs break for these values, added to key:
    // the count and each line's height, in the layout's 1/64 pixel.
    void addLines(int cell, const QStringList &values, QByteArray *key, QPaintDevice *device, double scale = 1) const;
    // A cell's text for these values, paragraph by paragraph, a part in each font (as a
    // document's fragments of one font after another), at the template's sizes.
    QList<std::pair<QString, QFont>> runs(int cell, const QStringList &values) const;

private:
    struct Part {
        int slot = -1;        // -1: the literal text
        QString literal;
        int format = 0;       // in m_formats
        int breakFormat = -1; // a line break in a slot's value (it is written as a tag of its own)
    };
    struct Paragraph {
        int cell = 0;
        QList<Part> parts;
        QFont font;           // the document's: what the formats leave unsaid
        QTextOption option;
        double width = 0;
    };
    struct Cell {
        QList<int> paragraphs;
        bool plain = false;
        bool picture = false;   // it holds a picture of its own, and no value: its lines never vary
        bool emptyAsText = false;
    };
    QList<Paragraph> m_paragraphs;
    QList<Cell> m_cells;
    QList<QTextCharFormat> m_formats;
    QPaintDevice *m_device = nullptr;
};

} // namespace report
