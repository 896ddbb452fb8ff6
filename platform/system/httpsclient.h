#pragma once
// A small blocking HTTPS client: one POST, waited for on the calling (user-interface)
// thread while user input is held back, so the window that sent it is blocked until the
// server answers or a time-out ends. Every request gets a new connection and a new TLS
// session; the server's certificate and host name are always verified.
//
//   https::Result r = https::post(url, body, "text/xml;charset=UTF-8", {90000, 90000});
//   if (!r.ok) showInfo("错误提示: " + r.error);

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace https {

struct Options {
    int connectTimeoutMs = 90000;   // until the connection and the TLS handshake stand
    int readTimeoutMs = 90000;      // longest silence once connected
};

struct Result {
    bool ok = false;       // a reply with a success status came back; body holds it
    QByteArray body;       // the reply's body (also of an error status)
    int httpStatus = 0;    // 0 when no reply header came back
    QString error;         // why it failed, for the operator
    // The whole request went out and no reply came back (read time-out, connection
    // closed): the server may have acted on it.
    bool sentUnanswered = false;
};

Result post(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
            const Options &options = {});

} // namespace https
