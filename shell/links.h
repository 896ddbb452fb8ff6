#pragma once
// Opening the help page and web addresses. The desktop's own opener is used when there is
// one; a machine without it (no desktop environment, no browser) still gets the help: F1
// falls back to the program's own help centre, and a web address is named in a message so
// the user can open it elsewhere.

#include <QString>

class QWidget;

namespace links {

// A web address (the maker's page): the desktop's browser, else a message naming it.
void openWebAddress(const QString &url, QWidget *parent = nullptr);
// The message shown when no browser could open the address.
QString noBrowserText(const QString &url);

} // namespace links
