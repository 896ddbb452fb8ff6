// A first start: the program folder's default books and catalogue made from nothing
// (startup::prepareDataFolder), and the start after it, which finds them made. The
// baseline of the same run makes the same two databases with the same tables and rows
// directly, under their own names: no staging name and rename, no making lock, no looks
// whether a database is there or whose sessions are on it. What a first start costs
// beyond it is the price of being complete or not at all. The median of `repeat` runs of
// each, taken in turns.
//
//   bench_firststart [repeat=9]

#include "bench/benchargs.h"
#include "core/database/db.h"
#include "core/schema/createtables.h"
#include "core/schema/startup.h"
#include "tests/common/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString books = QStringLiteral("jxc.mdb");
const QString catalogue = QStringLiteral("codeinfo.dll");

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

void noDatabases()
{
    db::closeAll();
    const db::ServerSession session;
    for (const QString &f : db::existingDatabases({books, catalogue}))
        db::dropDatabase(f);
}

double firstStart()
{
    noDatabases();
    QElapsedTimer t;
    t.start();
    startup::prepareDataFolder();
    db::closeAll();
    return ms(t);
}

double startAfter()
{
    db::closeAll();
    QElapsedTimer t;
    t.start();
    startup::prepareDataFolder();
    db::closeAll();
    return ms(t);
}

double direct()
{
    noDatabases();
    QElapsedTimer t;
    t.start();
    db::createDatabase(books);
    db::openNamedConnection(QStringLiteral("direct"), books);
    schema::createAllTables(QStringLiteral("direct"));
    db::closeNamedConnection(QStringLiteral("direct"));
    db::createDatabase(catalogue);
    db::openNamedConnection(QStringLiteral("direct"), catalogue);
    schema::createXtzt(QStringLiteral("direct"));
    db::closeNamedConnection(QStringLiteral("direct"));
    return ms(t);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int repeat = 9;
    if (!benchargs::readSizes(argc, argv, "bench_firststart [repeat=9]", {&repeat}))
        return 2;
    QString why;
    if (!testenv::initDb(&why)) {
        std::printf("skipped: %s\n", qPrintable(why));
        return 0;
    }
    std::vector<double> base, first, after;
    for (int r = 0; r < repeat; ++r) {
        base.push_back(direct());
        first.push_back(firstStart());
        after.push_back(startAfter());
    }
    const double floor = median(base);
    std::printf("%s, median of %d runs each\n", qPrintable(testenv::backendName()), repeat);
    std::printf("baseline, the two databases made directly: %.0f ms\n", floor);
    std::printf("first start: %.0f ms  ratio %.2f\n", median(first), median(first) / floor);
    std::printf("start that finds them made: %.0f ms  ratio %.2f\n", median(after), median(after) / floor);
    noDatabases();
    return 0;
}
