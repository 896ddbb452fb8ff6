#include "platform/report.h"
#include "platform/seams.h"
#include "tests/common/goodslist.h"
#include "tests/common/testenv.h"

#include <QtTest>

using report::Report;

namespace {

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
        q.setRows(goodslist::rows(20000));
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
