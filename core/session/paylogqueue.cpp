#include "core/session/paylogqueue.h"

#include "core/database/apppaths.h"
#include "core/schema/schema.h"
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
// A file of waiting writes is a few hundred bytes a charge; anything near this is no file
// of ours.
constexpr qint64 kMaxFileBytes = 16 << 20;
constexpr int kFormat = 1;

// The columns a mark as paid sets; the last four keep the row's value when empty.
const QStringList kPaidColumns{QStringLiteral("service"),        QStringLiteral("err_code"),
                               QStringLiteral("err_msg"),        QStringLiteral("trade_type"),
                               QStringLiteral("transaction_id"), QStringLiteral("out_transaction_id"),
                               QStringLiteral("time_end")};

QList<Entry> g_waiting;
QSet<QString> g_read;                  // books whose file this run has read
QHash<QString, QByteArray> g_onDisk;   // books -> what their file holds (empty: no file)
QHash<QString, QString> g_saveProblem; // books -> why their file could not be written
QHash<QString, QString> g_untold;      // books -> a damaged file put aside, not yet told
QSet<QString> g_blocked;               // books whose damaged file could not be put aside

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

QByteArray serialise(const QString &books)
{
    QJsonArray list;
    for (const Entry &e : std::as_const(g_waiting))
        if (e.books == books)
            list.append(toJson(e));
    if (list.isEmpty())
        return QByteArray();
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), kFormat},
                                     {QStringLiteral("books"), books},
                                     {QStringLiteral("waiting"), list}})
        .toJson(QJsonDocument::Indented);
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

// The entries of a file as this program writes them; false for anything else.
bool parse(const QByteArray &bytes, const QString &books, QList<Entry> *entries)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject top = doc.object();
    if (top.value(QStringLiteral("format")).toInt() != kFormat || top.value(QStringLiteral("books")).toString() != books ||
        !top.value(QStringLiteral("waiting")).isArray())
        return false;
    for (const QJsonValue &v : top.value(QStringLiteral("waiting")).toArray()) {
        const QJsonObject o = v.toObject();
        Entry e;
        e.books = books;
        e.maybeStored = true;
        const QString kind = o.value(QStringLiteral("kind")).toString();
        if (kind == QLatin1String("paid")) {
            e.kind = Entry::Kind::Paid;
            e.orderNo = o.value(QStringLiteral("order")).toString();
            if (e.orderNo.isEmpty() || schema::fitColumn(kLogTable, QStringLiteral("out_trade_no"), e.orderNo) != e.orderNo)
                return false;
        } else if (kind != QLatin1String("row")) {
            return false;
        }
        if (!o.value(QStringLiteral("columns")).isObject() ||
            !readColumns(o.value(QStringLiteral("columns")).toObject(), e.kind, &e.fields))
            return false;
        entries->append(e);
    }
    return true;
}

// Reads the books' file once a run, before anything of those books is written or kept, so
// what it holds goes first. A file that cannot be read as written is put aside, kept whole.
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
    if (file.fault() != regularfile::Fault::None || !parse(bytes, books, &entries)) {
        const QString aside = path + QLatin1Char('.') + seams::now().toString(QStringLiteral("yyyyMMddhhmmss")) +
                              QStringLiteral(".bad");
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0) {
            durablefile::syncFolder(info.absolutePath());
            g_untold.insert(books, QStringLiteral("付款日志的待写文件 %1 已损坏，无法读取，其中的收款记录没有写入付款日志。"
                                                  "该文件已改名为 %2 保留，请按其中的单号在付款日志中核对。")
                                       .arg(native(path), native(aside)));
        } else {
            // Left where it is, and nothing replaces it.
            g_blocked.insert(books);
            g_saveProblem.insert(books, QStringLiteral("付款日志的待写文件 %1 已损坏，无法读取，也无法改名保留（%2）。")
                                            .arg(native(path), errnoText(errno)));
        }
        return;
    }
    g_waiting += entries;
    g_onDisk.insert(books, serialise(books));
}

// Brings the books' file in line with what waits for them: replaced, or removed once
// nothing waits. A file found damaged and left in place is not replaced.
void save(const QString &books)
{
    const QByteArray bytes = serialise(books);
    if (g_onDisk.value(books) == bytes && !g_saveProblem.contains(books))
        return;
    if (!isPlainName(books)) {
        if (!bytes.isEmpty())
            g_saveProblem.insert(books, QStringLiteral("没有打开帐套，付款记录只保存在内存中。"));
        return;
    }
    if (g_blocked.contains(books))
        return;
    const QString path = filePath(books);
    QString why;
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
        g_saveProblem.insert(books, QStringLiteral("付款日志的待写文件 %1 无法写入：%2").arg(native(path), why));
    }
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

} // namespace

QString filePath(const QString &books) { return apppaths::dataDir() + books + kSuffix; }

Result writeWaiting()
{
    const QString books = curDbName;
    readFile(books);
    Result r;
    qsizetype i = 0;
    try {
        while (i < g_waiting.size()) {
            const Entry &e = g_waiting.at(i);
            if (e.books != books) {
                ++i;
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
    QStringList problems;
    if (const QString told = g_untold.take(books); !told.isEmpty())
        problems << told;
    if (!r.stored && g_saveProblem.contains(books))
        problems << g_saveProblem.value(books);
    r.fileProblem = problems.join(QStringLiteral("\r\n"));
    return r;
}

Result keep(Entry entry)
{
    const QString books = entry.books;
    readFile(books);
    g_waiting.append(std::move(entry));
    Result r = writeWaiting();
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
        for (const Entry &e : std::as_const(g_waiting)) {
            if (e.books != b)
                continue;
            if (e.kind == Entry::Kind::Paid) {
                text += QStringLiteral("\r\n单号 %1：付款查询已确认付款成功，付款日志中仍显示“需要查询”").arg(e.orderNo);
                continue;
            }
            text += QStringLiteral("\r\n单号 %1，金额 %2 元，时间 %3")
                        .arg(fieldText(e.fields, "out_trade_no"),
                             yuanText(fieldValue(e.fields, QStringLiteral("total_fee")).toLongLong()),
                             fieldText(e.fields, "wx_time"));
            if (fieldText(e.fields, "err_msg") == kQueryNeeded)
                text += QStringLiteral("（需要查询）");
        }
        if (const QString problem = g_saveProblem.value(b); !problem.isEmpty())
            text += QStringLiteral("\r\n") + problem +
                    QStringLiteral("\r\n退出后这些记录不会保留，请记下以上单号、金额和时间，以便补记和核对。");
        else
            text += QStringLiteral("\r\n这些记录保存在 %1 中，下次登录该帐套时自动写入付款日志，不会重复。")
                        .arg(native(filePath(b)));
    }
    return text;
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
