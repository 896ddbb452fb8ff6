#include "core/text/pinyin.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace pinyin {

QByteArray toGbk(const QString &text)
{
    QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size() * 2 + 4);
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;   // no GBK module: no initials rather than wrong ones
    char *src = in.data();
    size_t srcLeft = static_cast<size_t>(in.size());
    char buf[256];
    while (srcLeft > 0) {
        char *dst = buf;
        size_t dstLeft = sizeof buf;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, static_cast<qsizetype>(dst - buf));
        if (r != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // A character GBK has no code for becomes the full-width question mark: two bytes
        // like any Chinese character, so it gives no initial and does not swallow the
        // byte of the character after it (a one-byte "?" would).
        const auto lead = static_cast<unsigned char>(*src);
        size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        len = std::min(len, srcLeft);
        out.append("\xA3\xBF", 2);
        src += len;
        srcLeft -= len;
    }
    iconv_close(cd);
    return out;
}

QString getPyInitial(unsigned char first, unsigned char second)
{
    // First code of each letter in GB2312 level 1, which is ordered by pinyin.
    struct Start {
        int code;
        char letter;
    };
    static const Start kStarts[] = {
        {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'},
        {0xB7A2, 'F'}, {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'},
        {0xC0AC, 'L'}, {0xC2E8, 'M'}, {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'},
        {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'}, {0xCBFA, 'T'}, {0xCDDA, 'W'},
        {0xCEF4, 'X'}, {0xD189, 'Y'}, {0xD4D1, 'Z'},
    };
    constexpr int kLastOfZ = 0xD7F9;
    const int v = first * 256 + second;
    if (v < kStarts[0].code || v > kLastOfZ)
        return QString();
    char letter = kStarts[0].letter;
    for (const Start &s : kStarts) {
        if (v < s.code)
            break;
        letter = s.letter;
    }
    return QString(QLatin1Char(letter));
}

QString getPyjm(const QByteArray &gbk)
{
    QString out;
    const qsizetype n = gbk.size();
    for (qsizetype i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(gbk.at(i));
        if (c >= '0' && c <= '9') {
            out += QLatin1Char(static_cast<char>(c));
            ++i;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            out += QChar(c).toUpper();
            ++i;
        } else if (c == ' ' || c == '\t') {
            // A blank is one byte of its own: taking the next byte with it would drop
            // the character after it ("可口可乐 330ml" must keep its 3).
            ++i;
        } else {
            const auto next = i + 1 < n ? static_cast<unsigned char>(gbk.at(i + 1)) : 0;
            out += getPyInitial(c, next);
            i += 2;
        }
    }
    return out;
}

QString getPyjm(const QString &name) { return getPyjm(toGbk(name)); }

QString shortCode(const QString &name) { return getPyjm(name).left(32); }

} // namespace pinyin
