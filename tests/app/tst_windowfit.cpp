// Every window the program opens, on a 1280x800 and a 1024x768 screen: it lies within the
// screen's free area with room for its frame, and no caption of a label, button, check
// box, group or tab is wider than the control that shows it.
//
// The run has two offscreen screens side by side (set up in main below, before the
// application starts); each window is opened over a host window on one of them.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "platform/system/messages.h"
#include "platform/widgets/screenfit.h"
#include "shell/loading.h"
#include "shell/mainform.h"
#include "shell/modules.h"
#include "shell/skin.h"
#include "tests/common/allwindows.h"
#include "tests/common/modal.h"
#include "tests/common/testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

struct ScreenSize {
    const char *name;
    int width, height;
};
constexpr ScreenSize kScreens[] = {{"1280x800", 1280, 800}, {"1024x768", 1024, 768}};

QScreen *screenNamed(const QString &name)
{
    for (QScreen *s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

// One row per screen size, its name in the column "screenName".
void screenRows()
{
    QTest::addColumn<QString>("screenName");
    for (const ScreenSize &s : kScreens)
        QTest::newRow(s.name) << QString::fromLatin1(s.name);
}

QString shownText(QString text)
{
    // A mnemonic's "&" is not drawn ("&&" draws one).
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Room the control gives its caption, and the width the caption needs; need 0 when the
// control shows no caption of its own.
struct Room {
    int room = 0, need = 0;
};

Room labelRoom(const QLabel *l)
{
    if (l->text().isEmpty() || l->wordWrap() || !l->pixmap().isNull())
        return {};
    const QRect cr = l->contentsRect();
    const int margins = 2 * l->margin() + std::max(0, l->indent());
    if (Qt::mightBeRichText(l->text()) && l->textFormat() != Qt::PlainText) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setDocumentMargin(0);
        doc.setHtml(l->text());
        return {cr.width() - margins, int(std::ceil(doc.idealWidth()))};
    }
    int need = 0;
    for (const QString &line : l->text().split(QLatin1Char('\n')))
        need = std::max(need, l->fontMetrics().horizontalAdvance(line));
    return {cr.width() - margins, need};
}

Room buttonRoom(const QAbstractButton *b)
{
    const QString text = shownText(b->text());
    if (text.isEmpty())
        return {};
    const int need = b->fontMetrics().horizontalAdvance(text);
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox *>(b))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton *>(b))
        contents = QStyle::SE_RadioButtonContents;
    if (auto *tb = qobject_cast<const QToolButton *>(b)) {
        if (tb->toolButtonStyle() == Qt::ToolButtonIconOnly && !tb->icon().isNull())
            return {};
        const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        int room = b->width() - 2 * frame;
        if (!tb->icon().isNull() && tb->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
            room -= tb->iconSize().width() + 4;
        return {room, need};
    }
    int room = b->style()->subElementRect(contents, &opt, b).width();
    if (!b->icon().isNull() && qobject_cast<const QPushButton *>(b))
        room -= b->iconSize().width() + 4;
    return {room, need};
}

// The captions shown in the window that do not fit their control, as "name: text".
QStringList cutTexts(QWidget *window)
{
    QStringList cut;
    const auto note = [&cut](const QWidget *w, const QString &text, Room r) {
        if (r.need > r.room)
            cut << QStringLiteral("%1 %2 \"%3\" needs %4, has %5 of %6")
                       .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text)
                       .arg(r.need)
                       .arg(r.room)
                       .arg(w->width());
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->width() <= 0)
            continue;
        if (auto *l = qobject_cast<QLabel *>(w))
            note(w, l->text(), labelRoom(l));
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            note(w, b->text(), buttonRoom(b));
        else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            if (!g->title().isEmpty())
                note(w, g->title(), {g->width(), g->fontMetrics().horizontalAdvance(shownText(g->title())) + 8});
        } else if (auto *t = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < t->count(); ++i) {
                if (!t->isTabVisible(i))
                    continue;
                const QString text = shownText(t->tabText(i));
                // The tab's frame and padding are the style's; the text itself must fit.
                note(w, text, {t->tabRect(i).width() - 8, t->fontMetrics().horizontalAdvance(text)});
            }
        }
    }
    return cut;
}

// Where the window lies against its screen: empty when it fits.
QString misfit(QWidget *window, QScreen *screen)
{
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const int fw = std::max(screenfit::kFrameWidth, frame.width() - window->width());
    const int fh = std::max(screenfit::kFrameHeight, frame.height() - window->height());
    if (window->width() + fw > area.width() || window->height() + fh > area.height()) {
        // Name the rows that hold it wide: the layouts whose minimum alone exceeds the room.
        QStringList wide;
        for (QLayout *l : window->findChildren<QLayout *>()) {
            if (l->minimumSize().width() + fw <= area.width() || !l->parentWidget())
                continue;
            QStringList items;
            for (int i = 0; i < l->count(); ++i)
                if (QWidget *iw = l->itemAt(i)->widget(); iw && !iw->isHidden())
                    items << QStringLiteral("%1:%2").arg(iw->objectName()).arg(iw->minimumSizeHint().width());
            wide << QStringLiteral("%1 %2 [%3]").arg(l->objectName()).arg(l->minimumSize().width()).arg(items.join(QLatin1Char(' ')));
        }
        wide << QStringLiteral("minimumSize %1").arg(window->minimumWidth());
        return QStringLiteral("%1x%2 (min %3x%4) with its frame exceeds %5x%6; %7")
            .arg(window->width())
            .arg(window->height())
            .arg(window->minimumSizeHint().width())
            .arg(window->minimumSizeHint().height())
            .arg(area.width())
            .arg(area.height())
            .arg(wide.join(QStringLiteral("; ")));
    }
    if (!area.contains(window->geometry()))
        return QStringLiteral("placed at %1,%2 outside the screen").arg(window->x()).arg(window->y());
    return {};
}


} // namespace

class TestWindowFit : public QObject
{
    Q_OBJECT

    // Opens the window over a host filling the screen, checks it, and closes it; what
    // was wrong comes back as lines.
    static QStringList check(QWidget *window, QScreen *screen)
    {
        QStringList faults;
        const QString where = misfit(window, screen);
        if (!where.isEmpty())
            faults << where;
        faults << cutTexts(window);
        // Every page of a page control or a wizard is shown in its turn.
        for (QStackedWidget *pages : window->findChildren<QStackedWidget *>()) {
            if (!pages->isVisible())
                continue;
            const int was = pages->currentIndex();
            for (int i = 0; i < pages->count(); ++i) {
                if (i == was)
                    continue;
                pages->setCurrentIndex(i);
                QApplication::processEvents();
                faults << cutTexts(pages->widget(i));
            }
            pages->setCurrentIndex(was);
        }
        faults.removeDuplicates();
        return faults;
    }

private slots:
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        initPara();
        // Windows are seen with the skin every operator starts with.
        const QDir skinFiles(testenv::runtimeSourceDir() + QStringLiteral("/skinfiles"));
        QDir().mkpath(apppaths::skinDir());
        for (const QString &f : skinFiles.entryList(QDir::Files))
            QFile::copy(skinFiles.filePath(f), apppaths::skinDir() + f);
        QVERIFY(skins::apply(skins::defaultName()));
        // The account-set catalogue, for the windows that list the sets.
        testenv::freshCatalogue();
        QVERIFY(screenNamed(QString::fromLatin1(kScreens[0].name)));
        QVERIFY(screenNamed(QString::fromLatin1(kScreens[1].name)));
    }
    void init()
    {
        testenv::freshBusinessDatabase();
        curAdmin = QStringLiteral("admin");
        curRole = QStringLiteral("100001");
        loadSysPara();
        testenv::registerEveryWindow();
        msg::clearShown();
    }
    void cleanup() { modules::reset(); }

    void everyRegisteredWindowFits_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("screenName");
        testenv::registerEveryWindow();
        const QStringList classes = modules::registeredClasses();
        for (const ScreenSize &s : kScreens)
            for (const QString &cls : classes)
                QTest::addRow("%s %s", qPrintable(cls), s.name) << cls << QString::fromLatin1(s.name);
    }
    void everyRegisteredWindowFits()
    {
        QFETCH(QString, className);
        QFETCH(QString, screenName);
        QScreen *screen = screenNamed(screenName);
        QVERIFY(screen);
        QWidget host;
        host.setGeometry(screen->availableGeometry());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(host.screen(), screen);

        // Whatever a window opens of its own while it starts up is closed again.
        testenv::ModalCloser closer;
        QDialog *w = modules::window(className, &host);
        QVERIFY(w);
        w->show();
        QTest::qWait(10);   // the queued work of its first showing
        if (!w->isVisible())
            QSKIP("the window closed itself at start on these books");
        const QStringList faults = check(w, screen);
        w->hide();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }

    // The goods entry and modification windows with their component group shown: still
    // within the screen, the component grid and the save button in reach.
    void goodsEntryWithComponentsFits_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("screenName");
        for (const ScreenSize &s : kScreens)
            for (const char *cls : {"TF_Spxxgl_Add", "TF_Spxxgl_Modi"})
                QTest::addRow("%s %s", cls, s.name) << QString::fromLatin1(cls) << QString::fromLatin1(s.name);
    }
    void goodsEntryWithComponentsFits()
    {
        QFETCH(QString, className);
        QFETCH(QString, screenName);
        QScreen *screen = screenNamed(screenName);
        QWidget host;
        host.setGeometry(screen->availableGeometry());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        testenv::ModalCloser closer;
        QDialog *w = modules::window(className, &host);
        QVERIFY(w);
        w->show();
        QApplication::processEvents();
        auto *tssp = w->findChild<QCheckBox *>(QStringLiteral("chkTssp"));
        QVERIFY(tssp);
        if (!tssp->isChecked())
            tssp->click();
        QApplication::processEvents();
        QWidget *grid = w->findChild<QWidget *>(QStringLiteral("cxGrid1View"));
        QVERIFY(grid && grid->isVisible());
        const QString where = misfit(w, screen);
        QVERIFY2(where.isEmpty(), qPrintable(where));
        for (const char *name : {"cxGrid1View", "btnSave", "btnExit", "btnDele"}) {
            QWidget *c = w->findChild<QWidget *>(QString::fromLatin1(name));
            const QRect r(c->mapTo(w, QPoint(0, 0)), c->size());
            QVERIFY2(w->rect().contains(r), name);
        }
        // Room for a few component lines below the grid's header.
        QVERIFY2(grid->height() >= 5 * grid->fontMetrics().height(), qPrintable(QString::number(grid->height())));
        QVERIFY2(cutTexts(w).isEmpty(), qPrintable(cutTexts(w).join(QLatin1Char('\n'))));
        w->hide();
    }

    // The print preview every report opens: within the screen, every button of its bar in
    // sight up to "关闭(C)" at its right end, no caption cut.
    void reportPreviewFits_data() { screenRows(); }
    void reportPreviewFits()
    {
        QFETCH(QString, screenName);
        QScreen *screen = screenNamed(screenName);
        QWidget host;
        host.setGeometry(screen->availableGeometry());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        report::Report r;
        QCOMPARE(r.load(testenv::runtimeSourceDir() + QStringLiteral("/report/cgjhdjb.fr3")), report::Report::Loaded);
        QVERIFY(r.prepare());
        report::ReportPreview preview(r.document(), r.title(), &host);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QStringList faults = check(&preview, screen);
        auto *bar = preview.findChild<QToolBar *>();
        QVERIFY(bar);
        for (QAction *a : bar->actions()) {
            QWidget *b = bar->widgetForAction(a);
            if (b && !a->isSeparator() && !preview.rect().contains(QRect(b->mapTo(&preview, QPoint(0, 0)), b->size())))
                faults << QStringLiteral("\"%1\" outside the window").arg(a->text());
        }
        QCOMPARE(bar->actions().last()->text(), QStringLiteral("关闭(&C)"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }

    void mainWindowFits_data() { screenRows(); }
    void mainWindowFits()
    {
        QFETCH(QString, screenName);
        QScreen *screen = screenNamed(screenName);
        TF_MainForm mf;
        mf.setGeometry(screen->availableGeometry());
        mf.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mf));
        QCOMPARE(mf.screen(), screen);
        mf.setGeometry(screen->availableGeometry());
        QApplication::processEvents();
        QStringList faults;
        if (mf.minimumSizeHint().width() > screen->availableGeometry().width() ||
            mf.minimumSizeHint().height() > screen->availableGeometry().height())
            faults << QStringLiteral("needs %1x%2").arg(mf.minimumSizeHint().width()).arg(mf.minimumSizeHint().height());
        faults << cutTexts(&mf);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }
};

int main(int argc, char **argv)
{
    // Two screens side by side, one of each size, on the offscreen platform.
    QList<QSize> sizes;
    for (const ScreenSize &s : kScreens)
        sizes << QSize(s.width, s.height);
    testenv::useOffscreenScreens(sizes);
    QApplication app(argc, argv);
    TestWindowFit t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_windowfit.moc"
