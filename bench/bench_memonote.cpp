// Opening a memo note of many small formatted runs ({\b a}{\i b}{\ul c} repeated, as
// word processors write a note formatted letter by letter) in an editor like the pad's
// (no wrapping): read, laid out in full and drawn. The baseline, measured in the same run,
// is the same characters set as plain text into an editor of the same kind (what no
// reader of the note can beat). A note of more than rtf::maxRuns runs is not read (the
// pad says so): its row times that refusal.
//
//   bench_memonote [runs ...]      (default 25000 100000 650000; 650,000 runs are a 3.9 MB
//                                  note, within the pad's 4 MB bound)

#include "platform/widgets/rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <cstdio>
#include <functional>

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

QByteArray note(int runs)
{
    static const char *const parts[] = {"{\\b a}", "{\\i b}", "{\\ul c}"};
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n";
    out.reserve(out.size() + qsizetype(runs) * 7 + 4);
    for (int i = 0; i < runs; ++i)
        out += parts[i % 3];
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i) {
        bool ok = false;
        const int n = QByteArray(argv[i]).toInt(&ok);
        if (!ok || n <= 0) {
            std::fprintf(stderr, "usage: bench_memonote [runs ...]\n");
            return 2;
        }
        sizes << n;
    }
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
        bool tooMany = false;
        const double noteMs = open(rich, [&] { rtf::read(data, rich.document(), &tooMany); });
        text = tooMany ? QString::fromLatin1(QByteArray("abc").repeated(runs / 3 + 1).left(runs)) : rich.toPlainText();
        const double plainMs = open(plain, [&] { plain.setPlainText(text); });
        std::printf("%10d %10lld %12.0f %12.0f %8.1f%s\n", runs, (long long)(data.size() >> 10), noteMs, plainMs,
                    plainMs > 0 ? noteMs / plainMs : 0.0, tooMany ? "  (not read: too many runs)" : "");
        std::fflush(stdout);
    }
    return 0;
}
