#pragma once
// Rich Text Format for the memo pad: the font, size, colour, bold, italic and underline of
// each run of text, paragraphs and line breaks. What is written opens in WordPad, Word and
// LibreOffice; what those and AbiWord write (and older Windows RichEdit files, whose
// Chinese text is in GBK bytes) reads back with the same features, the font, bold and
// italic they give Chinese text of its own (\dbch with \af, \ab, \ai) included. A table
// reads as one paragraph per row, its cells apart by tabs. Pictures and paragraph layout
// are not part of the pad, so they are skipped when read.

#include <QByteArray>

class QTextDocument;

namespace rtf {

// The whole document as RTF (7-bit text; other characters as \u escapes).
QByteArray write(const QTextDocument &doc);
// The most runs (pieces of text of one format) and paragraphs a note may have together.
// An editor lays out and draws each on its own: a note formatted letter by letter, as
// some word processors write one, of many more runs would hold the editor for many
// seconds at each opening and keystroke.
constexpr int maxRuns = 100000;
// The most characters, and runs, one paragraph may hold. An editor lays out again the
// whole paragraph a key is typed into, so a note of one long paragraph (a whole file of
// text without a line break) would take seconds for every key; at these bounds a key
// takes a few tens of milliseconds (bench_memonote keys).
constexpr int maxParagraphChars = 20000;
constexpr int maxParagraphRuns = 2000;

// Why a note is not read.
enum class Fault { None, TooManyRuns, ParagraphTooLong };

// Replaces the document's content with the RTF. False, and the document left alone, when
// the data is not RTF. RTF beyond the bounds above is not read: the document is left
// empty and *fault set (when given).
bool read(const QByteArray &data, QTextDocument *doc, Fault *fault = nullptr);
// What read would find beyond the bounds, counted without building a document: the pad
// writes no note it would refuse to open.
Fault check(const QByteArray &data);
// The same count for a note of plain text, shown as that text: each line a paragraph.
Fault checkPlainText(const QString &text);

} // namespace rtf
