/*
 * Shows the program's message boxes with fixed captions, or in scripted mode records each one and
 * answers from a queue instead of opening anything. Scripted state lives in file globals:
 * setScripted and setEcho reset the queue and the record, queueAnswer feeds questions, and shown
 * and shownTexts read back what was recorded.
 */
#include "platform/system/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QQueue>
#include <QTextStream>

namespace msg {

const QString captionInfo = QStringLiteral("系统提示");
const QString captionQuestion = QStringLiteral("信息提醒");

namespace {
bool g_scripted = false;
QQueue<Answer> g_answers;
QList<Shown> g_shown;

bool g_echo = false;

// Info and Plain boxes answer Ok without touching the queue; a question takes the next queued
// answer, or Yes when none is left, so queueing No and then asking twice gives No, then Yes.
Answer scriptedAnswer(Kind kind, const QString &caption, const QString &text, const QString &details = QString())
{
    g_shown.append({kind, caption, text, details});
    if (g_echo) {
        QTextStream out(stdout);
        out << caption << QStringLiteral("：") << text << Qt::endl;
    }
    if (kind == Kind::Info || kind == Kind::Plain)
        return Answer::Ok;
    return g_answers.isEmpty() ? Answer::Yes : g_answers.dequeue();
}

QWidget *parentOr(QWidget *parent)
{
    // Without a parent the box goes over the active window, which may be null.
    return parent ? parent : QApplication::activeWindow();
}
} // namespace

void showInfo(const QString &text, QWidget *parent)
{
    if (g_scripted) {
        scriptedAnswer(Kind::Info, captionInfo, text);
        return;
    }
    QMessageBox::information(parentOr(parent), captionInfo, text, QMessageBox::Ok);
}

void showInfo(const QString &text, const QString &details, QWidget *parent)
{
    if (g_scripted) {
        scriptedAnswer(Kind::Info, captionInfo, text, details);
        return;
    }
    QMessageBox box(QMessageBox::Information, captionInfo, text, QMessageBox::Ok, parentOr(parent));
    box.setDetailedText(details);
    box.exec();
}

bool askYesNo(const QString &text, QWidget *parent)
{
    if (g_scripted)
        return scriptedAnswer(Kind::YesNo, captionQuestion, text) == Answer::Yes;
    QMessageBox box(QMessageBox::Information, captionQuestion, text,
                    QMessageBox::Yes | QMessageBox::No, parentOr(parent));
    box.setDefaultButton(QMessageBox::Yes);
    // Yes is the default button, so Enter confirms.
    return box.exec() == QMessageBox::Yes;
}

Answer askYesNoCancel(const QString &text, QWidget *parent)
{
    if (g_scripted)
        return scriptedAnswer(Kind::YesNoCancel, captionQuestion, text);
    QMessageBox box(QMessageBox::Information, captionQuestion, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parentOr(parent));
    box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Any result other than Yes or No, a closed box included, maps to Cancel.
    default: return Answer::Cancel;
    }
}

void showPlain(const QString &caption, const QString &text, QWidget *parent)
{
    if (g_scripted) {
        scriptedAnswer(Kind::Plain, caption, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parentOr(parent));
    box.exec();
}

void setEcho(bool on)
{
    // Turning echo off also leaves scripted mode and clears the record.
    setScripted(on);
    g_echo = on;
}

void setScripted(bool on)
{
    g_scripted = on;
    g_answers.clear();
    g_shown.clear();
}

bool isScripted() { return g_scripted; }

void queueAnswer(Answer a) { g_answers.enqueue(a); }

QList<Shown> shown() { return g_shown; }

QStringList shownTexts()
{
    QStringList out;
    for (const auto &s : g_shown)
        out << s.text;
    return out;
}

void clearShown()
{
    // Pending answers go too, so the next test does not inherit them.
    g_shown.clear();
    g_answers.clear();
}

} // namespace msg
