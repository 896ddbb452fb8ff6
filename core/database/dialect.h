#pragma once
// The few places where the SQL of the two backends differs. Everything else is written
// once: LIMIT rather than top, || with COALESCE to join texts, CASE rather than iif,
// length/substr, CAST(x AS type) rather than x::type (a "::" confuses placeholder parsing).

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace dialect {

bool isPg();

// DDL of an identity key column named id.
QString identityColumn();
// DDL types.
// Amounts and quantities: REAL / NUMERIC(precision,6). REAL on SQLite so that a division
// of whole-number values never truncates.
QString amountType(int precision = 28);
QString textType(int length);  // text with a length limit (enforced on the server only)
// Column DDL of a text column whose length is enforced on both backends.
QString textColumn(const QString &name, int length);
QString flagType();            // yes/no as 0/1
QString intType();
QString memoType();            // unlimited text

// " LIMIT n"
QString limit(int n);
// (COALESCE(a,'') || COALESCE(b,'') ...); each part must already be text.
QString concat(const QStringList &parts);
// An expression as text.
QString castText(const QString &expr);
// A case-insensitive LIKE of expr against the next bound parameter, with the backslash as
// its escape character (see containsPattern).
QString likeCi(const QString &expr);
// The escape clause every LIKE against a pattern built from a key carries: the server
// escapes with a backslash by default and SQLite not at all, so both are told the same.
QString likeEscape();   // " ESCAPE '\'"
// The pattern that finds key anywhere in a text, and the one for a text beginning with it:
// a typed % or _ (or backslash) matches only itself.
QString containsPattern(const QString &key);
QString prefixPattern(const QString &key);
// "(c1 LIKE ? OR c2 LIKE ? …)", case-insensitive, over every column and every form the key
// may be stored in (textutil::storedForms), each pattern appended to params; an empty key
// gives one "%%" per column, which every row holds.
QString containsAny(const QStringList &columns, const QString &key, QVariantList *params);
// round(expr, places) half away from zero on both backends.
QString round(const QString &expr, int places);
// 1 when expr is text that reads as a number, else 0.
QString isNumeric(const QString &expr);
// Integer part of a division-safe ratio: a / (b, with 0 or NULL taken as 1).
QString safeDivisor(const QString &expr);

} // namespace dialect
