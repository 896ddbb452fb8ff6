#pragma once
// The program's message boxes. Every box the program shows goes through here, so tests
// can switch to scripted mode: answers come from a queue, every box is recorded, and
// nothing modal opens.

#include <QList>
#include <QString>

class QWidget;

namespace msg {

enum class Answer { Ok, Yes, No, Cancel };
enum class Kind { Info, YesNo, YesNoCancel, Plain };

struct Shown {
    Kind kind;
    QString caption;
    QString text;
    QString details;   // the box's "详细信息" (paths and such, not for every reader)
};

// "系统提示", information icon, OK.
void showInfo(const QString &text, QWidget *parent = nullptr);
// The same with details behind the box's "Show Details..." button.
void showInfo(const QString &text, const QString &details, QWidget *parent);
// "信息提醒", information icon, Yes/No. True on Yes.
bool askYesNo(const QString &text, QWidget *parent = nullptr);
// "信息提醒", information icon, Yes/No/Cancel.
Answer askYesNoCancel(const QString &text, QWidget *parent = nullptr);
// A plain OK box without an icon (the error handler's box).
void showPlain(const QString &caption, const QString &text, QWidget *parent = nullptr);

extern const QString captionInfo;     // "系统提示"
extern const QString captionQuestion; // "信息提醒"

// --- scripted mode for tests ---
void setScripted(bool on);
bool isScripted();
// Scripted mode that also writes every box's caption and text to standard output (the
// program started by a test with nobody to answer).
void setEcho(bool on);
// Queue answers for the next questions; an empty queue answers Yes (or Ok).
void queueAnswer(Answer a);
QList<Shown> shown();
// Texts of every box shown so far, in order.
QStringList shownTexts();
void clearShown();

} // namespace msg
