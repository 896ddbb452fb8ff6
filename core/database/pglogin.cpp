#include "core/database/pglogin.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QtEndian>
#include <optional>

namespace pglogin {

namespace {

// The protocol's request codes (PostgreSQL frontend/backend protocol 3.0).
constexpr quint32 kSslRequest = 80877103;
constexpr quint32 kProtocol3 = 196608;

QByteArray int32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

bool readExactly(QAbstractSocket &sock, qint64 n, QByteArray *out, int waitMs)
{
    out->clear();
    while (out->size() < n) {
        if (sock.bytesAvailable() == 0 && !sock.waitForReadyRead(waitMs))
            return false;
        out->append(sock.read(n - out->size()));
    }
    return true;
}

void sendMessage(QAbstractSocket &sock, char type, const QByteArray &payload)
{
    sock.write(QByteArray(1, type) + int32(quint32(payload.size() + 4)) + payload);
}

QByteArray hmac(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

// The password as SCRAM hashes it: the server prepares it much as NFKC does, with every
// kind of space a plain one.
QByteArray scramPassword(const QString &password)
{
    QString p = password.normalized(QString::NormalizationForm_KC);
    for (QChar &c : p)
        if (c.isSpace())
            c = QLatin1Char(' ');
    return p.toUtf8();
}

// The SCRAM-SHA-256 exchange of a login (RFC 5802, RFC 7677), as the driver makes it
// without channel binding.
class Scram
{
public:
    explicit Scram(const QString &password) : m_password(scramPassword(password))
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
    // The answer to the server's first message; empty when it is not one.
    QByteArray final(const QByteArray &serverFirst) const
    {
        QByteArray nonce, salt;
        int iterations = 0;
        for (const QByteArray &part : serverFirst.split(',')) {
            if (part.startsWith("r="))
                nonce = part.mid(2);
            else if (part.startsWith("s="))
                salt = QByteArray::fromBase64(part.mid(2));
            else if (part.startsWith("i="))
                iterations = part.mid(2).toInt();
        }
        if (!nonce.startsWith(m_nonce) || salt.isEmpty() || iterations <= 0 || iterations > 10000000)
            return QByteArray();
        const QByteArray salted =
            QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, m_password, salt, iterations, 32);
        const QByteArray clientKey = hmac(salted, "Client Key");
        const QByteArray stored = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
        const QByteArray withoutProof = "c=biws,r=" + nonce;
        QByteArray proof = hmac(stored, m_firstBare + ',' + serverFirst + ',' + withoutProof);
        for (qsizetype i = 0; i < proof.size(); ++i)
            proof[i] = char(proof.at(i) ^ clientKey.at(i));
        return withoutProof + ",p=" + proof.toBase64();
    }

private:
    QByteArray m_password, m_nonce, m_firstBare;
};

} // namespace

// What the server answers a request for TLS on a connected socket: 'S' yes, 'N' no, 0 no
// answer.
char tlsAnswer(QAbstractSocket &sock, int waitMs)
{
    QByteArray answer;
    sock.write(int32(8) + int32(kSslRequest));
    return sock.waitForBytesWritten(waitMs) && readExactly(sock, 1, &answer, waitMs) ? answer.at(0) : 0;
}

Answer login(QAbstractSocket &sock, const QString &user, const QString &password, const QString &database, int waitMs)
{
    Answer answer;
    QByteArray body = int32(kProtocol3);
    body += "user";
    body += '\0';
    body += user.toUtf8() + '\0';
    body += "database";
    body += '\0';
    body += database.toUtf8() + '\0';
    body += '\0';
    sock.write(int32(quint32(body.size() + 4)) + body);
    std::optional<Scram> scram;
    for (int messages = 0; messages < 64; ++messages) {
        if (!sock.waitForBytesWritten(waitMs) && sock.bytesToWrite() > 0)
            return answer;
        QByteArray head, payload;
        if (!readExactly(sock, 5, &head, waitMs))
            return answer;
        const quint32 length = qFromBigEndian<quint32>(head.constData() + 1);
        if (length < 4 || length > 64 * 1024 || !readExactly(sock, length - 4, &payload, waitMs))
            return answer;
        const char type = head.at(0);
        if (type == 'R' && payload.size() >= 4) {
            const quint32 request = qFromBigEndian<quint32>(payload.constData());
            const QByteArray rest = payload.mid(4);
            if (request == 0)   // the login is taken; the server may still refuse the database after it
                continue;
            answer.passwordGiven = true;
            if (request == 3) {   // the password as it is
                sendMessage(sock, 'p', password.toUtf8() + '\0');
            } else if (request == 5 && rest.size() == 4) {   // MD5 with a salt
                const auto md5 = [](const QByteArray &b) {
                    return QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex();
                };
                sendMessage(sock, 'p', "md5" + md5(md5(password.toUtf8() + user.toUtf8()) + rest) + '\0');
            } else if (request == 10 && rest.split('\0').contains("SCRAM-SHA-256")) {
                scram.emplace(password);
                sendMessage(sock, 'p', scram->first());
            } else if (request == 11 && scram) {
                const QByteArray final = scram->final(rest);
                if (final.isEmpty())
                    break;
                sendMessage(sock, 'p', final);
            } else if (request != 12) {   // 12: the server's proof, then its verdict
                break;
            }
            continue;
        }
        if (type == 'E') {
            // Fields: a code byte and a NUL-ended text each, then a NUL.
            for (qsizetype i = 0; i < payload.size() && payload.at(i) != '\0';) {
                const char field = payload.at(i);
                const qsizetype end = payload.indexOf('\0', i + 1);
                if (end < 0)
                    break;
                if (field == 'C')
                    answer.code = QString::fromLatin1(payload.mid(i + 1, end - i - 1));
                i = end + 1;
            }
            return answer;
        }
        if (type == 'Z') {
            answer.loggedIn = true;
            sendMessage(sock, 'X', QByteArray());
            sock.waitForBytesWritten(waitMs);
            return answer;
        }
        if (type != 'S' && type != 'K' && type != 'N')
            return answer;
    }
    answer.cannotAnswer = true;
    return answer;
}


} // namespace pglogin
