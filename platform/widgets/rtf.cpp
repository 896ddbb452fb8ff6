#include "platform/widgets/rtf.h"

#include <QColor>
#include <QHash>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <iconv.h>

namespace rtf {

namespace {

// ---------- writing ----------

void escapeText(QByteArray &out, const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == QChar::LineSeparator || u == '\n') {
            out += "\\line ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x80) {
            // \uN takes a signed 16-bit number; "?" is the fallback for old readers (\uc1).
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
}

QByteArray encodeBytes(const QString &text, const char *codec)
{
    iconv_t cd = iconv_open(codec, "UTF-8");
    if (cd == iconv_t(-1))
        return {};
    QByteArray in = text.toUtf8(), out(in.size() * 2 + 8, '\0');
    char *ip = in.data(), *op = out.data();
    size_t il = size_t(in.size()), ol = size_t(out.size());
    const bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1);
    iconv_close(cd);
    return ok ? out.left(op - out.data()) : QByteArray();
}

// A font name in the Chinese code page, as readers of the font table expect it.
void escapeFontName(QByteArray &out, const QString &name)
{
    const QByteArray gbk = encodeBytes(name, "GBK");
    if (gbk.isEmpty()) {
        escapeText(out, name);
        return;
    }
    for (const char b : gbk) {
        if (uchar(b) >= 0x80 || b == '\\' || b == '{' || b == '}' || b == ';')
            out += "\\'" + QByteArray::number(uchar(b), 16).rightJustified(2, '0');
        else
            out += b;
    }
}

struct Tables {
    QStringList fonts;
    QList<QColor> colours;   // index 0 is the "auto" colour
    int font(const QString &family)
    {
        int i = fonts.indexOf(family);
        if (i < 0) {
            fonts << family;
            i = int(fonts.size()) - 1;
        }
        return i;
    }
    int colour(const QColor &c)
    {
        for (int i = 1; i < colours.size(); ++i)
            if (colours.at(i).rgb() == c.rgb())
                return i;
        colours << c;
        return int(colours.size()) - 1;
    }
};

QByteArray runControls(const QTextCharFormat &f, Tables &t, const QFont &defaultFont)
{
    QStringList families = f.fontFamilies().toStringList();
    const QString family = families.isEmpty() ? defaultFont.family() : families.first();
    const qreal pt = f.fontPointSize() > 0 ? f.fontPointSize() : defaultFont.pointSizeF();
    QByteArray c = "\\f" + QByteArray::number(t.font(family)) + "\\fs" + QByteArray::number(qRound(pt * 2));
    const QColor colour = f.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : f.foreground().color();
    c += "\\cf" + QByteArray::number(t.colour(colour));
    if (f.fontWeight() >= QFont::Bold)
        c += "\\b";
    if (f.fontItalic())
        c += "\\i";
    if (f.fontUnderline())
        c += "\\ul";
    return c + ' ';
}

// ---------- reading ----------

// Characters, not UTF-16 units: a character outside the basic plane counts once.
qsizetype characterCount(QStringView text)
{
    qsizetype n = text.size();
    for (const QChar c : text)
        n -= c.isLowSurrogate() ? 1 : 0;
    return n;
}

QByteArray codecOfCharset(int charset, int ansiCodePage)
{
    switch (charset) {
    case 134: return "GBK";
    case 136: return "BIG5";
    case 128: return "SHIFT_JIS";
    case 129: return "CP949";
    case 204: return "CP1251";
    case 238: return "CP1250";
    default: break;
    }
    return ansiCodePage == 936 ? QByteArray("GBK") : "CP" + QByteArray::number(ansiCodePage);
}

QString decodeBytes(const QByteArray &bytes, const QByteArray &codec)
{
    iconv_t cd = iconv_open("UTF-8", codec.constData());
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes);
    QByteArray in = bytes, out(bytes.size() * 4 + 8, '\0');
    char *ip = in.data(), *op = out.data();
    size_t il = size_t(in.size()), ol = size_t(out.size());
    while (il > 0) {
        if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1)) {
            // A byte the code page does not know: skip it rather than lose the rest.
            ++ip;
            --il;
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out.constData(), int(op - out.data()));
}

struct State {
    int font = -1;
    int size = 24;        // half points
    int colour = 0;
    bool bold = false, italic = false, underline = false;
    // What \af, \ab and \ai set after \dbch: the font, bold and italic of East Asian
    // text, as LibreOffice and AbiWord write a Chinese run's own formatting (-1: as the
    // regular \f, \b and \i). After \rtlch they belong to right-to-left text, after
    // \loch or \hich to Latin text, which the regular controls already describe.
    int eaFont = -1, eaBold = -1, eaItalic = -1;
    enum Kind { Latin, EastAsian, RightToLeft } kind = Latin;
    int uc = 1;           // fallback characters after \uN
    enum Dest { Text, FontTable, FontEntry, ColourTable, Skip } dest = Text;
};

// A character an RTF writer counts as double-byte (\dbch) text: CJK and its punctuation,
// kana, Hangul, full-width forms, and the CJK characters outside the basic plane (told by
// their high surrogate; the low one goes with it).
bool isEastAsian(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x2E80 && u < 0xA000) || (u >= 0xAC00 && u < 0xD7B0) || (u >= 0xF900 && u < 0xFB00) ||
           (u >= 0xFE30 && u < 0xFE50) || (u >= 0xFF00 && u < 0xFFF0) || (u >= 0xD840 && u < 0xD8C0);
}

struct Font {
    QString name;
    int charset = -1;
};

class Reader
{
public:
    // Without a document the reader only counts.
    Reader(const QByteArray &data, QTextDocument *doc) : m_data(data), m_doc(doc)
    {
        if (doc)
            m_cursor = QTextCursor(doc);
    }

    // The whole read is one edit: the document is laid out once at its end, not once per
    // run (an editor lays out the paragraph a run goes into, so a note of many small runs
    // would take time growing with the square of its length). Nor is the read a step to
    // undo: the note as read is where the editing starts.
    void run()
    {
        QTextDocument *doc = m_doc;
        if (!doc) {
            parse();
            return;
        }
        const bool undo = doc->isUndoRedoEnabled();
        doc->setUndoRedoEnabled(false);
        doc->clear();
        m_cursor = QTextCursor(doc);
        m_cursor.beginEditBlock();
        parse();
        if (m_fault != Fault::None) {
            m_cursor.select(QTextCursor::Document);
            m_cursor.removeSelectedText();
        }
        m_cursor.endEditBlock();
        doc->setUndoRedoEnabled(undo);
    }

    Fault fault() const { return m_fault; }

private:
    void parse()
    {
        m_colours << QColor();   // the "auto" colour
        State st;
        QList<State> stack;
        bool groupStart = false;
        qsizetype i = 0;
        const qsizetype n = m_data.size();
        while (i < n && m_fault == Fault::None) {
            const char ch = m_data.at(i);
            if (ch == '{') {
                flushBytes(st);
                stack << st;
                groupStart = true;
                ++i;
                continue;
            }
            if (ch == '}') {
                flushBytes(st);
                if (st.dest == State::FontEntry)
                    endFontEntry();
                if (stack.isEmpty())
                    break;
                st = stack.takeLast();
                ++i;
                continue;
            }
            if (ch == '\\') {
                i = control(i, st, groupStart);
                groupStart = false;
                continue;
            }
            groupStart = false;
            ++i;
            if (ch == '\r' || ch == '\n')
                continue;
            flushBytes(st);
            plain(QString(QLatin1Char(ch)), st);
        }
        flushBytes(st);
        flushRun();
    }

    qsizetype control(qsizetype i, State &st, bool groupStart)
    {
        const qsizetype n = m_data.size();
        if (i + 1 >= n)
            return n;
        const char c = m_data.at(i + 1);
        if (!std::isalpha(uchar(c))) {
            if (c == '\'') {
                const QByteArray byte = QByteArray::fromHex(m_data.mid(i + 2, 2));
                if (!byte.isEmpty())
                    m_bytes += byte.at(0);
                return i + 4;
            }
            flushBytes(st);
            if (c == '*' && groupStart)
                st.dest = State::Skip;   // an ignorable destination we do not know
            else if (c == '~')
                plain(QString(QChar(0xA0)), st);
            else if (c == '\\' || c == '{' || c == '}')
                plain(QString(QLatin1Char(c)), st);
            else if (c == '\n' || c == '\r')
                paragraph(st);
            return i + 2;
        }
        qsizetype j = i + 1;
        while (j < n && std::isalpha(uchar(m_data.at(j))))
            ++j;
        const QByteArray word = m_data.mid(i + 1, j - i - 1);
        bool hasParam = false;
        int param = 0;
        qsizetype k = j;
        if (k < n && (m_data.at(k) == '-' || std::isdigit(uchar(m_data.at(k))))) {
            ++k;
            while (k < n && std::isdigit(uchar(m_data.at(k))))
                ++k;
            param = m_data.mid(j, k - j).toInt();
            hasParam = true;
        }
        if (k < n && m_data.at(k) == ' ')
            ++k;
        if (word != "u")
            flushBytes(st);
        k = apply(word, hasParam, param, st, groupStart, k);
        return k;
    }

    qsizetype apply(const QByteArray &w, bool hasParam, int p, State &st, bool groupStart, qsizetype next)
    {
        if (w == "u") {
            flushBytes(st);
            plain(QString(QChar(ushort(qint16(p)))), st);
            return skipFallback(next, st.uc);
        }
        if (w == "uc") { st.uc = p; return next; }
        if (w == "ansicpg") { m_ansiCodePage = p; return next; }
        if (groupStart && (w == "fonttbl")) { st.dest = State::FontTable; return next; }
        if (groupStart && w == "colortbl") { st.dest = State::ColourTable; return next; }
        static const QList<QByteArray> skipped = {"stylesheet", "info", "pict", "header", "footer",
                                                  "headerl", "headerr", "footerl", "footerr", "object",
                                                  "listtable", "listoverridetable", "rsidtbl", "generator",
                                                  "themedata", "colorschememapping", "latentstyles",
                                                  "datastore", "xmlnstbl", "mmathPr", "fldinst"};
        if (groupStart && skipped.contains(w)) { st.dest = State::Skip; return next; }
        if (st.dest == State::FontTable || st.dest == State::FontEntry) {
            if (w == "f") {
                st.dest = State::FontEntry;
                m_fontNo = p;
                m_fonts[p] = Font{};
            } else if (w == "fcharset") {
                m_fonts[m_fontNo].charset = p;
            }
            return next;
        }
        if (st.dest == State::ColourTable) {
            if (w == "red") m_colour.setRed(p);
            else if (w == "green") m_colour.setGreen(p);
            else if (w == "blue") m_colour.setBlue(p);
            m_colourHasValue = true;
            return next;
        }
        if (st.dest == State::Skip)
            return next;
        const bool on = !hasParam || p != 0;
        if (w == "par") paragraph(st);
        else if (w == "line") plain(QString(QChar::LineSeparator), st);
        else if (w == "tab") plain(QStringLiteral("\t"), st);
        else if (w == "cell" || w == "nestcell") cell(st);
        else if (w == "row" || w == "nestrow") row(st);
        else if (w == "b") st.bold = on;
        else if (w == "i") st.italic = on;
        else if (w == "ul") st.underline = on;
        else if (w == "ulnone") st.underline = false;
        else if (w == "plain") {
            st.bold = st.italic = st.underline = false;
            st.size = 24;
            st.colour = 0;
            st.font = m_defaultFont;
            st.eaFont = st.eaBold = st.eaItalic = -1;
        }
        else if (w == "loch" || w == "hich" || w == "ltrch") st.kind = State::Latin;
        else if (w == "dbch") st.kind = State::EastAsian;
        else if (w == "rtlch") st.kind = State::RightToLeft;
        else if (w == "af" || w == "ab" || w == "ai") {
            if (st.kind == State::EastAsian)
                (w == "af" ? st.eaFont : w == "ab" ? st.eaBold : st.eaItalic) = w == "af" ? p : int(on);
        }
        else if (w == "f") st.font = p;
        else if (w == "fs") st.size = p;
        else if (w == "cf") st.colour = p;
        else if (w == "deff") { m_defaultFont = p; st.font = p; }
        return next;
    }

    qsizetype skipFallback(qsizetype i, int count)
    {
        const qsizetype n = m_data.size();
        for (int c = 0; c < count && i < n; ++c) {
            if (m_data.at(i) == '\\' && i + 1 < n && m_data.at(i + 1) == '\'')
                i += 4;
            else if (m_data.at(i) == '{' || m_data.at(i) == '}')
                break;
            else
                ++i;
        }
        return i;
    }

    void endFontEntry()
    {
        if (m_fontName.trimmed().isEmpty())
            return;
        QString name = m_fontName.trimmed();
        if (name.endsWith(QLatin1Char(';')))
            name.chop(1);
        m_fonts[m_fontNo].name = name.trimmed();
        m_fontName.clear();
        m_tablesChanged = true;
    }

    void flushBytes(const State &st)
    {
        if (m_bytes.isEmpty())
            return;
        const QByteArray bytes = m_bytes;
        m_bytes.clear();
        const int charset = m_fonts.value(st.dest == State::FontEntry ? m_fontNo : st.font).charset;
        plain(decodeBytes(bytes, codecOfCharset(charset, m_ansiCodePage)), st);
    }

    void plain(const QString &text, const State &st)
    {
        switch (st.dest) {
        case State::Skip:
        case State::FontTable:
            return;
        case State::FontEntry:
            m_fontName += text;
            // A font entry may end with ";" without a group of its own.
            if (text.contains(QLatin1Char(';')))
                endFontEntry();
            return;
        case State::ColourTable:
            if (text == QLatin1String(";")) {
                // The first entry is colour 0, usually empty ("auto").
                if (m_colourEntries == 0)
                    m_colours[0] = m_colourHasValue ? m_colour : QColor();
                else
                    m_colours << m_colour;
                ++m_colourEntries;
                m_tablesChanged = true;
                m_colour = QColor(0, 0, 0);
                m_colourHasValue = false;
            }
            return;
        case State::Text:
            break;
        }
        // Cells of a table are read as the text of one paragraph per row, a tab between
        // two cells.
        if (m_cellPending) {
            m_cellPending = false;
            append(QStringLiteral("\t"), st, false);
        }
        // East Asian text takes the formatting \dbch gave it, the rest the regular one.
        qsizetype i = 0;
        while (i < text.size()) {
            // The low half of a character outside the basic plane (\uN gives the halves
            // one at a time) stays in the run of its high half.
            if (text.at(i).isLowSurrogate() && !m_run.isEmpty() && m_run.back().isHighSurrogate()) {
                m_run += text.at(i++);
                continue;
            }
            const bool ea = isEastAsian(text.at(i));
            qsizetype j = i + 1;
            while (j < text.size() && (text.at(j).isLowSurrogate() || isEastAsian(text.at(j)) == ea))
                ++j;
            append(text.mid(i, j - i), st, ea);
            i = j;
        }
    }

    // Text of one format is inserted as one run (this also keeps the halves of a
    // character outside the basic plane together).
    void append(const QString &text, const State &st, bool eastAsian)
    {
        const RunKey key{eastAsian && st.eaFont >= 0 ? st.eaFont : st.font,
                         st.size,
                         st.colour,
                         eastAsian && st.eaBold >= 0 ? st.eaBold != 0 : st.bold,
                         eastAsian && st.eaItalic >= 0 ? st.eaItalic != 0 : st.italic,
                         st.underline};
        if (m_run.isEmpty() || key != m_runKey || m_tablesChanged) {
            const QTextCharFormat f = format(key);
            if (!m_run.isEmpty() && f != m_runFormat)
                flushRun();
            m_runFormat = f;
            m_runKey = key;
            m_tablesChanged = false;
        }
        m_run += text;
    }

    void cell(const State &st)
    {
        if (st.dest == State::Text)
            m_cellPending = true;
    }

    // The end of a table row ends its paragraph; the text after the table starts anew.
    void row(const State &st)
    {
        if (st.dest != State::Text)
            return;
        m_cellPending = false;
        paragraph(st);
    }

    // What a run's format is made of; the format is made again only when it changes.
    struct RunKey {
        int font, size, colour;
        bool bold, italic, underline;
        bool operator==(const RunKey &) const = default;
    };

    QTextCharFormat format(const RunKey &k) const
    {
        QTextCharFormat f;
        const QString family = m_fonts.value(k.font).name;
        if (!family.isEmpty())
            f.setFontFamilies({family});
        f.setFontPointSize(k.size / 2.0);
        if (k.colour > 0 && k.colour < m_colours.size() && m_colours.at(k.colour).isValid())
            f.setForeground(m_colours.at(k.colour));
        f.setFontWeight(k.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(k.italic);
        f.setFontUnderline(k.underline);
        return f;
    }

    void flushRun()
    {
        if (!m_run.isEmpty() && m_fault == Fault::None) {
            m_paragraphChars += characterCount(m_run);
            if (++m_runs > maxRuns)
                m_fault = Fault::TooManyRuns;
            else if (++m_paragraphRuns > maxParagraphRuns || m_paragraphChars > maxParagraphChars)
                m_fault = Fault::ParagraphTooLong;
            else if (m_doc)
                m_cursor.insertText(m_run, m_runFormat);
        }
        m_run.clear();
    }

    void paragraph(const State &st)
    {
        if (st.dest != State::Text)
            return;
        flushRun();
        m_paragraphRuns = m_paragraphChars = 0;
        if (m_fault != Fault::None)
            return;
        if (++m_runs > maxRuns)
            m_fault = Fault::TooManyRuns;
        else if (m_doc)
            m_cursor.insertBlock();
    }

    QByteArray m_data;
    QTextDocument *m_doc;
    QTextCursor m_cursor;
    QByteArray m_bytes;       // \'hh bytes waiting to be decoded together
    QHash<int, Font> m_fonts;
    int m_fontNo = 0;
    QString m_fontName;
    QString m_run;
    QTextCharFormat m_runFormat;
    RunKey m_runKey{};
    int m_runs = 0;
    qsizetype m_paragraphRuns = 0, m_paragraphChars = 0;
    Fault m_fault = Fault::None;
    bool m_tablesChanged = false;   // a font or colour entry read since the run's format was made
    bool m_cellPending = false;     // a table cell ended; the next text in its row follows a tab
    int m_defaultFont = 0;
    int m_ansiCodePage = 1252;
    QList<QColor> m_colours;
    QColor m_colour = QColor(0, 0, 0);
    bool m_colourHasValue = false;
    int m_colourEntries = 0;
};

} // namespace

QByteArray write(const QTextDocument &doc)
{
    Tables t;
    QByteArray body;
    const QFont defaultFont = doc.defaultFont();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b != doc.begin())
            body += "\\par\n";
        body += "\\pard ";
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            body += '{' + runControls(frag.charFormat(), t, defaultFont);
            escapeText(body, frag.text());
            body += '}';
        }
    }
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n{\\fonttbl";
    if (t.fonts.isEmpty())
        t.font(defaultFont.family());
    for (int i = 0; i < t.fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset134 ";
        escapeFontName(out, t.fonts.at(i));
        out += ";}";
    }
    out += "}\n{\\colortbl ;";
    for (int i = 1; i < t.colours.size(); ++i) {
        const QColor &c = t.colours.at(i);
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ';';
    }
    out += "}\n\\viewkind4\n" + body + "\n}\n";
    return out;
}

namespace {
// A byte-order mark some editors put before "{\rtf" is no part of the RTF.
QByteArray withoutBom(const QByteArray &data)
{
    return data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data;
}
} // namespace

bool read(const QByteArray &data, QTextDocument *doc, Fault *fault)
{
    if (!withoutBom(data).trimmed().startsWith("{\\rtf"))
        return false;
    Reader reader(withoutBom(data), doc);
    reader.run();
    if (fault)
        *fault = reader.fault();
    return true;
}

Fault check(const QByteArray &data)
{
    Reader reader(withoutBom(data), nullptr);
    reader.run();
    return reader.fault();
}

Fault checkPlainText(const QString &text)
{
    // As read counts the note once it is written as RTF: a paragraph break and each
    // paragraph's text (one run) count one each. The editor starts a paragraph at a
    // carriage return and at U+2029 as well as at a line feed (a CR LF pair is one break
    // by the time the note gets here).
    qsizetype units = 0, line = 0;
    auto endLine = [&] {
        units += line == 0 ? 1 : 2;
        line = 0;
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator) {
            endLine();
        } else if (!c.isLowSurrogate() && ++line > maxParagraphChars) {
            return Fault::ParagraphTooLong;
        }
    }
    endLine();
    --units;   // the first paragraph follows no break
    return units > maxRuns ? Fault::TooManyRuns : Fault::None;
}

} // namespace rtf
