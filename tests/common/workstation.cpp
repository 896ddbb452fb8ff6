/*
 * Runs a test program as two processes on one set of books. The parent's Child starts the same
 * executable with marker variables in its environment. In the child, serve connects to the
 * parent's books, says "ready" and handles stdin lines one at a time. Commands go down through
 * tell and answers come back through say and line, one line each, with Outcome values carried
 * across by encode and decode.
 */
#include "tests/common/workstation.h"

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "tests/common/testenv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QThread>
#include <algorithm>
#include <iostream>

namespace workstation {

QString encode(const Outcome &o)
{
    // Messages are joined on 0x1f and base64'd, so spaces and line breaks inside them cannot split
    // the answer line; done with no messages encodes as "1 ".
    return QString::number(o.done ? 1 : 0) + QLatin1Char(' ') +
           QString::fromLatin1(o.messages.join(QChar(0x1f)).toUtf8().toBase64());
}

Outcome decode(const QString &line)
{
    Outcome o;
    o.done = line.section(QLatin1Char(' '), 0, 0) == QLatin1String("1");
    const QString m = QString::fromUtf8(QByteArray::fromBase64(line.section(QLatin1Char(' '), 1).toLatin1()));
    // Empty text leaves messages empty, so an outcome with no messages comes back with none rather
    // than with one empty string.
    if (!m.isEmpty())
        o.messages = m.split(QChar(0x1f));
    return o;
}

bool isChild() { return qEnvironmentVariableIsSet("JXC_RACE_CHILD"); }

bool connectToParentBooks(const QString &file)
{
    QString why;
    if (!testenv::initDb(&why))
        return false;
    // The directory and prefix come from the variables Child::start sets, and are put in place
    // before connectDb so the child opens the parent's books.
    apppaths::setProgramDir(qEnvironmentVariable("JXC_RACE_DIR"));
    DbSettings s = DbSettings::current();
    s.prefix = qEnvironmentVariable("JXC_RACE_PREFIX");
    DbSettings::setCurrent(s);
    if (!file.isEmpty())
        db::connectDb(file);
    return true;
}

// endl flushes the stream; without that, a piped answer could sit in the buffer while the parent
// blocks in Child::line.
void say(const QString &line) { std::cout << line.toStdString() << std::endl; }

void otherOperator()
{
    loadSysPara();
    curAdmin = QStringLiteral("other");
}

void holdOpen(const QString &conn, int ms)
{
    const QDeadlineTimer moment(ms);
    if (!db::isPostgres()) {
        QThread::msleep(ms);
        return;
    }
    // The lock table as it stands now, not as a snapshot taken at the transaction's start.
    const QString waited = QStringLiteral("select count(*) from pg_locks w where not w.granted "
                                          "and pg_backend_pid() = any(pg_blocking_pids(w.pid))");
    // Polls about every 10 ms until some session is found waiting on a lock this backend holds, or
    // the deadline passes.
    while (!moment.hasExpired()) {
        if (db::getSqlValueOn(conn, waited) != QLatin1String("0"))
            return;
        QThread::msleep(std::min<qint64>(10, moment.remainingTime()));
    }
}

bool readLine(QString *line)
{
    std::string raw;
    if (!std::getline(std::cin, raw))
        return false;
    *line = QString::fromStdString(raw);
    return true;
}

int serve(const QString &file, const std::function<void()> &setUp, const std::function<bool(const QString &line)> &handle)
{
    if (!connectToParentBooks(file))
        return 1;
    setUp();
    say(QStringLiteral("ready"));
    QString line;
    while (readLine(&line) && line != QLatin1String("quit") && handle(line)) {
    }
    return 0;
}

Child::~Child() { delete m_process; }

bool Child::start()
{
    m_process = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("JXC_RACE_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("JXC_RACE_DIR"), testenv::programDir());
    env.insert(QStringLiteral("JXC_RACE_PREFIX"), DbSettings::current().prefix);
    m_process->setProcessEnvironment(env);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QCoreApplication::applicationFilePath(), {});
    // Blocks until the child's first line; any first line other than "ready", or the child's end,
    // counts as a failed start.
    return m_process->waitForStarted() && line() == QLatin1String("ready");
}

QString Child::line()
{
    while (!m_process->canReadLine())
        if (!m_process->waitForReadyRead(-1))
            return QString();
    return QString::fromUtf8(m_process->readLine()).trimmed();
}

void Child::tell(const QString &line)
{
    m_process->write((line + QLatin1Char('\n')).toUtf8());
    m_process->waitForBytesWritten(-1);
}

void Child::quit()
{
    if (!m_process)
        return;
    tell(QStringLiteral("quit"));
    m_process->waitForFinished(-1);
}

void Child::kill()
{
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(-1);
}

} // namespace workstation
