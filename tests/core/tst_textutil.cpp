/*
 * Tests the textutil helpers with QTest's data-driven slots: each `_data` slot builds a table of
 * named rows, and its paired slot fetches each row's columns by name and compares the helper's
 * result with them. The cases cover two sanitising variants side by side, `strToBool` together
 * with `isOff`, the position of the nth occurrence of a part, and white-space stripping with a
 * length cap.
 */
#include "core/text/textutil.h"
#include "tests/common/testenv.h"

#include <QtTest>

using namespace textutil;

class TestTextUtil : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testenv::init(); }

    // Every character of the sanitising table, in both variants.
    void sanitise_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("safe");
        QTest::addColumn<QString>("safe2");
        // Each row must push its three values in the order the columns were added (`in`, `safe`,
        // `safe2`). The lambda keeps that order fixed for every row.
        auto row = [](const char *name, const QString &in, const QString &s, const QString &s2) {
            QTest::newRow(name) << in << s << s2;
        };
        row("apostrophe", "'", "\u2018", "\u2018");
        row("question", "?", "\uFF1F", "\uFF1F");
        row("point", ".", "\uFF0E", "\uFF0E");
        row("star kept", "*", "*", "*");
        row("percent", "%", "\uFF05", "\uFF05");
        row("bang", "!", "\uFF01", "\uFF01");
        row("hash kept", "#", "#", "#");
        row("dollar", "$", "\uFFE5", "\uFFE5");
        row("ampersand", "&", "\uFF06", "\uFF06");
        row("comma", ",", "\uFF0C", "\uFF0C");
        // From here to the slash row, only `safeText` widens the character. `safeText2` leaves
        // brackets, plus, minus and slash as they are.
        row("open bracket", "(", "\uFF08", "(");
        row("close bracket", ")", "\uFF09", ")");
        row("plus", "+", "\uFF0B", "+");
        row("minus", "-", "\uFF0D", "-");
        row("slash", "/", "\uFF0F", "/");
        row("at", "@", "\uFF20", "\uFF20");
        // Caret and grave are removed, not replaced, so the result is shorter than the input.
        row("caret dropped", "^", "", "");
        row("tilde", "~", "\uFF5E", "\uFF5E");
        row("grave dropped", "`", "", "");
        row("double quote", "\"", "\u201C", "\u201C");
        row("every occurrence", "a'b'c", "a\u2018b\u2018c", "a\u2018b\u2018c");
        row("name with brackets", "张三(北京)-1/2", "张三\uFF08北京\uFF09\uFF0D1\uFF0F2",
            "张三(北京)-1/2");
        // Every single quote becomes U+2018 in both variants, while the equals signs and spaces
        // pass through unchanged.
        row("injection", "x' or '1'='1", "x\u2018 or \u20181\u2018=\u20181", "x\u2018 or \u20181\u2018=\u20181");
        // Chinese text, space, underscore and semicolon are outside the table and come back
        // unchanged from both variants.
        row("untouched", "普通客户 A_1;", "普通客户 A_1;", "普通客户 A_1;");
        row("empty", "", "", "");
    }
    void sanitise()
    {
        QFETCH(QString, in);
        QFETCH(QString, safe);
        QFETCH(QString, safe2);
        // The same input goes through both variants, so each row pins down where the two tables
        // differ.
        QCOMPARE(safeText(in), safe);
        QCOMPARE(safeText2(in), safe2);
    }

    void strToBool_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // Only empty text, "0" and the exact spelling "False" give false. The check is
        // case-sensitive, so "false" and "FALSE" give true, as do a blank and "00".
        QTest::newRow("empty") << "" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("False") << "False" << false;
        QTest::newRow("false lower case") << "false" << true;
        QTest::newRow("FALSE") << "FALSE" << true;
        QTest::newRow("True") << "True" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("blank") << " " << true;
        QTest::newRow("00") << "00" << true;
    }
    void strToBool()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(textutil::strToBool(text), expected);
        // Switched off means exactly "0" or "False": empty text is not off.
        QCOMPARE(textutil::isOff(text), !expected && !text.isEmpty());
    }

    void posOfNth_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("expected");
        // Positions are 1-based: in "xabyab" the first "ab" starts at 2 and the second at 5. A
        // missing part gives 0.
        QTest::newRow("second") << "ab" << "xabyab" << 2 << 5;
        QTest::newRow("first") << "ab" << "xabyab" << 1 << 2;
        // Asking for more occurrences than exist returns the position of the last one found, not
        // 0.
        QTest::newRow("too few: last found") << "ab" << "xabyab" << 5 << 5;
        QTest::newRow("none") << "ab" << "xyz" << 1 << 0;
        // The search moves on by one character after each match, so "aa" occurs in "aaaa" at 1, 2
        // and 3.
        QTest::newRow("overlapping") << "aa" << "aaaa" << 3 << 3;
        QTest::newRow("case sensitive") << "order" << "ORDER order" << 1 << 7;
        QTest::newRow("empty part") << "" << "abc" << 1 << 0;
        QTest::newRow("n zero") << "a" << "abc" << 0 << 0;
        // The first "order" is at 32, inside the bracketed subquery, so brackets are not skipped.
        // The fourth starts at 68.
        QTest::newRow("fourth order")
            << "order" << "select * from (select a from t order by a) x order by b order by c order by d"
            << 4 << 68;
    }
    void posOfNth()
    {
        QFETCH(QString, part);
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(int, expected);
        QCOMPARE(textutil::posOfNth(part, text, n), expected);
    }

    // A caption without its white space, at most n characters of what remains.
    void withoutSpace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        // An n of -1 applies no cap: the whole text comes back without its white space.
        QTest::newRow("line break") << "商品\n编号" << -1 << "商品编号";
        // Carriage return, line feed, tab, ideographic space U+3000 and no-break space U+00A0 all
        // count as white space.
        QTest::newRow("every kind") << " 商品\r\n\t编\u3000号\u00a0" << -1 << "商品编号";
        QTest::newRow("only white space") << " \n\t" << -1 << "";
        // The cap of 3 applies after the spaces are gone: "a b c d" becomes "abcd", then "abc".
        QTest::newRow("cut after the spaces") << "a b c d" << 3 << "abc";
        // A character outside the basic plane counts once and is never cut in half.
        QTest::newRow("pair kept whole") << QStringLiteral("a \U00020000b") << 2 << QStringLiteral("a\U00020000");
    }
    void withoutSpace()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(textutil::withoutSpace(text, n), expected);
    }
};

// `QTEST_MAIN` supplies `main`. The moc include is needed because the `Q_OBJECT` class is declared
// in this .cpp file.
QTEST_MAIN(TestTextUtil)
#include "tst_textutil.moc"
