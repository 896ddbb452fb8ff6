#include "core/startup.h"

#include "core/apppaths.h"
#include "core/createtables.h"
#include "core/db.h"
#include "core/schema.h"

#include <QDir>
#include <functional>

namespace startup {

namespace {

// Makes a database that is not there yet and fills it through its own connection. A
// failure half-way removes the new database again, so that the next start tries anew
// rather than opening an empty one.
void makeDatabase(const QString &fileName, const std::function<void(const QString &conn)> &fill)
{
    if (db::databaseExists(fileName))
        return;
    const QString conn = QStringLiteral("jxc_firststart");
    db::createDatabase(fileName);
    try {
        db::openNamedConnection(conn, fileName);
        fill(conn);
        db::closeNamedConnection(conn);
    } catch (...) {
        db::closeNamedConnection(conn);
        db::dropDatabase(fileName);
        throw;
    }
}

} // namespace

void prepareDataFolder()
{
    for (const QString &dir : {apppaths::dataDir(), apppaths::reportDir(), apppaths::tmpDir(),
                               apppaths::skinDir(), apppaths::pictureDir(), apppaths::templateDir()})
        QDir().mkpath(dir);
    schema::registerFlagColumns();
    makeDatabase(QStringLiteral("jxc.mdb"), [](const QString &conn) { schema::createAllTables(conn); });
    makeDatabase(QStringLiteral("codeinfo.dll"), [](const QString &conn) { schema::createXtzt(conn); });
}

} // namespace startup
