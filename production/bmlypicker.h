#pragma once
// The department issue picker's and line dialog's work without the windows: the picker
// row of the issue (goods listed whatever their stock, a direct add short of stock
// refused or asked once per selection, lines copied with ly_flag 1 and an empty issue
// reference) and the writes of a confirmed line.

#include "docframe/goodspicker.h"
#include "docframe/linedialog.h"

namespace bmlypicker {

const goodspicker::PickerKind &pickerKind();
// The issue lines (jxc_bmlysp) as the line dialog writes them.
const linedialog::LineTable &lineTable();
// Writes the confirmed line of a line-dialog job: "bmly_add" appends a basket row
// (ts_dzl 0), "bmly_modi" changes the basket row id, "bmly" and "bmly_modi2" the issue
// line id. Other jobs write nothing.
void writeLine(const QString &mode, const linedialog::Line &l, qint64 id);

} // namespace bmlypicker
