// The spreadsheet reader (.xls and .xlsx) and the .xls writer. The fixtures sample.* and
// empty.* were saved by LibreOffice Calc from the .fods sources beside them.

#include "platform/spreadsheet.h"
#include "platform/xlswriter.h"
#include "tests/common/testenv.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <freexl.h>

namespace {

QString fixture(const QString &name)
{
    return qEnvironmentVariable("JXC_SOURCE_DIR") + QStringLiteral("/tests/platform/fixtures/") + name;
}

// Every row as its cells' text, joined by "|", the header first.
QStringList dump(const spreadsheet::Sheet &s)
{
    QStringList out{s.rows.columnNames().join(QLatin1Char('|'))};
    for (int r = 0; r < s.rows.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < s.rows.columnCount(); ++c)
            cells << s.rows.text(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSpreadsheet : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_tmp;
    QString tmp(const QString &name) const { return m_tmp.filePath(name); }

private slots:
    void initTestCase()
    {
        testenv::init();
        QVERIFY(m_tmp.isValid());
    }

    void readsBothFormatsAlike_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "sample.xls";
        QTest::newRow("xlsx") << "sample.xlsx";
    }
    void readsBothFormatsAlike()
    {
        QFETCH(QString, file);
        const spreadsheet::Sheet s = spreadsheet::readFirstSheet(fixture(file));
        QCOMPARE(s.name, QStringLiteral("商品资料"));
        const QStringList expected{
            "商品编号|商品名称|数量|单价|日期|启用|F7|备注",
            "001|红色T恤|5|12.5|2016-11-03|1|7|A&B <x>",
            "10002|蓝色 牛仔裤|-3|0.1|2024-02-29|0||",
            "20003||1234567.25|||||末行",
        };
        QCOMPARE(dump(s), expected);
        QVERIFY(s.rows.isNumeric(s.rows.column(QStringLiteral("数量"))));
        QVERIFY(!s.rows.isNumeric(s.rows.column(QStringLiteral("商品编号"))));
    }

    void loadsIntoSqlAsTheImportersQueryIt()
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sheetload"));
        d.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(d.open());
        for (const QString &file : {QStringLiteral("sample.xls"), QStringLiteral("sample.xlsx")}) {
            const QString table = spreadsheet::loadFirstSheet(fixture(file), d);
            QCOMPARE(table, QStringLiteral("商品资料$"));
            QSqlQuery q(d);
            QVERIFY(q.exec(QStringLiteral("select * from [") + table + QStringLiteral("] where 1>2")));
            QVERIFY(q.exec(QStringLiteral("select 商品编号, 数量 * 2, 备注 from [") + table + QStringLiteral("]")));
            QStringList got;
            while (q.next())
                got << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() + QLatin1Char('/')
                        + q.value(2).toString();
            QCOMPARE(got, (QStringList{"001/10/A&B <x>", "10002/-6/", "20003/2469134.5/末行"}));
        }
        QSqlQuery().finish();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("sheetload"));
    }

    void tableNames_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("table");
        QTest::newRow("plain") << "Sheet1" << "Sheet1$";
        QTest::newRow("spaces kept") << "My Sheet" << "My Sheet$";
        QTest::newRow("brackets and quotes dropped") << "a]; drop table x; --'\"" << "a; drop table x; --$";
        QTest::newRow("nothing left") << "[]" << "Sheet1$";
    }
    void tableNames()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, table);
        QCOMPARE(spreadsheet::tableNameFor(sheet), table);
    }

    void emptySheetHasNoRows_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "empty.xls";
        QTest::newRow("xlsx") << "empty.xlsx";
    }
    void emptySheetHasNoRows()
    {
        QFETCH(QString, file);
        const spreadsheet::Sheet s = spreadsheet::readFirstSheet(fixture(file));
        QCOMPARE(s.rows.rowCount(), 0);
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("emptyload"));
        d.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(d.open());
        const QString table = spreadsheet::loadFirstSheet(fixture(file), d);
        QSqlQuery q(d);
        QVERIFY(q.exec(QStringLiteral("select count(*) from [") + table + QStringLiteral("]")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        q = QSqlQuery();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("emptyload"));
    }

    void badFilesGiveAClearError_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray xlsx = readBytes(fixture(QStringLiteral("sample.xlsx")));
        const QByteArray xls = readBytes(fixture(QStringLiteral("sample.xls")));
        QTest::newRow("text renamed .xls") << "text.xls" << QByteArray("编号,名称\n1,a\n") << "文件不是Excel文件";
        QTest::newRow("text renamed .xlsx") << "text.xlsx" << QByteArray("hello") << "文件不是Excel文件";
        QTest::newRow("truncated .xlsx") << "cut.xlsx" << xlsx.left(xlsx.size() / 2) << "文件不是Excel文件或已损坏";
        QTest::newRow("truncated .xls") << "cut.xls" << xls.left(1500) << "文件不是Excel文件或已损坏";
        QTest::newRow("empty file") << "zero.xls" << QByteArray() << "文件不是Excel文件";
        // FreeXL 1.0.6 gives up on a shared-string table holding an empty text
        // (LibreOffice writes one for a cell set to ""): the file is refused, clearly.
        QTest::newRow("empty shared string")
            << "emptystring.xls" << readBytes(fixture(QStringLiteral("emptystring.xls")))
            << "文件不是Excel文件或已损坏";
    }
    void badFilesGiveAClearError()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        writeBytes(tmp(name), bytes);
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("badload"));
        d.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(d.open());
        try {
            spreadsheet::loadFirstSheet(tmp(name), d);
            QFAIL("no error");
        } catch (const spreadsheet::SheetError &e) {
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
        QVERIFY(d.tables().isEmpty());   // nothing half-loaded
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("badload"));
    }

    void missingFile()
    {
        QVERIFY_THROWS_EXCEPTION(spreadsheet::SheetError, spreadsheet::readFirstSheet(tmp("none.xls")));
    }

    // Damaged copies of both fixtures: each read ends in rows or in SheetError, never a crash.
    void corruptedBytesNeverCrash_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << "sample.xls";
        QTest::newRow("xlsx") << "sample.xlsx";
    }
    void corruptedBytesNeverCrash()
    {
        QFETCH(QString, file);
        const QByteArray good = readBytes(fixture(file));
        QRandomGenerator rng(20240601);
        int read = 0, refused = 0;
        for (int i = 0; i < 400; ++i) {
            QByteArray bad = good;
            const int flips = 1 + int(rng.bounded(8));
            for (int f = 0; f < flips; ++f)
                bad[int(rng.bounded(bad.size()))] = char(rng.bounded(256));
            if (i % 5 == 0)
                bad.truncate(int(rng.bounded(bad.size())));
            const QString path = tmp(QStringLiteral("fuzz_%1_").arg(i) + file);
            writeBytes(path, bad);
            try {
                const spreadsheet::Sheet s = spreadsheet::readFirstSheet(path);
                QVERIFY(s.rows.rowCount() <= 65536);
                ++read;
            } catch (const spreadsheet::SheetError &) {
                ++refused;
            }
            QFile::remove(path);
        }
        qInfo("%s: %d damaged copies read, %d refused", qPrintable(file), read, refused);
    }

    // What the writer makes, FreeXL reads back cell for cell: Unicode text, numbers as
    // numbers, empty cells, a text longer than one record, and a small workbook (mini
    // stream) as well as a large one.
    void writerRoundTrip_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("one row (mini stream)") << 1;
        QTest::newRow("3000 rows") << 3000;
    }
    void writerRoundTrip()
    {
        QFETCH(int, rows);
        const QString longText = QString(5000, QChar(0x5546));   // crosses a record boundary
        xlswriter::Table t;
        t.header = QStringList{"编号", "名称", "数量", "金额", "备注"};
        t.rowCount = rows;
        t.cell = [&](int r, int c) -> QVariant {
            switch (c) {
            case 0: return QStringLiteral("%1").arg(r + 1, 3, 10, QLatin1Char('0'));
            case 1: return QStringLiteral("商品%1").arg(r % 7);
            case 2: return r % 3 == 0 ? QVariant() : QVariant(r * 0.5);
            case 3: return QVariant(qlonglong(r) * 100);
            default: return r == rows / 2 ? QVariant(longText) : QVariant(QString());
            }
        };
        QVERIFY(xlswriter::write(tmp("out.xls"), t));
        const spreadsheet::Sheet s = spreadsheet::readXls(tmp("out.xls"));
        QCOMPARE(s.name, QStringLiteral("Sheet1"));
        QCOMPARE(s.rows.columnNames(), t.header);
        QCOMPARE(s.rows.rowCount(), rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 5; ++c) {
                const QVariant v = t.cell(r, c);
                QCOMPARE(s.rows.text(r, c), v.isNull() ? QString() : v.toString());
            }
        QVERIFY(s.rows.isNumeric(3));
    }

    // Past 65,536 rows the writer goes on in a second sheet; the file then needs more FAT
    // sectors than the header lists, so this also covers the DIFAT chain.
    void writerSplitsLongTables()
    {
        const int rows = 70000;
        xlswriter::Table t;
        t.header = QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i"};
        t.rowCount = rows;
        t.cell = [](int r, int c) { return QVariant(double(r) + c / 10.0); };
        QVERIFY(xlswriter::write(tmp("long.xls"), t));
        QVERIFY(QFileInfo(tmp("long.xls")).size() > 109 * 128 * 512);
        const void *h = nullptr;
        QCOMPARE(freexl_open(QFile::encodeName(tmp("long.xls")).constData(), &h), FREEXL_OK);
        QVERIFY(h);
        unsigned int sheets = 0;
        freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets);
        QCOMPARE(sheets, 2u);
        QCOMPARE(freexl_select_active_worksheet(h, 1), FREEXL_OK);
        unsigned int n = 0;
        unsigned short cols = 0;
        freexl_worksheet_dimensions(h, &n, &cols);
        QCOMPARE(int(n), rows - 65535 + 1);
        FreeXL_CellValue v;
        QCOMPARE(freexl_get_cell_value(h, n - 1, 8, &v), FREEXL_OK);
        QCOMPARE(v.value.double_value, double(rows - 1) + 0.8);
        freexl_close(h);
        const spreadsheet::Sheet first = spreadsheet::readXls(tmp("long.xls"));
        QCOMPARE(first.rows.rowCount(), 65535);
    }

    void templateHasHeaderOnly()
    {
        const QStringList cols{"商品编号", "商品名称", "数量", "单价"};
        QVERIFY(xlswriter::writeTemplate(tmp("模板.xls"), cols));
        const spreadsheet::Sheet s = spreadsheet::readFirstSheet(tmp("模板.xls"));
        QCOMPARE(s.rows.columnNames(), cols);
        QCOMPARE(s.rows.rowCount(), 0);
    }

    void writeFailureIsReported()
    {
        QString error;
        QVERIFY(!xlswriter::writeTemplate(tmp("no/such/dir/x.xls"), {"a"}, &error));
        QVERIFY(!error.isEmpty());
    }

    void serialDates_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("base1904");
        QTest::addColumn<QString>("text");
        QTest::newRow("date") << 42677.0 << false << "2016-11-03";
        QTest::newRow("date and time") << 42677.5 << false << "2016-11-03 12:00:00";
        QTest::newRow("time alone") << 0.75 << false << "18:00:00";
        QTest::newRow("after 1900-02-29") << 61.0 << false << "1900-03-01";
        QTest::newRow("1904 system") << 0.0 << true << "1904-01-01";
    }
    void serialDates()
    {
        QFETCH(double, serial);
        QFETCH(bool, base1904);
        QFETCH(QString, text);
        QCOMPARE(spreadsheet::serialDateText(serial, base1904), text);
    }
};

QTEST_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
