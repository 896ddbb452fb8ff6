#pragma once
// Rich Text Format for the memo pad: the font, size, colour, bold, italic and underline of
// each run of text, paragraphs and line breaks. What is written opens in WordPad, Word and
// LibreOffice; what those write (and older Windows RichEdit files, whose Chinese text is
// in GBK bytes) reads back with the same features. Pictures, tables and paragraph layout
// are not part of the pad, so they are skipped when read.

#include <QByteArray>

class QTextDocument;

namespace rtf {

// The whole document as RTF (7-bit text; other characters as \u escapes).
QByteArray write(const QTextDocument &doc);
// Replaces the document's content with the RTF. False, and the document left alone, when
// the data is not RTF.
bool read(const QByteArray &data, QTextDocument *doc);

} // namespace rtf
