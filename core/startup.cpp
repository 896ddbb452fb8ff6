#include "core/startup.h"

#include "core/apppaths.h"
#include "core/db.h"

#include <QDir>

namespace startup {

void prepareDataFolder()
{
    for (const QString &dir : {apppaths::dataDir(), apppaths::reportDir(), apppaths::tmpDir(),
                               apppaths::skinDir(), apppaths::pictureDir(), apppaths::templateDir()})
        QDir().mkpath(dir);
    const QString business = QStringLiteral("jxc.mdb");
    if (!db::databaseExists(business))
        db::createDatabase(business);
}

} // namespace startup
