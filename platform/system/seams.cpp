#include "platform/system/seams.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>
#include <cstdlib>

namespace seams {

namespace {
bool g_fileAnswerSet = false;
QString g_fileAnswer;
QDateTime g_fixedNow;
bool g_testMode = false;
bool g_shellOpenWorks = true;
Recorded g_recorded;
} // namespace

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter)
{
    if (g_fileAnswerSet) {
        g_recorded.dialogsShown << caption;
        g_recorded.savePathsProposed << dir;
        return g_fileAnswer;
    }
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter)
{
    if (g_fileAnswerSet) {
        g_recorded.dialogsShown << caption;
        return g_fileAnswer;
    }
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    if (g_fileAnswerSet) {
        g_recorded.dialogsShown << caption;
        return g_fileAnswer;
    }
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

bool openWithShell(const QString &pathOrUrl)
{
    g_recorded.shellOpened << pathOrUrl;
    if (g_testMode)
        return g_shellOpenWorks;
    const bool isUrl = pathOrUrl.contains(QLatin1String("://"));
    return QDesktopServices::openUrl(isUrl ? QUrl(pathOrUrl) : QUrl::fromLocalFile(pathOrUrl));
}

QDateTime now() { return g_fixedNow.isValid() ? g_fixedNow : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }

void exitProgram(int code)
{
    g_recorded.exitCodes << code;
    if (g_testMode)
        throw ExitRequested{code};
    std::exit(code);
}

void setFileAnswer(const QString &path)
{
    g_fileAnswerSet = true;
    g_fileAnswer = path;
}

void setFixedNow(const QDateTime &dt) { g_fixedNow = dt; }
void setShellOpenWorks(bool works) { g_shellOpenWorks = works; }
void setTestMode(bool on) { g_testMode = on; }
bool isTestMode() { return g_testMode; }
Recorded &recorded() { return g_recorded; }

void resetTestSeams()
{
    g_fileAnswerSet = false;
    g_fileAnswer.clear();
    g_fixedNow = QDateTime();
    g_shellOpenWorks = true;
    g_recorded = Recorded();
}

} // namespace seams
