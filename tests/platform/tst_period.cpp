// Period shortcuts and search edits.

#include "platform/system/seams.h"
#include "platform/widgets/period.h"
#include "platform/widgets/searchedit.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

using period::Shortcut;

class TestPeriod : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testenv::init(); }
    // Runs after each test, so the fixed clock set in buttonMenu does not reach the next test.
    void cleanup() { seams::resetTestSeams(); }

    void ranges_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("shortcut");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        const QDate d(2016, 11, 3);
        QTest::newRow("今天") << d << int(Shortcut::Today) << d << d;
        QTest::newRow("昨天") << d << int(Shortcut::Yesterday) << QDate(2016, 11, 2) << QDate(2016, 11, 2);
        QTest::newRow("前天") << d << int(Shortcut::DayBeforeYesterday) << QDate(2016, 11, 1) << QDate(2016, 11, 1);
        // The start is today minus seven days: 2016-11-03 gives 2016-10-27, and today is included.
        QTest::newRow("最近七天") << d << int(Shortcut::LastSevenDays) << QDate(2016, 10, 27) << d;
        // The start is the first day of the previous month, not today minus a month: 2016-11-03
        // gives 2016-10-01.
        QTest::newRow("最近一月") << d << int(Shortcut::LastMonth) << QDate(2016, 10, 1) << d;
        QTest::newRow("本月") << d << int(Shortcut::ThisMonth) << QDate(2016, 11, 1) << d;
        QTest::newRow("上月") << d << int(Shortcut::PreviousMonth) << QDate(2016, 10, 1) << QDate(2016, 10, 31);
        QTest::newRow("所有时间") << d << int(Shortcut::AllTime) << QDate(2010, 1, 1) << d;
        const QDate jan(2017, 1, 2);
        // In January the previous month is December of the year before.
        QTest::newRow("上月 in January") << jan << int(Shortcut::PreviousMonth) << QDate(2016, 12, 1) << QDate(2016, 12, 31);
        QTest::newRow("最近一月 in January") << jan << int(Shortcut::LastMonth) << QDate(2016, 12, 1) << jan;
        QTest::newRow("最近七天 over the year") << jan << int(Shortcut::LastSevenDays) << QDate(2016, 12, 26) << jan;
        // From March 31 the previous month ends on February 29 in 2016, a leap year.
        QTest::newRow("上月 of March, leap year") << QDate(2016, 3, 31) << int(Shortcut::PreviousMonth)
                                               << QDate(2016, 2, 1) << QDate(2016, 2, 29);
    }
    void ranges()
    {
        QFETCH(QDate, today);
        QFETCH(int, shortcut);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        // The shortcut travels through the data table as an int and is cast back here.
        const period::Range r = period::rangeFor(Shortcut(shortcut), today);
        QCOMPARE(r.start, start);
        QCOMPARE(r.end, end);
    }

    // The menu under the button: entries, order, separators; an entry sets both edits from
    // the (fixed) clock and runs the query at once.
    void buttonMenu()
    {
        // With the clock fixed on 2017-01-15, 上月 must give all of December 2016.
        seams::setFixedNow(QDateTime(QDate(2017, 1, 15), QTime(9, 30)));
        QDateEdit start, end;
        PeriodButton button(&start, &end);
        QSignalSpy chosen(&button, &PeriodButton::periodChosen);
        QStringList texts;
        // Separators are listed as "-", so their places in the menu are checked too.
        for (QAction *a : button.menu()->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(texts, (QStringList{"今天(&T)", "昨天(&U)", "前天(&V)", "-", "最近七天(&W)", "最近一月(&X)",
                                     "-", "本月(&Y)", "上月(&Z)", "所有时间(&A)"}));
        // Index 8 counts both separators: three day entries, a separator, two ranges, a separator,
        // 本月, then 上月.
        button.menu()->actions().at(8)->trigger();   // 上月
        QCOMPARE(start.date(), QDate(2016, 12, 1));
        QCOMPARE(end.date(), QDate(2016, 12, 31));
        QCOMPARE(chosen.count(), 1);
        // InstantPopup: a click on the button opens the menu at once.
        QCOMPARE(button.popupMode(), QToolButton::InstantPopup);
    }

    void periodInSql()
    {
        QCOMPARE(period::startValue(QDate(2016, 11, 3)), QStringLiteral("2016-11-03"));
        QCOMPARE(period::endValue(QDate(2016, 11, 3)), QStringLiteral("2016-11-03 23:59:59"));
        // Compared as text, the end bound keeps the whole last day.
        QVERIFY(QStringLiteral("2016-11-03 18:20:00") <= period::endValue(QDate(2016, 11, 3)));
        // The texts differ first at the tenth character, where '4' is greater than '3', so the
        // next day falls outside the range.
        QVERIFY(QStringLiteral("2016-11-04") > period::endValue(QDate(2016, 11, 3)));
    }

    void searchEditRefusesTypedAndPasted()
    {
        SearchEdit edit;
        edit.show();
        // Every punctuation mark typed here is dropped, and the letters a to n stay in order.
        QTest::keyClicks(&edit, QStringLiteral("a!b%c&d'e,f=g?h[i\\j]k^l\"m@n"));
        QCOMPARE(edit.text(), QStringLiteral("abcdefghijklmn"));
        edit.clear();
        // A paste goes through the same filter: the brackets and the quote go, while the semicolon
        // and the space stay.
        QGuiApplication::clipboard()->setText(QStringLiteral("红色[T恤]'; drop"));
        edit.paste();
        QCOMPARE(edit.text(), QStringLiteral("红色T恤; drop"));
        // Full-width forms are fine: the sanitiser produces them.
        edit.clear();
        edit.insert(QStringLiteral("！％＠"));
        QCOMPARE(edit.text(), QStringLiteral("！％＠"));
    }
};

QTEST_MAIN(TestPeriod)
#include "tst_period.moc"
