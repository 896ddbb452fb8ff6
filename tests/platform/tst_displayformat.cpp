#include "platform/displayformat.h"
#include "tests/common/testenv.h"

#include <QtTest>

class TestDisplayFormat : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testenv::init(); }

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
        QTest::newRow("qty negative") << -0.5 << "#0.00;-#.00" << "-.50";
        QTest::newRow("qty 0 decimals zero") << 0.0 << "#;-#" << "";
        QTest::newRow("qty 0 decimals") << 12.0 << "#;-#" << "12";
        QTest::newRow("footer") << 0.25 << "#.00;-#.00" << ".25";
        QTest::newRow("banded footer 6") << 0.25 << "#0.000000;-#.000000" << "0.250000";
        QTest::newRow("half away up") << 2.345 << "#0.00;-#.00" << "2.35";
        QTest::newRow("half away negative") << -2.5 << "#;-#" << "-3";
        QTest::newRow("rounds to zero") << -0.004 << "#0.00;-#.00" << "0.00";
    }
    void format()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(displayformat::formatNumber(value, pattern), expected);
    }
};

QTEST_MAIN(TestDisplayFormat)
#include "tst_displayformat.moc"
