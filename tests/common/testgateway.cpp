/*
 * A loopback HTTPS server that records each request it gets and answers with replies queued in
 * advance. The certificates are made once per process with the openssl tool, and every gateway
 * shares them. The constructor picks the trusted or untrusted identity and listens on 127.0.0.1.
 * Each accepted socket collects bytes until the headers and Content-Length body bytes have
 * arrived; handle() then parses the request, checks its signature, records it and uses the next
 * queued step. If the certificates could not be made, the constructor returns before listening, so
 * isListening() is false.
 */
#include "tests/common/testgateway.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>

namespace {

// An authority certificate, the server certificate it signed, and that server certificate's
// private key.
struct Identity {
    QSslCertificate ca, cert;
    QSslKey key;
};

// ok stays false when the temporary folder or any openssl step fails.
struct Certificates {
    Identity trusted, untrusted;
    bool ok = false;
};

// Succeeds only when openssl finishes within 30 seconds, exits normally and returns 0; a missing
// tool also fails here.
bool openssl(const QString &dir, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// An unreadable file gives an empty array, so the certificate or key built from it is null and
// makeIdentity fails.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An authority and a "localhost" certificate it signed, made with the openssl tool.
bool makeIdentity(const QString &dir, const QString &prefix, Identity *id)
{
    // The prefix keeps both identities' files apart in one folder, e.g. "aca.crt" and "bsrv.key".
    const QString ca = prefix + QStringLiteral("ca"), srv = prefix + QStringLiteral("srv");
    const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    QFile ext(dir + QLatin1Char('/') + prefix + QStringLiteral("ext.cnf"));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
              "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    ext.close();
    // A self-signed authority, valid for two days.
    if (!openssl(dir, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                          QStringList{QStringLiteral("-keyout"), ca + QStringLiteral(".key"), QStringLiteral("-out"),
                                      ca + QStringLiteral(".crt"), QStringLiteral("-days"), QStringLiteral("2"),
                                      QStringLiteral("-subj"), QStringLiteral("/CN=Test Gateway CA ") + prefix,
                                      QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                      QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")}))
        return false;
    // A new key and a signing request for the server.
    if (!openssl(dir, QStringList{QStringLiteral("req")} + ec +
                          QStringList{QStringLiteral("-keyout"), srv + QStringLiteral(".key"), QStringLiteral("-out"),
                                      srv + QStringLiteral(".csr"), QStringLiteral("-subj"),
                                      QStringLiteral("/CN=localhost")}))
        return false;
    // The authority signs the request; the extension file is named relative to dir because openssl
    // runs there.
    if (!openssl(dir, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), srv + QStringLiteral(".csr"),
                       QStringLiteral("-CA"), ca + QStringLiteral(".crt"), QStringLiteral("-CAkey"),
                       ca + QStringLiteral(".key"), QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                       srv + QStringLiteral(".crt"), QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-extfile"), prefix + QStringLiteral("ext.cnf")}))
        return false;
    const QString base = dir + QLatin1Char('/');
    id->ca = QSslCertificate(fileBytes(base + ca + QStringLiteral(".crt")));
    id->cert = QSslCertificate(fileBytes(base + srv + QStringLiteral(".crt")));
    id->key = QSslKey(fileBytes(base + srv + QStringLiteral(".key")), QSsl::Ec);
    // The identity fails if any of the three parts could not be read.
    return !id->ca.isNull() && !id->cert.isNull() && !id->key.isNull();
}

const Certificates &certificates()
{
    // Built only on the first call; the temporary folder is deleted when the lambda returns, after
    // the files have been read into memory.
    static const Certificates certs = [] {
        Certificates c;
        QTemporaryDir dir;
        c.ok = dir.isValid() && makeIdentity(dir.path(), QStringLiteral("a"), &c.trusted) &&
               makeIdentity(dir.path(), QStringLiteral("b"), &c.untrusted);
        return c;
    }();
    return certs;
}

// Leaves out "sign", sorts the other names by their UTF-8 bytes, and joins them as name=value with
// '&'. It appends key=… when the key is not empty, then returns the MD5 digest as uppercase hex.
// E.g. names b,a with values 2,1 and key K hash "a=1&b=2&key=K".
QString expectedSign(const QStringList &names, const QMap<QString, QString> &params, const QString &key)
{
    QStringList sorted;
    for (const QString &n : names)
        if (n != QLatin1String("sign"))
            sorted << n;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    QStringList pairs;
    for (const QString &n : sorted)
        pairs << n + QLatin1Char('=') + params.value(n);
    if (!key.isEmpty())
        pairs << QStringLiteral("key=") + key;
    return QString::fromLatin1(
        QCryptographicHash::hash(pairs.join(QLatin1Char('&')).toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace

TestGateway::TestGateway(Trust trust, QObject *parent) : QObject(parent), m_server(new QSslServer(this))
{
    const Certificates &c = certificates();
    if (!c.ok)
        return;
    const Identity &id = trust == Trust::Trusted ? c.trusted : c.untrusted;
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    // Sending the authority with the certificate lets a client that trusts trustedCa() build the
    // chain.
    conf.setLocalCertificateChain({id.cert, id.ca});
    conf.setPrivateKey(id.key);
    // The server never asks the client for a certificate.
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(conf);
    // One signal can stand for several connections, so all waiting ones are served.
    connect(m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (m_server->hasPendingConnections())
            serve(static_cast<QSslSocket *>(m_server->nextPendingConnection()));
    });
    // No port is given, so the system picks one; port() reports it.
    m_server->listen(QHostAddress::LocalHost);
}

TestGateway::~TestGateway() = default;

bool TestGateway::isListening() const { return m_server->isListening(); }
quint16 TestGateway::port() const { return m_server->serverPort(); }

wxpay::GatewaySettings TestGateway::settings(int timeoutMs) const
{
    wxpay::GatewaySettings s;
    // The host name matches the certificate's subjectAltName.
    s.host = QStringLiteral("localhost:") + QString::number(port());
    s.connectTimeoutMs = timeoutMs;
    s.readTimeoutMs = timeoutMs;
    return s;
}

// Always the trusted authority, whatever this instance's trust.
QSslCertificate TestGateway::trustedCa() { return certificates().trusted.ca; }

void TestGateway::queueReply(const QByteArray &body, int status) { m_steps << Step{Step::Reply, status, body}; }
void TestGateway::queueHang() { m_steps << Step{Step::Hang, 0, {}}; }
void TestGateway::queueClose() { m_steps << Step{Step::Close, 0, {}}; }

void TestGateway::serve(QSslSocket *socket)
{
    // The buffer is shared with the lambda, so it lasts as long as the connection.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer->left(end);
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n'))
            if (line.trimmed().toLower().startsWith("content-length:"))
                length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        // E.g. with the header end at 100 and length 20, 124 bytes are needed.
        if (buffer->size() < end + 4 + length)
            return;
        const QByteArray body = buffer->mid(end + 4, length);
        // The whole buffer is cleared, so bytes past this request in the same read are dropped.
        buffer->clear();
        handle(socket, head, body);
    });
}

void TestGateway::handle(QSslSocket *socket, const QByteArray &head, const QByteArray &body)
{
    Request req;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    req.method = first.value(0);
    req.path = first.value(1);
    for (const QByteArray &line : lines)
        if (line.trimmed().toLower().startsWith("content-type:"))
            req.contentType = line.mid(line.indexOf(':') + 1).trimmed();
    req.body = body;
    // A UTF-8 byte-order mark is stripped before the XML is parsed.
    QXmlStreamReader xml(body.startsWith("\xEF\xBB\xBF") ? body.mid(3) : body);
    // The root element is entered, and each direct child becomes one parameter; a repeated name is
    // listed twice in names but keeps only its last value.
    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement()) {
            const QString name = xml.name().toString();
            req.names << name;
            req.params.insert(name, xml.readElementText());
        }
    }
    // A request without sign compares an empty string with the hash, so it fails.
    req.signatureOk = req.params.value(QStringLiteral("sign")) == expectedSign(req.names, req.params, key);
    m_requests << req;

    // With nothing queued, the reply is 200 with an empty xml element.
    const Step step = m_steps.isEmpty() ? Step{Step::Reply, 200, QByteArrayLiteral("<xml></xml>")} : m_steps.takeFirst();
    // Hang leaves the socket open and silent, so the client's read time-out has to fire.
    if (step.kind == Step::Hang)
        return;
    if (step.kind == Step::Close) {
        socket->disconnectFromHost();
        return;
    }
    // Any status other than 200 is labelled Internal Server Error.
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(step.status) +
                       (step.status == 200 ? " OK" : " Internal Server Error") +
                       "\r\nContent-Type: text/xml; charset=UTF-8\r\nConnection: close\r\nContent-Length: " +
                       QByteArray::number(step.body.size()) + "\r\n\r\n" + step.body;
    socket->write(reply);
    socket->disconnectFromHost();
}
