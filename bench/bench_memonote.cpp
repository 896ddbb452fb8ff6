// Opening a memo note of many small formatted runs ({\b a}{\i b}{\ul c} repeated, as
// word processors write a note formatted letter by letter, in paragraphs of 1,000 runs)
// in an editor like the pad's (no wrapping): read, laid out in full and drawn. The
// baseline, measured in the same run, is the same characters set as plain text into an
// editor of the same kind (what no reader of the note can beat). A note of more than
// rtf::maxRuns runs and paragraphs is not read (the pad says so): its row times that
// refusal.
// Then typing: the time of one key (inserted, laid out and drawn) in the middle of one
// long paragraph, of single-letter runs or of plain Chinese text, against the same text
// broken into lines of 100 characters (the baseline). An editor lays out the whole
// paragraph a key goes into, so this is what bounds what one paragraph may hold.
//
//   bench_memonote [runs ...]       (default 25000 100000 650000; 650,000 runs are a 3.9 MB
//                                   note, within the pad's 4 MB bound)
//   bench_memonote keys [chars ...] (default 1000 5000 10000 20000 100000)

#include "platform/widgets/rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextCursor>
#include <QTextEdit>
#include <QTest>
#include <cstdio>
#include <functional>

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

QByteArray note(int runs)
{
    static const char *const parts[] = {"{\\b a}", "{\\i b}", "{\\ul c}"};
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n";
    out.reserve(out.size() + qsizetype(runs) * 7 + 4);
    // A paragraph break after every 1,000 runs (the pad reads at most 2,000 in one); the
    // breaks count among the runs, as the pad counts them.
    for (int i = 0; i < runs; ++i)
        out += i % 1001 == 1000 ? "\\par " : parts[i % 3];
    return out + "}\n";
}

// Milliseconds until the editor holds the text, has laid it out in full and is shown.
double open(QTextEdit &edit, const std::function<void()> &fill)
{
    QElapsedTimer t;
    t.start();
    fill();
    QTextDocument *doc = edit.document();
    doc->documentLayout()->blockBoundingRect(doc->lastBlock());
    edit.show();
    edit.grab();
    edit.hide();
    return ms(t);
}

// A paragraph of `chars` characters: single-letter runs of alternating format, or one run
// of Chinese text; `lines` breaks it after every 100 characters instead.
void fill(QTextDocument *doc, int chars, bool runs, bool lines)
{
    doc->clear();
    QTextCursor c(doc);
    c.beginEditBlock();
    QTextCharFormat plain, bold;
    bold.setFontWeight(QFont::Bold);
    for (int i = 0; i < chars; ++i) {
        if (lines && i > 0 && i % 100 == 0)
            c.insertBlock();
        c.insertText(runs ? QStringLiteral("a") : QString(QChar(0x76d8 + i % 50)), runs && i % 2 ? bold : plain);
    }
    c.endEditBlock();
}

// Milliseconds per key typed in the middle of the text, each laid out and drawn.
double perKey(QTextEdit &edit)
{
    QTextDocument *doc = edit.document();
    doc->documentLayout()->blockBoundingRect(doc->lastBlock());
    edit.show();
    QTextCursor c(doc);
    c.setPosition(doc->characterCount() / 2);
    edit.setTextCursor(c);
    edit.ensureCursorVisible();
    edit.viewport()->grab();
    const int keys = 5;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < keys; ++i) {
        QTest::keyClick(&edit, Qt::Key_X);
        edit.viewport()->grab();
    }
    const double each = ms(t) / keys;
    edit.hide();
    return each;
}

int keys(const QList<int> &sizes)
{
    std::printf("%10s %16s %12s %16s %12s\n", "chars", "runs: para ms", "lines ms", "Chinese: para ms", "lines ms");
    for (const int chars : sizes) {
        double figures[4];
        int k = 0;
        for (const bool runs : {true, false})
            for (const bool lines : {false, true}) {
                QTextEdit edit;
                edit.resize(800, 600);
                edit.setLineWrapMode(QTextEdit::NoWrap);   // as the memo pad
                fill(edit.document(), chars, runs, lines);
                figures[k++] = perKey(edit);
            }
        std::printf("%10d %16.1f %12.1f %16.1f %12.1f\n", chars, figures[0], figures[1], figures[2], figures[3]);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    const bool keyMode = argc > 1 && QByteArray(argv[1]) == "keys";
    for (int i = keyMode ? 2 : 1; i < argc; ++i) {
        bool ok = false;
        const int n = QByteArray(argv[i]).toInt(&ok);
        if (!ok || n <= 0) {
            std::fprintf(stderr, "usage: bench_memonote [runs ...] | bench_memonote keys [chars ...]\n");
            return 2;
        }
        sizes << n;
    }
    if (keyMode)
        return keys(sizes.isEmpty() ? QList<int>{1000, 5000, 10000, 20000, 100000} : sizes);
    if (sizes.isEmpty())
        sizes = {25000, 100000, 650000};
    std::printf("%10s %10s %12s %12s %8s\n", "runs", "note KB", "note ms", "plain ms", "ratio");
    for (const int runs : sizes) {
        const QByteArray data = note(runs);
        QTextEdit rich, plain;
        for (QTextEdit *e : {&rich, &plain}) {
            e->resize(800, 600);
            e->setLineWrapMode(QTextEdit::NoWrap);   // as the memo pad
        }
        QString text;
        rtf::Fault fault = rtf::Fault::None;
        const double noteMs = open(rich, [&] { rtf::read(data, rich.document(), &fault); });
        const bool tooMany = fault != rtf::Fault::None;
        text = tooMany ? QString::fromLatin1(QByteArray("abc").repeated(runs / 3 + 1).left(runs)) : rich.toPlainText();
        const double plainMs = open(plain, [&] { plain.setPlainText(text); });
        std::printf("%10d %10lld %12.0f %12.0f %8.1f%s\n", runs, (long long)(data.size() >> 10), noteMs, plainMs,
                    plainMs > 0 ? noteMs / plainMs : 0.0, tooMany ? "  (not read: too many runs)" : "");
        std::fflush(stdout);
    }
    return 0;
}
