#include "platform/data/settingsfile.h"

#include "platform/data/regularfile.h"

#include <QRegularExpression>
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

// A name a message may quote though the file does not know it, so the operator sees what
// to correct ("hots", "pwd", "密碼"): one word of letters, digits, "_", "-" or ".". Anything
// else before the "=" may be more than a name ("password s3cret=…") and is not quoted.
bool quotable(const QString &name)
{
    if (name.isEmpty() || name.size() > 40)
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.');
    });
}

// The name of a line as written, trimmed: how a message names it.
QString writtenName(const QString &text)
{
    return text.left(text.indexOf(QLatin1Char('='))).trimmed();
}

// What a message may show of a line whose key is `key` (empty for a line without "="): the
// whole line for a key that holds no secret, unless its value holds a second "=" (another
// setting written on the same line, "user=admin password=…"); the name and "=******" for
// any other key that can be quoted; otherwise nothing. A line without "=" is shown only as
// a key that holds no secret and one word ("host 10.0.0.1").
QString shownLine(const QString &text, const QString &key, const QStringList &shown)
{
    const QString line = text.trimmed();
    if (key.isEmpty()) {
        const QStringList words = line.split(QRegularExpression(QStringLiteral("[\\s:]+")));
        return words.size() == 2 && shown.contains(foldedName(words.first())) ? line : QString();
    }
    const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1);
    if (shown.contains(key) && !value.contains(QLatin1Char('=')))
        return line;
    return quotable(key) ? writtenName(line) + QStringLiteral("=******") : QString();
}

// A section header as a message may show it: "[name]" for a name that can be quoted.
QString shownHeader(const QString &name, const QString &text)
{
    return quotable(name) ? text.trimmed() : QString();
}

} // namespace

QString foldedName(const QString &name)
{
    return name.normalized(QString::NormalizationForm_KC).trimmed().toLower();
}

QString Fault::describe() const
{
    if (line <= 0)
        return rule;
    const QString where = QStringLiteral("第%1行：").arg(line);
    return text.isEmpty() ? where + rule : where + text + QStringLiteral("（") + rule + QStringLiteral("）");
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

Fault Contents::faultAt(const QString &key, const QString &rule, bool valueShown) const
{
    const Entry e = entries.value(key);
    return lineFault(e.line, shownLine(e.text, key, valueShown ? shown : QStringList()), key, rule);
}

Contents read(const QString &path, const QString &section, const QStringList &keys, const QStringList &shown)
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

    c.shown = shown;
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
        // Names and the marks of a header or comment read through any white space or
        // full-width form ("　[ｄａｔａｂａｓｅ]", "；…").
        const QString folded = foldedName(text);
        if (folded.isEmpty() || folded.startsWith(QLatin1Char(';')) || folded.startsWith(QLatin1Char('#')))
            continue;
        if (folded.startsWith(QLatin1Char('['))) {
            const QString name = folded.endsWith(QLatin1Char(']')) ? folded.mid(1, folded.size() - 2).trimmed() : QString();
            if (name != section) {
                c.fault = lineFault(lineNo, shownHeader(name, text), QString(), QStringLiteral("节名应写成 ") + header);
                return c;
            }
            if (headerLine > 0) {
                c.fault = lineFault(lineNo, shownHeader(name, text), QString(),
                                    QStringLiteral("%1 已经写在第%2行，只能写一次").arg(header).arg(headerLine));
                return c;
            }
            headerLine = lineNo;
            continue;
        }
        // Only an ASCII "=" ends the name: a full-width one is part of it, as the name
        // "password＝s3cret" is, and then never quoted.
        const int eq = raw.indexOf('=');
        const QString key = eq > 0 ? foldedName(QString::fromUtf8(raw.left(eq))) : QString();
        if (key.isEmpty()) {
            c.fault = lineFault(lineNo, shownLine(text, QString(), shown), QString(), QStringLiteral("应写成 名称=值"));
            return c;
        }
        const QString shownText = shownLine(text, key, shown);
        if (headerLine == 0) {
            c.fault = lineFault(lineNo, shownText, key, QStringLiteral("应写在 %1 这一行的下面").arg(header));
            return c;
        }
        if (!keys.contains(key)) {
            const QString named = quotable(key) ? QStringLiteral("没有名称 %1").arg(key) : QStringLiteral("这一行的名称不对");
            c.fault = lineFault(lineNo, shownText, key,
                                named + QStringLiteral("，可以写的名称是 ") + keys.join(QStringLiteral("、")));
            return c;
        }
        if (const auto seen = c.entries.constFind(key); seen != c.entries.constEnd()) {
            c.fault = lineFault(lineNo, shownText, key,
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
