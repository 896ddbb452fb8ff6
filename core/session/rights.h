#pragma once
// Rights of the operator's role, and the operation log.

#include <QString>

// Right n (from 1) of a module column (cggl, xsgl, kcgl, wlzk, tjgl, rcgl, qtcz) of the
// current role: character n of the role's text is "1". A missing role or a shorter text
// denies it. The administrator role holds its rights through its seeded texts of ones.
bool hasRight(const QString &column, int n);
// The same for the role of the named operator.
bool hasRightOf(const QString &column, int n, const QString &operatorName);

// Appends a row to the operation log: now, the current operator, the note.
void writeLog(const QString &note);
// The log's time text: "yyyy-MM-dd hh:mm:ss".
QString logTimeText();
