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
            "20003||1234567.25||||末行",
        };
        QCOMPARE(dump(s), expected);
        QVERIFY(s.rows.isNumeric(s.rows.column(QStringLiteral("数量"))));
        QVERIFY(!s.rows.isNumeric(s.rows.column(QStringLiteral("商品编号"))));
    }
};

QTEST_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
