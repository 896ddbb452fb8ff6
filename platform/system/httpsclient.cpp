/*
 * Sends one HTTPS POST and blocks in a local event loop until the reply finishes or one of two
 * time-outs aborts it, then packs status, body and error into a Result. A connect timer runs until
 * the TLS handshake or the request send is seen; it then hands over to a read timer that restarts
 * on every sign of traffic. The extra authority list kept here is added to the default trust store
 * of each request.
 */
#include "platform/system/httpsclient.h"

#include "platform/system/tlsseams.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace seams {

namespace {
QList<QSslCertificate> &extraCas()
{
    // Function-local static, so it exists before first use; empty unless a test sets it.
    static QList<QSslCertificate> list;
    return list;
}
} // namespace

void setExtraCaCertificates(const QList<QSslCertificate> &certificates) { extraCas() = certificates; }
QList<QSslCertificate> extraCaCertificates() { return extraCas(); }

} // namespace seams

namespace https {

Result post(const QUrl &url, const QByteArray &body, const QByteArray &contentType, const Options &options)
{
    // A manager of its own: no connection or TLS session is shared with an earlier request.
    QNetworkAccessManager nam;
    // Redirects are not followed, so a 3xx reply fails the 2xx check below.
    nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QList<QSslCertificate> extra = seams::extraCaCertificates();
    if (!extra.isEmpty())
        tls.addCaCertificates(extra);
    request.setSslConfiguration(tls);

    QNetworkReply *reply = nam.post(request, body);
    QEventLoop loop;
    QTimer connectTimer, readTimer;
    connectTimer.setSingleShot(true);
    readTimer.setSingleShot(true);
    bool sent = false;
    QString timeoutText;

    // Fires on encrypted or requestSent; only the first call, while the connect timer still runs,
    // switches to the read timer.
    auto connected = [&] {
        if (connectTimer.isActive()) {
            connectTimer.stop();
            readTimer.start(options.readTimeoutMs);
        }
    };
    auto activity = [&] {
        if (readTimer.isActive())
            readTimer.start(options.readTimeoutMs);
    };
    QObject::connect(reply, &QNetworkReply::encrypted, &loop, connected);
    QObject::connect(reply, &QNetworkReply::requestSent, &loop, [&] {
        sent = true;
        connected();
        activity();
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, activity);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, activity);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, activity);
    QObject::connect(&connectTimer, &QTimer::timeout, &loop, [&] {
        timeoutText = QStringLiteral("连接服务器超时");
        reply->abort();
    });
    QObject::connect(&readTimer, &QTimer::timeout, &loop, [&] {
        timeoutText = QStringLiteral("读取超时，服务器没有应答");
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    connectTimer.start(options.connectTimeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    connectTimer.stop();
    readTimer.stop();

    Result r;
    r.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        r.body = reply->readAll();
    if (reply->error() == QNetworkReply::NoError && r.httpStatus >= 200 && r.httpStatus < 300) {
        r.ok = true;
    } else {
        // A timer-set text wins over errorString, which after abort would only report a cancelled
        // operation.
        r.error = !timeoutText.isEmpty() ? timeoutText : reply->errorString();
        // Status 0 means no reply header arrived; with sent true the server may already have
        // acted.
        r.sentUnanswered = sent && r.httpStatus == 0;
    }
    delete reply;
    return r;
}

} // namespace https
