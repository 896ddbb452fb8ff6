// The program's file dialogs: the folder they propose (the last one used, else the
// user's documents, never the program's folder), and Qt's own dialog in Chinese with the
// program's date format.

#include "platform/system/application.h"
#include "platform/system/seams.h"
#include "tests/common/testenv.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace {
bool chinese(const QString &text) { return text.contains(QRegularExpression(QStringLiteral("\\p{Han}"))); }
} // namespace

class TestFileDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Qt's dialog keeps its column widths in the user's settings: a run starts from
        // none, as on a new user's first start, and leaves the user's own alone.
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        testenv::init();
        QVERIFY(JxcApplication::installChineseQtTexts());
    }
    void init() { seams::resetTestSeams(); }

    // Nothing chosen yet: the documents folder (or home), wherever the program was started;
    // then the folder of the last file or folder chosen, for a save, an open or a folder.
    void proposedFolderIsTheLastOneUsed()
    {
        QTemporaryDir started, elsewhere;
        QDir::setCurrent(started.path());
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString first = seams::proposedFolder();
        QCOMPARE(first, QFileInfo(documents).isDir() ? documents : QDir::homePath());
        QVERIFY(first != QDir::currentPath() && first != QCoreApplication::applicationDirPath());

        seams::setFileAnswer(elsewhere.filePath(QStringLiteral("月报.pdf")));
        QCOMPARE(seams::getSaveFileName(nullptr, QStringLiteral("导出PDF"), QStringLiteral("库存报表.pdf"), QString()),
                 elsewhere.filePath(QStringLiteral("月报.pdf")));
        QCOMPARE(seams::recorded().savePathsProposed.constLast(), QDir(first).filePath(QStringLiteral("库存报表.pdf")));
        QCOMPARE(seams::proposedFolder(), elsewhere.path());
        seams::getSaveFileName(nullptr, QString(), QString(), QString());
        QCOMPARE(seams::recorded().savePathsProposed.constLast(), elsewhere.path());
        // A caller's own folder is kept as given.
        seams::getOpenFileName(nullptr, QString(), started.path(), QString());
        QCOMPARE(seams::recorded().foldersProposed.constLast(), started.path());

        QVERIFY(QDir(elsewhere.path()).mkdir(QStringLiteral("备份")));
        seams::setFileAnswer(elsewhere.filePath(QStringLiteral("备份")));
        seams::getExistingDirectory(nullptr, QString(), QString());
        QCOMPARE(seams::proposedFolder(), elsewhere.filePath(QStringLiteral("备份")));
        // A folder removed meanwhile is not proposed.
        QVERIFY(QDir(elsewhere.filePath(QStringLiteral("备份"))).removeRecursively());
        QCOMPARE(seams::proposedFolder(), first);
    }

    // The real dialog: Chinese captions and buttons, a folder's type in Chinese, and
    // dates as yyyy-MM-dd; it opens in the proposed folder with the proposed name.
    void saveDialogSpeaksChinese()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QFile f(dir.filePath(QStringLiteral("old.pdf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QString seen;
        QTimer::singleShot(0, qApp, [&] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!d) {
                seen = QStringLiteral("no dialog");
                return;
            }
            auto close = qScopeGuard([d] { d->reject(); });
            QCOMPARE(QDir(d->directory().path()).canonicalPath(), QDir(dir.path()).canonicalPath());
            auto *view = d->findChild<QAbstractItemView *>(QStringLiteral("treeView"));
            QVERIFY(view);
            QAbstractItemModel *m = view->model();
            const QModelIndex root = view->rootIndex();
            QTRY_COMPARE(m->rowCount(root), 2);
            QStringList rows;
            for (int r = 0; r < m->rowCount(root); ++r)
                rows << m->index(r, 0, root).data().toString() + '|' + m->index(r, 2, root).data().toString() + '|' +
                            m->index(r, 3, root).data().toString().left(10);
            const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
            QCOMPARE(rows, (QStringList{"sub|文件夹|" + today, "old.pdf|PDF 文件|" + today}));
            QStringList english;
            for (QLabel *l : d->findChildren<QLabel *>())
                if (l->isVisible() && !l->text().isEmpty() && !chinese(l->text()))
                    english << l->text();
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->isVisible() && !b->text().isEmpty() && !chinese(b->text()))
                    english << b->text();
            for (int c = 0; c < 4; ++c)
                if (!chinese(m->headerData(c, Qt::Horizontal).toString()))
                    english << m->headerData(c, Qt::Horizontal).toString();
            QCOMPARE(english, QStringList());
            seen = d->selectedFiles().value(0);
        });
        const QString chosen = seams::getSaveFileName(nullptr, QStringLiteral("导出PDF"),
                                                      dir.filePath(QStringLiteral("库存报表.pdf")),
                                                      QStringLiteral("PDF 文件 (*.pdf)"));
        QCOMPARE(chosen, QString());
        QCOMPARE(QFileInfo(seen).fileName(), QStringLiteral("库存报表.pdf"));
    }

    // Over a 1024x768 window the open dialog's detail list shows size, type and
    // "yyyy-MM-dd HH:mm" whole inside its width; Esc closes it without a choice.
    void openDialogShowsTheDateWhole()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("一个名字相当长的商品资料导入模板文件.xls")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QWidget main;
        main.resize(1024, 768);
        main.show();
        bool checked = false;
        QTimer::singleShot(0, qApp, [&] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(d);
            auto close = qScopeGuard([d] {
                if (d->isVisible())
                    d->reject();
            });
            auto *view = d->findChild<QTreeView *>(QStringLiteral("treeView"));
            QVERIFY(view && view->isVisible());
            QAbstractItemModel *m = view->model();
            const QModelIndex root = view->rootIndex();
            QTRY_COMPARE(m->rowCount(root), 1);
            const QString date = m->index(0, 3, root).data().toString();
            QCOMPARE(date.size(), 16);   // yyyy-MM-dd HH:mm
            QHeaderView *h = view->header();
            QTRY_VERIFY(h->sectionSize(3) >= view->fontMetrics().horizontalAdvance(date));
            for (int c = 1; c < 4; ++c)
                QVERIFY2(h->sectionSize(c) >= static_cast<QAbstractItemView *>(view)->sizeHintForColumn(c),
                         qPrintable(QString::number(c)));
            QVERIFY(h->sectionViewportPosition(3) + h->sectionSize(3) <= view->viewport()->width());
            const QString shots = qEnvironmentVariable("JXC_REPORT_SHOTS");
            if (!shots.isEmpty())
                d->grab().save(shots + QStringLiteral("/open_file_dialog.png"));
            QTest::keyClick(view, Qt::Key_Escape);
            QVERIFY(!d->isVisible());
            checked = true;
        });
        QCOMPARE(seams::getOpenFileName(&main, QStringLiteral("打开"), dir.path(), QStringLiteral("Excel (*.xls)")),
                 QString());
        QVERIFY(checked);
    }

private:
    QTemporaryDir m_config;
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
