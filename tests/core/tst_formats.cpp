/*
 * Tests the format helpers: list functions that turn a count of decimals into display or footer
 * patterns, setters that write those patterns into any column-like or summary-like object, and
 * edit setters that set up a CurrencyEdit. Data rows fix the expected text for 0 to 6 decimals and
 * expect empty lists at 7 and -1. Beyond 6 decimals, the setters leave a target's own format in
 * place. The fake targets start at "own" so that an untouched format stays visible.
 */
#include "core/text/formats.h"
#include "platform/widgets/currencyedit.h"
#include "tests/common/testenv.h"

#include <QtTest>

using namespace formats;

namespace {

// Stand-ins for a grid column and its footer, with the members the setters expect.
struct FakeColumn {
    // "own" marks a format no setter wrote; it survives only when the setter skips the column.
    QString displayFormat = QStringLiteral("own");
    bool currencyEditor = false;
    void setDisplayFormat(const QString &f) { displayFormat = f; }
    // Records that the setter asked for the currency editor; the test expects this only when the
    // amount decimals are at most 6.
    void setCurrencyEditor() { currencyEditor = true; }
};
// Lacks setCurrencyEditor, so it shows that setMoneyColumnFormat still builds and sets the format
// for a column without that member.
struct FakePlainColumn {
    QString displayFormat = QStringLiteral("own");
    void setDisplayFormat(const QString &f) { displayFormat = f; }
};
struct FakeSummary {
    QString summaryFormat = QStringLiteral("own");
    void setSummaryFormat(const QString &f) { summaryFormat = f; }
};

} // namespace

class TestFormats : public QObject
{
    Q_OBJECT
private slots:
    // testenv::init runs once before the first test slot.
    void initTestCase() { testenv::init(); }

    void lists_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("yuan");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QString>("bandedFooter");
        QTest::newRow("0") << 0 << "￥,0;-￥,0" << "#;-#" << "#;-#" << "#;-#";
        QTest::newRow("1") << 1 << "￥,0.0;-￥,0.0" << "#0.0;-#.0" << "#.0;-#.0" << "#.0;-#.0";
        QTest::newRow("2") << 2 << "￥,0.00;-￥,0.00" << "#0.00;-#.00" << "#.00;-#.00" << "#.00;-#.00";
        QTest::newRow("5") << 5 << "￥,0.00000;-￥,0.00000" << "#0.00000;-#.00000" << "#.00000;-#.00000"
                           << "#.00000;-#.00000";
        // At 6 decimals the banded footer expects the leading 0 that the plain footer drops,
        // unlike rows 1 to 5.
        QTest::newRow("6") << 6 << "￥,0.000000;-￥,0.000000" << "#0.000000;-#.000000"
                           << "#.000000;-#.000000" << "#0.000000;-#.000000";
        // Out-of-range counts above 6 or below 0 expect an empty string from every list.
        QTest::newRow("7") << 7 << "" << "" << "" << "";
        QTest::newRow("-1") << -1 << "" << "" << "" << "";
    }
    void lists()
    {
        QFETCH(int, decimals);
        QFETCH(QString, yuan);
        QFETCH(QString, qty);
        QFETCH(QString, footer);
        QFETCH(QString, bandedFooter);
        QCOMPARE(yuanFormat(decimals), yuan);
        QCOMPARE(qtyFormat(decimals), qty);
        QCOMPARE(amountFooterFormat(decimals), footer);
        QCOMPARE(bandedAmountFooterFormat(decimals), bandedFooter);
    }

    // The setters at 0, 2, 6 and 7 decimals: amounts and quantities apart, so a setter
    // taking the wrong list shows.
    void setters_data()
    {
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("qty");
        QTest::addColumn<QString>("moneyColumn");
        QTest::addColumn<QString>("qtyColumn");
        QTest::addColumn<QString>("moneyFooter");
        QTest::addColumn<QString>("moneyBandedFooter");
        QTest::addColumn<QString>("qtyFooter");
        // Amount and quantity counts differ here, so each result matches only the list its setter
        // should read: amount 0 gives "￥,0;-￥,0", qty 2 gives "#0.00;-#.00".
        QTest::newRow("amount 0, qty 2") << 0 << 2 << "￥,0;-￥,0" << "#0.00;-#.00" << "#;-#" << "#;-#"
                                         << "#0.00;-#.00";
        QTest::newRow("amount 2, qty 0") << 2 << 0 << "￥,0.00;-￥,0.00" << "#;-#" << "#.00;-#.00"
                                         << "#.00;-#.00" << "#;-#";
        QTest::newRow("amount 6, qty 6") << 6 << 6 << "￥,0.000000;-￥,0.000000" << "#0.000000;-#.000000"
                                         << "#.000000;-#.000000" << "#0.000000;-#.000000"
                                         << "#0.000000;-#.000000";
        // At 7 decimals no setter writes anything, so every target keeps the "own" it started
        // with.
        QTest::newRow("amount 7, qty 7: own formats stay") << 7 << 7 << "own" << "own" << "own" << "own"
                                                            << "own";
    }
    void setters()
    {
        QFETCH(int, amount);
        QFETCH(int, qty);
        FakeColumn money, quantity, bandedMoney, bandedQty;
        setMoneyColumnFormat(money, amount);
        setQtyColumnFormat(quantity, qty);
        setMoneyBandedColumnFormat(bandedMoney, amount);
        setQtyBandedColumnFormat(bandedQty, qty);
        QTEST(money.displayFormat, "moneyColumn");
        QTEST(bandedMoney.displayFormat, "moneyColumn");
        QTEST(quantity.displayFormat, "qtyColumn");
        QTEST(bandedQty.displayFormat, "qtyColumn");
        // This covers only the rows given; -1 is not among them here.
        const bool inRange = amount <= 6;
        QCOMPARE(money.currencyEditor, inRange);
        // bandedQty is compared against the amount range; this holds because each row's two counts
        // fall on the same side of 6.
        QCOMPARE(bandedQty.currencyEditor, inRange);
        FakePlainColumn plain;   // a column without the editor hook still takes the format
        setMoneyColumnFormat(plain, amount);
        QTEST(plain.displayFormat, "moneyColumn");

        FakeSummary moneySum, bandedMoneySum, qtySum, bandedQtySum;
        setMoneySummaryFormat(moneySum, amount);
        setMoneyBandedSummaryFormat(bandedMoneySum, amount);
        setQtySummaryFormat(qtySum, qty);
        setQtyBandedSummaryFormat(bandedQtySum, qty);
        QTEST(moneySum.summaryFormat, "moneyFooter");
        // The banded money footer has its own column because at 6 decimals it differs from the
        // plain footer.
        QTEST(bandedMoneySum.summaryFormat, "moneyBandedFooter");
        QTEST(qtySum.summaryFormat, "qtyFooter");
        // The banded quantity summary must equal the plain quantity footer at every row.
        QTEST(bandedQtySum.summaryFormat, "qtyFooter");
    }

    // Edits get their places and length whatever the decimals; the display format only
    // from 0 to 6.
    void editSetters_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("moneyFormat");
        QTest::addColumn<QString>("qtyFormat");
        QTest::newRow("0") << 0 << "￥,0;-￥,0" << "#;-#";
        QTest::newRow("2") << 2 << "￥,0.00;-￥,0.00" << "#0.00;-#.00";
        QTest::newRow("6") << 6 << "￥,0.000000;-￥,0.000000" << "#0.000000;-#.000000";
        QTest::newRow("7: own format") << 7 << "own" << "own";
        QTest::newRow("9: own format") << 9 << "own" << "own";
    }
    void editSetters()
    {
        QFETCH(int, decimals);
        CurrencyEdit money, quantity;
        // Preset to "own" so a count above 6 visibly leaves the display format alone.
        money.setDisplayFormat(QStringLiteral("own"));
        quantity.setDisplayFormat(QStringLiteral("own"));
        setMoneyEditFormat(&money, decimals);
        setQtyEditFormat(&quantity, decimals);
        for (CurrencyEdit *e : {&money, &quantity}) {
            QCOMPARE(e->decimals(), decimals);
            // The input length grows with the places, for example 2 decimals gives 15, and this is
            // checked even at 7 and 9.
            QCOMPARE(e->maxInputLength(), decimals + 13);
        }
        QTEST(money.displayFormat(), "moneyFormat");
        QTEST(quantity.displayFormat(), "qtyFormat");
        // A null edit must be accepted and ignored; the test passes if this call neither crashes
        // nor throws.
        setMoneyEditFormat(nullptr, decimals);   // a window without that edit: nothing happens
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because Q_OBJECT is declared in this
// .cpp.
QTEST_MAIN(TestFormats)
#include "tst_formats.moc"
