// Texts cut to a length by characters: a character outside the basic plane (𠀀 U+20000,
// an emoji) is two UTF-16 units and counts once, and no cut keeps half of it; a line
// edit's limit counts the same way, however the text comes in.

#include "platform/data/textcut.h"
#include "platform/widgets/charlimit.h"
#include "platform/widgets/searchedit.h"
#include "tests/common/testenv.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QtTest>

namespace {

const QString kExtB = QStringLiteral("\U00020000");   // 𠀀
const QString kEmoji = QStringLiteral("\U0001F600");  // 😀

QString times(const QString &s, int n) { return s.repeated(n); }

// What an input method commits into the edit.
void commit(QLineEdit *e, const QString &text)
{
    QInputMethodEvent ev(QString(), {});
    ev.setCommitString(text);
    QCoreApplication::sendEvent(e, &ev);
}

} // namespace

class TestTextCut : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { testenv::init(); }

    void leftChars_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("count");   // characters of text
        QTest::newRow("plain, shorter") << "abc" << 5 << "abc" << 3;
        QTest::newRow("plain, cut") << "abcdef" << 4 << "abcd" << 6;
        QTest::newRow("pair at the limit") << times("a", 63) + kExtB << 64 << times("a", 63) + kExtB << 64;
        QTest::newRow("pair across the limit") << times("a", 64) + kExtB << 64 << times("a", 64) << 65;
        QTest::newRow("pairs only") << times(kExtB, 70) << 64 << times(kExtB, 64) << 70;
        QTest::newRow("emoji mixed") << "a" + kEmoji + "b" + kEmoji << 3 << "a" + kEmoji + "b" << 4;
        QTest::newRow("n -1: all") << times(kExtB, 3) << -1 << times(kExtB, 3) << 3;
        QTest::newRow("zero") << kExtB << 0 << "" << 1;
        QTest::newRow("stray half counts once") << QString(QChar(0xD840)) + "a" << 1 << QString(QChar(0xD840)) << 2;
    }
    void leftChars()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QTEST(textcut::leftChars(text, n), "kept");
        QTEST(int(textcut::charCount(text)), "count");
        QCOMPARE(textcut::leftChars(QStringView(text), n).toString(), textcut::leftChars(text, n));
    }

    void leftUnits()
    {
        // A format counting units: the pair that would be split goes whole.
        QCOMPARE(textcut::leftUnits(QStringLiteral("ab") + kExtB, 3), QStringLiteral("ab"));
        QCOMPARE(textcut::leftUnits(QStringLiteral("ab") + kExtB, 4), QStringLiteral("ab") + kExtB);
        QCOMPARE(textcut::leftUnits(QStringLiteral("abcd"), 3), QStringLiteral("abc"));
        QCOMPARE(textcut::abbreviated(times(kExtB, 3), 2), times(kExtB, 2) + QStringLiteral("…"));
        QCOMPARE(textcut::abbreviated(times(kExtB, 2), 2), times(kExtB, 2));
    }

    // A limited edit, whatever brings the text in: an input method's commit, a paste or
    // typing at the cursor, setText. shown: the text the edit holds afterwards.
    void editLimit_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");   // -1: at the end
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        const QString a49 = times("a", 49), a50 = times("a", 50);
        QTest::newRow("commit at the limit") << a49 << -1 << "commit" << kExtB << a49 + kExtB;
        QTest::newRow("commit across the limit") << a50 << -1 << "commit" << kExtB << a50;
        QTest::newRow("commit of two, room for one") << a49 << -1 << "commit" << kExtB + kEmoji << a49 + kExtB;
        QTest::newRow("fifty pairs fit") << "" << -1 << "paste" << times(kExtB, 50) << times(kExtB, 50);
        QTest::newRow("fifty-one pairs pasted") << "" << -1 << "paste" << times(kEmoji, 51) << times(kEmoji, 50);
        QTest::newRow("paste in the middle keeps the tail")
            << times(kExtB, 40) + "xy" << 81 << "paste" << "12345678901234" << times(kExtB, 40) + "x12345678y";
        QTest::newRow("odd room, pairs pasted") << times("a", 47) << -1 << "paste" << times(kExtB, 5)
                                                << times("a", 47) + times(kExtB, 3);
        QTest::newRow("typed past the limit") << times(kExtB, 50) << -1 << "type" << "z" << times(kExtB, 50);
        QTest::newRow("setText") << "" << -1 << "setText" << times("b", 49) + kEmoji + kEmoji << times("b", 49) + kEmoji;
    }
    void editLimit()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, how);
        QFETCH(QString, input);
        for (QLineEdit *e : {new QLineEdit, static_cast<QLineEdit *>(new SearchEdit)}) {
            QScopedPointer<QLineEdit> owner(e);
            e->setMaxLength(50);   // as its .ui file sets it
            charlimit::countCharacters(e);
            QCOMPARE(charlimit::maxChars(e), 50);
            e->setText(before);
            e->setCursorPosition(cursor < 0 ? int(before.size()) : cursor);
            if (how == QLatin1String("commit"))
                commit(e, input);
            else if (how == QLatin1String("paste"))
                e->insert(input);
            else if (how == QLatin1String("type"))
                QTest::keyClicks(e, input);
            else
                e->setText(input);
            QTEST(e->text(), "shown");
            QVERIFY(textcut::charCount(e->text()) <= 50);
        }
    }

    void searchEditStillRefusesItsCharacters()
    {
        SearchEdit e;
        charlimit::setMaxChars(&e, 3);
        e.insert(QStringLiteral("a%") + kExtB + QStringLiteral("bc"));
        QCOMPARE(e.text(), QStringLiteral("a") + kExtB + QStringLiteral("b"));
    }
};

QTEST_MAIN(TestTextCut)
#include "tst_textcut.moc"
