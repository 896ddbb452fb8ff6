#pragma once
// The one reader of the program's settings files (data/database.ini, data/payment.ini):
// one [section] of name=value lines, read from the lines themselves. QSettings is not used
// because its own syntax changes what the operator wrote: "a,b" becomes a list, ";" starts a
// comment inside a value, "\" starts an escape, and names are case-sensitive, so
// "[Database]" or "Backend=" would be silently ignored and the defaults used.
//
// Here a name (of the section and of each key) is read with its white space trimmed (any
// kind: a full-width or no-break space too) and its full-width and compatibility forms
// folded (NFKC: "　ｐａｓｓｗｏｒｄ" is "password"), and compared without regard to case; a
// value is the text after the first "=", trimmed of ASCII white space, kept as written (a
// value in double quotes loses only the two quotes); a line whose first visible character
// is ";" or "#" is a comment and is skipped whatever its bytes are. Every other line must be UTF-8 (a byte-order mark
// before the first line and CRLF line ends are fine). Anything this reader cannot take as
// meant is a fault naming its line: a header other than the section, a second header of
// it, a key before it, a key it does not know, a key given twice, a line without "=".
//
// A message about a line never shows a value that could be a secret. Guessing which names
// hold one cannot be complete (a misspelt or translated name, "usr=admin password=…" on one
// line), so the file says which of its names may show their values (`shown`); every other
// line is named by its number and its name, and its value is left out.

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
    QString text;    // what a message may show of the line: the line, "name=******" or nothing
    QString key;     // the key of that line, folded and lower-case, when it has one
    QString rule;    // what is wrong, in the system's words
    bool isValid() const { return !rule.isEmpty(); }
    // "第3行：port=0（rule）", "第3行：hots=******（rule）", "第3行：rule", or the rule
    // alone for the file itself.
    QString describe() const;
};

struct Contents {
    Fault fault;                   // valid when the file was refused
    QHash<QString, Entry> entries; // lower-case key -> entry; only the known keys
    QStringList shown;             // the keys whose values a message may show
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
    // The fault of a value the caller refuses, naming the line of `key`. `valueShown` false:
    // the value is left out even for a key that holds no secret, as for a value refused
    // because more than the one setting may be written in it.
    Fault faultAt(const QString &key, const QString &rule, bool valueShown = true) const;
};

// A name as the reader compares it: white space of any kind trimmed, full-width and other
// compatibility forms folded (NFKC), lower case.
QString foldedName(const QString &name);

// Reads the file at `path`, which must be there (a missing file is the caller's default).
// `section`, `keys` and `shown` (the keys that hold no secret, whose values a message about
// their line may show) are given in lower case.
Contents read(const QString &path, const QString &section, const QStringList &keys, const QStringList &shown);

} // namespace settingsfile
