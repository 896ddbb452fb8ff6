#pragma once
// Folders for the program's private files: data/ (the databases and database.ini with the
// server password) and tmp/ (payment requests, the instance lock). A folder the program
// makes there is the owner's alone (0700), so other users of the machine cannot list or
// read what it holds.

#include <QString>

namespace privatefolder {

// Makes the folder, and any missing parents, when it is not there; the folder itself gets
// mode 0700. A folder that is already there keeps its mode. False when it cannot be made.
bool make(const QString &path);

} // namespace privatefolder
