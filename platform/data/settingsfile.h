#pragma once
// The one reader of the program's settings files (data/database.ini, data/payment.ini):
// one [section] of name=value lines, read from the lines themselves. QSettings is not used
// because its own syntax changes what the operator wrote: "a,b" becomes a list, ";" starts a
// comment inside a value, "\" starts an escape, and names are case-sensitive, so
// "[Database]" or "Backend=" would be silently ignored and the defaults used.
//
// Here a name (of the section and of each key) is compared without regard to case; a value
// is the text after the first "=", trimmed, kept as written (a value in double quotes loses
// only the two quotes); a line whose first visible character is ";" or "#" is a comment and
// is skipped whatever its bytes are. Every other line must be UTF-8 (a byte-order mark
// before the first line and CRLF line ends are fine). Anything this reader cannot take as
// meant is a fault naming its line: a header other than the section, a second header of
// it, a key before it, a key it does not know, a key given twice, a line without "=".

#include <QHash>
#include <QString>
#include <QStringList>

namespace settingsfile {

struct Entry {
    QString value;   // as written, trimmed, outer double quotes removed
    int line = 0;    // 1-based
    QString text;    // the whole line as written, trimmed
};

struct Fault {
    int line = 0;    // 0 when the fault is the file itself (not a file, unreadable, too big)
    QString text;    // the line as written, trimmed
    QString key;     // the key of that line, lower-case, when it has one
    QString rule;    // what is wrong, in the system's words
    bool isValid() const { return !rule.isEmpty(); }
    // "第3行：hots=10.0.0.5（rule）", or the rule alone for the file itself. A line that
    // names a password (secretShown) shows no value.
    QString describe() const;
};

struct Contents {
    Fault fault;                   // valid when the file was refused
    QHash<QString, Entry> entries; // lower-case key -> entry; only the known keys
    bool has(const QString &key) const { return entries.contains(key); }
    QString value(const QString &key, const QString &fallback = QString()) const
    {
        const auto it = entries.constFind(key);
        return it == entries.constEnd() ? fallback : it->value;
    }
    // The value of `key` as a decimal whole number from lo to hi; false (and *out untouched)
    // when it is anything else. Every settings file's numbers are read through this, so
    // "1e3", "0x10", "15s" or a value out of range is refused alike.
    bool intIn(const QString &key, int lo, int hi, int *out) const;
    // The fault of a value the caller refuses, naming the line of `key`.
    Fault faultAt(const QString &key, const QString &rule) const;
};

// Whether a line's first word (its text up to the first "=", ":" or white space) names a
// password, spelt right or not. Its letters are compared lower-case, with everything else
// left out ("DB_Password" reads "dbpassword"): it names one when they contain "pass",
// "pw", "密码" or "口令", or are at most two edits away from "password" or "passwd" (an
// edit adds, drops or changes one letter, or swaps two neighbours: "pasword",
// "passowrd", "paswd"). A word that merely resembles one is masked too: hiding a harmless
// value costs less than showing a password.
bool namesSecret(const QString &line);
// The line as a message may show it: for a line that names a password, its first word and
// the character after it, then "******" (only "******" when the line is one word); any
// other line as it is.
QString secretShown(const QString &line);

// Reads the file at `path`, which must be there (a missing file is the caller's default).
// `section` and `keys` are given in lower case.
Contents read(const QString &path, const QString &section, const QStringList &keys);

} // namespace settingsfile
