// The memo pad on a full disk: closing it keeps note.rtf as it was, says why, and lets the
// operator go back to the text (to close again once there is room) or close without it.

#include "core/database/apppaths.h"
#include "platform/data/durablefile.h"
#include "platform/system/messages.h"
#include "shell/bqjl.h"
#include "tests/common/smalldisk.h"
#include "tests/common/testenv.h"

#include <QFile>
#include <QTextEdit>
#include <QtTest>

class TestMemoFullDisk : public QObject
{
    Q_OBJECT

    static QByteArray note()
    {
        QFile f(TF_Bqjl::notePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }

private slots:
    void initTestCase() { testenv::init(); }

    void closingOnFullDiskKeepsTheNote()
    {
        SmallDisk disk(512);
        if (!disk.isMounted())
            QSKIP("a small disk of the test's own needs the right to mount one");
        const QString before = apppaths::programDir();
        apppaths::setProgramDir(disk.path());
        const QByteArray saved("\xEF\xBB\xBF盘点清单");
        testenv::writeFile(TF_Bqjl::notePath(), saved);

        TF_Bqjl pad;
        pad.show();
        pad.bqNote()->clear();
        QTest::keyClicks(pad.bqNote(), QStringLiteral("new note"));
        disk.fill();
        msg::clearShown();
        msg::queueAnswer(msg::Answer::No);   // back to the pad
        QTest::keyClick(&pad, Qt::Key_Escape);
        const QStringList told = msg::shownTexts();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(durablefile::diskFullText()), qPrintable(told.first()));
        QVERIFY(pad.isVisible());
        QCOMPARE(pad.bqNote()->toPlainText(), QStringLiteral("new note"));
        QCOMPARE(note(), saved);

        // Room again: closing saves the new text.
        disk.release();
        msg::clearShown();
        QTest::keyClick(&pad, Qt::Key_Escape);
        QVERIFY(!pad.isVisible());
        QCOMPARE(msg::shownTexts(), QStringList());
        QVERIFY(note().startsWith("{\\rtf1"));
        apppaths::setProgramDir(before);
    }
};

QTEST_MAIN(TestMemoFullDisk)
#include "tst_memofulldisk.moc"
