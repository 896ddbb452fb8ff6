/*
 * Checks how decimal amount strings become Chinese capital numerals, through a data-driven table
 * of amounts and expected text, and checks the position-unit table and the single-digit mapping
 * directly.
 */
#include "core/text/capitals.h"
#include "tests/common/testenv.h"

#include <QtTest>

using namespace capitals;

class TestCapitals : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testenv::init(); }

    void amount_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("expected");
        // Each row is named by its input amount, so a failure reports the amount.
        auto row = [](const char *a, const char *e) { QTest::newRow(a) << QString::fromUtf8(a) << QString::fromUtf8(e); };
        row("0", "零元整");
        row("0.05", "伍分");
        row("0.5", "伍角");
        row("1", "壹元整");
        row("100.5", "壹佰元伍角");
        row("105", "壹佰零伍元整");
        row("1010", "壹仟零壹拾元整");
        row("1000.05", "壹仟元零伍分");
        row("10000", "壹万元整");
        row("100000", "壹拾万元整");
        row("10005", "壹万零伍元整");
        row("1000000.09", "壹佰万元零玖分");
        row("10000100", "壹仟万零壹佰元整");
        row("100000000", "壹亿元整");
        row("123456789.12", "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分");
        row("-12.5", "负壹拾贰元伍角");
        row("12.345", "壹拾贰元叁角肆分");
        row("12.349", "壹拾贰元叁角肆分");   // dropped, not rounded
        // Malformed input gives an empty string, not a partial conversion.
        row("1.2a", "");
        row("１２", "");                      // full-width digits are no amount
        row("+5", "");
        // An empty amount reads as zero.
        row("", "零元整");
        row("0.00", "零元整");
        row("-0", "零元整");                  // no lone "负" for a negated zero
        row("007.1", "柒元壹角");
        // The zero places between the 亿 and 万 digits become a single 零.
        row("100010000", "壹亿零壹万元整");
        row("20.", "贰拾元整");
        row(".5", "伍角");
    }
    void amount()
    {
        QFETCH(QString, amount);
        QFETCH(QString, expected);
        QCOMPARE(amountToCapital(amount), expected);
    }

    void units()
    {
        // Indexes 1 and 2 give 分 and 角; from 4 on, 拾佰仟 repeat, with a larger unit every fourth
        // place; indexes 0, 3 and the last give an empty string.
        const QStringList expected = {
            "", "分", "角", "", "拾", "佰", "仟", "万", "拾", "佰", "仟", "亿", "拾", "佰", "仟",
            "万亿", "拾", "佰", "仟", "亿亿", "拾", "佰", "仟", "万亿亿", "拾", "佰", "仟",
            "亿亿亿", "拾", "佰", "仟", "",
        };
        for (int n = 0; n < expected.size(); ++n)
            QCOMPARE(posToCapitalUnit(n), expected.at(n));
        // A non-digit character maps to an empty string.
        QCOMPARE(digitToCapital(QLatin1Char('.')), QString());
        QCOMPARE(digitToCapital(QLatin1Char('7')), QStringLiteral("柒"));
    }
};

QTEST_MAIN(TestCapitals)
#include "tst_capitals.moc"
