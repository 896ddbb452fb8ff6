// Rows held in memory: every cell comes back as it was put in (type, NULL, value, and the
// text and number read from it), whatever the other cells of its column hold; and a grid
// over such rows sorts, filters and sums them.

#include "platform/data/dataset.h"
#include "platform/data/valuetext.h"
#include "platform/grid/gridmodel.h"
#include "tests/common/testenv.h"

#include <QDate>
#include <QtTest>

namespace {

QVariant nullOf(QMetaType::Type t) { return QVariant(QMetaType(t)); }

} // namespace

class TestRowSet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testenv::init(); }

    void cellsComeBackAsPut_data()
    {
        QTest::addColumn<QVariantList>("cells");
        QTest::addColumn<bool>("numeric");
        const QVariant nullDouble = nullOf(QMetaType::Double);
        const QVariant nullText = nullOf(QMetaType::QString);
        QTest::newRow("decimals after NULLs") << QVariantList{nullDouble, nullDouble, 1.5, nullDouble, -2.0} << true;
        QTest::newRow("integers") << QVariantList{qint64(7), nullOf(QMetaType::LongLong), qint64(-3)} << true;
        QTest::newRow("small integers") << QVariantList{int(7), nullOf(QMetaType::Int), int(0)} << true;
        QTest::newRow("texts, empty and null") << QVariantList{QStringLiteral("红色"), nullText, QStringLiteral(""), QString()} << false;
        QTest::newRow("a word among numbers") << QVariantList{1.0, nullDouble, QStringLiteral("x"), 2.5} << false;
        QTest::newRow("integers and decimals") << QVariantList{qint64(1), 2.5, int(3)} << true;
        QTest::newRow("untyped and typed NULLs") << QVariantList{QVariant(), nullDouble, 3.0, QVariant()} << true;
        QTest::newRow("NULLs only") << QVariantList{nullText, nullText} << false;
        QTest::newRow("a date") << QVariantList{nullText, QDate(2026, 1, 2), QStringLiteral("t")} << false;
    }
    void cellsComeBackAsPut()
    {
        QFETCH(QVariantList, cells);
        QFETCH(bool, numeric);
        RowSet rs;
        rs.setColumns({QStringLiteral("c"), QStringLiteral("k")});
        for (int r = 0; r < cells.size(); ++r)
            rs.appendRow({cells[r], r});
        rs.inferNumericColumns();
        QCOMPARE(rs.rowCount(), cells.size());
        for (int r = 0; r < cells.size(); ++r) {
            const QVariant v = rs.value(r, 0);
            QCOMPARE(v.metaType(), cells[r].metaType());
            QCOMPARE(v.isNull(), cells[r].isNull());
            QCOMPARE(v, cells[r]);
            QCOMPARE(v.toString().isNull(), cells[r].toString().isNull());
            QCOMPARE(rs.value(r, 1), QVariant(r));
            // The text and the number read from the bare cells are those of the value.
            QCOMPARE(rs.text(r, 0), valuetext::valueText(v, false));
            QCOMPARE(rs.text(r, 0).isNull(), valuetext::valueText(v, false).isNull());
            QCOMPARE(rs.number(r, 0), v.toDouble());
        }
        QCOMPARE(rs.isNumeric(0), numeric);
    }

    // A row shorter than the columns leaves the rest NULL.
    void shortRowLeavesNulls()
    {
        RowSet rs;
        rs.setColumns({QStringLiteral("a"), QStringLiteral("b")});
        rs.appendRow({1.5});
        QVERIFY(!rs.value(0, 1).isValid());
        QCOMPARE(rs.text(0, QStringLiteral("b")), QString());
    }

    // The grid over a column whose first cells are NULL and whose type changes half-way:
    // the sort, the filter and the footer's sum read every cell as stored.
    void gridOverMixedColumn()
    {
        RowSet rs;
        rs.setColumns({QStringLiteral("g_sn"), QStringLiteral("gl_sl")});
        rs.appendRow({QStringLiteral("001"), nullOf(QMetaType::Double)});
        rs.appendRow({QStringLiteral("002"), 4.5});
        rs.appendRow({QStringLiteral("003"), qint64(2)});
        rs.appendRow({QStringLiteral("004"), -1.0});
        rs.inferNumericColumns();
        DataSet ds(QStringLiteral("Q_Test"));
        ds.setRows(rs);
        GridModel m;
        m.addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 80);
        m.addColumn(QStringLiteral("gl_sl"), QStringLiteral("数量"), 80).summary().setKind(GridSummary::Kind::Sum);
        m.setDataSet(&ds);
        QCOMPARE(m.sum(1), 5.5);
        m.sort(1, Qt::AscendingOrder);
        QStringList order;
        for (int r = 0; r < m.shownCount(); ++r)
            order << m.displayText(r, 0);
        QCOMPARE(order, (QStringList{"004", "001", "003", "002"}));
        QCOMPARE(m.displayText(1, 1), QString());
        RowFilter f;
        f.addAnyContains({QStringLiteral("g_sn")}, QStringLiteral("00"));
        f.addEquals(QStringLiteral("gl_sl"), QStringLiteral("2"));
        m.setFilter(f);
        QCOMPARE(m.shownCount(), 1);
        QCOMPARE(m.displayText(0, 0), QStringLiteral("003"));
        QCOMPARE(m.sum(1), 2.0);
    }
};

QTEST_MAIN(TestRowSet)
#include "tst_rowset.moc"
