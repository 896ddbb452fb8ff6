#include "trading/wxpay.h"

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/schema/schema.h"
#include "core/session/paylogqueue.h"
#include "core/session/payrequest.h"
#include "core/session/session.h"
#include "platform/data/displayformat.h"
#include "platform/data/settingsfile.h"
#include "platform/system/httpsclient.h"
#include "platform/system/seams.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace wxpay {

QString wxNeedQuery;

namespace {

std::optional<GatewaySettings> g_settings;

const QString kLogTable = QStringLiteral("jxc_wxfk");
const QString kQueryNeeded = QStringLiteral("需要查询");

// The endpoint for a host as payment.ini writes it; the path is always the same.
QUrl gatewayUrl(const QString &host) { return QUrl(QStringLiteral("https://") + host + QStringLiteral("/pay/gateway")); }

QString paymentIniPath() { return apppaths::dataDir() + QStringLiteral("payment.ini"); }

QString nameOf(const QString &entry) { return entry.section(QLatin1Char('='), 0, 0); }

void addParam(QStringList &params, const char *name, const QString &value)
{
    if (!value.isEmpty())
        params << QLatin1String(name) + QLatin1Char('=') + value;
}

// The text cut to the column's width in the payment log (the database refuses more).
QString fit(const char *column, const QString &text)
{
    return schema::fitColumn(kLogTable, QLatin1String(column), text);
}

QString nowText() { return seams::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

QString checkToken(const QString &value, int maxLength, const QString &what)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]*$"));
    if (value.size() > maxLength || !plain.match(value).hasMatch())
        return what + QStringLiteral("只能由字母、数字、“-”和“_”组成，且不能超过") + QString::number(maxLength) +
               QStringLiteral("位！");
    return QString();
}

db::Fields successFields(const Reply &reply, const LogContext &ctx);
db::Fields queryNeededFields(const Reply &reply, const LogContext &ctx);
paylogqueue::Entry paidEntry(const Reply &reply, const QString &orderNo);
void logOrKeep(paylogqueue::Entry write, Outcome &out, bool paid);
paylogqueue::Entry rowEntry(db::Fields row) { return {paylogqueue::Entry::Kind::Row, std::move(row), QString(), curDbName}; }

Outcome run(Service service, const QStringList &params, const LogContext &ctx)
{
    Outcome out;
    const GatewaySettings &gw = GatewaySettings::current();
    if (!gw.problem.isEmpty()) {
        out.kind = Outcome::Kind::TransportError;
        out.message = gw.problem;
        return out;
    }
    // There is no gateway the shop did not name.
    if (gw.host.isEmpty()) {
        out.kind = Outcome::Kind::Refused;
        out.message = QStringLiteral("未设置收款网关，不能收款。\r\n\r\n请在支付设置文件 ") +
                      QDir::toNativeSeparators(paymentIniPath()) +
                      QStringLiteral(" 中加入以下两行（没有这个文件就新建一个），把“网关主机名”换成收款服务商给出的"
                                     "网关地址，然后再收款：\r\n[gateway]\r\nhost=网关主机名");
        return out;
    }
    // What an earlier answer left for the log goes first: a query finds its row. A file of
    // waiting rows found damaged (or one that cannot be written) is told with the outcome.
    const QString notice = paylogqueue::writeWaiting().fileProblem;
    auto told = [&notice](Outcome &o) -> Outcome & {
        if (!notice.isEmpty() && !o.message.contains(notice))
            o.message += QStringLiteral("\r\n\r\n") + notice;
        return o;
    };
    const QByteArray body = requestBody(params, SysPara.cs_key);
    // The copy of the request beside the program, as the gateway's own tools expect it;
    // the body sent is the same bytes.
    const QString requestFile = ctx.orderNo + QStringLiteral(".xml");
    payrequest::writeTmpFile(requestFile, QString::fromUtf8(body.mid(3)));
    const https::Result r = https::post(gw.endpoint(), body, QByteArrayLiteral("text/xml;charset=UTF-8"),
                                        {gw.connectTimeoutMs, gw.readTimeoutMs});
    QFile::remove(apppaths::tmpDir() + requestFile);

    if (!r.ok) {
        out.kind = Outcome::Kind::TransportError;
        out.message = QStringLiteral("错误提示: ") + r.error;
        out.replyText = QString::fromUtf8(r.body);
        // A charge that went out and got no answer may have gone through: keep it
        // queryable, as a reply asking for a query would.
        if (service == Service::Charge && r.sentUnanswered) {
            wxNeedQuery = QStringLiteral("1");
            out.askQuery = true;
            logOrKeep(rowEntry(queryNeededFields(Reply(), ctx)), out, false);
        }
        return told(out);
    }

    out.replyText = QString::fromUtf8(r.body);
    const QString replyFile =
        QLatin1Char('w') + seams::now().toString(QStringLiteral("yyMMddhhmmss")) + QStringLiteral("xml");
    payrequest::writeTmpFile(replyFile, out.replyText);
    Reply reply;
    QString error;
    const bool parsed = parseReply(out.replyText, &reply, &error);
    QFile::remove(apppaths::tmpDir() + replyFile);
    if (!parsed) {
        out.kind = Outcome::Kind::BadReply;
        out.message = QStringLiteral("支付网关的返回信息不是有效的XML文档，无法读取：") + error;
        return told(out);
    }

    const Decision d = decide(reply, service);
    out.kind = Outcome::Kind::Answered;
    out.message = d.text;
    if (d.askQuery) {
        wxNeedQuery = QStringLiteral("1");
        out.askQuery = true;
    }
    if (d.paid)
        wxNeedQuery.clear();
    if (d.row == Decision::Row::Success)
        logOrKeep(rowEntry(successFields(reply, ctx)), out, true);
    else if (d.row == Decision::Row::QueryNeeded)
        logOrKeep(rowEntry(queryNeededFields(reply, ctx)), out, false);
    if (d.paid)
        logOrKeep(paidEntry(reply, ctx.orderNo), out, true);
    return told(out);
}

} // namespace

QUrl GatewaySettings::endpoint() const { return gatewayUrl(host); }

namespace {

// A label a URL parser reads as a number: decimal digits (with a leading zero it is read
// as octal) or "0x" and hexadecimal digits.
bool isNumericLabel(const QString &label)
{
    static const QRegularExpression number(QStringLiteral("^(?:[0-9]+|0[xX][0-9A-Fa-f]*)$"));
    return number.match(label).hasMatch();
}

// An IPv4 address as it is commonly written: four decimal numbers from 0 to 255, without
// leading zeros, so that every reader takes it for the same address.
bool isPlainIpv4(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^(?:(?:25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9])\\.){3}(?:25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9])$"));
    return form.match(text).hasMatch();
}

const QString kHostHint =
    QStringLiteral("host 应写成 主机名 或 主机名:端口（端口是 1 到 65535 之间的数字）");
const QString kAddressHint =
    QStringLiteral("host 的 IP 地址应写成四段不带前导零的十进制数（如 192.168.1.10），可带 :端口");

// Empty when the value is a host name (letters, digits and "-" in dot-separated labels, as
// DNS has them; a name in other letters is written in its xn-- form), an IPv4 address in
// plain dotted decimal or an IPv6 address in brackets, then optionally ":" and a port;
// else the hint to show. Anything else could make the gateway address point elsewhere
// ("pay.example@other.example", "pay.example#", "pay.example\other", "010.0.0.5" read
// as 8.0.0.5, "0x7f.1" as 127.0.0.1) or be no address at all. Last, the endpoint built
// from the value must name the very host and port written.
QString hostProblem(const QString &value)
{
    static const QRegularExpression form(QStringLiteral("^(?:\\[([0-9A-Fa-f:.]+)\\]|([A-Za-z0-9.-]+))(?::([0-9]{1,5}))?$"));
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    const QRegularExpressionMatch m = form.match(value);
    if (!m.hasMatch())
        return kHostHint;
    int port = -1;
    if (m.hasCaptured(3)) {
        port = m.captured(3).toInt();
        if (port < 1 || port > 65535)
            return kHostHint;
    }
    QString expected;   // the host as the endpoint must name it
    if (m.hasCaptured(1)) {
        const QString address = m.captured(1);
        // An IPv4 tail ("::ffff:10.0.0.5") is held to the plain form as well.
        if (address.contains(QLatin1Char('.')) && !isPlainIpv4(address.section(QLatin1Char(':'), -1)))
            return kAddressHint;
        if (QHostAddress(address).protocol() != QAbstractSocket::IPv6Protocol)
            return kHostHint;
        expected = address;
    } else {
        const QString name = m.captured(2);
        if (name.size() > 253)
            return kHostHint;
        const QStringList labels = name.split(QLatin1Char('.'));
        // A name whose last label is a number is read as an IPv4 address by URL parsers,
        // whatever its other labels: it must be one, written plainly.
        if (isNumericLabel(labels.last())) {
            if (!isPlainIpv4(name))
                return kAddressHint;
        } else if (!std::all_of(labels.begin(), labels.end(),
                                [](const QString &l) { return label.match(l).hasMatch(); })) {
            return kHostHint;
        }
        expected = name;
    }
    const QUrl url = gatewayUrl(value);
    // A name in its xn-- form is compared as written: the URL would show it in Unicode.
    const bool sameHost = m.hasCaptured(1) ? QHostAddress(url.host()) == QHostAddress(expected)
                                           : url.host(QUrl::FullyEncoded).compare(expected, Qt::CaseInsensitive) == 0;
    if (!url.isValid() || !sameHost || url.port() != port)
        return kHostHint;
    return QString();
}

// The file as it is now, enough to tell that it changed since it was last read: whether it
// is there, what kind of file it is, and its bytes (a settings file is a few lines).
QByteArray fileState(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return QByteArray();
    QByteArray state = QByteArray::number(info.size()) + ' ' +
                       QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ' ' +
                       QByteArray::number(int(info.isFile())) + QByteArray::number(int(info.isReadable()));
    // Only a plain file is read: opening a pipe would wait for a writer.
    if (info.isFile()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            state += ' ' + QCryptographicHash::hash(f.read(1 << 20), QCryptographicHash::Sha256);
    }
    return state;
}

// The file's state when g_settings was read from it; unset while a test's settings are in force.
std::optional<QByteArray> g_fileState;

} // namespace

GatewaySettings GatewaySettings::load()
{
    GatewaySettings s;
    const QString path = paymentIniPath();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return s;
    // None of its names holds a secret: a message may show their values, and no other's
    // (a merchant's key written into the file is never shown).
    const QStringList keys{QStringLiteral("host"), QStringLiteral("connecttimeout"), QStringLiteral("readtimeout")};
    const settingsfile::Contents ini = settingsfile::read(path, QStringLiteral("gateway"), keys, keys);
    auto refuse = [&](settingsfile::Fault fault) {
        if (s.problem.isEmpty())
            s.problem = QStringLiteral("支付设置文件有误：") + QDir::toNativeSeparators(path) +
                        QStringLiteral("\r\n\r\n") + fault.describe() + QStringLiteral("\r\n\r\n请改正后再收款。");
    };
    if (ini.fault.isValid()) {
        refuse(ini.fault);
        return s;
    }
    if (ini.has(QStringLiteral("host"))) {
        s.host = ini.value(QStringLiteral("host"));
        const QString hint = hostProblem(s.host);
        if (!hint.isEmpty())
            refuse(ini.faultAt(QStringLiteral("host"), hint));
    }
    // Bounded as a lock wait is: a slip of the finger must not keep a charge waiting for hours.
    constexpr int kMaxTimeoutMs = 600000;
    for (auto [key, ms] : {std::pair{QStringLiteral("connecttimeout"), &s.connectTimeoutMs},
                           std::pair{QStringLiteral("readtimeout"), &s.readTimeoutMs}}) {
        if (ini.has(key) && !ini.intIn(key, 1, kMaxTimeoutMs, ms))
            refuse(ini.faultAt(key, key + QStringLiteral(" 应是 1 到 %1 之间的毫秒数").arg(kMaxTimeoutMs)));
    }
    return s;
}

const GatewaySettings &GatewaySettings::current()
{
    // The operator may correct the file while the program runs ("请改正后再收款"): it is
    // read again whenever it is no longer as it was read.
    if (!g_settings || g_fileState) {
        const QByteArray state = fileState(paymentIniPath());
        if (!g_settings || state != *g_fileState) {
            g_settings = load();
            g_fileState = state;
        }
    }
    return *g_settings;
}

void GatewaySettings::setCurrent(const GatewaySettings &s)
{
    g_settings = s;
    g_fileState.reset();
}

void GatewaySettings::reset()
{
    g_settings.reset();
    g_fileState.reset();
}

double roundToFen(double amount) { return displayformat::roundHalfAway(amount, 2); }

qint64 feeFen(double amount) { return qRound64(roundToFen(amount) * 100); }

QString feeText(double amount) { return QString::number(feeFen(amount)); }

QStringList chargeParams(const QString &authCode, const QString &orderNo, double amount)
{
    QStringList p;
    addParam(p, "auth_code", authCode);
    addParam(p, "mch_id", SysPara.cs_mchid);
    addParam(p, "nonce_str", payrequest::makeNonce());
    addParam(p, "body", SysPara.c_jc);
    addParam(p, "out_trade_no", orderNo);
    addParam(p, "total_fee", feeText(amount));
    addParam(p, "service", QStringLiteral("unified.trade.micropay"));
    addParam(p, "mch_create_ip", localIp);
    return p;
}

QStringList queryParams(const QString &orderNo)
{
    QStringList p;
    addParam(p, "mch_id", SysPara.cs_mchid);
    addParam(p, "nonce_str", payrequest::makeNonce());
    addParam(p, "out_trade_no", orderNo);
    addParam(p, "service", QStringLiteral("unified.trade.query"));
    return p;
}

QString signText(const QStringList &params, const QString &key)
{
    QStringList sorted = params;
    // By name, in byte order; a name never holds "=", so this is the order of the names.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return nameOf(a).toUtf8() < nameOf(b).toUtf8();
    });
    if (!key.isEmpty())
        sorted << QStringLiteral("key=") + key;
    return payrequest::joinParams(sorted);
}

QString sign(const QStringList &params, const QString &key)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(signText(params, key).toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QByteArray requestBody(const QStringList &params, const QString &key)
{
    const QStringList list = QStringList(params) << QStringLiteral("sign=") + sign(params, key);
    return QByteArrayLiteral("\xEF\xBB\xBF") + payrequest::makeXml(list).toUtf8();
}

QString checkAuthCode(const QString &authCode)
{
    return checkToken(authCode, 32, QStringLiteral("授权码"));
}

QString checkOrderNo(const QString &orderNo)
{
    return checkToken(orderNo, 16, QStringLiteral("销售单号"));
}

bool parseReply(const QString &text, Reply *reply, QString *error)
{
    QDomDocument doc;
    QString msg;
    int line = 0, col = 0;
    if (!doc.setContent(text, &msg, &line, &col) || doc.documentElement().isNull()) {
        if (error)
            *error = msg.isEmpty() ? QStringLiteral("没有内容")
                                   : msg + QStringLiteral("（第%1行第%2列）").arg(line).arg(col);
        return false;
    }
    const QDomElement root = doc.documentElement();
    auto field = [&root](const char *name) { return root.firstChildElement(QLatin1String(name)).text(); };
    Reply r;
    r.status = field("status");
    r.result_code = field("result_code");
    r.need_query = field("need_query");
    r.err_code = field("err_code");
    r.err_msg = field("err_msg");
    r.trade_type = field("trade_type");
    r.transaction_id = field("transaction_id");
    r.out_transaction_id = field("out_transaction_id");
    r.time_end = field("time_end");
    r.trade_state = field("trade_state");
    r.total_fee = field("total_fee");
    r.out_trade_no = field("out_trade_no");
    r.service = field("service");
    *reply = r;
    return true;
}

QString stateText(const QString &tradeState)
{
    static const QList<std::pair<QString, QString>> texts = {
        {QStringLiteral("SUCCESS"), QStringLiteral("SUCCESS—支付成功")},
        {QStringLiteral("REFUND"), QStringLiteral("REFUND—转入退款")},
        {QStringLiteral("NOTPAY"), QStringLiteral("NOTPAY—未支付")},
        {QStringLiteral("CLOSED"), QStringLiteral("CLOSED—已关闭")},
        {QStringLiteral("REVOKED"), QStringLiteral("REVOKED—已冲正")},
        {QStringLiteral("USERPAYING"), QStringLiteral("USERPAYING—用户支付中")},
        {QStringLiteral("PAYERROR"), QStringLiteral("PAYERROR—支付失败(其他原因，如银行返回失败)")},
    };
    for (const auto &[state, text] : texts)
        if (state == tradeState)
            return text;
    return QString();
}

Decision decide(const Reply &reply, Service service)
{
    Decision d;
    const QString zero = QStringLiteral("0");
    if (reply.status != zero) {
        d.text = service == Service::Charge ? QStringLiteral("支付失败") : QStringLiteral("查询失败");
    } else if (reply.result_code != zero) {
        d.text = reply.err_msg;
        if (reply.need_query == QLatin1String("Y")) {
            d.row = Decision::Row::QueryNeeded;
            d.askQuery = true;
        }
    } else if (!reply.trade_state.isEmpty()) {
        d.text = stateText(reply.trade_state) + QStringLiteral(" 付款金额：") + reply.total_fee + QStringLiteral(" 分");
        d.paid = reply.trade_state == QLatin1String("SUCCESS");
    } else {
        d.text = QStringLiteral("支付成功");
        d.row = Decision::Row::Success;
    }
    return d;
}

namespace {
// One row of the payment log: what every row carries, under the order number given, and
// the row kind's own columns.
db::Fields logFields(const QString &orderNo, const Reply &reply, const LogContext &ctx, db::Fields own)
{
    db::Fields f = {{"gl_djh", fit("gl_djh", orderNo)},
                    {"auth_code", fit("auth_code", ctx.authCode)},
                    {"out_trade_no", fit("out_trade_no", orderNo)},
                    {"total_fee", feeFen(ctx.amount)},
                    {"mch_create_ip", fit("mch_create_ip", localIp)},
                    {"trade_type", fit("trade_type", reply.trade_type)},
                    {"transaction_id", fit("transaction_id", reply.transaction_id)},
                    {"out_transaction_id", fit("out_transaction_id", reply.out_transaction_id)},
                    {"mch_id", fit("mch_id", SysPara.cs_mchid)},
                    {"time_end", fit("time_end", reply.time_end)},
                    {"wx_flag", fit("wx_flag", ctx.flag)},
                    {"wx_time", nowText()},
                    {"a_name", fit("a_name", curAdmin)}};
    return f + own;
}

db::Fields successFields(const Reply &reply, const LogContext &ctx)
{
    return logFields(reply.out_trade_no, reply, ctx,
                     {{"service", fit("service", reply.service)},
                      {"err_code", fit("err_code", reply.err_code)},
                      {"err_msg", fit("err_msg", reply.err_msg)}});
}

db::Fields queryNeededFields(const Reply &reply, const LogContext &ctx)
{
    return logFields(ctx.orderNo, reply, ctx, {{"err_msg", kQueryNeeded}});
}

// A query found the charge paid: its latest "需要查询" row takes the reply's values, so the
// log no longer shows a paid charge as waiting.
paylogqueue::Entry paidEntry(const Reply &reply, const QString &orderNo)
{
    return {paylogqueue::Entry::Kind::Paid,
            {{"service", fit("service", reply.service)},
             {"err_code", fit("err_code", reply.err_code)},
             {"err_msg", fit("err_msg", reply.err_msg)},
             {"trade_type", fit("trade_type", reply.trade_type)},
             {"transaction_id", fit("transaction_id", reply.transaction_id)},
             {"out_transaction_id", fit("out_transaction_id", reply.out_transaction_id)},
             {"time_end", fit("time_end", reply.time_end)}},
            fit("out_trade_no", orderNo),
            curDbName};
}

// Keeps the write and tries it with whatever waits before it. The money the gateway took
// is the sale's whatever happens to its log row: a failure here only adds to what the
// operator reads.
void logOrKeep(paylogqueue::Entry write, Outcome &out, bool paid)
{
    const paylogqueue::Result r = paylogqueue::keep(std::move(write));
    const QString first = paid ? QStringLiteral("款项已经收到，金额会交回销售单；但") : QStringLiteral("这笔付款需要查询；");
    QString note;
    if (r.unholdable) {
        // Its characters keep it out of the log whatever the database does: what became of
        // it (its own file, and what to enter by hand) is all there is to tell of it, and
        // the file's note says it; whatever else waits is told at the login and the exit.
        note = first;
    } else if (!r.stored) {
        const QString when = QStringLiteral("本系统会在下次收款、付款查询、退出本窗口或下次登录本帐套时");
        note = first;
        // The operator has nothing to check: the program finds out itself before writing.
        if (r.unsure)
            note += QStringLiteral("写入付款日志时与数据库服务器的连接中断了，无法确认付款记录是否已经写入。") + when +
                    QStringLiteral("先查明，没有写入的才补写，不会重复。");
        else
            note += QStringLiteral("付款记录暂时没有写入付款日志，") + when + QStringLiteral("补写。原因：") + r.reason;
    }
    if (!r.fileProblem.isEmpty())
        note += (note.isEmpty() || r.unholdable ? QString() : QStringLiteral("\r\n")) + r.fileProblem;
    if (!note.isEmpty())
        out.message += QStringLiteral("\r\n\r\n") + note;
}
} // namespace

Outcome charge(const LogContext &ctx)
{
    wxNeedQuery.clear();
    Outcome refused;
    refused.kind = Outcome::Kind::Refused;
    if (ctx.authCode.isEmpty())
        refused.message = QStringLiteral("授权码不能为空！");
    else if (!(feeFen(ctx.amount) > 0))
        refused.message = QStringLiteral("付款金额必须大于0！");
    else {
        refused.message = checkAuthCode(ctx.authCode);
        if (refused.message.isEmpty())
            refused.message = checkOrderNo(ctx.orderNo);
    }
    if (!refused.message.isEmpty())
        return refused;
    return run(Service::Charge, chargeParams(ctx.authCode, ctx.orderNo, ctx.amount), ctx);
}

Outcome query(const LogContext &ctx)
{
    Outcome refused;
    refused.kind = Outcome::Kind::Refused;
    refused.message = checkOrderNo(ctx.orderNo);
    if (!refused.message.isEmpty())
        return refused;
    return run(Service::Query, queryParams(ctx.orderNo), ctx);
}

} // namespace wxpay
