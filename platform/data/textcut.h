#pragma once
// Cutting a text to a length by characters. A character outside the basic plane (CJK
// Extension B in names, an emoji) is two UTF-16 units, a surrogate pair; QString counts
// units, so its left(n) and a QLineEdit's maxLength can keep half of one, which no backend
// stores as it was shown. Both databases count characters (SQLite's length(), a
// PostgreSQL varchar), and so does every limit here.

#include <QString>
#include <QStringView>

namespace textcut {

// The characters of text: a surrogate pair counts once, a stray half of one once too.
qsizetype charCount(QStringView text);

// The first n characters of text (n < 0: all of it), never half of a pair.
QStringView leftChars(QStringView text, qsizetype n);
QString leftChars(const QString &text, qsizetype n);

// The longest start of text within n UTF-16 units that ends on a whole character: for a
// format that counts units (a .xls cell or sheet name).
QString leftUnits(const QString &text, qsizetype n);

// The first n characters of text followed by "…" when it is longer: a text quoted in a
// message.
QString abbreviated(const QString &text, qsizetype n);

// Fits a text being edited into n characters: drops stray halves of pairs, then the
// characters just before the cursor (what was typed or pasted last), then, with the
// cursor at the start, the tail. The cursor follows the text.
void fitAtCursor(QString &text, int &cursor, qsizetype n);

} // namespace textcut
