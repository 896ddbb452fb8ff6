/*
 * Data-driven Qt tests pin down the displayformat helpers: formatNumber renders a double through a
 * two-section positive;negative pattern, roundHalfAway rounds to a given number of places, and
 * spreadsheetFormat translates a pattern into a workbook number-format code. Each test method
 * reads its rows from the matching _data method through QFETCH, and initTestCase sets up the
 * shared test environment before any rows run.
 */
#include "platform/data/displayformat.h"
#include "tests/common/testenv.h"

#include <QtTest>

class TestDisplayFormat : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testenv::init(); }

    // Rows cover grouping with ',', mandatory '0' versus optional '#' integer digits, separate
    // negative sections, and half-away rounding, including halves that are inexact in binary.
    void format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("yuan") << 1234567.891 << "￥,0.00;-￥,0.00" << "￥1,234,567.89";
        QTest::newRow("yuan negative") << -1234.5 << "￥,0.00;-￥,0.00" << "-￥1,234.50";
        QTest::newRow("yuan zero") << 0.0 << "￥,0.00;-￥,0.00" << "￥0.00";
        QTest::newRow("yuan 0 decimals") << 12.5 << "￥,0;-￥,0" << "￥13";
        QTest::newRow("qty") << 0.5 << "#0.00;-#.00" << "0.50";
        // The negative section '#.00' keeps no leading zero, so -0.5 prints as -.50.
        QTest::newRow("qty negative") << -0.5 << "#0.00;-#.00" << "-.50";
        // With only '#' digits, zero renders as an empty string.
        QTest::newRow("qty 0 decimals zero") << 0.0 << "#;-#" << "";
        QTest::newRow("qty 0 decimals") << 12.0 << "#;-#" << "12";
        QTest::newRow("footer") << 0.25 << "#.00;-#.00" << ".25";
        QTest::newRow("banded footer 6") << 0.25 << "#0.000000;-#.000000" << "0.250000";
        QTest::newRow("half away up") << 2.345 << "#0.00;-#.00" << "2.35";
        QTest::newRow("half away negative") << -2.5 << "#;-#" << "-3";
        // -0.004 rounds to zero before a section is chosen, so the positive section applies and no
        // minus sign appears.
        QTest::newRow("rounds to zero") << -0.004 << "#0.00;-#.00" << "0.00";
        // 1.005 is stored slightly below 1.005 in binary, yet the expected result rounds up, so
        // the decimal half must be treated as exact.
        QTest::newRow("decimal half 1.005") << 1.005 << "#0.00;-#0.00" << "1.01";
        QTest::newRow("decimal half -1.005") << -1.005 << "#0.00;-#0.00" << "-1.01";
        QTest::newRow("decimal half 2.675") << 2.675 << "#0.00;-#0.00" << "2.68";
        QTest::newRow("carry through nines") << 9.995 << "￥,0.00;-￥,0.00" << "￥10.00";
    }
    void format()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(displayformat::formatNumber(value, pattern), expected);
    }

    void roundHalfAway_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("expected");
        QTest::newRow("1.005") << 1.005 << 2 << 1.01;
        QTest::newRow("2.675") << 2.675 << 2 << 2.68;
        QTest::newRow("-1.005") << -1.005 << 2 << -1.01;
        QTest::newRow("1.0049 stays") << 1.0049 << 2 << 1.0;
        QTest::newRow("0.5 to whole") << 0.5 << 0 << 1.0;
        QTest::newRow("-2.5 to whole") << -2.5 << 0 << -3.0;
        QTest::newRow("99.995 carries") << 99.995 << 2 << 100.0;
        // 0.1 + 0.2 evaluates to 0.30000000000000004 and must still round to 0.3.
        QTest::newRow("sum 0.1+0.2") << 0.1 + 0.2 << 2 << 0.3;
        QTest::newRow("4 places") << 1.00005 << 4 << 1.0001;
        QTest::newRow("already short") << 90.001 << 6 << 90.001;
        QTest::newRow("small negative to zero") << -0.004 << 2 << 0.0;
        QTest::newRow("large") << 123456789012.345 << 2 << 123456789012.35;
    }
    void roundHalfAway()
    {
        QFETCH(double, value);
        QFETCH(int, places);
        QFETCH(double, expected);
        const double r = displayformat::roundHalfAway(value, places);
        QCOMPARE(r, expected);
        // -0.0 compares equal to 0.0, so the sign bit is checked separately to reject a negative
        // zero such as the result for -0.004.
        QVERIFY(!std::signbit(r) || r != 0);
    }

    // The patterns as a workbook's number formats: the same sign, grouping and decimals.
    void spreadsheetFormat_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("code");
        // The currency sign becomes a quoted literal and ',' expands to the #,##0 grouping code.
        QTest::newRow("yuan") << "￥,0.00;-￥,0.00" << "\"￥\"#,##0.00;-\"￥\"#,##0.00";
        QTest::newRow("yuan, 0 decimals") << "￥,0;-￥,0" << "\"￥\"#,##0;-\"￥\"#,##0";
        // A leading '#' before '0' drops out, giving 0.00, while the negative section passes
        // through unchanged.
        QTest::newRow("quantity") << "#0.00;-#.00" << "0.00;-#.00";
        QTest::newRow("footer") << "#.00;-#.00" << "#.00;-#.00";
        QTest::newRow("whole") << "#;-#" << "#;-#";
        QTest::newRow("discount") << "0.0000;0.00000" << "0.0000;0.00000";
        QTest::newRow("optional decimals") << "#,0.##" << "#,##0.##";
    }
    void spreadsheetFormat()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, code);
        QCOMPARE(displayformat::spreadsheetFormat(pattern), code);
    }
};

QTEST_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
