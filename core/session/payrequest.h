#pragma once
// The pieces of a payment-gateway request: a random nonce, the joined parameter text that
// is signed, the XML body, and a copy of each request in the program's tmp folder.
// The parameter list holds "name=value" entries in the order the caller wants them; names
// and values are used as they are (split at the first "=").

#include <QString>
#include <QStringList>

namespace payrequest {

inline const QString kNonceAlphabet =
    QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");

// 32 characters drawn uniformly from kNonceAlphabet by the system's random source.
QString makeNonce();
// "a=1&b=2": every entry as name=value, joined with "&"; empty text for no entries.
QString joinParams(const QStringList &params);
// "<xml> <a><![CDATA[1]]></a></xml>". A value holding "]]>" is split over two CDATA
// sections, so it reaches the gateway unchanged instead of ending the section early.
QString makeXml(const QStringList &params);
// Writes the UTF-8 byte-order mark and the text to tmp/<fileName> (folder made when
// missing), replacing an existing file, readable by the owner only. The name must be a
// plain file name: one that would reach outside tmp writes nothing. Failures are not
// reported: the payment goes on without its copy.
void writeTmpFile(const QString &fileName, const QString &text);

} // namespace payrequest
