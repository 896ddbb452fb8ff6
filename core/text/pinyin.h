#pragma once
// Pinyin initials of names (the short codes g_jm, gc_jm, ghs_jm, kh_jm, z_jm): one letter
// per Chinese character of the GB2312 level-1 range, found by its place in the GBK code
// order; ASCII letters upper-cased and digits kept. "省会地区" -> "SHDQ", "A4纸" -> "A4Z".

#include <QByteArray>
#include <QString>

namespace pinyin {

// The name in the GBK code page (glibc iconv). A character GBK cannot hold (an emoji)
// becomes the full-width "？", which has no initial.
QByteArray toGbk(const QString &text);

// The initials of a name given in GBK bytes. Walks the bytes: a digit is kept, a letter
// upper-cased; any other byte is taken with the byte after it as one character (so an
// ASCII blank or punctuation mark swallows the next byte: "ABC-12" gives "ABC2").
QString getPyjm(const QByteArray &gbk);
// The same for a Unicode name (converted with toGbk first).
QString getPyjm(const QString &name);

// The initials as a goods or class short code (g_jm, gc_jm) stores them: cut to that
// column's 32 characters, since a name may hold up to 64 Chinese characters.
QString shortCode(const QString &name);

// The letter of one two-byte GBK character, "A" to "Z" (no I, U, V), or empty text when
// it lies outside GB2312 level 1 (symbols, full-width forms, level 2, GBK extensions).
QString getPyInitial(unsigned char first, unsigned char second);

} // namespace pinyin
