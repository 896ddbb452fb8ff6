#pragma once
// Small text helpers every window uses: the sanitising of user text, the flag reader of
// parameter texts and the n-th occurrence search of the pickers.

#include <QString>
#include <QStringList>

namespace textutil {

// Turns the characters that mean something to SQL, LIKE patterns or the report engine
// into their full-width look-alikes (' ? . % ! $ & , ( ) + - / @ ~ "), drops ^ and the
// grave accent, keeps * and #. For notes and search words.
QString safeText(const QString &text);
// The same, but ( ) + - / survive: for stored names, passwords, company data, addresses.
QString safeText2(const QString &text);

// The forms a typed search key may be stored in: as typed (goods numbers, imports, an
// added partner's address), through safeText2 (names, telephones, zones) and through
// safeText (notes, a renamed customer type); repeats dropped, none for an empty key. A
// search looks for each form, so what was typed is found whichever way it was stored.
QStringList storedForms(const QString &typed);

// No for empty text, "0" and "False" (exactly so); yes for anything else, "false" too.
bool strToBool(const QString &text);
// A parameter switched off: exactly "0" or "False" (empty text is not off).
bool isOff(const QString &text);

// Position (from 1) of the n-th occurrence of part in text, overlapping occurrences
// counted ("ab" twice in "xabyab" is 5; "aa" twice in "aaa" is 2). With fewer than n
// occurrences the position of the last one found; 0 when there is none (or part is empty).
int posOfNth(const QString &part, const QString &text, int n);

// The trimmed text's first n characters (n -1: all of it; a character outside the basic
// plane counts once and is never cut in half, textcut.h), without a copy of the whole
// text on the way: a cell read from a sheet may be millions of characters long, and its
// column keeps a few.
QString trimmedLeft(const QString &text, int n);

// The text without any white space (spaces, tabs, line breaks, full-width spaces), at most
// its first n characters that remain (n -1: all of them). Compares a caption typed with
// Alt+Enter with the name it stands for; a cell may be millions of characters long, and a
// comparison with a short name needs only a few of them.
QString withoutSpace(const QString &text, int n = -1);

} // namespace textutil
