#pragma once
// A field that shows a value the operator cannot change (a balance the books keep, a
// figure the dialog works out). A read-only edit alone still takes the focus by Tab and
// Enter and looks like any other field, so typing into it seems to work and is silently
// lost. Here it is passed by Tab and Enter (a click still selects its text for copying)
// and drawn as read-only: the skins give every read-only edit the window's colour.
//
//   readonlyfield::set(ui->tje);

class QLineEdit;

namespace readonlyfield {

// Read-only and out of the Tab order; false gives the field back to the operator.
void set(QLineEdit *edit, bool readOnly = true);

} // namespace readonlyfield
