#pragma once
// The text layer of the PDFs we write. Qt's PDF engine tells readers which character each
// embedded glyph stands for by looking the glyph up in the font's character map and
// taking the lowest code point that draws it. CJK fonts draw many ordinary characters
// with the same glyph as a radical or stroke of a lower code point (金 and the Kangxi
// radical ⾦, 页 and ⻚, 一 and ㇐), so copying, searching or pdftotext gave the look-alikes
// instead of the characters printed. repairToUnicode rewrites those maps so that each
// glyph reads back as the ordinary character it was drawn for.
//
// Glyphs that no code point draws (contextual alternates chosen by shaping) are kept out
// of our PDFs by the report layer's font (no shaping for Latin and Han text), so every
// glyph on the page has a character to read back.

#include <QByteArray>
#include <QFont>
#include <functional>

class QIODevice;

namespace pdftext {

// Writes the PDF that in (a file or buffer open for reading) holds through put, in pieces,
// with every ToUnicode map rewritten: a code point of the radical, stroke or compatibility
// blocks becomes the ordinary character that font draws with the same glyph. The PDF is
// read an object at a time, so a long one is never held whole. A file not in the form Qt
// writes (one classic cross-reference table) is copied unchanged. False when in cannot be
// read or put refuses a piece.
using Put = std::function<bool(const char *data, qint64 size)>;
bool repairToUnicode(QIODevice &in, const QFont &font, const Put &put);

// The ordinary character font draws with the same glyph as c (c itself when there is none,
// or when c is no look-alike).
char32_t ordinaryCharacter(char32_t c, const QFont &font);

} // namespace pdftext
