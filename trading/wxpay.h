#pragma once
// Charging a customer's payment code through the online payment gateway, and querying a
// charge whose result the gateway could not tell at once. Everything here works without a
// window: the dialog TF_Wxfk reads its fields, calls charge() or query(), and shows what
// comes back.
//
// A request is a flat list of name=value parameters (empty values left out), signed with
// the MD5 of the parameters sorted by name plus "key=" + the merchant key (never sent),
// and posted as "<xml> <name><![CDATA[value]]></name>…</xml>" behind the UTF-8 byte-order
// mark to https://<gateway host>/pay/gateway. The reply is a flat XML element list.
// Successful charges and charges that must be queried are logged in jxc_wxfk.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace wxpay {

// Where the gateway is and how long to wait for it: data/payment.ini beside the databases.
//   [gateway]
//   host=pay.example.com      ; host[:port]; the path is always /pay/gateway
//   connecttimeout=90000      ; milliseconds, 1 to 600000
//   readtimeout=90000         ; milliseconds, 1 to 600000
// (the notes here are for reading; in the file a comment is a line of its own). Read as
// written, names in any case (platform/data/settingsfile.h); a host that is not a host
// name or address is refused, and so is an IPv4 address not in plain dotted decimal
// ("010.0.0.5", "0x7f.1"), which URL parsers read as another address. There is no built-in
// host: without one nothing is sent, and the dialog says which line to add. current() reads the file again once it has changed, so a
// file corrected while the program runs is used for the next charge.
struct GatewaySettings {
    QString host;   // empty: no gateway set
    int connectTimeoutMs = 90000;
    int readTimeoutMs = 90000;
    // Empty when the file could be read as it stands (or there is none); otherwise the
    // message naming the line, and nothing is sent to any gateway.
    QString problem;

    QUrl endpoint() const;
    static GatewaySettings load();
    // The settings in force: load() at first use and whenever the file has changed since,
    // unless a test set them.
    static const GatewaySettings &current();
    static void setCurrent(const GatewaySettings &s);
    static void reset();
};

// "1" while a charge awaits a query, empty otherwise. Outlives the dialog.
extern QString wxNeedQuery;

// A charge is for whole fen: the amount is rounded once to the fen, half away from zero on
// the decimal it reads as (9.999 -> 10.00, 12.345 -> 12.35), and that amount is shown,
// sent, logged and handed back.
double roundToFen(double amount);
qint64 feeFen(double amount);
// The fee as the request carries it: whole fen in plain decimal text (12.34 -> "1234").
QString feeText(double amount);
// The charge and query parameters in their request order, empty values left out.
QStringList chargeParams(const QString &authCode, const QString &orderNo, double amount);
QStringList queryParams(const QString &orderNo);
// The text that is signed: the parameters sorted by name, then "key=" + key (left out
// when the key is empty), joined with "&".
QString signText(const QStringList &params, const QString &key);
// 32 upper-case hexadecimal digits of the MD5 of signText's UTF-8 bytes.
QString sign(const QStringList &params, const QString &key);
// The request body: EF BB BF, then the XML of the parameters (unsorted) and the sign.
QByteArray requestBody(const QStringList &params, const QString &key);

// A payment code and an order number go into the XML as they are, the order number also
// into a file name, and the log keeps 32 and 16 characters of them: only letters, digits,
// "-" and "_" up to that length are sent. Empty when fine, else the message to show.
QString checkAuthCode(const QString &authCode);
QString checkOrderNo(const QString &orderNo);

// The fields of a reply the dialog uses; a missing element reads as empty text.
struct Reply {
    QString status, result_code, need_query, err_code, err_msg, trade_type, transaction_id,
        out_transaction_id, time_end, trade_state, total_fee, out_trade_no, service;
};
// False with a message when the text is not a well-formed XML document.
bool parseReply(const QString &text, Reply *reply, QString *error);

enum class Service { Charge, Query };

// What a reply means (the decision table).
struct Decision {
    QString text;                  // shown under "系统提示"
    enum class Row { None, Success, QueryNeeded } row = Row::None;
    bool askQuery = false;         // show "付款查询(F6)" and set wxNeedQuery to "1"
    bool paid = false;             // the gateway reports the charge as paid (trade_state SUCCESS)
};
Decision decide(const Reply &reply, Service service);
// "SUCCESS" -> "SUCCESS—支付成功" …; an unknown state gives the empty text.
QString stateText(const QString &tradeState);

// What the dialog knows of the charge when it logs a row.
struct LogContext {
    QString authCode;    // the payment-code field, trimmed
    QString orderNo;     // the order-number field
    double amount = 0;   // the amount field, in yuan (charged and logged rounded to the fen)
    QString flag;        // the caller (dateChanged): "spxs"
};
// charge() and query() append the rows of the payment log (texts longer than their column
// are cut to it), and never let a failed log write cost the sale its money: a row (or a
// mark as paid) the database did not take waits for it, as it was to be written
// (core/session/paylogqueue.h: on disk, checked against the log before it is written
// again), the outcome is the gateway's all the same, and its message adds that the row
// waits. What waits is written before the next request, and the dialog writes it at its
// opening and leaving. A query that finds the charge paid gives its latest "需要查询" row
// the reply's values, so the log no longer shows a paid charge as waiting.

// One round with the gateway and its effects on the log and on wxNeedQuery.
struct Outcome {
    enum class Kind { Refused, TransportError, BadReply, Answered } kind = Kind::Answered;
    QString message;      // what to show (the refusal, "错误提示: …", the decision's text)
    QString replyText;    // the reply's body text, for the reply box
    bool askQuery = false;   // show "付款查询(F6)"
};
// Checks, signs, sends and reads a charge (ctx.authCode already trimmed).
Outcome charge(const LogContext &ctx);
// Asks for the state of the charge of that order number; ctx as for charge.
Outcome query(const LogContext &ctx);

} // namespace wxpay
