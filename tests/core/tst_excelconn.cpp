// The import connection XLSConn over the spreadsheet reader.

#include "core/database/db.h"
#include "tests/common/testenv.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Tests for the spreadsheet import path: the first sheet opened as a table on XLSConn, the same
// sheet read straight, and the one error each read gives on a file that is no workbook.
class TestExcelConn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testenv::init(); }

    void importersQueryTheFirstSheet()
    {
        // The fixture path is built from JXC_SOURCE_DIR, so the test needs that variable pointing
        // at the source tree.
        db::connectExcel(qEnvironmentVariable("JXC_SOURCE_DIR") + QStringLiteral("/tests/platform/fixtures/sample.xlsx"));
        // openExcelSheet gives the first sheet's table name, ending in $, which the query below
        // wraps in brackets.
        const QString table = db::openExcelSheet();
        QCOMPARE(table, QStringLiteral("商品资料$"));
        const RowSet rows = db::readRows(QStringLiteral("select * from [") + table + QStringLiteral("] "), {}, db::XLSConn);
        QCOMPARE(rows.rowCount(), 3);
        QCOMPARE(rows.text(0, QStringLiteral("商品编号")), QStringLiteral("001"));
        QCOMPARE(rows.text(0, QStringLiteral("数量")), QStringLiteral("5"));
        // closeExcel has to remove the named connection, as the contains check below shows.
        db::closeExcel();
        QVERIFY(!QSqlDatabase::contains(db::XLSConn));
    }

    // The importers' own read: the same rows and names as the table gives, without it.
    void importersReadTheSheetStraight()
    {
        const QString path = qEnvironmentVariable("JXC_SOURCE_DIR") + QStringLiteral("/tests/platform/fixtures/sample.xlsx");
        // The straight read takes only the path and, as the check below shows, leaves no XLSConn
        // connection registered.
        const RowSet rows = db::readExcelSheet(path);
        QCOMPARE(rows.rowCount(), 3);
        QCOMPARE(rows.text(0, QStringLiteral("商品编号")), QStringLiteral("001"));
        QCOMPARE(rows.text(0, QStringLiteral("数量")), QStringLiteral("5"));
        QCOMPARE(db::readExcelCaptions(path), rows.columnNames());
        QVERIFY(!QSqlDatabase::contains(db::XLSConn));
    }

    // A sheet column whose first cells are numbers and a later one a word: the word is
    // read as it stands, never as a 0.
    void aWordBelowNumbersStaysAWord()
    {
        {
            // An in-memory SQLite table with untyped columns stands in for a sheet, so one column
            // can hold 5, 'abc' and 7.
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("words"));
            d.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(d.open());
            QSqlQuery q(d);
            QVERIFY(q.exec(QStringLiteral("create table s (qty, price)")));
            QVERIFY(q.exec(QStringLiteral("insert into s values (5, 1.5), ('abc', ''), (7, 2)")));
            const RowSet rows = db::readRows(QStringLiteral("select * from s"), {}, QStringLiteral("words"));
            QCOMPARE(rows.rowCount(), 3);
            QCOMPARE(rows.text(1, QStringLiteral("qty")), QStringLiteral("abc"));
            QCOMPARE(rows.value(0, QStringLiteral("qty")).toInt(), 5);
            QVERIFY(!rows.isNumeric(0));
            QVERIFY(rows.isNumeric(1));
            QCOMPARE(rows.number(2, QStringLiteral("price")), 2.0);
            // The database is closed and its handle leaves scope before removeDatabase, which
            // otherwise finds the connection still in use.
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("words"));
    }

    void notASpreadsheet_data()
    {
        QTest::addColumn<int>("read");   // 0 the table, 1 the rows, 2 the captions
        QTest::newRow("table") << 0;
        QTest::newRow("rows") << 1;
        QTest::newRow("captions") << 2;
    }
    void notASpreadsheet()
    {
        QFETCH(int, read);
        // QTemporaryDir deletes the folder and the written file when the row ends.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("goods.xls"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        f.close();
        // connectExcel on the bad file does not throw here; the error comes from the read each row
        // picks.
        db::connectExcel(path);
        try {
            if (read == 0)
                db::openExcelSheet();
            else if (read == 1)
                db::readExcelSheet(path);
            else
                db::readExcelCaptions(path);
            // Reached only when the read returned normally, which fails the row.
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！"));
        }
        // Even after the failed read, no XLSConn connection is left behind.
        QVERIFY(!QSqlDatabase::contains(db::XLSConn));
    }
};

QTEST_MAIN(TestExcelConn)
#include "tst_excelconn.moc"
