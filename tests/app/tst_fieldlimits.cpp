// Every length limit of a line edit counts characters (platform/widgets/charlimit.h): a
// window whose .ui file limits a field calls charlimit::countCharacters after setupUi,
// and no code sets a QLineEdit's maxLength, which counts UTF-16 units, by itself. Read
// from the source tree.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString sourceDir() { return qEnvironmentVariable("JXC_SOURCE_DIR"); }

const QStringList kFolders{QStringLiteral("app"),        QStringLiteral("core"),     QStringLiteral("platform"),
                           QStringLiteral("shell"),      QStringLiteral("masterdata"), QStringLiteral("docframe"),
                           QStringLiteral("trading"),    QStringLiteral("production"), QStringLiteral("stock")};

QStringList filesIn(const QStringList &patterns)
{
    QStringList out;
    for (const QString &folder : kFolders) {
        QDirIterator it(QDir(sourceDir()).filePath(folder), patterns, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
    }
    return out;
}

QString read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Does the .ui file limit a line edit other than an amount edit (digits only)?
bool limitsAText(const QString &ui)
{
    static const QRegularExpression widget(QStringLiteral("<widget class=\"(\\w+)\"[^>]*>"));
    QString current;
    qsizetype from = 0;
    for (;;) {
        const qsizetype limit = ui.indexOf(QStringLiteral("name=\"maxLength\""), from);
        if (limit < 0)
            return false;
        // The widget the property belongs to: the last one opened before it.
        QRegularExpressionMatchIterator m = widget.globalMatch(ui.left(limit));
        while (m.hasNext())
            current = m.next().captured(1);
        if (current != QLatin1String("CurrencyEdit"))
            return true;
        from = limit + 1;
    }
}

} // namespace

class TestFieldLimits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (sourceDir().isEmpty() || !QDir(sourceDir()).exists(QStringLiteral("docframe")))
            QSKIP("JXC_SOURCE_DIR names no source tree");
    }

    void uiLimitsCountCharacters()
    {
        const QStringList sources = filesIn({QStringLiteral("*.cpp")});
        QStringList missing;
        for (const QString &uiPath : filesIn({QStringLiteral("*.ui")})) {
            if (!limitsAText(read(uiPath)))
                continue;
            const QString include = QStringLiteral("\"ui_%1.h\"").arg(QFileInfo(uiPath).completeBaseName());
            for (const QString &cpp : sources) {
                const QString text = read(cpp);
                if (text.contains(include) && text.contains(QLatin1String("setupUi(")) &&
                    !text.contains(QLatin1String("charlimit::countCharacters(")))
                    missing << QFileInfo(cpp).fileName();
            }
        }
        QCOMPARE(missing, QStringList());
    }

    void noUnitLimitsInCode()
    {
        QStringList found;
        for (const QString &path : filesIn({QStringLiteral("*.cpp"), QStringLiteral("*.h")})) {
            if (path.contains(QLatin1String("/platform/widgets/")))
                continue;   // the character limit itself and the amount edit
            if (read(path).contains(QLatin1String("setMaxLength(")))
                found << QFileInfo(path).fileName();
        }
        QCOMPARE(found, QStringList());
    }
};

QTEST_MAIN(TestFieldLimits)
#include "tst_fieldlimits.moc"
