// The entry page of the document window frame for every kind: the number a new document
// gets, the number check before lines are written, the date change that moves only the
// operator's lines, and the operator's lines dropped on closing, each on the kind's own
// tables.

#include "core/database/db.h"
#include "core/session/session.h"
#include "docframe/docentry.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QtTest>

using stockfixture::value;
using namespace docframe;

namespace {
void line(const DocWindowKind &k, const QString &number, const QString &op)
{
    db::Fields f{{"gl_djh", number}, {"g_sn", "A"}, {"a_name", op}};
    if (!k.doc->flag.isEmpty())
        f << std::make_pair(k.doc->flag, QVariant(k.doc->flagValue));
    db::insertRow(k.doc->lines, f);
}
int count(const DocWindowKind &k, const QString &number, const QString &op)
{
    return value(QStringLiteral("select count(*) from ") + k.doc->lines + QStringLiteral(" where gl_djh=? and a_name=?"),
                 {number, op})
        .toInt();
}
} // namespace

class TestDocEntry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        stockfixture::freshSession();
        stockfixture::goods(QStringLiteral("A"));
    }
    void cleanup() { curAdmin = QStringLiteral("admin"); }

    void everyKind_data();
    void everyKind();
    void unknownKind();
};

void TestDocEntry::everyKind_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("firstOfTheDocumentDate");
    // CJ and XS number by the document date; the others by today.
    QTest::newRow("CJ") << "CJ" << "CJ16103110001";
    QTest::newRow("CT") << "CT" << "CT16110310001";
    QTest::newRow("XS") << "XS" << "XS16103110001";
    QTest::newRow("XT") << "XT" << "XT16110310001";
    QTest::newRow("SC") << "SC" << "SC16110310001";
    QTest::newRow("ST") << "ST" << "ST16110310001";
    QTest::newRow("LY") << "LY" << "LY16110310001";
    QTest::newRow("LT") << "LT" << "LT16110310001";
    QTest::newRow("PD") << "PD" << "PD16110310001";
}

void TestDocEntry::everyKind()
{
    QFETCH(QString, prefix);
    QFETCH(QString, firstOfTheDocumentDate);
    const DocWindowKind &k = docWindowKind(prefix);
    QCOMPARE(k.prefix, prefix);
    QCOMPARE(k.doc->prefix, prefix);
    QCOMPARE(entry::activationNumber(k, QDate(2016, 10, 31)), firstOfTheDocumentDate);

    const QString n1 = prefix + QStringLiteral("16110310001"), n2 = prefix + QStringLiteral("16110310002");
    // A's own lines keep the number; B, finding only A's lines there, gets the next one.
    const QString a = entry::writeLines(k, n1, QDate(2016, 11, 3), [&](const QString &n) { line(k, n, curAdmin); });
    QCOMPARE(a, n1);
    QCOMPARE(entry::writeLines(k, n1, QDate(2016, 11, 3), [&](const QString &n) { line(k, n, curAdmin); }), n1);
    curAdmin = QStringLiteral("B");
    QCOMPARE(entry::numberForNewLines(k, n1, QDate(2016, 11, 3)), n2);
    QCOMPARE(entry::writeLines(k, n1, QDate(2016, 11, 3), [&](const QString &n) { line(k, n, curAdmin); }), n2);
    QCOMPARE(count(k, n1, QStringLiteral("admin")), 2);
    QCOMPARE(count(k, n2, QStringLiteral("B")), 1);
    QCOMPARE(db::readRows(entry::entryLinesSql(k), {n2, curAdmin}).rowCount(), 1);

    // B re-dates: only B's lines move; A's stay.
    curAdmin = QStringLiteral("admin");
    line(k, n2, QStringLiteral("admin"));   // a stray line of A's under B's number stays too
    curAdmin = QStringLiteral("B");
    const QString moved = entry::moveOwnLines(k, n2, QDate(2016, 11, 1));
    QCOMPARE(moved, prefix + QStringLiteral("16110110001"));
    QCOMPARE(count(k, moved, QStringLiteral("B")), 1);
    QCOMPARE(count(k, n2, QStringLiteral("admin")), 1);
    QCOMPARE(count(k, n1, QStringLiteral("admin")), 2);
    QCOMPARE(entry::ownLineCount(k, moved), 1);

    // Closing without saving drops only the operator's lines.
    curAdmin = QStringLiteral("admin");
    entry::deleteOwnLines(k, n1);
    QCOMPARE(count(k, n1, QStringLiteral("admin")), 0);
    QCOMPARE(count(k, moved, QStringLiteral("B")), 1);
    QVERIFY(entry::saveLogText(k, n1, 3).startsWith(k.saveLog + n1 + QStringLiteral("，共3种")));
}

void TestDocEntry::unknownKind()
{
    QVERIFY_THROWS_EXCEPTION(std::exception, docWindowKind(QStringLiteral("YS")));
}

QTEST_MAIN(TestDocEntry)
#include "tst_docentry.moc"
