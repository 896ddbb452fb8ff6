#include "platform/report.h"
#include "platform/seams.h"
#include "tests/common/testenv.h"

#include <QtTest>

using report::Report;

namespace {

// A shop's goods list: mostly one-line rows, with names long enough to wrap onto two and
// three lines now and then, negative stock here and there, and a few empty cells.
RowSet goodsRows(int count)
{
    static const QStringList classes = {"饮料", "休闲食品", "日用百货", "粮油调味", "烟酒"};
    static const QStringList units = {"瓶", "箱", "件", "千克", "包"};
    static const QStringList specs = {"500ml", "12×330ml", "", "1kg", "散装"};
    RowSet rs;
    rs.setColumns({"g_sn", "g_name", "gc_name", "dw_name", "gg_name", "g_kc", "g_pjjj", "g_hyj", "g_jj", "hsje", "g_zdkc"},
                  {false, false, false, false, false, true, true, true, true, true, true});
    for (int i = 1; i <= count; ++i) {
        QString name = QString("商品%1").arg(i);
        if (i % 37 == 0)
            name += "（特级加长名称的进口礼盒装样品）";
        if (i % 1013 == 0)
            name += "另附说明：本品需冷藏保存，开封后请尽快食用完毕";
        const double kc = (i * 7) % 500 - 20;
        const double cost = (i % 97) * 1.25 + 0.5;
        const double price = cost * 1.3;
        rs.appendRow({QString("G%1").arg(i, 6, 10, QChar('0')), name, classes[i % 5], units[i % 5], specs[(i / 5) % 5],
                      kc, cost, kc * cost, price, kc * price, i % 11 == 0 ? QVariant() : QVariant(i % 50)});
    }
    return rs;
}

QString fixturePath()
{
    return qEnvironmentVariable("JXC_SOURCE_DIR") + "/tests/platform/fixtures/kccx-20000.txt";
}

} // namespace

class TestReportScale : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testenv::init();
        seams::setFixedNow(QDateTime(QDate(2024, 1, 2), QTime(9, 30)));
    }

    // The stock list over 20,000 goods breaks into the same pages, with the same text on
    // its first, a middle and its last page, as the layout that laid the whole body out as
    // one document (its figures are kept in the fixture).
    void largeListMatchesWholeDocumentLayout()
    {
        DataSet q("Q_Kccx");
        q.setRows(goodsRows(20000));
        Report r;
        QCOMPARE(r.load(testenv::runtimeSourceDir() + "report/kccx.fr3"), Report::Loaded);
        r.setVariable("goodsclass", "'全部'");
        r.setDataSet("frxDB_Goods", &q);
        QVERIFY(r.prepare());
        QVERIFY(r.document().isLaidOutByRows());
        const int pages = r.document().pageCount();
        QFile f(fixturePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList parts = QString::fromUtf8(f.readAll()).split(QRegularExpression("^=== page ", QRegularExpression::MultilineOption));
        QCOMPARE(parts.size(), 4);
        QCOMPARE(pages, parts[0].section('=', 1).trimmed().toInt());
        for (int i = 1; i < parts.size(); ++i) {
            const int page = parts[i].section('\n', 0, 0).toInt();
            const QString expected = parts[i].section('\n', 1).chopped(1);
            QCOMPARE(r.document().pageText(page), expected);
        }
    }
};

QTEST_MAIN(TestReportScale)
#include "tst_reportscale.moc"
