/*
 * Derives salted PBKDF2-HMAC-SHA256 hashes of passwords' stored forms with a SHA-256 of its own,
 * and checks typed passwords against jxc_admin. hashOfForm writes the prefix, rounds, base64 salt
 * and base64 key joined by $, and hashMatches splits that text and re-derives with its salt and
 * rounds. matches chooses how to compare by what a_pwd holds, and checkOperator rewrites a matched
 * plain-text a_pwd as a hash.
 */
#include "core/session/password.h"

#include "core/database/db.h"
#include "core/text/textutil.h"

#include <QRandomGenerator>

#include <array>
#include <cstring>

namespace password {

namespace {

const QString prefix = QStringLiteral("pbkdf2-sha256$");
// Enough to make guessing slow (some 200,000 SHA-256 blocks a try), short of a
// noticeable login (about 0.05 s here).
const int iterations = 100000;
// Stored round counts outside 1,000 to 1,000,000 are refused by hashMatches without deriving
// anything.
const int minIterations = 1000;
const int maxIterations = 1000000;
const int saltBytes = 16;
// 32 bytes is one SHA-256 output, so derive computes only PBKDF2's first block.
const int keyBytes = 32;

// SHA-256 (FIPS 180-4) as far as PBKDF2-HMAC-SHA256 needs it. The HMAC's state after
// the key's inner and outer pad is kept, so a round hashes two blocks; Qt's
// QPasswordDigestor hashes four and allocates on each, at about three times the time.
using Sha256State = std::array<quint32, 8>;
constexpr Sha256State sha256Initial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
constexpr quint32 sha256Rounds[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

inline quint32 rotr(quint32 x, int n) { return (x >> n) | (x << (32 - n)); }

// Compresses one 64-byte block into h: the block is read as sixteen big-endian words and expanded
// to sixty-four.
void sha256Block(Sha256State &h, const uchar *block)
{
    quint32 w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = quint32(block[4 * i]) << 24 | quint32(block[4 * i + 1]) << 16 | quint32(block[4 * i + 2]) << 8 |
               quint32(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i)
        w[i] = w[i - 16] + (rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3)) + w[i - 7] +
               (rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10));
    quint32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int i = 0; i < 64; ++i) {
        const quint32 t1 = k + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + sha256Rounds[i] + w[i];
        const quint32 t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        k = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    const quint32 worked[8] = {a, b, c, d, e, f, g, k};
    for (int i = 0; i < 8; ++i)
        h[i] += worked[i];
}

// The digest of a message whose first `before` bytes (whole blocks) went into `h`, and
// whose rest is the `n` bytes at `data`.
void sha256Finish(Sha256State h, const uchar *data, qsizetype n, quint64 before, uchar *digest)
{
    // The length field also counts the bytes already compressed into h; for an HMAC that is the
    // 64-byte pad block.
    const quint64 bits = (before + quint64(n)) * 8;
    for (; n >= 64; data += 64, n -= 64)
        sha256Block(h, data);
    uchar last[128] = {};
    std::memcpy(last, data, size_t(n));
    last[n] = 0x80;
    // The tail, the 0x80 byte and the 8-byte length must fit: 32 bytes need 41 and fit one block,
    // while 56 bytes need 65 and take two.
    const int size = n + 9 <= 64 ? 64 : 128;
    for (int i = 0; i < 8; ++i)
        last[size - 1 - i] = uchar(bits >> (8 * i));
    sha256Block(h, last);
    if (size == 128)
        sha256Block(h, last + 64);
    for (int i = 0; i < 32; ++i)
        digest[i] = uchar(h[i / 4] >> (24 - 8 * (i % 4)));
}

// PBKDF2-HMAC-SHA256 (RFC 8018) of keyBytes, one block of the hash.
QByteArray derive(const QString &form, const QByteArray &salt, int rounds)
{
    static_assert(keyBytes == 32);
    const QByteArray password = form.toUtf8();
    uchar key[64] = {};
    // A password over 64 bytes is replaced by its hash and a shorter one is zero-padded to 64, as
    // HMAC keys are.
    if (password.size() > 64)
        sha256Finish(sha256Initial, reinterpret_cast<const uchar *>(password.constData()), password.size(), 0, key);
    else
        std::memcpy(key, password.constData(), size_t(password.size()));
    Sha256State inner = sha256Initial, outer = sha256Initial;
    uchar pad[64];
    for (int i = 0; i < 64; ++i)
        pad[i] = key[i] ^ 0x36;
    // The pad blocks are compressed once here. sha256Finish takes the state by value, so each HMAC
    // starts from these states with before = 64.
    sha256Block(inner, pad);
    for (int i = 0; i < 64; ++i)
        pad[i] = key[i] ^ 0x5c;
    sha256Block(outer, pad);
    const auto hmac = [&](const uchar *data, qsizetype n, uchar *mac) {
        uchar digest[32];
        sha256Finish(inner, data, n, 64, digest);
        // The outer hash runs over the 32-byte inner digest. Because the inner result goes to a
        // separate buffer first, data and mac may be the same array.
        sha256Finish(outer, digest, 32, 64, mac);
    };
    // The first round hashes the salt and the block's number (1).
    const QByteArray first = salt + QByteArray::fromHex("00000001");
    uchar u[32], t[32];
    hmac(reinterpret_cast<const uchar *>(first.constData()), first.size(), u);
    std::memcpy(t, u, 32);
    // t is the XOR of every round's output; with rounds = 1 it is the first output alone.
    for (int r = 1; r < rounds; ++r) {
        hmac(u, 32, u);
        for (int i = 0; i < 32; ++i)
            t[i] ^= u[i];
    }
    return QByteArray(reinterpret_cast<const char *>(t), 32);
}

QString hashOfForm(const QString &form)
{
    QByteArray salt(saltBytes, Qt::Uninitialized);
    // A fresh salt from the system generator makes two hashes of one password differ.
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return prefix + QString::number(iterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64()) +
           QLatin1Char('$') + QString::fromLatin1(derive(form, salt, iterations).toBase64());
}

bool hashMatches(const QString &form, const QString &stored)
{
    // pbkdf2-sha256$<rounds>$<salt>$<key>
    const QStringList parts = stored.mid(prefix.size()).split(QLatin1Char('$'));
    // The prefix is skipped by its length without being compared, since matches reaches here only
    // after isHash; three $-separated fields must follow.
    if (parts.size() != 3)
        return false;
    // The round count comes from the row: one far beyond ours would hold the login up
    // for hours, so only counts near ours are taken; anything else is no match, at once.
    bool ok = false;
    const int rounds = parts.at(0).toInt(&ok);
    if (!ok || rounds < minIterations || rounds > maxIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(1).toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts.at(2).toLatin1());
    return sameBytes(derive(form, salt, rounds), key);
}

} // namespace

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = std::max(a.size(), b.size());
    // The loop runs over the longer array and reads missing bytes as 0, so unequal sizes take as
    // long and still fail through the starting 1.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? uchar(a.at(i)) : 0;
        const unsigned char y = i < b.size() ? uchar(b.at(i)) : 0;
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}


QString storedForm(const QString &typed) { return textutil::safeText2(typed.trimmed()); }

// A shorter stored form means the sanitiser dropped characters; both sides are trimmed first, so
// outer spaces do not count.
bool losesCharacters(const QString &typed) { return storedForm(typed).size() < typed.trimmed().size(); }

QString hashPassword(const QString &typed)
{
    const QString form = storedForm(typed);
    // An empty stored form gives an empty a_pwd, which means no password rather than a hash of
    // nothing.
    return form.isEmpty() ? QString() : hashOfForm(form);
}

bool isHash(const QString &stored) { return stored.startsWith(prefix); }

bool matches(const QString &typed, const QString &stored)
{
    const QString form = storedForm(typed);
    if (stored.isEmpty())
        return form.isEmpty();
    if (isHash(stored))
        return hashMatches(form, stored);
    return sameBytes(form.toUtf8(), stored.toUtf8());
}

bool checkOperator(const QString &operatorName, const QString &typed)
{
    const RowSet rs = db::readRows(QStringLiteral("select id,a_pwd from jxc_admin where a_name=? order by id"),
                                   {operatorName});
    // Several rows may share the operator name: they are tried in id order and the first match
    // wins.
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString stored = rs.text(r, 1);
        if (!matches(typed, stored))
            continue;
        // Only a matched plain-text row is rewritten, by its id, with a new hash; an empty a_pwd
        // stays empty.
        if (!stored.isEmpty() && !isHash(stored))
            db::runSql(QStringLiteral("update jxc_admin set a_pwd=? where id=?"),
                       {hashPassword(typed), rs.text(r, 0)});
        return true;
    }
    return false;
}

void setOperatorPassword(const QString &operatorName, const QString &typed)
{
    // Every row with that name gets the same new hash, and an empty typed password clears a_pwd.
    db::runSql(QStringLiteral("update jxc_admin set a_pwd=? where a_name=?"), {hashPassword(typed), operatorName});
}

} // namespace password
