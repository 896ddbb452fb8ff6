/*
 * Tests the pinyin initials code. getPyjm turns a name into upper-case letters and digits, and it
 * takes a Chinese character's initial from the character's GBK byte pair. getPyInitial maps a
 * single byte pair to its letter, and toGbk gives the bytes that both of them work on. The rows
 * fix the edge cases: blanks, tabs and trailing punctuation drop out, and a hyphen is skipped
 * together with the byte after it. Full-width letters, level-2 characters and characters outside
 * GBK give nothing, and codes just outside the table give an empty string.
 */
#include "core/text/pinyin.h"
#include "tests/common/testenv.h"

#include <QtTest>

using namespace pinyin;

class TestPinyin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testenv::init(); }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Builds each row from UTF-8 literals so the Chinese names reach QString intact.
        auto row = [](const char *tag, const char *n, const char *e) {
            QTest::newRow(tag) << QString::fromUtf8(n) << QString::fromUtf8(e);
        };
        row("province", "省会地区", "SHDQ");
        row("supplier", "普通供货商", "PTGHS");
        row("paper", "A4纸", "A4Z");
        row("hyphen takes the next byte", "ABC-12", "ABC2");
        row("blank keeps the next letter", "A B", "AB");
        row("blank before digits", "可口可乐 330ml", "KKKL330ML");
        row("blank before a Chinese character", "A 中", "AZ");
        row("leading and double blanks", "  A\t B", "AB");
        row("lower case", "abc", "ABC");
        row("full-width letters", "ＡＢＣ", "");
        row("level-2 character", "亍", "");      // GB2312 level 2 has no initial
        row("outside GBK", "😀中", "Z");
        row("first and last of level 1", "啊座", "AZ");
        row("mixed", "默认类别01", "MRLB01");
        row("trailing punctuation", "客户!", "KH");
        row("trailing hyphen", "AB-", "AB");
        row("empty", "", "");
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(getPyjm(name), expected);
    }

    // The letter boundaries of the code table: the first and last code of each letter.
    void boundaries_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("letter");
        const int starts[] = {45217, 45253, 45761, 46318, 46826, 47010, 47297, 47614,
                              48119, 49062, 49324, 49896, 50371, 50614, 50622, 50906,
                              51387, 51446, 52218, 52698, 52980, 53641, 54481};
        const char letters[] = "ABCDEFGHJKLMNOPQRSTWXYZ";
        // Each of the 23 letters gets two rows: its start code, and one below the next letter's
        // start code; the last letter ends at 55289.
        for (int i = 0; i < 23; ++i) {
            const QString l{QLatin1Char(letters[i])};
            QTest::addRow("%c first", letters[i]) << starts[i] << l;
            const int last = i + 1 < 23 ? starts[i + 1] - 1 : 55289;
            QTest::addRow("%c last", letters[i]) << last << l;
        }
        QTest::newRow("before A") << 45216 << QString();
        QTest::newRow("after Z") << 55290 << QString();
        QTest::newRow("ascii pair") << 0x2D31 << QString();
    }
    void boundaries()
    {
        QFETCH(int, code);
        QFETCH(QString, letter);
        // The code is split into its high and low byte: 45216, the row just before A, gives 176
        // and 160.
        QCOMPARE(getPyInitial(static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF)),
                 letter);
    }

    void gbkBytes()
    {
        QCOMPARE(toGbk(QStringLiteral("省A")), QByteArray("\xCA\xA1" "A"));
        // A character GBK cannot hold becomes the two-byte full-width "？".
        QCOMPARE(toGbk(QStringLiteral("a😀b")), QByteArray("a\xA3\xBF" "b"));
        QCOMPARE(getPyjm(QByteArray("\xCA\xA1")), QStringLiteral("S"));
    }
};

QTEST_MAIN(TestPinyin)
#include "tst_pinyin.moc"
