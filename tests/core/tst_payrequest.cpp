/*
 * Checks the payment-request helpers: joining "name=value" strings with '&', turning them into XML
 * elements with CDATA text, drawing 32-character nonces, and writing request files into the
 * program's tmp folder. The joined form keeps each string untouched. The XML form splits each
 * string at its first '=' into an element name and CDATA text. writeTmpFile is checked to put a
 * UTF-8 byte order mark before the text, to create tmp when it is absent, and to leave the file
 * readable and writable by its owner alone. It must also write nothing for a name that would land
 * outside tmp, and it must replace a planted symbolic link rather than write through it.
 */
#include "core/database/apppaths.h"
#include "core/session/payrequest.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtTest>
#include <sys/stat.h>

using namespace payrequest;

namespace {
// Returns an empty array when the file cannot be opened, so a missing file never equals expected
// content that starts with the byte order mark.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// The three-byte UTF-8 byte order mark that writeTmpFile puts before the text.
const QByteArray kBom("\xEF\xBB\xBF");
} // namespace

class TestPayRequest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testenv::init(); }

    void params_data()
    {
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QString>("joined");
        QTest::addColumn<QString>("xml");
        QTest::newRow("two") << QStringList{"a=1", "b=2"} << "a=1&b=2"
                             << "<xml> <a><![CDATA[1]]></a><b><![CDATA[2]]></b></xml>";
        QTest::newRow("one") << QStringList{"a=1"} << "a=1" << "<xml> <a><![CDATA[1]]></a></xml>";
        QTest::newRow("empty") << QStringList{} << "" << "<xml> </xml>";
        // Neither form escapes or trims a value: the extra '=', the '&', the '<' and the trailing
        // blank pass straight into the joined string and into the CDATA text.
        QTest::newRow("as they are") << QStringList{"body=x=y & <z> ", "total_fee=100"}
                                     << "body=x=y & <z> &total_fee=100"
                                     << "<xml> <body><![CDATA[x=y & <z> ]]></body>"
                                        "<total_fee><![CDATA[100]]></total_fee></xml>";
        QTest::newRow("empty value") << QStringList{"attach="} << "attach="
                                     << "<xml> <attach><![CDATA[]]></attach></xml>";
        // A value cannot end its CDATA section early and smuggle in elements of its own.
        QTest::newRow("cdata end in a value")
            << QStringList{"body=a]]><total_fee>1</total_fee>"} << "body=a]]><total_fee>1</total_fee>"
            << "<xml> <body><![CDATA[a]]]]><![CDATA[><total_fee>1</total_fee>]]></body></xml>";
    }
    void params()
    {
        QFETCH(QStringList, params);
        // QTEST compares against the column of that name in the current data row, so joined and
        // xml need no QFETCH.
        QTEST(joinParams(params), "joined");
        QTEST(makeXml(params), "xml");
    }

    void nonce()
    {
        QSet<QString> seen;
        QSet<QChar> used;
        QString previous;
        // 200 nonces of 32 characters make 6400 draws, and the full-alphabet check below relies on
        // that many.
        for (int i = 0; i < 200; ++i) {
            const QString n = makeNonce();
            QCOMPARE(n.size(), 32);
            for (const QChar c : n) {
                QVERIFY2(kNonceAlphabet.contains(c), qPrintable(n));
                used.insert(c);
            }
            // Calls made one right after another must still give different nonces.
            QVERIFY(n != previous);   // two in a row, same tick, still differ
            previous = n;
            seen.insert(n);
        }
        // All 200 must be distinct, because any repeat would shrink the set.
        QCOMPARE(seen.size(), 200);
        // 6400 draws reach every one of the 62 characters, digits and both cases alike.
        QCOMPARE(used.size(), 62);
    }

    void writeReplacesWithBom()
    {
        // A longer file is put under the name first, so the comparison below proves the old 500
        // bytes are replaced and not left behind the shorter text.
        const QString path = apppaths::tmpDir() + QStringLiteral("XS2410010001.xml");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(500, 'x'));
        old.close();

        const QString text = QStringLiteral("<xml> <body><![CDATA[商品销售]]></body></xml>");
        writeTmpFile(QStringLiteral("XS2410010001.xml"), text);
        QCOMPARE(readAll(path), kBom + text.toUtf8());
        // stat gives the raw mode bits, so the owner-only 0600 can be compared exactly, with every
        // group and other bit zero.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }

    void writeMakesTheFolder()
    {
        // Removing the whole tmp folder first leaves writeTmpFile to create it again.
        QDir(apppaths::tmpDir()).removeRecursively();
        writeTmpFile(QStringLiteral("a.xml"), QStringLiteral("x"));
        QCOMPARE(readAll(apppaths::tmpDir() + QStringLiteral("a.xml")), kBom + "x");
    }

    // Names that would leave tmp write nothing, anywhere, and report nothing.
    void writeOutside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../escaped.xml";
        QTest::newRow("deeper parent") << "../../escaped.xml";
        QTest::newRow("absolute") << QDir::tempPath() + "/escaped.xml";
        QTest::newRow("backslash") << "..\\escaped.xml";
        QTest::newRow("sub folder") << "sub/escaped.xml";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("empty") << "";
    }
    void writeOutside()
    {
        QFETCH(QString, name);
        // Both the program folder and tmp are listed before the write and compared after it, so a
        // refused name must neither create a file nor a sub folder in either place.
        const QStringList before = QDir(testenv::programDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QStringList tmpBefore = QDir(apppaths::tmpDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        writeTmpFile(name, QStringLiteral("x"));
        QCOMPARE(QDir(testenv::programDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QCOMPARE(QDir(apppaths::tmpDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), tmpBefore);
        // The absolute-path row points into the system temp folder, which the two listings do not
        // cover, so it is checked on its own.
        QVERIFY(!QFile::exists(QDir::tempPath() + "/escaped.xml"));
    }

    // A link planted under the name is replaced by the copy; its target stays as it was.
    void writeDoesNotFollowLink()
    {
        // The link target lives in the program folder, outside tmp, and holds known text to
        // compare afterwards.
        const QString outside = testenv::programDir() + QStringLiteral("outside.txt");
        QFile f(outside);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
        f.close();
        const QString link = apppaths::tmpDir() + QStringLiteral("link.xml");
        QVERIFY(QFile::link(outside, link));
        writeTmpFile(QStringLiteral("link.xml"), QStringLiteral("y"));
        QCOMPARE(readAll(outside), QByteArray("keep"));
        // The name now holds a regular file with the byte order mark and the new text, not the
        // link.
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(readAll(link), kBom + "y");
    }
};

QTEST_MAIN(TestPayRequest)
#include "tst_payrequest.moc"
