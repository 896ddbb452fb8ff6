#pragma once
// Where the program's files live: the program folder (the folder of the executable, or
// the one a test sets) and the folders beside it.

#include <QString>

namespace apppaths {

// The program folder, with a trailing slash.
QString programDir();
// Overrides the program folder (tests give each run its own).
void setProgramDir(const QString &dir);
// programDir() + "data/", "report/", "tmp/" ...
QString dataDir();
QString reportDir();
QString tmpDir();
QString skinDir();
QString pictureDir();
QString templateDir(); // "模板文件/"

} // namespace apppaths
