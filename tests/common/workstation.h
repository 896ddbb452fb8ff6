#pragma once
// A second workstation for the tests that race two of them on one set of books: the test
// program starts itself again as a child process on the same database (SQLite file or
// server database). The child reads one command per line on stdin and answers on stdout;
// the parent hands it commands and reads its answers.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace workstation {

// What one side's action came to: whether it went through, and every message it showed.
struct Outcome {
    bool done = false;
    QStringList messages;
};
// One line of the child's answer, and back.
QString encode(const Outcome &o);
Outcome decode(const QString &line);

// --- the child ---
// True in the child process (started by Child::start).
bool isChild();
// Connects the child to the parent's books (the same program folder and name prefix; an
// empty file: to no books, as a first start); false when the test database cannot be
// reached.
bool connectToParentBooks(const QString &file);
// Writes one answer line to the parent.
void say(const QString &line);
// The parent's next command line; false when its input has ended.
bool readLine(QString *line);
// The usual session of the child: the parameters loaded, the operator "other".
void otherOperator();
// Keeps the child's open transaction on the connection `conn` open for `ms`, the moment in
// which the other workstation acts, shorter than the wait for a lock. On the server the
// moment ends as soon as a session waits for a lock this one holds: the other workstation
// then does nothing more until this one commits, so it goes on as it would after the whole
// moment. (SQLite shows no one waiting: there the moment is waited out.)
void holdOpen(const QString &conn, int ms);
// The child's whole life: connects to the parent's books, runs setUp (its session), says
// "ready", then hands each command line to handle until the parent says "quit", its input
// ends or handle returns false. The child's exit code: 1 when the books cannot be reached.
int serve(const QString &file, const std::function<void()> &setUp, const std::function<bool(const QString &line)> &handle);

// --- the parent ---
class Child
{
public:
    ~Child();
    // Starts this program again as the child and waits for its "ready".
    bool start();
    // The child's next answer line (empty when it ended).
    QString line();
    void tell(const QString &line);
    // Tells it "quit" and waits for it to end.
    void quit();
    // Ends it at once, as a crash or a pulled plug would: nothing of it runs any more.
    void kill();

private:
    QProcess *m_process = nullptr;
};

} // namespace workstation
