#include "core/session/payrequest.h"

#include "core/database/apppaths.h"
#include "platform/data/durablefile.h"
#include "platform/system/privatefolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace payrequest {

namespace {

std::pair<QString, QString> splitEntry(const QString &entry)
{
    const int eq = entry.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {entry, QString()};
    return {entry.left(eq), entry.mid(eq + 1)};
}

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(0));
}

} // namespace

QString makeNonce()
{
    // The system source, not a generator seeded from the clock: two requests in the same
    // tick must not share a nonce.
    QRandomGenerator *rng = QRandomGenerator::system();
    QString nonce;
    nonce.reserve(32);
    for (int i = 0; i < 32; ++i)
        nonce += kNonceAlphabet.at(rng->bounded(int(kNonceAlphabet.size())));
    return nonce;
}

QString joinParams(const QStringList &params)
{
    QStringList parts;
    parts.reserve(params.size());
    for (const QString &entry : params) {
        const auto [name, value] = splitEntry(entry);
        parts += name + QLatin1Char('=') + value;
    }
    return parts.join(QLatin1Char('&'));
}

QString makeXml(const QStringList &params)
{
    QString xml = QStringLiteral("<xml> ");
    for (const QString &entry : params) {
        const auto [name, value] = splitEntry(entry);
        QString cdata = value;
        cdata.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
        xml += QLatin1Char('<') + name + QLatin1String("><![CDATA[") + cdata
             + QLatin1String("]]></") + name + QLatin1Char('>');
    }
    return xml + QLatin1String("</xml>");
}

void writeTmpFile(const QString &fileName, const QString &text)
{
    if (!isPlainFileName(fileName))
        return;
    const QString dir = apppaths::tmpDir();
    if (!privatefolder::make(dir))
        return;
    const QString path = dir + fileName;
    // A link under that name would carry the write out of tmp: the copy replaces the
    // link itself (the save file below would follow it).
    if (QFileInfo(path).isSymLink() && !QFile::remove(path))
        return;
    // Written beside the old copy and renamed over it, so a failure leaves no half file.
    durablefile::replace(path, QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8(), nullptr,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace payrequest
