#include "core/database/pglogin.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <sys/socket.h>

namespace pglogin {

namespace {

// The protocol's request codes (PostgreSQL frontend/backend protocol 3.0).
constexpr quint32 kSslRequest = 80877103;
constexpr quint32 kProtocol3 = 196608;
// A server sends some twenty messages for a login (its parameters, its key, "ready"); far
// more is no login.
constexpr int kMaxMessages = 64;

QByteArray int32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

int waitMs(const QDeadlineTimer &deadline)
{
    return int(std::min<qint64>(deadline.remainingTime(), INT_MAX));
}

bool readExactly(QAbstractSocket &sock, qint64 n, QByteArray *out, const QDeadlineTimer &deadline)
{
    out->clear();
    while (out->size() < n) {
        if (deadline.hasExpired())
            return false;
        if (sock.bytesAvailable() == 0 && !sock.waitForReadyRead(waitMs(deadline)))
            return false;
        out->append(sock.read(n - out->size()));
    }
    return true;
}

bool send(QAbstractSocket &sock, const QByteArray &bytes, const QDeadlineTimer &deadline)
{
    if (sock.write(bytes) != bytes.size())
        return false;
    while (sock.bytesToWrite() > 0)
        if (deadline.hasExpired() || !sock.waitForBytesWritten(waitMs(deadline)))
            return false;
    return true;
}

bool sendMessage(QAbstractSocket &sock, char type, const QByteArray &payload, const QDeadlineTimer &deadline)
{
    return send(sock, QByteArray(1, type) + int32(quint32(payload.size() + 4)) + payload, deadline);
}

// Bytes the peer sent that the socket has not read yet.
bool bytesWaiting(const QAbstractSocket &sock)
{
    char c;
    const qintptr fd = sock.socketDescriptor();
    return sock.bytesAvailable() > 0 || (fd >= 0 && ::recv(int(fd), &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0);
}

QByteArray hmac(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

bool inRanges(char32_t c, std::initializer_list<std::pair<char32_t, char32_t>> ranges)
{
    return std::any_of(ranges.begin(), ranges.end(), [c](const auto &r) { return c >= r.first && c <= r.second; });
}

// The password as SCRAM hashes it, and whether that is certain. The server prepares it by
// SASLprep (RFC 4013): a password of ASCII stays as it is; otherwise every non-ASCII space
// becomes a plain one, the characters "commonly mapped to nothing" (a soft hyphen, a
// zero-width joiner …) go, and the rest is normalised (NFKC). Where the result holds a
// character SASLprep prohibits, the server takes the password as written. Telling that needs
// all of its tables; without them the prepared form is certain only when it is the written
// one, for then the server takes that either way.
struct Prepared {
    QByteArray bytes;
    bool certain = true;
};

Prepared scramPassword(const QString &password)
{
    const QByteArray written = password.toUtf8();
    if (std::all_of(written.begin(), written.end(), [](char c) { return uchar(c) < 0x80; }))
        return {written, true};
    std::u32string mapped;
    for (const char32_t c : password.toUcs4()) {
        if (inRanges(c, {{0x00A0, 0x00A0}, {0x1680, 0x1680}, {0x2000, 0x200B}, {0x202F, 0x202F}, {0x205F, 0x205F},
                         {0x3000, 0x3000}}))
            mapped += U' ';
        else if (!inRanges(c, {{0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x1806, 0x1806}, {0x180B, 0x180D},
                               {0x200B, 0x200D}, {0x2060, 0x2060}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}}))
            mapped += c;
    }
    const QByteArray prepared =
        QString::fromUcs4(mapped.data(), qsizetype(mapped.size())).normalized(QString::NormalizationForm_KC).toUtf8();
    return {prepared, prepared == written};
}

// The SCRAM-SHA-256 exchange of a login (RFC 5802, RFC 7677), as the driver makes it
// without channel binding, the server's messages read as strictly as the driver reads them.
class Scram
{
public:
    explicit Scram(const QByteArray &password) : m_password(password)
    {
        QByteArray nonce(18, '\0');
        for (char &c : nonce)
            c = char(QRandomGenerator::system()->bounded(256));
        m_nonce = nonce.toBase64();
        m_firstBare = "n=,r=" + m_nonce;
    }
    QByteArray first() const
    {
        const QByteArray message = "n,," + m_firstBare;
        return QByteArray("SCRAM-SHA-256") + '\0' + int32(quint32(message.size())) + message;
    }
    // The answer to the server's first message ("r=…,s=…,i=…"); empty when it is none this
    // login answers: another form, a nonce that is not this login's, too many iterations
    // (*tooMany).
    QByteArray final(const QByteArray &serverFirst, bool *tooMany)
    {
        const QList<QByteArray> parts = serverFirst.split(',');
        if (parts.size() != 3 || !parts[0].startsWith("r=") || !parts[1].startsWith("s=") || !parts[2].startsWith("i="))
            return QByteArray();
        const QByteArray nonce = parts[0].mid(2);
        const auto salt = QByteArray::fromBase64Encoding(parts[1].mid(2), QByteArray::AbortOnBase64DecodingErrors);
        bool number = false;
        // A count past what an int holds is too many as well, not another form.
        const qlonglong iterations = parts[2].mid(2).toLongLong(&number);
        if (!nonce.startsWith(m_nonce) || !salt || salt.decoded.isEmpty() || !number || iterations < 1)
            return QByteArray();
        if (iterations > kMaxScramIterations) {
            *tooMany = true;
            return QByteArray();
        }
        const QByteArray salted =
            QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, m_password, *salt, int(iterations), 32);
        const QByteArray clientKey = hmac(salted, "Client Key");
        const QByteArray stored = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
        const QByteArray withoutProof = "c=biws,r=" + nonce;
        const QByteArray authMessage = m_firstBare + ',' + serverFirst + ',' + withoutProof;
        QByteArray proof = hmac(stored, authMessage);
        for (qsizetype i = 0; i < proof.size(); ++i)
            proof[i] = char(proof.at(i) ^ clientKey.at(i));
        m_serverSignature = hmac(hmac(salted, "Server Key"), authMessage);
        return withoutProof + ",p=" + proof.toBase64();
    }
    // Whether the server's final message ("v=…") shows that it holds the password's keys.
    bool serverProves(const QByteArray &serverFinal) const
    {
        if (m_serverSignature.isEmpty() || !serverFinal.startsWith("v="))
            return false;
        const auto signature = QByteArray::fromBase64Encoding(serverFinal.mid(2), QByteArray::AbortOnBase64DecodingErrors);
        if (!signature || signature.decoded.size() != m_serverSignature.size())
            return false;
        char differ = 0;
        for (qsizetype i = 0; i < m_serverSignature.size(); ++i)
            differ |= char(m_serverSignature.at(i) ^ signature.decoded.at(i));
        return differ == 0;
    }

private:
    QByteArray m_password, m_nonce, m_firstBare, m_serverSignature;
};

QString errorCode(const QByteArray &payload)
{
    // Fields: a code byte and a NUL-ended text each, then a NUL.
    for (qsizetype i = 0; i < payload.size() && payload.at(i) != '\0';) {
        const char field = payload.at(i);
        const qsizetype end = payload.indexOf('\0', i + 1);
        if (end < 0)
            break;
        if (field == 'C')
            return QString::fromLatin1(payload.mid(i + 1, end - i - 1));
        i = end + 1;
    }
    return QString();
}

} // namespace

TlsAnswer tlsAnswer(QAbstractSocket &sock, const QDeadlineTimer &deadline)
{
    QByteArray answer;
    if (!send(sock, int32(8) + int32(kSslRequest), deadline) || !readExactly(sock, 1, &answer, deadline))
        return TlsAnswer::Unknown;
    if (answer == "N")
        return TlsAnswer::No;
    // What came with the "yes" came in the clear: anyone in the path may have sent it, and
    // TLS started on top of it would hand it on as if the server had sent it over TLS.
    return answer == "S" && !bytesWaiting(sock) ? TlsAnswer::Yes : TlsAnswer::Unknown;
}

Answer login(QAbstractSocket &sock, const QString &user, const QString &password, const QString &database,
             const QDeadlineTimer &deadline)
{
    Answer answer;
    const auto ended = [&answer] {
        answer.broken = true;
        return answer;
    };
    QByteArray body = int32(kProtocol3);
    body += "user";
    body += '\0';
    body += user.toUtf8() + '\0';
    body += "database";
    body += '\0';
    body += database.toUtf8() + '\0';
    body += '\0';
    if (!send(sock, int32(quint32(body.size() + 4)) + body, deadline))
        return ended();
    // The order the server keeps: its requests for the password up to "taken" (0), then its
    // parameters and key up to "ready" ('Z'); an error may end it anywhere.
    enum class Stage { Start, PasswordSent, ScramFirstSent, ScramFinalSent, ScramProven, Taken };
    Stage stage = Stage::Start;
    const Prepared prepared = scramPassword(password);
    std::optional<Scram> scram;
    for (int messages = 0; messages < kMaxMessages; ++messages) {
        QByteArray head, payload;
        if (!readExactly(sock, 5, &head, deadline))
            return ended();
        const quint32 length = qFromBigEndian<quint32>(head.constData() + 1);
        if (length < 4 || length > 64 * 1024 || !readExactly(sock, length - 4, &payload, deadline))
            return ended();
        const char type = head.at(0);
        if (type == 'E') {
            answer.code = errorCode(payload);
            // A proof made from a password the server may prepare otherwise: its refusal
            // says nothing about the login.
            if (scram && !prepared.certain && answer.code.startsWith(QLatin1String("28")))
                return ended();
            return answer;
        }
        if (stage == Stage::Taken) {
            if (type == 'Z') {
                answer.loggedIn = true;
                sendMessage(sock, 'X', QByteArray(), deadline);
                return answer;
            }
            if (type != 'S' && type != 'K' && type != 'N')   // parameters, key, notices
                return ended();
            continue;
        }
        if (type != 'R' || payload.size() < 4)
            return ended();
        const quint32 request = qFromBigEndian<quint32>(payload.constData());
        const QByteArray rest = payload.mid(4);
        bool sent = true;
        switch (stage) {
        case Stage::Start:
            if (request == 0) {   // no password asked
                stage = Stage::Taken;
            } else if (request == 3) {   // the password as it is
                sent = sendMessage(sock, 'p', password.toUtf8() + '\0', deadline);
                stage = Stage::PasswordSent;
            } else if (request == 5 && rest.size() == 4) {   // MD5 with a salt
                const auto md5 = [](const QByteArray &b) {
                    return QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex();
                };
                sent = sendMessage(sock, 'p', "md5" + md5(md5(password.toUtf8() + user.toUtf8()) + rest) + '\0',
                                   deadline);
                stage = Stage::PasswordSent;
            } else if (request == 10 && rest.split('\0').contains("SCRAM-SHA-256")) {
                scram.emplace(prepared.bytes);
                sent = sendMessage(sock, 'p', scram->first(), deadline);
                stage = Stage::ScramFirstSent;
            } else if (request == 10 || request == 2 || request == 7 || request == 8 || request == 9) {
                // SCRAM with channel binding only, Kerberos, GSSAPI, SSPI: logins of other kinds.
                answer.cannotAnswer = true;
                return answer;
            } else {
                return ended();
            }
            answer.passwordGiven = stage != Stage::Taken;
            break;
        case Stage::PasswordSent:
        case Stage::ScramProven:
            if (request != 0)
                return ended();
            stage = Stage::Taken;
            break;
        case Stage::ScramFirstSent: {
            const QByteArray final = request == 11 ? scram->final(rest, &answer.tooManyIterations) : QByteArray();
            if (final.isEmpty())
                return ended();
            sent = sendMessage(sock, 'p', final, deadline);
            stage = Stage::ScramFinalSent;
            break;
        }
        case Stage::ScramFinalSent:
            // Without the server's proof anyone could say "taken" and then name a cause.
            if (request != 12 || !scram->serverProves(rest))
                return ended();
            stage = Stage::ScramProven;
            break;
        case Stage::Taken:
            break;
        }
        if (!sent)
            return ended();
    }
    return ended();
}

} // namespace pglogin
