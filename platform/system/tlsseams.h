#pragma once
// The TLS seam of the HTTPS client (platform/system/httpsclient.h): certificate authorities a
// test trusts on top of the system's, so the client can talk to a loopback test server
// with full peer and host-name verification instead of ignoring certificate errors.

#include <QList>
#include <QSslCertificate>

namespace seams {

// Authorities trusted in addition to the system's; an empty list trusts the system's only.
void setExtraCaCertificates(const QList<QSslCertificate> &certificates);
QList<QSslCertificate> extraCaCertificates();

} // namespace seams
