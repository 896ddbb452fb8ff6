// The memo pad's rich text: what we write reads back with its formatting, and RTF that
// WordPad writes (Chinese text in GBK bytes) reads correctly.

#include "platform/widgets/rtf.h"
#include "tests/common/testenv.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

class TestRtf : public QObject
{
    Q_OBJECT

    struct Run {
        QString text, family;
        double pt;
        QRgb colour;
        bool bold, italic, underline;
    };
    static QList<QList<Run>> runs(const QTextDocument &doc)
    {
        QList<QList<Run>> blocks;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            QList<Run> rs;
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                const QStringList fam = f.fontFamilies().toStringList();
                rs << Run{it.fragment().text(), fam.value(0), f.fontPointSize(), f.foreground().color().rgb(),
                          f.fontWeight() >= QFont::Bold, f.fontItalic(), f.fontUnderline()};
            }
            blocks << rs;
        }
        return blocks;
    }

private slots:
    void initTestCase() { testenv::init(); }

    void roundTrip()
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextCharFormat plain;
        plain.setFontFamilies({QStringLiteral("宋体")});
        plain.setFontPointSize(12);
        plain.setForeground(QColor(Qt::black));
        c.insertText(QStringLiteral("2016-11-03 09:30进货单 {CJ}\\ 已审核"), plain);
        QTextCharFormat bold = plain;
        bold.setFontWeight(QFont::Bold);
        bold.setForeground(QColor(0xff, 0, 0));
        bold.setFontPointSize(20);
        c.insertText(QStringLiteral("重要"), bold);
        c.insertBlock();
        QTextCharFormat styled = plain;
        styled.setFontFamilies({QStringLiteral("DejaVu Sans")});
        styled.setFontItalic(true);
        styled.setFontUnderline(true);
        styled.setForeground(QColor(0, 0, 0x80));
        c.insertText(QStringLiteral("Tab\there 😀 end"), styled);
        c.insertBlock();   // an empty last paragraph survives too

        const QByteArray data = rtf::write(doc);
        QVERIFY(data.startsWith("{\\rtf1\\ansi"));
        for (const char ch : data)
            QVERIFY(uchar(ch) < 0x80);   // plain 7-bit file
        QTextDocument back;
        QVERIFY(rtf::read(data, &back));
        QCOMPARE(back.toPlainText(), doc.toPlainText());
        const auto r = runs(back);
        QCOMPARE(r.size(), 3);
        QCOMPARE(r[0].size(), 2);
        QCOMPARE(r[0][0].family, QStringLiteral("宋体"));
        QCOMPARE(r[0][0].pt, 12.0);
        QVERIFY(!r[0][0].bold);
        QCOMPARE(r[0][1].text, QStringLiteral("重要"));
        QVERIFY(r[0][1].bold);
        QCOMPARE(r[0][1].pt, 20.0);
        QCOMPARE(r[0][1].colour, qRgb(0xff, 0, 0));
        QCOMPARE(r[1][0].family, QStringLiteral("DejaVu Sans"));
        QVERIFY(r[1][0].italic && r[1][0].underline && !r[1][0].bold);
        QCOMPARE(r[1][0].colour, qRgb(0, 0, 0x80));
    }

    void readsWordPadStyleGbk()
    {
        // As WordPad writes it: the font names and the text in GBK bytes, a colour table
        // whose first entry is "auto", an ignorable destination, \'hh pairs.
        const QByteArray data =
            "{\\rtf1\\ansi\\ansicpg936\\deff0\\nouicompat\\deflang1033\\deflangfe2052"
            "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
            "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
            "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
            "\\pard\\sa200\\sl276\\slmult1\\f0\\fs24\\lang2052 \\'c9\\'cc\\'c6\\'b7 "
            "\\cf1\\b\\'d6\\'d8\\'d2\\'aa\\cf0\\b0\\f1  OK\\par\r\n"
            "\\i\\ul\\u20013?\\'ce\\'c4\\ulnone\\i0\\par\r\n}\r\n";
        QTextDocument doc;
        QVERIFY(rtf::read(data, &doc));
        QCOMPARE(doc.toPlainText(), QStringLiteral("商品 重要 OK\n中文\n"));
        const auto r = runs(doc);
        QCOMPARE(r[0][0].family, QStringLiteral("宋体"));
        QCOMPARE(r[0][0].pt, 12.0);
        QCOMPARE(r[0][1].text, QStringLiteral("重要"));
        QVERIFY(r[0][1].bold);
        QCOMPARE(r[0][1].colour, qRgb(255, 0, 0));
        QCOMPARE(r[0][2].family, QStringLiteral("Arial"));
        QVERIFY(r[1][0].italic && r[1][0].underline);
    }

    // RTF of `count` runs formatted letter by letter, each paragraph `perParagraph` long.
    static QByteArray smallRuns(int count, int perParagraph = 0)
    {
        QByteArray data = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n";
        static const char *const parts[] = {"{\\b a}", "{\\i b}", "{\\ul c}"};
        for (int i = 0; i < count; ++i) {
            if (perParagraph > 0 && i > 0 && i % perParagraph == 0)
                data += "\\par ";
            data += parts[i % 3];
        }
        return data + "}";
    }

    // A note formatted letter by letter (as word processors write one): 100,000 runs and
    // paragraph breaks, in paragraphs of 1,000 runs, read into an editor, every run with
    // its own format, and the read is no step to undo. (Its time is measured in
    // bench_memonote.)
    void noteOfManySmallRuns()
    {
        QCOMPARE(rtf::maxRuns, 100000);
        const int count = rtf::maxRuns - 99;   // and 99 paragraph breaks
        QTextEdit edit;
        edit.setLineWrapMode(QTextEdit::NoWrap);   // as the memo pad
        edit.setPlainText(QStringLiteral("earlier"));
        rtf::Fault fault = rtf::Fault::TooManyRuns;
        QVERIFY(rtf::read(smallRuns(count, 1000), edit.document(), &fault));
        QCOMPARE(int(fault), int(rtf::Fault::None));
        const QString text = edit.toPlainText();
        QCOMPARE(text.size(), count + 99);
        QCOMPARE(text.left(4), QStringLiteral("abca"));
        QCOMPARE(edit.document()->blockCount(), 100);
        const auto r = runs(*edit.document());
        QCOMPARE(r.first().size(), 1000);
        for (const int i : {0, 1, 2, 501, 999}) {
            QCOMPARE(r.first()[i].text, QString(QLatin1Char("abc"[i % 3])));
            QCOMPARE(r.first()[i].bold, i % 3 == 0);
            QCOMPARE(r.first()[i].italic, i % 3 == 1);
            QCOMPARE(r.first()[i].underline, i % 3 == 2);
            QCOMPARE(r.first()[i].family, QStringLiteral("SimSun"));
        }
        QVERIFY(!edit.document()->isUndoAvailable());
    }

    // The bounds of what a note may hold, counted alike when read, when checked before a
    // save, and for a note of plain text (each line a paragraph, a line costs two). One
    // run, paragraph or character more is not read at all: the document is left empty.
    void noteBounds_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<int>("fault");
        const int none = int(rtf::Fault::None), many = int(rtf::Fault::TooManyRuns),
                  longParagraph = int(rtf::Fault::ParagraphTooLong);
        QTest::newRow("runs and breaks at the bound") << smallRuns(rtf::maxRuns - 99, 1000) << false << none;
        QTest::newRow("one run more") << smallRuns(rtf::maxRuns - 98, 1000) << false << many;
        // 50,001 runs in 50,001 paragraphs
        QTest::newRow("runs and paragraphs") << smallRuns(rtf::maxRuns / 2 + 1, 1) << false << many;
        QTest::newRow("runs of one paragraph at the bound") << smallRuns(rtf::maxParagraphRuns) << false << none;
        QTest::newRow("runs in one paragraph") << smallRuns(rtf::maxParagraphRuns + 1) << false << longParagraph;
        const QByteArray han = QString(rtf::maxParagraphChars, QChar(0x76d8)).toUtf8();
        const QByteArray escaped = QByteArray("\\u30424?").repeated(rtf::maxParagraphChars);
        QTest::newRow("characters of one paragraph at the bound")
            << "{\\rtf1\\ansi " + escaped + "\\par " + escaped + "}" << false << none;
        QTest::newRow("characters in one paragraph") << "{\\rtf1\\ansi " + escaped + "x}" << false << longParagraph;
        QTest::newRow("plain: a line at the bound") << han + "\n" + han << true << none;
        QTest::newRow("plain: a line too long") << han + "x\n" << true << longParagraph;
        // 50,000 lines cost 99,999 (the last line's break is none).
        QTest::newRow("plain: lines at the bound") << QByteArray("x\n").repeated(49999) + "x" << true << none;
        QTest::newRow("plain: 60,000 lines") << QByteArray("x\n").repeated(60000) << true << many;
        QTest::newRow("plain: empty lines cost one") << QByteArray("\n").repeated(rtf::maxRuns) << true << none;
        // The editor starts a paragraph at a carriage return too.
        QTest::newRow("plain: 60,000 lines ending in CR") << QByteArray("x\r").repeated(60000) << true << many;
        QTest::newRow("plain: 30,000 lines each holding a CR") << QByteArray("x\rx\n").repeated(30000) << true << many;
        QTest::newRow("plain: a CR splits a long line")
            << han + "\r" + han << true << none;
    }
    void noteBounds()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, plain);
        QFETCH(int, fault);
        if (plain) {
            QCOMPARE(int(rtf::checkPlainText(QString::fromUtf8(data))), fault);
            return;
        }
        QCOMPARE(int(rtf::check(data)), fault);
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("earlier"));
        rtf::Fault read = rtf::Fault::None;
        QVERIFY(rtf::read(data, &doc, &read));
        QCOMPARE(int(read), fault);
        QCOMPARE(doc.isEmpty(), fault != int(rtf::Fault::None));
    }

    // Notes another word processor wrote read with what they show there: the Chinese text's
    // own bold and font (\\dbch with \\ab, \\ai, \\af, as LibreOffice writes them), one
    // paragraph per table row with tabs between the cells, and the paragraph after a table
    // on a line of its own. The fixtures are as LibreOffice 7.4 and AbiWord 3.0 saved one
    // note.
    void readsOtherWordProcessorsNotes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("bold");
        QTest::addColumn<QStringList>("notBold");
        const auto fixture = [](const char *name) {
            QFile f(qEnvironmentVariable("JXC_SOURCE_DIR") + "/tests/platform/fixtures/" + name);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QString tableNote = QStringLiteral("普通 加粗中文 Bold 斜体中文 it end\nA1\t格B\nC\tD\nAfter table");
        QTest::newRow("LibreOffice") << fixture("libreoffice_note.rtf") << tableNote + "\n"
                                     << QStringList{QStringLiteral("加粗中文"), QStringLiteral("Bold")}
                                     << QStringList{QStringLiteral("普通"), QStringLiteral("斜体中文"), QStringLiteral("After")};
        QTest::newRow("AbiWord") << fixture("abiword_note.rtf") << QStringLiteral("普通 加粗中文 Bold 斜体中文 it end\nA1\t格B\nC\tD\n\nAfter table\n\n\n")
                                 << QStringList{QStringLiteral("加粗中文"), QStringLiteral("Bold")}
                                 << QStringList{QStringLiteral("普通"), QStringLiteral("After")};
        // Word gives right-to-left text its own bold after \\rtlch; Chinese text takes the
        // regular one.
        QTest::newRow("associated bold of right-to-left text")
            << QByteArray("{\\rtf1\\ansi{\\rtlch\\ab0 \\ltrch\\b \\u20013?\\u25991? bold}{\\dbch\\ab0\\loch\\b \\u26222? x}}")
            << QStringLiteral("中文 bold普 x") << QStringList{QStringLiteral("中文 bold"), QStringLiteral(" x")}
            << QStringList{QStringLiteral("普")};
        QTest::newRow("a byte-order mark before the RTF")
            << QByteArray("\xEF\xBB\xBF{\\rtf1\\ansi {\\b a}b\\par}") << QStringLiteral("ab\n")
            << QStringList{QStringLiteral("a")} << QStringList{QStringLiteral("b")};
    }
    void readsOtherWordProcessorsNotes()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, text);
        QFETCH(QStringList, bold);
        QFETCH(QStringList, notBold);
        QVERIFY(!data.isEmpty());
        QTextDocument doc;
        QCOMPARE(int(rtf::check(data)), int(rtf::Fault::None));
        QVERIFY(rtf::read(data, &doc));
        QCOMPARE(doc.toPlainText(), text);
        const auto weightOf = [&](const QString &t) {
            QTextCursor c = doc.find(t);
            if (c.isNull())
                return -1;
            // The format of the found text's every character.
            bool all = true, none = true;
            for (int p = c.selectionStart(); p < c.selectionEnd(); ++p) {
                QTextCursor one(&doc);
                one.setPosition(p + 1);
                const bool b = one.charFormat().fontWeight() >= QFont::Bold;
                all = all && b;
                none = none && !b;
            }
            return all ? 1 : none ? 0 : 2;
        };
        for (const QString &t : bold)
            QVERIFY2(weightOf(t) == 1, qPrintable(t));
        for (const QString &t : notBold)
            QVERIFY2(weightOf(t) == 0, qPrintable(t));
    }

    void notRtfIsRefused()
    {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("kept"));
        QVERIFY(!rtf::read("just text", &doc));
        QCOMPARE(doc.toPlainText(), QStringLiteral("kept"));
        // A cut-off file reads what it holds without running past its end.
        QVERIFY(rtf::read("{\\rtf1\\ansi abc\\'c", &doc));
        QVERIFY(doc.toPlainText().startsWith(QStringLiteral("abc")));
    }
};

QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
