#pragma once
// Seams for the things a test must not really do: file dialogs, opening a file or page
// with the desktop, reading the clock, ending the program. Windows call these instead of
// Qt directly; tests install their own answers.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace seams {

// File dialogs. An empty result means the user cancelled. `dir` may name a folder, a
// file in a folder, or only a file name or nothing: then the dialog opens in
// proposedFolder(). The dialogs are Qt's own, in Chinese (the application installs Qt's
// Chinese texts, JxcApplication::installChineseQtTexts), with dates as yyyy-MM-dd.
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter);
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter);
// A folder choice (setFileAnswer answers it too).
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);
// Where a file dialog opens when its caller names no folder: the folder of the file or
// folder last chosen in one this run, else the user's documents folder, else the home
// folder; never the program's folder or the working folder.
QString proposedFolder();
// Opens a local file or a web address with the desktop (the shell-open of the original).
bool openWithShell(const QString &pathOrUrl);

// The clock. Tests may fix it.
QDateTime now();
QDate today();

// Ends the program with the given code (fatal errors).
[[noreturn]] void exitProgram(int code);

// --- for tests ---
struct Recorded {
    QStringList shellOpened;     // every path or address given to openWithShell
    QStringList dialogsShown;    // captions of file dialogs asked
    QStringList savePathsProposed;   // the path a save dialog offered, one per dialog
    QStringList foldersProposed;     // the folder each file dialog opened in
    QList<int> exitCodes;        // exitProgram calls
};
void setFileAnswer(const QString &path);   // next (and every later) file dialog answers this
void setFixedNow(const QDateTime &dt);     // invalid => real clock
// In test mode: whether openWithShell succeeds (a desktop with an opener) or fails (none).
void setShellOpenWorks(bool works);
// Test mode: openWithShell only records, and exitProgram throws ExitRequested instead
// of ending the process.
void setTestMode(bool on);
bool isTestMode();
Recorded &recorded();
void resetTestSeams();

struct ExitRequested {
    int code;
};

} // namespace seams
