#pragma once
// A loopback HTTPS payment gateway for tests. It listens on 127.0.0.1 with a certificate
// issued for "localhost" by a certificate authority made when the test starts (openssl),
// records every request (path, content type, raw body, its parameters in order), checks
// the signature with its own merchant key, and plays the replies queued for it: a reply
// with a status and a body, silence after reading the request, or closing the connection.
//
//   TestGateway gw;                  // trusted: its authority goes into the client's seam
//   gw.queueReply("<xml><status>0</status>…</xml>");
//   wxpay::GatewaySettings::setCurrent(gw.settings(500));

#include "trading/wxpay.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <memory>

class QSslServer;
class QSslSocket;

class TestGateway : public QObject
{
    Q_OBJECT
public:
    enum class Trust { Trusted, Untrusted };
    // Untrusted: a certificate signed by an authority the client does not know.
    explicit TestGateway(Trust trust = Trust::Trusted, QObject *parent = nullptr);
    ~TestGateway() override;

    bool isListening() const;
    quint16 port() const;
    // Settings that reach this gateway, with both time-outs set to timeoutMs.
    wxpay::GatewaySettings settings(int timeoutMs = 3000) const;
    // The trusted authority (what the tests put into the client's seam).
    static QSslCertificate trustedCa();

    struct Step {
        enum Kind { Reply, Hang, Close } kind = Reply;
        int status = 200;
        QByteArray body;
    };
    void queueReply(const QByteArray &body, int status = 200);
    void queueHang();
    void queueClose();

    struct Request {
        QByteArray method, path, contentType, body;
        QStringList names;                 // parameter names in body order
        QMap<QString, QString> params;     // name -> value
        bool signatureOk = false;          // sign matches the parameters and key()
    };
    const QList<Request> &requests() const { return m_requests; }
    // Forgets the requests and the replies still queued.
    void reset()
    {
        m_requests.clear();
        m_steps.clear();
    }
    // The merchant key the signature is checked with.
    QString key = QStringLiteral("TESTKEY123");

private:
    void serve(QSslSocket *socket);
    void handle(QSslSocket *socket, const QByteArray &head, const QByteArray &body);

    QSslServer *m_server;
    QList<Step> m_steps;
    QList<Request> m_requests;
};
