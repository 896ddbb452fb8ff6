#pragma once
// Brings a business database made by an older release to the current schema in place.
//
// The schema date in jxc_xtcs.cs_employdate names the last step done; each step has a date
// key and runs only when the stored date is before it. A step's work and its date stamp
// commit together, so a step that fails leaves the database as it was and runs again at
// the next login (the steps before it stay done). A run holds one lock of the books from
// its reading of the date to its end (SQLite: its write transaction; the server: an
// advisory lock), so two workstations logging in at once run each step once: the second
// waits (up to the lock bound) and then finds nothing to do. Probes ("is this column there?") run under savepoints: on the server a
// failed statement would otherwise spoil the whole transaction.

#include "core/database/db.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace upgrade {

// The date keys of the steps, oldest first; the last one is the current schema date.
const QStringList &stepKeys();

// What a run did, for the login's log and for tests.
struct Outcome {
    QStringList stepsRun;       // keys of the steps that ran
    QStringList repairsRun;     // keys of the steps whose probe failed, so the repair ran
    QStringList columnsAdded;   // "table.column"
};

// Runs every step whose key is after the stored schema date, on the open business database
// or on the books of a connection of its own (books being restored).
Outcome run(const QString &conn = db::ADOConn);

// What the steps after the schema date `date` bring (whole tables "jxc_wxfk", columns
// "jxc_goodslist.gl_cbzt"): what books of that date may lack, since running the upgrade
// on them makes it. "" (no date): what every step brings.
QSet<QString> addedAfter(const QString &date);

// The schema date books laid out so have at least: the key of the latest step whose own
// additions (what no earlier step brings too) all stand, as `holds` tells for each
// ("jxc_wxfk", "jxc_goodslist.gl_cbzt"); "" when no step's do. Steps run in key order, so
// books that hold what a step brings went through every step before it. Steps that bring
// nothing cannot be told from the layout.
QString datedByLayout(const std::function<bool(const QString &added)> &holds);

// Each line takes the base unit name and barcode of its goods.
void updateLineUnits(const QString &table);

} // namespace upgrade

// The login calls this after every successful login.
void updateDatabase();
