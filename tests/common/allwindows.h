#pragma once
// Every module window the program registers at start, registered afresh (makers and kept
// windows forgotten first), in the program's order: for the runs that open them all.

namespace testenv {

void registerEveryWindow();

} // namespace testenv
