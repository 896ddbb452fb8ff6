#pragma once
// The production picker's and line dialog's work without the windows: the picker rows of
// the production receipt and the rework (the same goods lists and basket; the copy writes
// sc_flag 1 or -1, quantities and amounts positive), the cost of a unit, and the writes
// of a confirmed line.

#include "docframe/goodspicker.h"
#include "docframe/linedialog.h"

namespace production {

// The picker row by the rework flag: receipt lines get sc_flag 1, rework lines -1.
const goodspicker::PickerKind &pickerKind(bool rework);
// The goods' (baseUnit) or the auxiliary unit's moving-average cost g_pjjj.
double unitCost(const QString &goodsSn, const QString &unit, bool baseUnit);
// Writes the confirmed line of a line-dialog job: "scrk" and "scrk_modi2" change the
// production line id, "scrk_add" appends a basket row, "scrk_modi" changes the basket row
// id. Other jobs write nothing.
void writeLine(const QString &mode, const linedialog::Line &l, qint64 id);

} // namespace production
