#include "platform/widgets/currencyedit.h"
#include "tests/common/testenv.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// A shown window holding the edit and a second field to move the focus to.
struct Fixture {
    QWidget window;
    QLineEdit *other = new QLineEdit(&window);
    CurrencyEdit *edit = new CurrencyEdit(&window);
    Fixture(int decimals, int maxLength, const QString &format)
    {
        edit->setDecimals(decimals);
        edit->setMaxInputLength(maxLength);
        edit->setDisplayFormat(format);
        window.show();
    }
};
} // namespace

class TestCurrencyEdit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testenv::init(); }

    // Without the focus the value shows through the display format; with it, plainly.
    void shows_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("editing");
        QTest::newRow("yuan") << 1234.5 << 2 << "￥,0.00;-￥,0.00" << "￥1,234.50" << "1234.5";
        QTest::newRow("negative") << -0.5 << 2 << "#0.00;-#.00" << "-.50" << "-0.5";
        QTest::newRow("no format: places") << 3.14159 << 3 << "" << "3.142" << "3.142";
        QTest::newRow("whole") << 20.0 << 2 << "￥,0.00;-￥,0.00" << "￥20.00" << "20";
        QTest::newRow("long value not cut") << 12345678901234.5 << 2 << "￥,0.00;-￥,0.00"
                                            << "￥12,345,678,901,234.50" << "12345678901234.5";
    }
    void shows()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, format);
        Fixture f(decimals, decimals + 13, format);
        auto *edit = f.edit;
        auto *other = f.other;
        edit->setValue(value);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        other->setFocus();
        QTEST(edit->text(), "shown");
        edit->setFocus();
        QTEST(edit->text(), "editing");
        other->setFocus();
        QTEST(edit->text(), "shown");
        QCOMPARE(edit->value(), value);   // passing through does not round the value
    }

    void typing_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << 2 << 15 << "12.5" << 12.5;
        QTest::newRow("places limited") << 2 << 15 << "1.2345" << 1.23;
        QTest::newRow("no point at 0") << 0 << 13 << "7.5" << 75.0;
        QTest::newRow("letters refused") << 2 << 15 << "1a2" << 12.0;
        QTest::newRow("negative") << 2 << 15 << "-3" << -3.0;
        QTest::newRow("length limited") << 0 << 3 << "12345" << 123.0;
        QTest::newRow("only minus is 0") << 2 << 15 << "-" << 0.0;
        // Letters of "inf"/"nan" never get in; integer digits stop where a column's
        // amount (times a quantity) would no longer store.
        QTest::newRow("inf refused") << 2 << 15 << "inf" << 0.0;
        QTest::newRow("digits capped") << 2 << 0 << "1234567890123.5" << 12345678901.5;
    }
    void typing()
    {
        QFETCH(int, decimals);
        QFETCH(int, maxLength);
        QFETCH(QString, keys);
        QFETCH(double, value);
        Fixture f(decimals, maxLength, QStringLiteral("#0.00;-#.00"));
        auto *edit = f.edit;
        auto *other = f.other;
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        edit->setFocus();
        edit->selectAll();
        QSignalSpy changed(edit, &CurrencyEdit::valueChanged);
        QTest::keyClicks(edit, keys);
        QCOMPARE(edit->value(), value);   // read while still typing
        other->setFocus();
        QCOMPARE(edit->value(), value);
        QCOMPARE(changed.size(), value == 0 ? 0 : 1);
        QCOMPARE(edit->text(), QString::number(value, 'f', 2).replace(QLatin1String("-0."), QLatin1String("-.")));
    }

    // What the edit shows is what value() reads, whatever has the focus: typing that
    // reaches it while its window is not the active one, and text a caller puts in.
    void readsWhatItShowsWithoutTheFocus()
    {
        Fixture f(2, 15, QStringLiteral("#0.00;-#.00"));
        auto *edit = f.edit;
        edit->setValue(1);
        QWidget active(&f.window, Qt::Window);
        active.show();
        active.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&active));
        edit->setFocus();   // the focus widget of a window that is not active
        QVERIFY(!edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("20"));
        QCOMPARE(edit->text(), QStringLiteral("20"));
        QCOMPARE(edit->value(), 20.0);
        // The focus comes back to it: the typed value stays and is taken.
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(edit, &in);
        QCOMPARE(edit->text(), QStringLiteral("20.00"));
        QCOMPARE(edit->value(), 20.0);

        // Text put in by setText (a pasted minus taken out) is read, and kept on leaving.
        edit->setText(QStringLiteral("7.5"));
        QCOMPARE(edit->value(), 7.5);
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(edit, &out);
        QCOMPARE(edit->text(), QStringLiteral("7.50"));
        QCOMPARE(edit->value(), 7.5);
        // The edit's own rendering keeps the value's places.
        edit->setValue(2.345);
        QCOMPARE(edit->text(), QStringLiteral("2.35"));
        QCOMPARE(edit->value(), 2.345);
    }
};

QTEST_MAIN(TestCurrencyEdit)
#include "tst_currencyedit.moc"
