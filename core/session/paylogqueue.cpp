#include "core/session/paylogqueue.h"

#include "core/database/apppaths.h"
#include "core/schema/schema.h"
#include "core/session/password.h"
#include "core/session/session.h"
#include "platform/data/durablefile.h"
#include "platform/data/regularfile.h"
#include "platform/system/privatefolder.h"
#include "platform/system/seams.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace paylogqueue {

namespace {

const QString kLogTable = QStringLiteral("jxc_wxfk");
const QString kQueryNeeded = QStringLiteral("需要查询");
const QString kSuffix = QStringLiteral(".wxfk");
// The key of the check value each waiting entry carries: a file of its own beside the
// waiting files, so that a hand edit of an entry cannot make its check value fit.
const QString kKeyFile = QStringLiteral("wxfk.key");
// A file of waiting writes is a few hundred bytes a charge; anything near this is no file
// of ours.
constexpr qint64 kMaxFileBytes = 16 << 20;
// 3: the entries numbered in their order ("seq"), their number ("count") and one check
// value over the whole list ("check", HMAC-SHA256 under the key file's key), so that an
// entry taken out, repeated or moved (a mark as paid before its charge) shows.
constexpr int kFormat = 3;
// 2, as the program wrote it before: a check value on each entry, none on the list. Read
// with those checks, so that nothing a run of that version kept is lost, and written as 3
// at the next save.
constexpr int kFormatPerEntry = 2;

// The columns a mark as paid sets; the last four keep the row's value when empty.
const QStringList kPaidColumns{QStringLiteral("service"),        QStringLiteral("err_code"),
                               QStringLiteral("err_msg"),        QStringLiteral("trade_type"),
                               QStringLiteral("transaction_id"), QStringLiteral("out_transaction_id"),
                               QStringLiteral("time_end")};

QList<Entry> g_waiting;
QSet<QString> g_read;                  // books whose file this run has read
QHash<QString, QByteArray> g_onDisk;   // books -> what their file holds (empty: no file)
QHash<QString, QString> g_saveProblem; // books -> why their file could not be written
QHash<QString, QStringList> g_untold;  // books -> files and entries put aside, not yet told
QSet<QString> g_blocked;               // books whose damaged file could not be put aside
QByteArray g_key;                      // the check values' key, once read or made this run

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

QVariant fieldValue(const db::Fields &fields, const QString &name)
{
    for (const auto &[column, value] : fields)
        if (column == name)
            return value;
    return QVariant();
}

QString fieldText(const db::Fields &fields, const char *name)
{
    return fieldValue(fields, QLatin1String(name)).toString();
}

// A books name that is one plain file name: the file beside it cannot land elsewhere.
bool isPlainName(const QString &books)
{
    return !books.isEmpty() && QFileInfo(books).fileName() == books && books != QLatin1String(".") &&
           books != QLatin1String("..") && !books.contains(QLatin1Char('\\'));
}

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Replaces the file with the bytes, whole or not at all: written under a temporary name
// with the owner's mode only, every byte checked and on the disk, then renamed over it and
// the folder synced. Empty when done, else why not.
QString writeWhole(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!privatefolder::make(folder))
        return QStringLiteral("无法建立文件夹 ") + native(folder);
    const QByteArray temp = QFile::encodeName(path + QStringLiteral(".new"));
    ::unlink(temp.constData());
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errnoText(errno);
    int err = 0;
    for (qsizetype at = 0; at < bytes.size() && err == 0;) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno != EINTR)
            err = errno;
        else if (n > 0)
            at += n;
    }
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temp.constData());
        return durablefile::isDiskFull(err) ? durablefile::diskFullText() : errnoText(err);
    }
    if (!durablefile::syncFolder(folder))
        return errnoText(errno);
    return QString();
}

QString keyPath() { return apppaths::dataDir() + kKeyFile; }

// Whether the key file is not there at all (rather than there but not as written).
bool keyMissing() { return regularfile::File(keyPath(), 1024).fault() == regularfile::Fault::Missing; }

// The check values' key: read from its file, or, with `make`, made anew when the file is
// not there or not as written (a waiting file checked with a key that is gone can no
// longer be read as ours: it is put aside whole when read). Empty, with why, when there is
// none.
QByteArray key(bool make, QString *why = nullptr)
{
    if (!g_key.isEmpty())
        return g_key;
    {
        regularfile::File file(keyPath(), 1024);
        const QByteArray hex = file.fault() == regularfile::Fault::None ? file.readAll().trimmed() : QByteArray();
        const QByteArray bytes = QByteArray::fromHex(hex);
        if (file.fault() == regularfile::Fault::None && bytes.size() == 32 && bytes.toHex() == hex.toLower())
            return g_key = bytes;
    }
    if (!make)
        return QByteArray();
    QByteArray fresh(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(fresh.data()), fresh.size() / 4);
    if (const QString problem = writeWhole(keyPath(), fresh.toHex() + '\n'); !problem.isEmpty()) {
        if (why)
            *why = problem;
        return QByteArray();
    }
    return g_key = fresh;
}

QJsonObject toJson(const Entry &e)
{
    QJsonObject columns;
    for (const auto &[name, value] : e.fields)
        columns.insert(name, value.typeId() == QMetaType::QString || value.isNull() ? QJsonValue(value.toString())
                                                                                     : QJsonValue(value.toLongLong()));
    QJsonObject o{{QStringLiteral("kind"), e.kind == Entry::Kind::Row ? QStringLiteral("row") : QStringLiteral("paid")},
                  {QStringLiteral("columns"), columns}};
    if (e.kind == Entry::Kind::Paid)
        o.insert(QStringLiteral("order"), e.orderNo);
    return o;
}

// A check value of a file of the earlier format: over one entry's books and what it holds.
QString entryCheck(const Entry &e, const QByteArray &key)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    mac.addData(e.books.toUtf8() + '\n');
    mac.addData(QJsonDocument(toJson(e)).toJson(QJsonDocument::Compact));
    return QString::fromLatin1(mac.result().toHex());
}

// The list's check value: over the books, the number of entries and each entry with its
// number, in their order, as this program writes them. A list changed by hand (an entry
// edited, taken out, repeated or moved), or moved into another set's file, no longer fits.
QString listCheck(const QString &books, const QJsonArray &numbered, const QByteArray &key)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    mac.addData(books.toUtf8() + '\n');
    mac.addData(QByteArray::number(numbered.size()) + '\n');
    for (const QJsonValue &o : numbered)
        mac.addData(QJsonDocument(o.toObject()).toJson(QJsonDocument::Compact) + '\n');
    return QString::fromLatin1(mac.result().toHex());
}

QJsonObject numbered(const Entry &e, qsizetype seq)
{
    QJsonObject o = toJson(e);
    o.insert(QStringLiteral("seq"), qint64(seq));
    return o;
}

// What waits for the books, as their file holds it (the key read or made already).
QByteArray serialise(const QString &books, const QList<Entry> &entries)
{
    QJsonArray list;
    for (const Entry &e : entries)
        if (e.books == books)
            list.append(numbered(e, list.size() + 1));
    if (list.isEmpty())
        return QByteArray();
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), kFormat},
                                     {QStringLiteral("books"), books},
                                     {QStringLiteral("count"), qint64(list.size())},
                                     {QStringLiteral("waiting"), list},
                                     {QStringLiteral("check"), listCheck(books, list, g_key)}})
        .toJson(QJsonDocument::Indented);
}

QByteArray serialise(const QString &books) { return serialise(books, g_waiting); }

bool waitsFor(const QString &books)
{
    return std::any_of(g_waiting.cbegin(), g_waiting.cend(), [&](const Entry &e) { return e.books == books; });
}

// A column the file names must be one of the log's (its name goes into the statement),
// its value text within the column's length, or the whole number total_fee.
bool readColumns(const QJsonObject &columns, Entry::Kind kind, db::Fields *fields)
{
    const schema::Table *table = schema::findTable(kLogTable);
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        const QString name = it.key();
        const schema::Column *column = table ? table->column(name) : nullptr;
        if (!column || (kind == Entry::Kind::Paid && !kPaidColumns.contains(name)))
            return false;
        if (column->type == schema::Type::Amount) {
            const double v = it.value().toDouble(-1);
            if (!it.value().isDouble() || v < 0 || v > 1e15 || v != double(qint64(v)))
                return false;
            fields->append({name, qint64(v)});
        } else {
            if (!it.value().isString())
                return false;
            const QString text = it.value().toString();
            if (schema::fitColumn(kLogTable, name, text) != text)
                return false;
            fields->append({name, text});
        }
    }
    return !fields->isEmpty();
}

// How a waiting file read.
enum class Reading {
    Whole,     // as this program writes it, its check values fit
    Earlier,   // the same, in the earlier format: to be written anew
    Damaged,   // not as written, or a check value does not fit: changed outside the program
    NoKey,     // as written, but the key that checks it is not there (or not as written)
};

// The entries of a file as this program writes them (this format or the earlier one), with
// their check values under the key.
Reading parse(const QByteArray &bytes, const QString &books, const QByteArray &key, QList<Entry> *entries)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return Reading::Damaged;
    const QJsonObject top = doc.object();
    const int format = top.value(QStringLiteral("format")).toInt();
    if ((format != kFormat && format != kFormatPerEntry) || top.value(QStringLiteral("books")).toString() != books ||
        !top.value(QStringLiteral("waiting")).isArray())
        return Reading::Damaged;
    const QJsonArray list = top.value(QStringLiteral("waiting")).toArray();
    // The list's own marks first: its count, and each entry's number in its place.
    if (format == kFormat && (top.value(QStringLiteral("count")).toInteger(-1) != list.size() ||
                              !top.value(QStringLiteral("check")).isString()))
        return Reading::Damaged;
    QList<Entry> read;
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        Entry e;
        e.books = books;
        e.maybeStored = true;
        const QString kind = o.value(QStringLiteral("kind")).toString();
        if (kind == QLatin1String("paid")) {
            e.kind = Entry::Kind::Paid;
            e.orderNo = o.value(QStringLiteral("order")).toString();
            if (e.orderNo.isEmpty() || schema::fitColumn(kLogTable, QStringLiteral("out_trade_no"), e.orderNo) != e.orderNo)
                return Reading::Damaged;
        } else if (kind != QLatin1String("row")) {
            return Reading::Damaged;
        }
        if (!o.value(QStringLiteral("columns")).isObject() ||
            !readColumns(o.value(QStringLiteral("columns")).toObject(), e.kind, &e.fields))
            return Reading::Damaged;
        if (format == kFormat ? o.value(QStringLiteral("seq")).toInteger(-1) != read.size() + 1
                              : !o.value(QStringLiteral("check")).isString())
            return Reading::Damaged;
        read.append(e);
    }
    // A file that looks whole is told apart from a changed one only by its check values:
    // without the key, that is what the operator is told.
    if (key.isEmpty())
        return Reading::NoKey;
    if (format == kFormat) {
        // The list as this program would write what was read: every value, every number
        // and the order, under one check value.
        QJsonArray again;
        for (const Entry &e : std::as_const(read))
            again.append(numbered(e, again.size() + 1));
        if (!password::sameBytes(top.value(QStringLiteral("check")).toString().toLatin1(),
                                 listCheck(books, again, key).toLatin1()))
            return Reading::Damaged;
    } else {
        for (qsizetype i = 0; i < read.size(); ++i)
            if (!password::sameBytes(list.at(i).toObject().value(QStringLiteral("check")).toString().toLatin1(),
                                     entryCheck(read.at(i), key).toLatin1()))
                return Reading::Damaged;
    }
    *entries = read;
    return format == kFormat ? Reading::Whole : Reading::Earlier;
}

// A free name beside the waiting file for something put aside: <name>.<yyyyMMddhhmmss>.bad,
// with -2, -3 ... when one of that second is there already.
QString asideName(const QString &path)
{
    const QString stem = path + QLatin1Char('.') + seams::now().toString(QStringLiteral("yyyyMMddhhmmss"));
    for (int n = 1;; ++n) {
        const QString name = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".bad");
        const QFileInfo info(name);
        if (!info.exists() && !info.isSymLink())
            return name;
    }
}

// Renames the file to a free aside name, never over another file; the name, or empty with
// errno set.
QString moveAside(const QString &path)
{
    for (;;) {
        const QString aside = asideName(path);
        if (::renameat2(AT_FDCWD, QFile::encodeName(path).constData(), AT_FDCWD, QFile::encodeName(aside).constData(),
                        RENAME_NOREPLACE) == 0) {
            durablefile::syncFolderOf(path);
            return aside;
        }
        if (errno != EEXIST)
            return QString();
    }
}

// Reads the books' file once a run, before anything of those books is written or kept, so
// what it holds goes first. A file that cannot be read as written, or was changed outside
// the program, is put aside, kept whole.
void readFile(const QString &books)
{
    if (g_read.contains(books) || !isPlainName(books))
        return;
    g_read.insert(books);
    const QString path = filePath(books);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    QList<Entry> entries;
    regularfile::File file(path, kMaxFileBytes);
    const QByteArray bytes = file.fault() == regularfile::Fault::None ? file.readAll() : QByteArray();
    if (file.fault() == regularfile::Fault::Missing)
        return;
    const Reading reading =
        file.fault() == regularfile::Fault::None ? parse(bytes, books, key(false), &entries) : Reading::Damaged;
    if (reading == Reading::Damaged || reading == Reading::NoKey) {
        // What is wrong with it: the file, or the key that would tell.
        const QString state =
            reading == Reading::Damaged
                ? QStringLiteral("已损坏或在本系统之外被改动过")
                : QStringLiteral("无法核对：校验密钥文件 %1 %2，无法确认其中的记录没有被改动过")
                      .arg(native(keyPath()), keyMissing() ? QStringLiteral("不存在") : QStringLiteral("无法读取或已损坏"));
        if (const QString aside = moveAside(path); !aside.isEmpty()) {
            g_untold[books] << QStringLiteral("付款日志的待写文件 %1 %2，其中的收款记录没有写入付款日志。该文件已改名为 %3 "
                                              "保留，请按其中的单号在付款日志中核对。")
                                   .arg(native(path), state, native(aside));
        } else {
            // Left where it is, and nothing replaces it.
            g_blocked.insert(books);
            g_saveProblem.insert(books, QStringLiteral("付款日志的待写文件%1，也无法改名保留（%2），新的收款记录无法保存到"
                                                       "文件中。")
                                            .arg(state, errnoText(errno)));
        }
        return;
    }
    g_waiting += entries;
    // A file of the earlier format is written anew, in this one, at the next save.
    g_onDisk.insert(books, reading == Reading::Whole ? serialise(books) : bytes);
}

// Brings the books' file in line with what waits for them: replaced, or removed once
// nothing waits. A file found damaged and left in place is not replaced.
void save(const QString &books)
{
    if (!isPlainName(books)) {
        if (waitsFor(books))
            g_saveProblem.insert(books, QStringLiteral("没有打开帐套，付款记录只保存在内存中。"));
        return;
    }
    if (g_blocked.contains(books))
        return;
    QString why;
    if (waitsFor(books) && key(true, &why).isEmpty()) {
        g_saveProblem.insert(books, QStringLiteral("付款日志的待写文件无法写入：") + why);
        return;
    }
    const QByteArray bytes = serialise(books);
    if (g_onDisk.value(books) == bytes && !g_saveProblem.contains(books))
        return;
    const QString path = filePath(books);
    if (bytes.isEmpty()) {
        if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
            why = errnoText(errno);
        else
            durablefile::syncFolder(QFileInfo(path).absolutePath());
    } else {
        why = writeWhole(path, bytes);
    }
    if (why.isEmpty()) {
        g_onDisk.insert(books, bytes);
        g_saveProblem.remove(books);
    } else {
        g_saveProblem.insert(books, QStringLiteral("付款日志的待写文件无法写入：") + why);
    }
}

// Whether every text of the entry can stand in the log as it is: no NUL (the server
// refuses it, and a reader of the log would cut the text there), no other control
// character but tab and line breaks, no half of a surrogate pair. Neither backend may
// take what the other refuses, so an entry is judged before it is tried.
bool holdable(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0x7f)
            return false;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode()))
            ++i;
        else if (QChar::isSurrogate(c))
            return false;
    }
    return true;
}

bool holdable(const Entry &e)
{
    return holdable(e.orderNo) && std::all_of(e.fields.cbegin(), e.fields.cend(), [](const auto &field) {
               return field.second.typeId() != QMetaType::QString || holdable(field.second.toString());
           });
}

QString orderOf(const Entry &e)
{
    return e.kind == Entry::Kind::Paid ? e.orderNo : fieldValue(e.fields, QStringLiteral("out_trade_no")).toString();
}

// Whether the log already holds the write (see the header).
bool alreadyStored(const Entry &e)
{
    const QString txn = fieldText(e.fields, "transaction_id");
    if (e.kind == Entry::Kind::Paid)
        return !txn.isEmpty() &&
               !db::getSqlValue(QStringLiteral("select max(id) from jxc_wxfk where out_trade_no=? and transaction_id=? "
                                               "and coalesce(err_msg,'')<>?"),
                                {e.orderNo, txn, kQueryNeeded})
                    .isEmpty();
    const QString order = fieldText(e.fields, "out_trade_no");
    if (!txn.isEmpty())
        return !db::getSqlValue(QStringLiteral("select max(id) from jxc_wxfk where out_trade_no=? and transaction_id=?"),
                                {order, txn})
                    .isEmpty();
    return !db::getSqlValue(QStringLiteral("select max(id) from jxc_wxfk where out_trade_no=? and wx_time=? and "
                                           "auth_code=? and mch_create_ip=?"),
                            {order, fieldText(e.fields, "wx_time"), fieldText(e.fields, "auth_code"),
                             fieldText(e.fields, "mch_create_ip")})
                .isEmpty();
}

QString yuanText(qint64 fen)
{
    return QStringLiteral("%1%2.%3")
        .arg(fen < 0 ? QStringLiteral("-") : QString())
        .arg(qAbs(fen) / 100)
        .arg(qAbs(fen) % 100, 2, 10, QLatin1Char('0'));
}

// One line about the entry for the operator: the order, its amount and time.
QString describe(const Entry &e)
{
    if (e.kind == Entry::Kind::Paid)
        return QStringLiteral("单号 %1：付款查询已确认付款成功，付款日志中仍显示“需要查询”").arg(e.orderNo);
    QString line = QStringLiteral("单号 %1，金额 %2 元，时间 %3")
                       .arg(fieldText(e.fields, "out_trade_no"),
                            yuanText(fieldValue(e.fields, QStringLiteral("total_fee")).toLongLong()),
                            fieldText(e.fields, "wx_time"));
    if (fieldText(e.fields, "err_msg") == kQueryNeeded)
        line += QStringLiteral("（需要查询）");
    return line;
}

// Puts an entry the log cannot hold into a file of its own beside the waiting file, named
// as a damaged file is put aside, and keeps what the operator must be told. False when the
// file cannot be written: the entry then keeps waiting in its place.
bool putAside(const Entry &e)
{
    if (!isPlainName(e.books))
        return false;
    const QString path = filePath(e.books);
    const QString aside = asideName(path);
    QString why;
    if (key(true, &why).isEmpty() || !(why = writeWhole(aside, serialise(e.books, {e}))).isEmpty()) {
        // Tried again at each chance (the same call may try twice): told once.
        const QString told = QStringLiteral("以下收款记录含有付款日志不能保存的字符，不会写入付款日志，也无法另存（%1），"
                                            "本系统会在下次收款、付款查询或登录本帐套时再另存：\r\n")
                                 .arg(why) +
                             describe(e);
        if (!g_untold[e.books].contains(told))
            g_untold[e.books] << told;
        return false;
    }
    g_untold[e.books] << QStringLiteral("以下收款记录含有付款日志不能保存的字符（如空字符或控制字符），没有写入付款日志，"
                                        "已另存为 %1，请核对后在付款日志中补记：\r\n")
                             .arg(native(aside)) +
                             describe(e);
    return true;
}

} // namespace

QString filePath(const QString &books) { return apppaths::dataDir() + books + kSuffix; }

Result writeWaiting()
{
    const QString books = curDbName;
    readFile(books);
    Result r;
    // Orders with an entry that could be neither written nor put aside: what follows of
    // them waits behind it (a mark as paid needs its row first).
    QSet<QString> held;
    // Orders whose row was put aside: a later mark of them goes with it.
    QSet<QString> asideOrders;
    qsizetype i = 0;
    try {
        while (i < g_waiting.size()) {
            const Entry &e = g_waiting.at(i);
            if (e.books != books || held.contains(orderOf(e))) {
                ++i;
                continue;
            }
            // An entry the log refuses for what it holds would stop every later one: it is
            // put aside and told, and the rest go on.
            if (!holdable(e) || asideOrders.contains(orderOf(e))) {
                if (putAside(e)) {
                    asideOrders.insert(orderOf(e));
                    g_waiting.removeAt(i);
                } else {
                    held.insert(orderOf(e));
                    r.stored = false;
                    r.reason = QStringLiteral("付款记录含有付款日志不能保存的字符。");
                    ++i;
                }
                continue;
            }
            if (!e.maybeStored || !alreadyStored(e)) {
                if (e.kind == Entry::Kind::Paid)
                    markPaid(e.fields, e.orderNo);
                else
                    db::insertRow(kLogTable, e.fields);
            }
            g_waiting.removeAt(i);
        }
    } catch (const DbError &e) {
        r.stored = false;
        r.unsure = e.cause() == DbError::Cause::Unsure;
        r.reason = e.message();
        if (r.unsure)
            g_waiting[i].maybeStored = true;
    }
    save(books);
    QStringList problems = g_untold.take(books);
    if (!r.stored && g_saveProblem.contains(books))
        problems << g_saveProblem.value(books);
    r.fileProblem = problems.join(QStringLiteral("\r\n"));
    return r;
}

Result keep(Entry entry)
{
    const QString books = entry.books;
    readFile(books);
    // One the log cannot hold is put aside at once and told with this outcome; only when
    // that fails does it wait (and wait again at each chance) in its place.
    const bool unholdable = !holdable(entry);
    if (!unholdable || !putAside(entry)) {
        g_waiting.append(std::move(entry));
        // On the disk before the log is tried: a run that ends while the insert waits for
        // the server (the program ended, the power gone) finds the charge in the file at
        // the next start and writes it then, once. It leaves the file only once the log
        // holds it.
        save(books);
    }
    Result r = writeWaiting();
    r.unholdable = unholdable;
    // Kept for a set that is not open: it waits on disk for that set.
    if (books != curDbName) {
        save(books);
        r.stored = false;
        if (const QString problem = g_saveProblem.value(books); !problem.isEmpty())
            r.fileProblem += (r.fileProblem.isEmpty() ? QString() : QStringLiteral("\r\n")) + problem;
    }
    return r;
}

int waitingCount()
{
    readFile(curDbName);
    return int(g_waiting.size());
}

QString waitingText()
{
    readFile(curDbName);
    if (g_waiting.isEmpty())
        return QString();
    QStringList books;
    for (const Entry &e : std::as_const(g_waiting))
        if (!books.contains(e.books))
            books << e.books;
    QString text = QStringLiteral("以下收款记录还没有写入付款日志：");
    for (const QString &b : std::as_const(books)) {
        text += QStringLiteral("\r\n");
        for (const Entry &e : std::as_const(g_waiting))
            if (e.books == b)
                text += QStringLiteral("\r\n") + describe(e);
        if (const QString problem = g_saveProblem.value(b); !problem.isEmpty())
            text += QStringLiteral("\r\n") + problem +
                    QStringLiteral("\r\n退出后这些记录不会保留，请记下以上单号、金额和时间，以便补记和核对。");
        else
            text += QStringLiteral("\r\n这些记录已保存在本机，不会丢失；下次收款、付款查询或登录该帐套时会自动写入付款日志，"
                                   "不会重复。");
    }
    return text;
}

QString waitingDetails()
{
    QStringList books;
    for (const Entry &e : std::as_const(g_waiting))
        if (!books.contains(e.books) && isPlainName(e.books))
            books << e.books;
    QStringList lines;
    for (const QString &b : std::as_const(books))
        lines << QStringLiteral("付款日志的待写文件：") + native(filePath(b));
    return lines.join(QStringLiteral("\n"));
}

void forget(const QString &books)
{
    g_waiting.removeIf([&](const Entry &e) { return e.books == books; });
    g_read.insert(books);
    g_untold.remove(books);
    g_saveProblem.remove(books);
    g_blocked.remove(books);
    g_onDisk.remove(books);
    if (isPlainName(books) && ::unlink(QFile::encodeName(filePath(books)).constData()) == 0)
        durablefile::syncFolder(apppaths::dataDir());
}

void resetRun()
{
    g_waiting.clear();
    g_read.clear();
    g_onDisk.clear();
    g_saveProblem.clear();
    g_untold.clear();
    g_blocked.clear();
    g_key.clear();
}

bool markPaid(const db::Fields &paid, const QString &orderNo)
{
    const QString id = db::getSqlValue(
        QStringLiteral("select max(id) from jxc_wxfk where out_trade_no=? and err_msg=?"), {orderNo, kQueryNeeded});
    if (id.isEmpty())
        return false;
    // Values the reply leaves out stay as the charge logged them.
    auto keep = [&](const char *name) {
        const QString v = fieldText(paid, name);
        return v.isEmpty() ? QVariant() : QVariant(v);
    };
    db::runSql(QStringLiteral("update jxc_wxfk set service=?,err_code=?,err_msg=?,"
                              "trade_type=coalesce(?,trade_type),transaction_id=coalesce(?,transaction_id),"
                              "out_transaction_id=coalesce(?,out_transaction_id),time_end=coalesce(?,time_end) "
                              "where id=?"),
               {fieldText(paid, "service"), fieldText(paid, "err_code"), fieldText(paid, "err_msg"),
                keep("trade_type"), keep("transaction_id"), keep("out_transaction_id"), keep("time_end"),
                id.toLongLong()});
    return true;
}

} // namespace paylogqueue
