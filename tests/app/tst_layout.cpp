// The folders depend downward only, in the order the top README gives: a file may include
// its own folder and the folders below it, never one above it or a sibling. The same
// holds between the subfolders of core/ and platform/. The includes of the sources and
// the custom-widget headers of the .ui files are read from the source tree. Only trading/
// opens the namespace trading.

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

using Allowed = QMap<QString, QSet<QString>>;

// Each folder with the folders it may use besides itself.
const Allowed &topFolders()
{
    static const QSet<QString> base{QStringLiteral("platform"), QStringLiteral("core"), QStringLiteral("shell"),
                                    QStringLiteral("masterdata")};
    static const QSet<QString> documents = base + QSet<QString>{QStringLiteral("docframe")};
    static const QSet<QString> all = documents + QSet<QString>{QStringLiteral("trading"), QStringLiteral("production"),
                                                                 QStringLiteral("stock")};
    static const Allowed a{
        {QStringLiteral("platform"), {}},
        {QStringLiteral("core"), {QStringLiteral("platform")}},
        {QStringLiteral("shell"), {QStringLiteral("platform"), QStringLiteral("core")}},
        {QStringLiteral("masterdata"), {QStringLiteral("platform"), QStringLiteral("core"), QStringLiteral("shell")}},
        {QStringLiteral("docframe"), base},
        {QStringLiteral("trading"), documents},
        {QStringLiteral("production"), documents},
        {QStringLiteral("stock"), documents},
        {QStringLiteral("app"), all},
        {QStringLiteral("tools"), {QStringLiteral("platform")}},
    };
    return a;
}

// The subfolders of core/ and platform/, each with the subfolders of its own folder it may use.
const Allowed &subFolders()
{
    static const Allowed a{
        {QStringLiteral("core/text"), {}},
        {QStringLiteral("core/database"), {QStringLiteral("core/text")}},
        {QStringLiteral("core/schema"), {QStringLiteral("core/text"), QStringLiteral("core/database")}},
        {QStringLiteral("core/session"),
         {QStringLiteral("core/text"), QStringLiteral("core/database"), QStringLiteral("core/schema")}},
        {QStringLiteral("core/posting"),
         {QStringLiteral("core/text"), QStringLiteral("core/database"), QStringLiteral("core/schema"),
          QStringLiteral("core/session")}},
        {QStringLiteral("platform/system"), {}},
        {QStringLiteral("platform/data"), {}},
        {QStringLiteral("platform/widgets"), {QStringLiteral("platform/data"), QStringLiteral("platform/system")}},
        {QStringLiteral("platform/spreadsheet"), {QStringLiteral("platform/data")}},
        {QStringLiteral("platform/grid"),
         {QStringLiteral("platform/data"), QStringLiteral("platform/spreadsheet"), QStringLiteral("platform/system")}},
        {QStringLiteral("platform/report"),
         {QStringLiteral("platform/data"), QStringLiteral("platform/system"), QStringLiteral("platform/widgets")}},
    };
    return a;
}

// The one include that goes against the order on purpose: the data module names the
// schema's flag columns when the connections are made (see core/database/datamodule.cpp).
bool knownException(const QString &file, const QString &target)
{
    return file == QLatin1String("core/database/datamodule.cpp") && target == QLatin1String("core/schema/schema.h");
}

QString sourceDir() { return qEnvironmentVariable("JXC_SOURCE_DIR"); }

// Every project path a file includes: its quoted includes with a folder, and for a .ui
// file the headers of its custom widgets.
QStringList includesOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s+"([^"]+/[^"]+)\")"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression header(QStringLiteral("<header>([^<]+/[^<]+)</header>"));
    const QString text = QString::fromUtf8(f.readAll());
    QStringList out;
    for (const QRegularExpression *re : {&include, &header}) {
        auto it = re->globalMatch(text);
        while (it.hasNext())
            out << it.next().captured(1);
    }
    return out;
}

// "trading/x.cpp includes production/y.h" for every include the table does not allow.
// level 1 compares top folders, level 2 the subfolders of the folders the table names.
QStringList violations(const Allowed &allowed, int level)
{
    QStringList out;
    const QDir root(sourceDir());
    QSet<QString> tops;
    for (const QString &k : allowed.keys())
        tops.insert(k.section(QLatin1Char('/'), 0, 0));
    for (const QString &top : std::as_const(tops)) {
        QDirIterator it(root.filePath(top), {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.ui")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = root.relativeFilePath(it.next());
            const QString from = file.section(QLatin1Char('/'), 0, level - 1);
            if (!allowed.contains(from)) {
                out << file + QStringLiteral(" lies outside the folders of the order");
                continue;
            }
            for (const QString &target : includesOf(it.filePath())) {
                if (level == 2 && target.section(QLatin1Char('/'), 0, 0) != top)
                    continue;   // between top folders: the other table
                const QString to = target.section(QLatin1Char('/'), 0, level - 1);
                if (to == from || allowed.value(from).contains(to) || knownException(file, target))
                    continue;
                out << file + QStringLiteral(" includes ") + target;
            }
        }
    }
    out.sort();
    return out;
}

// Every file outside trading/ that opens the namespace trading: the frame's code is in
// docframe, production's and stock's in their own, so a reader of those folders never
// takes them for trading's.
QStringList tradingNamespaceOutside()
{
    static const QRegularExpression opens(QStringLiteral(R"(^\s*namespace\s+trading\b)"),
                                          QRegularExpression::MultilineOption);
    QStringList out;
    const QDir root(sourceDir());
    const QStringList folders = topFolders().keys() + QStringList{QStringLiteral("tests"), QStringLiteral("bench")};
    for (const QString &folder : folders) {
        if (folder == QLatin1String("trading"))
            continue;
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly) && opens.match(QString::fromUtf8(f.readAll())).hasMatch())
                out << root.relativeFilePath(it.filePath());
        }
    }
    out.sort();
    return out;
}

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (sourceDir().isEmpty() || !QDir(sourceDir()).exists(QStringLiteral("docframe")))
            QSKIP("JXC_SOURCE_DIR names no source tree");
    }

    void foldersDependDownward()
    {
        const QStringList v = violations(topFolders(), 1);
        QVERIFY2(v.isEmpty(), qPrintable(v.join(QLatin1Char('\n'))));
    }

    void subfoldersDependDownward()
    {
        const QStringList v = violations(subFolders(), 2);
        QVERIFY2(v.isEmpty(), qPrintable(v.join(QLatin1Char('\n'))));
    }

    void tradingNamespaceOnlyInTrading()
    {
        const QStringList v = tradingNamespaceOutside();
        QVERIFY2(v.isEmpty(), qPrintable(QStringLiteral("namespace trading outside trading/:\n") + v.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLayout)
#include "tst_layout.moc"
