#pragma once
// Operator passwords. What is stored in jxc_admin.a_pwd is never the password itself but
// a salted PBKDF2 hash of its stored form (the typed text, trimmed and sanitised), so a
// copied database does not give the passwords away. An empty a_pwd means the operator has
// no password. Older databases may still hold a password as plain text; it is accepted
// once and replaced by its hash at that operator's next good login.
//
// The login, the screen lock and the operator and password-change dialogs all go through
// these routines.

#include <QByteArray>
#include <QString>

namespace password {

// The stored form of a typed password: trimmed and passed through safeText2.
QString storedForm(const QString &typed);

// Whether the stored form loses characters of the typed password (the sanitiser drops
// ^ and `): such a password would also let in the text without them, so it is refused.
bool losesCharacters(const QString &typed);

// A new salted hash of the stored form of a typed password; an empty password stays "".
QString hashPassword(const QString &typed);

// Whether a_pwd text is one of our hashes (a plain stored form never holds "$", which the
// sanitising turns full width).
bool isHash(const QString &stored);

// Whether the typed password matches a_pwd text: an empty a_pwd matches only an empty
// password; a hash is compared by re-deriving it; a plain-text a_pwd (an older database)
// is compared with the stored form. Comparisons take the same time wherever they differ.
bool matches(const QString &typed, const QString &stored);

// Whether the typed password is that operator's (a_name of jxc_admin, business database).
// On a match against a plain-text a_pwd, the row is rewritten with the hash.
bool checkOperator(const QString &operatorName, const QString &typed);

// Equal content, compared without an early way out: the time does not tell where two
// texts first differ (a password's hash, a check value).
bool sameBytes(const QByteArray &a, const QByteArray &b);

// The rounds new hashes are made with: the program's own (100,000) unless a test lowers
// them, between the lowest a stored hash is accepted with and the program's own; 0 gives
// the program's own back. A stored hash names its rounds, so it checks the same at any
// setting. The test environment lowers them: its programs log in hundreds of times, and
// each hash at the program's own rounds is a fifth of a second of processor time.
void setHashRoundsForTests(int rounds);

// Stores a new password for the operator (the password-change and operator dialogs).
void setOperatorPassword(const QString &operatorName, const QString &typed);

} // namespace password
