#pragma once
// The error every database helper throws. Its message carries the driver's own text;
// what() gives it as UTF-8 so the application-wide handler can show it.
//
// Two causes are told apart, because a posting treats them on its own and the operator
// must never read the driver's text for them:
//   Busy      a lock stayed held by another workstation past the wait bound
//   Conflict  a deadlock or serialisation failure; the whole transaction may be run again
// Both carry busyText() as their message (the driver's text stays in driverText()).
//   Lost      the database server went away (stopped, restarted, network down): what the
//             transaction had done is rolled back by the server, and the next action
//             connects again (db.h). Its message names the server's address.
//   InUse     a whole database could not be dropped because other sessions are on it (the
//             server's code 55006); the message names the database, the caller that knows
//             which account set it holds may say so instead.
//   Unsure    the link went while the server was committing, and it could not be found
//             out afterwards whether the work was committed: the message says so and what
//             to look at before doing it again. Otherwise as Lost.
//   Changed   a statement kept prepared on the server met a table that another workstation
//             changed meanwhile (a newer workstation's upgrade), inside a transaction that
//             the server's refusal spoilt: nothing of the transaction stands, and it is
//             run again at once (runTransaction, transaction.h; the statements are
//             prepared anew, db.cpp), so the operator does not read it. The message says
//             so in the system's words (db::tableChangedText).
//   DiskFull  the disk of the books (or of the server) has no room left: SQLite's "full",
//             or its I/O error on a disk found with almost no room; the server's code
//             53100. The statement and its transaction are undone; the message says so in
//             one sentence (durablefile::diskFullText), an inferred one followed by the
//             driver's own words.

#include <QString>
#include <stdexcept>

class QSqlError;

class DbError : public std::runtime_error
{
public:
    enum class Cause { Other, Busy, Conflict, Lost, InUse, Unsure, DiskFull, Changed };

    explicit DbError(const QString &message, Cause cause = Cause::Other, const QString &driverText = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_cause(cause),
          m_driverText(driverText.isNull() ? message : driverText) {}
    const QString &message() const { return m_message; }
    Cause cause() const { return m_cause; }
    // Busy or Conflict: another workstation holds what this one needs.
    bool isLockProblem() const { return m_cause == Cause::Busy || m_cause == Cause::Conflict; }
    // The server went away: the next action connects again.
    bool isServerLost() const { return m_cause == Cause::Lost || m_cause == Cause::Unsure; }
    const QString &driverText() const { return m_driverText; }

    // The error of a failed statement, its cause told from the driver's error code.
    static DbError fromSql(const QSqlError &error);
    // What the operator reads when records stay locked by another workstation.
    // A lock is held by another session: an operator at work, or a workstation whose link
    // to the server broke half-way (the server frees its locks once it finds it gone).
    static QString busyText()
    {
        return QStringLiteral("相关的单据或商品正被其他工作站占用（其他操作员正在处理，或者某台工作站与服务器的连接"
                              "中断了，服务器会在几分钟内释放它占用的数据），请稍后再试！");
    }

private:
    QString m_message;
    Cause m_cause;
    QString m_driverText;
};
