#include "platform/data/settingsfile.h"

#include "platform/data/regularfile.h"

#include <QStringDecoder>
#include <algorithm>

namespace settingsfile {

namespace {

// A settings file is a few lines; anything far larger is not one.
constexpr qint64 kMaxBytes = 64 * 1024;

Fault fileFault(const QString &rule)
{
    Fault f;
    f.rule = rule;
    return f;
}

Fault lineFault(int line, const QString &text, const QString &key, const QString &rule)
{
    Fault f;
    f.line = line;
    f.text = text;
    f.key = key;
    f.rule = rule;
    return f;
}

// Only the bytes of one line that are not a comment need to be text: a comment is skipped
// before it is decoded, so a note in another encoding does not refuse the file.
bool decodeUtf8(const QByteArray &raw, QString *out)
{
    if (raw.contains('\0'))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *out = utf8.decode(raw);
    return !utf8.hasError();
}

// Where a line's first word ends.
qsizetype firstWordEnd(const QString &line)
{
    for (qsizetype i = 0; i < line.size(); ++i)
        if (line.at(i) == QLatin1Char('=') || line.at(i) == QLatin1Char(':') || line.at(i).isSpace())
            return i;
    return line.size();
}

// Edits between two words: letters added, dropped or changed, and neighbours swapped
// (optimal string alignment).
int editDistance(const QString &a, const QString &b)
{
    QList<QList<int>> d(a.size() + 1, QList<int>(b.size() + 1));
    for (qsizetype i = 0; i <= a.size(); ++i)
        d[i][0] = int(i);
    for (qsizetype j = 0; j <= b.size(); ++j)
        d[0][j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i)
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int change = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a.at(i - 1) == b.at(j - 2) && a.at(i - 2) == b.at(j - 1))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

} // namespace

bool namesSecret(const QString &line)
{
    QString letters;
    for (const QChar c : line.left(firstWordEnd(line)))
        if (c.isLetter())
            letters += c.toLower();
    if (letters.isEmpty())
        return false;
    for (const char *part : {"pass", "pw"})
        if (letters.contains(QLatin1String(part)))
            return true;
    if (letters.contains(QStringLiteral("密码")) || letters.contains(QStringLiteral("口令")))
        return true;
    // Longer than either by three letters cannot be two edits away.
    return letters.size() <= 10 && (editDistance(letters, QStringLiteral("password")) <= 2 ||
                                    editDistance(letters, QStringLiteral("passwd")) <= 2);
}

QString secretShown(const QString &line)
{
    if (!namesSecret(line))
        return line;
    // A line that is one word may be a password written straight after its name.
    const qsizetype end = firstWordEnd(line);
    return end < line.size() ? line.left(end + 1) + QStringLiteral("******") : QStringLiteral("******");
}

QString Fault::describe() const
{
    if (line <= 0)
        return rule;
    // A rule may name the key, which is the line up to its "=": one with more than a word
    // before it ("password s3cret=…") is shown the same way as the line.
    QString why = rule;
    if (!key.isEmpty() && namesSecret(key) && firstWordEnd(key) < key.size())
        why.replace(key, secretShown(key));
    return QStringLiteral("第%1行：").arg(line) + secretShown(text) + QStringLiteral("（") + why + QStringLiteral("）");
}

bool Contents::intIn(const QString &key, int lo, int hi, int *out) const
{
    bool ok = false;
    const int v = value(key).toInt(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

Fault Contents::faultAt(const QString &key, const QString &rule) const
{
    const Entry e = entries.value(key);
    return lineFault(e.line, e.text, key, rule);
}

Contents read(const QString &path, const QString &section, const QStringList &keys)
{
    Contents c;
    regularfile::File f(path, kMaxBytes);
    QByteArray bytes = f.readAll();
    switch (f.fault()) {
    case regularfile::Fault::None:
        break;
    case regularfile::Fault::Missing:
    case regularfile::Fault::NotRegular:
        c.fault = fileFault(QStringLiteral("这不是一个文件（设置文件应是文本文件）"));
        return c;
    case regularfile::Fault::TooLarge:
        c.fault = fileFault(QStringLiteral("文件太大，不是设置文件"));
        return c;
    case regularfile::Fault::Unreadable:
        c.fault = fileFault(QStringLiteral("无法读取这个文件，请检查它的读取权限"));
        return c;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    int headerLine = 0;
    const QList<QByteArray> lines = bytes.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        // ASCII white space only: a value keeps every other character it was written with.
        const QByteArray raw = lines[i].trimmed();
        if (raw.isEmpty() || raw.startsWith(';') || raw.startsWith('#'))
            continue;
        QString text;
        if (!decodeUtf8(raw, &text)) {
            c.fault = lineFault(lineNo, QString(), QString(),
                                QStringLiteral("不是 UTF-8 编码的文本，请用文本编辑器存为 UTF-8"));
            return c;
        }
        if (raw.startsWith('[')) {
            const QString name = raw.endsWith(']') ? QString::fromUtf8(raw.mid(1, raw.size() - 2).trimmed()) : QString();
            if (name.compare(section, Qt::CaseInsensitive) != 0) {
                c.fault = lineFault(lineNo, text, QString(), QStringLiteral("节名应写成 ") + header);
                return c;
            }
            if (headerLine > 0) {
                c.fault = lineFault(lineNo, text, QString(),
                                    QStringLiteral("%1 已经写在第%2行，只能写一次").arg(header).arg(headerLine));
                return c;
            }
            headerLine = lineNo;
            continue;
        }
        const int eq = raw.indexOf('=');
        const QString key = eq > 0 ? QString::fromUtf8(raw.left(eq).trimmed()).toLower() : QString();
        if (key.isEmpty()) {
            c.fault = lineFault(lineNo, text, QString(), QStringLiteral("应写成 名称=值"));
            return c;
        }
        if (headerLine == 0) {
            c.fault = lineFault(lineNo, text, key, QStringLiteral("应写在 %1 这一行的下面").arg(header));
            return c;
        }
        if (!keys.contains(key)) {
            c.fault = lineFault(lineNo, text, key,
                                QStringLiteral("没有名称 %1，可以写的名称是 ").arg(key) +
                                    keys.join(QStringLiteral("、")));
            return c;
        }
        if (const auto seen = c.entries.constFind(key); seen != c.entries.constEnd()) {
            c.fault = lineFault(lineNo, text, key,
                                QStringLiteral("%1 已经写在第%2行，只能写一次").arg(key).arg(seen->line));
            return c;
        }
        QByteArray value = raw.mid(eq + 1).trimmed();
        // Quotes keep white space at either end that the trimming would drop.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        c.entries.insert(key, Entry{QString::fromUtf8(value), lineNo, text});
    }
    return c;
}

} // namespace settingsfile
