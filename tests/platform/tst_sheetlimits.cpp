// Spreadsheets from outside: a readable workbook beyond one of the reader's limits is
// refused with a message naming the limit, before the memory for it is taken; a formula
// whose last result was left out reads as an empty cell. (Peak memory of the large cases
// is measured in bench/bench_sheetlimits.)

#include "platform/spreadsheet/compoundfile.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "tests/common/testenv.h"
#include "tests/common/xlsxfixture.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

using xlsxfixture::columnName;

QByteArray cell(int row, int col, const QByteArray &inner, const QByteArray &type = {})
{
    return "<c r=\"" + columnName(col) + QByteArray::number(row + 1) + "\""
        + (type.isEmpty() ? QByteArray() : " t=\"" + type + "\"") + ">" + inner + "</c>";
}

QByteArray row(int r, const QByteArray &cells) { return "<row r=\"" + QByteArray::number(r + 1) + "\">" + cells + "</row>"; }

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray rec(quint16 type, const QByteArray &data = {}) { return le16(type) + le16(quint16(data.size())) + data; }
QByteArray bof(quint16 kind) { return rec(0x0809, le16(0x0600) + le16(kind) + QByteArray(12, '\0')); }
QByteArray label(int r, int c, const QByteArray &text)
{
    return rec(0x0204, le16(quint16(r)) + le16(quint16(c)) + le16(0) + le16(quint16(text.size())) + '\0' + text);
}

// A workbook stream of one sheet "S" with the given cell records.
QByteArray xlsBook(const QByteArray &cells)
{
    const QByteArray globalsTail = rec(0x000A);
    const qsizetype offset = bof(5).size() + 4 + 8 + 1 + globalsTail.size();
    const QByteArray sheet = rec(0x0085, QByteArray(4, '\0') + '\0' + '\0' + char(1) + '\0' + "S");
    QByteArray out = bof(5) + sheet + globalsTail;
    qToLittleEndian(quint32(offset), out.data() + bof(5).size() + 4);
    return out + bof(0x10) + cells + rec(0x000A);
}

} // namespace

class TestSheetLimits : public QObject
{
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString tmp(const QString &name) const { return m_tmp.filePath(name); }

    // The reader's error for the file, or "" when it reads.
    static QString errorOf(const QString &path, bool *limit = nullptr)
    {
        try {
            spreadsheet::readFirstSheet(path);
        } catch (const spreadsheet::SheetError &e) {
            if (limit)
                *limit = e.isLimit();
            return e.message();
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        testenv::init();
        QVERIFY(m_tmp.isValid());
    }

    // A common library writes formulas whose cached result is empty; the rest of the
    // workbook still reads, and the formula's cell is empty.
    void formulaWithoutCachedValue()
    {
        const QByteArray rows = row(0, cell(0, 0, "<v>0</v>", "s") + cell(0, 1, "<v>1</v>", "s") + cell(0, 2, "<v>2</v>", "s"))
            + row(1, cell(1, 0, "<v>3</v>") + cell(1, 1, "<v>4</v>") + cell(1, 2, "<f>A2+B2</f><v></v>"))
            + row(2, cell(2, 0, "<v>5</v>") + cell(2, 1, "<v>6</v>") + cell(2, 2, "<f>A3+B3</f><v/>"));
        QVERIFY(xlsxfixture::write(tmp("formula.xlsx"), xlsxfixture::workbook(rows, {}, 0, {"a", "b", "sum"})));
        const spreadsheet::Sheet s = spreadsheet::readFirstSheet(tmp("formula.xlsx"));
        QCOMPARE(s.rows.columnNames(), (QStringList{"a", "b", "sum"}));
        QCOMPARE(s.rows.rowCount(), 2);
        QCOMPARE(s.rows.text(0, 0) + "|" + s.rows.text(0, 1), QStringLiteral("3|4"));
        QCOMPARE(s.rows.text(1, 0) + "|" + s.rows.text(1, 1), QStringLiteral("5|6"));
        QVERIFY(s.rows.value(0, 2).isNull());
        QVERIFY(s.rows.value(1, 2).isNull());
    }

    void limitsNamedInTheirMessages_data()
    {
        QTest::addColumn<QList<xlsxfixture::Part>>("parts");
        QTest::addColumn<QString>("named");
        const QByteArray header = row(0, cell(0, 0, "<v>1</v>"));
        QTest::newRow("a value past column 256")
            << xlsxfixture::workbook(header + row(1, cell(1, 256, "<v>1</v>"))) << "256列";
        QTest::newRow("past column 2000") << xlsxfixture::workbook(row(0, cell(0, 2100, "<v>1</v>"))) << "256列";
        QTest::newRow("a value past row 1000000")
            << xlsxfixture::workbook(header + row(1000000, cell(1000000, 0, "<v>1</v>"))) << "1000000行";
        // One cell a row, in the last column: 40,000 rows of 256 columns make a table of
        // more than 10,000,000 cells, however few of them hold a value.
        QByteArray lastColumn;
        for (int r = 1; r <= 40000; ++r)
            lastColumn += row(r, cell(r, 255, "<v>1</v>"));
        QTest::newRow("rows x columns") << xlsxfixture::workbook(header + lastColumn) << "10000000个单元格";
        // A small file whose one long shared string is named by many cells: each cell would
        // become its own copy in the import table.
        QByteArray sameString;
        for (int r = 1; r <= 100; ++r)
            sameString += row(r, cell(r, 0, "<v>0</v>", "s"));
        QTest::newRow("one long shared string in 100 cells")
            << xlsxfixture::workbook(header + sameString, {}, 0, {QString(3 << 20, QLatin1Char('x'))}) << "文字合计超过了200MB";
    }
    void limitsNamedInTheirMessages()
    {
        QFETCH(QList<xlsxfixture::Part>, parts);
        QFETCH(QString, named);
        QVERIFY(xlsxfixture::write(tmp("limit.xlsx"), parts));
        bool limit = false;
        const QString why = errorOf(tmp("limit.xlsx"), &limit);
        QVERIFY2(why.contains(named) && why.contains(tmp("limit.xlsx")), qPrintable(why));
        QVERIFY(limit);
    }

    // Values right at the limits still read.
    void atTheLimitsItReads()
    {
        QVERIFY(xlsxfixture::write(tmp("edge.xlsx"),
                                   xlsxfixture::workbook(row(0, cell(0, 0, "<v>1</v>") + cell(0, 255, "<v>2</v>"))
                                                         + row(999999, cell(999999, 255, "<v>3</v>")))));
        const spreadsheet::Sheet s = spreadsheet::readFirstSheet(tmp("edge.xlsx"));
        QCOMPARE(s.rows.columnCount(), 256);
        QCOMPARE(s.rows.rowCount(), 1);
        QCOMPARE(s.rows.text(0, 255), QStringLiteral("3"));
    }

    // A part that declares more than the allowance unpacked is refused before it is
    // inflated.
    void declaredBombIsRefusedAtOnce()
    {
        QVERIFY(xlsxfixture::write(tmp("bomb.xlsx"), xlsxfixture::workbook(row(0, cell(0, 0, "<v>1</v>")))));
        QFile f(tmp("bomb.xlsx"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray zip = f.readAll();
        f.close();
        xlsxfixture::setDeclaredSize(zip, QStringLiteral("xl/worksheets/sheet1.xml"), 300u << 20);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(zip);
        f.close();
        bool limit = false;
        const QString why = errorOf(tmp("bomb.xlsx"), &limit);
        QVERIFY2(why.contains(QStringLiteral("解压后超过了200MB")), qPrintable(why));
        QVERIFY(limit);
    }

    void xlsLimits()
    {
        // A cell record past the 256 columns of the format.
        QFile f(tmp("wide.xls"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(compoundfile::build(QStringLiteral("Workbook"), xlsBook(label(0, 0, "a") + label(1, 300, "x"))));
        f.close();
        bool limit = false;
        QString why = errorOf(tmp("wide.xls"), &limit);
        QVERIFY2(why.contains(QStringLiteral("256列")) && limit, qPrintable(why));

        // A file beyond the size limit is refused before it is read (a sparse file: it
        // takes no room on the disk).
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(201LL << 20));
        f.close();
        why = errorOf(tmp("wide.xls"), &limit);
        QVERIFY2(why.contains(QStringLiteral("200MB")) && limit, qPrintable(why));
    }

    // The import connection shows a limit's own message, not "no Excel installed".
    void importShowsTheLimit()
    {
        QVERIFY(xlsxfixture::write(tmp("wide.xlsx"), xlsxfixture::workbook(row(0, cell(0, 2100, "<v>1</v>")))));
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("limitload"));
        d.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(d.open());
        try {
            spreadsheet::loadFirstSheet(tmp("wide.xlsx"), d);
            QFAIL("no error");
        } catch (const spreadsheet::SheetError &e) {
            QVERIFY(e.isLimit());
        }
        QVERIFY(d.tables().isEmpty());
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("limitload"));
    }

    // Loading into the import table goes from the cells present: a place without a value
    // is NULL, whatever the row's width.
    void loadsSparseRowsAsNull()
    {
        const QByteArray rows = row(0, cell(0, 0, "<v>1</v>", "s") + cell(0, 2, "<v>2</v>", "s"))
            + row(3, cell(3, 2, "<v>7</v>")) + row(5, cell(5, 0, "<v>0</v>", "s"));
        QVERIFY(xlsxfixture::write(tmp("sparse.xlsx"), xlsxfixture::workbook(rows, {}, 0, {"x", "a", "c"})));
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sparseload"));
        d.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(d.open());
        {
            const QString table = spreadsheet::loadFirstSheet(tmp("sparse.xlsx"), d);
            QSqlQuery q(d);
            QVERIFY(q.exec(QStringLiteral("select a, F2, c from [") + table + QStringLiteral("]")));
            QStringList got;
            while (q.next())
                got << QStringList{q.value(0).isNull() ? "NULL" : q.value(0).toString(),
                                   q.value(1).isNull() ? "NULL" : q.value(1).toString(),
                                   q.value(2).isNull() ? "NULL" : q.value(2).toString()}
                           .join('|');
            QCOMPARE(got, (QStringList{"NULL|NULL|7", "x|NULL|NULL"}));
        }
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("sparseload"));
    }
};

QTEST_MAIN(TestSheetLimits)
#include "tst_sheetlimits.moc"
