// A file the program replaces (a note, an exported workbook or PDF, a PDF printed to a file,
// a template) is replaced only when all of it was written: on a full disk the old file stays
// as it was and the operator reads why in one sentence; once written, the rename is synced
// with its folder.

#include "platform/data/durablefile.h"
#include "platform/report/report.h"
#include "platform/spreadsheet/xlswriter.h"
#include "platform/system/messages.h"
#include "tests/common/fileevents.h"
#include "tests/common/smalldisk.h"
#include "tests/common/testenv.h"

#include <QDir>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {

using Writer = std::function<bool(const QString &path, QString *why)>;

// Maps a row name to a writer that returns false and fills why when it fails. Any name not matched
// here, which in these rows is only "pdf", gets the last writer: the prepared report exported to
// PDF.
Writer writerNamed(const QString &name)
{
    if (name == QLatin1String("file"))
        return [](const QString &path, QString *why) {
            // 200 KiB of data. Once the disk is released, the written file must pass the later
            // check that its size is over 100 bytes.
            return durablefile::replace(path, QByteArray(200 * 1024, 'n'), why);
        };
    if (name == QLatin1String("xls"))
        return [](const QString &path, QString *why) {
            xlswriter::Table t;
            t.header = QStringList{QStringLiteral("商品编号"), QStringLiteral("数量")};
            t.rowCount = 500;
            // Column 0 holds text and column 1 a number: row 7 gives "G7" and 7.
            t.cell = [](int row, int col) { return col == 0 ? QVariant(QStringLiteral("G%1").arg(row)) : QVariant(row); };
            return xlswriter::write(path, t, why);
        };
    if (name == QLatin1String("printed pdf"))
        return [](const QString &path, QString *why) {
            report::Report r;
            if (!r.setTemplateText(QStringLiteral("<html><body><p>库存盘点</p></body></html>"), path + QStringLiteral(".fr3")))
                return false;
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            // Cleared first, so shownTexts holds only what this print showed.
            msg::clearShown();
            if (r.printTo(printer))
                return true;
            // What the operator read: the file, then why.
            const QString told = msg::shownTexts().join(QLatin1Char('|'));
            const QString lead = QStringLiteral("打印到PDF文件失败：") + path + QStringLiteral("\r\n");
            *why = told.startsWith(lead) ? told.mid(lead.size()) : told;
            return false;
        };
    return [](const QString &path, QString *why) {
        report::Report r;
        if (!r.setTemplateText(QStringLiteral("<html><body><p>库存盘点</p></body></html>"), path + QStringLiteral(".fr3")) ||
            !r.prepare())
            return false;
        return r.document().exportPdf(path, QStringLiteral("库存盘点"), {}, why);
    };
}

// A file that cannot be opened reads as "(none)", so a missing file never equals the old content.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

} // namespace

class TestDurableFile : public QObject
{
    Q_OBJECT

    static void writers()
    {
        QTest::addColumn<QString>("writer");
        for (const char *w : {"file", "xls", "pdf", "printed pdf"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }

private slots:
    void initTestCase() { testenv::init(); }

    void fullDiskKeepsTheOldFile_data() { writers(); }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(QString, writer);
        const Writer write = writerNamed(writer);
        SmallDisk disk(512);
        if (!disk.isMounted())
            QSKIP("a small disk of the test's own needs the right to mount one");
        const QString path = disk.path() + QStringLiteral("out");
        testenv::writeFile(path, "what was saved before");
        // Filled only after the old file is written, so the old content is on disk and only its
        // replacement lacks room.
        disk.fill();
        QString why;
        QVERIFY(!write(path, &why));
        QCOMPARE(why, durablefile::diskFullText());
        QCOMPARE(contentOf(path), QByteArray("what was saved before"));
        // Nothing half-written is left beside it.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

        disk.release();
        // The same writer succeeding once there is room shows the failure came from the full disk.
        QVERIFY2(write(path, &why), qPrintable(why));
        // The old text is 21 bytes, so over 100 means the new content replaced it.
        QVERIFY(contentOf(path).size() > 100);
    }

    void replacementIsSyncedWithItsFolder_data() { writers(); }
    void replacementIsSyncedWithItsFolder()
    {
        QFETCH(QString, writer);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out"));
        testenv::writeFile(path, "old");
        QString why;
        // Events are recorded only between start and stop, so the old file that writeFile made is
        // not counted.
        fileevents::start();
        const bool written = writerNamed(writer)(path, &why);
        fileevents::stop();
        QVERIFY2(written, qPrintable(why));
        QVERIFY(fileevents::namesMade(dir.path()) >= 1);
        // Empty when every name made in the folder was followed by a sync of that folder.
        QCOMPARE(fileevents::unsyncedNames(dir.path()), QStringList());
    }
};

QTEST_MAIN(TestDurableFile)
#include "tst_durablefile.moc"
