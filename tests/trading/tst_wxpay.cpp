// Online payment by payment code against a loopback HTTPS gateway: the request's fee,
// signed text and body bytes, every row of the decision table with its log rows, the
// transport failures (refused, untrusted certificate, HTTP 500, silence, closed
// connection), the refusals of unsafe codes and numbers, the tmp folder left clean, and
// the payment dialog's hand-back of the amount.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/session/paylogqueue.h"
#include "core/session/session.h"
#include "platform/system/application.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "platform/system/tlsseams.h"
#include "tests/common/cutproxy.h"
#include "tests/common/modal.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/common/testgateway.h"
#include "tests/common/workstation.h"
#include "trading/spxs.h"
#include "trading/wxfk.h"
#include "trading/wxpay.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageAuthenticationCode>
#include <QPlainTextEdit>
#include <QPushButton>
#include "platform/widgets/currencyedit.h"
#include <QTcpServer>
#include <QtTest>
#include <sys/stat.h>

using wxpay::Outcome;

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

QByteArray reply(const QList<std::pair<const char *, QString>> &fields)
{
    QByteArray xml = "<xml>";
    for (const auto &[name, value] : fields)
        xml += "<" + QByteArray(name) + "><![CDATA[" + value.toUtf8() + "]]></" + QByteArray(name) + ">";
    return xml + "</xml>";
}

QByteArray successReply(const QString &order = QStringLiteral("XS161103001"))
{
    return reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", order},
                  {"service", "unified.trade.micropay"}, {"trade_type", "pay.weixin.micropay"},
                  {"transaction_id", "T0001"}, {"out_transaction_id", "W0001"}, {"time_end", "20161103093000"}});
}

QByteArray needQueryReply()
{
    return reply({{"status", "0"}, {"result_code", "1"}, {"need_query", "Y"}, {"err_code", "USERPAYING"},
                  {"err_msg", "需要用户输入支付密码"}, {"trade_type", "pay.weixin.micropay"}});
}

int logRows(const QString &where = QStringLiteral("1=1"))
{
    return db::getSqlValue(QStringLiteral("select count(*) from jxc_wxfk where ") + where).toInt();
}

QString logRow(const QString &columns)
{
    return stockfixture::row(QStringLiteral("select ") + columns + QStringLiteral(" from jxc_wxfk order by id desc"));
}

wxpay::LogContext context(double amount = 12.34, const QString &code = QStringLiteral("134567890123456789"),
                          const QString &order = QStringLiteral("XS161103001"))
{
    wxpay::LogContext c;
    c.authCode = code;
    c.orderNo = order;
    c.amount = amount;
    c.flag = QStringLiteral("spxs");
    return c;
}

// The dialog's controls by their names.
struct Controls {
    explicit Controls(QWidget *d)
        : tsqm(d->findChild<QLineEdit *>(QStringLiteral("tsqm"))),
          tddh(d->findChild<QLineEdit *>(QStringLiteral("tddh"))),
          tzje(d->findChild<CurrencyEdit *>(QStringLiteral("tzje"))),
          rfk(d->findChild<QPlainTextEdit *>(QStringLiteral("rfk"))),
          btnFk(d->findChild<QPushButton *>(QStringLiteral("btnFk"))),
          btnFkcx(d->findChild<QPushButton *>(QStringLiteral("btnFkcx")))
    {
    }
    QLineEdit *tsqm, *tddh;
    CurrencyEdit *tzje;
    QPlainTextEdit *rfk;
    QPushButton *btnFk, *btnFkcx;
};

QStringList tmpFiles() { return QDir(apppaths::tmpDir()).entryList(QDir::Files | QDir::Hidden); }

// The files put aside beside the waiting file of the books open now.
QStringList asideFiles()
{
    return QDir(apppaths::dataDir()).entryList({curDbName + QStringLiteral(".wxfk.*.bad")}, QDir::Files);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// How a test changes a list of waiting entries.
enum class ListEdit { Swap, DropFirst, DropLast, Repeat };

// A charge to be queried (20.00 yuan, order XS161103001) and then its mark as paid, both
// waiting in the file because the log refuses the charge's row.
void keepChargeAndMark()
{
    QVERIFY(testenv::injectFailure(QStringLiteral("jxc_wxfk"), QStringLiteral("INSERT")));
    auto drop = qScopeGuard([] { testenv::dropInjectedFailures(); });
    paylogqueue::Entry charge;
    charge.fields = {{QStringLiteral("gl_djh"), QStringLiteral("XS161103001")},
                     {QStringLiteral("out_trade_no"), QStringLiteral("XS161103001")},
                     {QStringLiteral("auth_code"), QStringLiteral("134567890123456789")},
                     {QStringLiteral("total_fee"), qint64(2000)},
                     {QStringLiteral("err_msg"), QStringLiteral("需要查询")},
                     {QStringLiteral("wx_time"), QStringLiteral("2016-11-03 09:30:00")}};
    charge.books = curDbName;
    QVERIFY(!paylogqueue::keep(charge).stored);
    paylogqueue::Entry mark;
    mark.kind = paylogqueue::Entry::Kind::Paid;
    mark.orderNo = QStringLiteral("XS161103001");
    mark.fields = {{QStringLiteral("service"), QStringLiteral("unified.trade.query")},
                   {QStringLiteral("err_code"), QStringLiteral("0")},
                   {QStringLiteral("err_msg"), QStringLiteral("OK")},
                   {QStringLiteral("transaction_id"), QStringLiteral("T0001")}};
    mark.books = curDbName;
    QVERIFY(!paylogqueue::keep(mark).stored);
    QCOMPARE(paylogqueue::waitingCount(), 2);
}

// The next run finds the waiting file changed outside the program: nothing of it reaches
// the log or waits; the file is put aside with its bytes, and the operator told where.
void putAsideAtNextRun(const QString &path, const QByteArray &bytes)
{
    paylogqueue::resetRun();
    const paylogqueue::Result r = paylogqueue::writeWaiting();
    QVERIFY(r.stored);
    QVERIFY2(r.fileProblem.startsWith(QStringLiteral("付款日志的待写文件 ") + QDir::toNativeSeparators(path) +
                                      QStringLiteral(" 已损坏或在本系统之外被改动过")),
             qPrintable(r.fileProblem));
    QCOMPARE(logRows(), 0);
    QVERIFY(!QFile::exists(path));
    const QStringList aside = asideFiles();
    QCOMPARE(aside.size(), 1);
    QVERIFY(r.fileProblem.contains(aside.first()));
    QCOMPARE(fileBytes(apppaths::dataDir() + aside.first()), bytes);
    QVERIFY(QFile::remove(apppaths::dataDir() + aside.first()));
    QCOMPARE(paylogqueue::waitingCount(), 0);
}

// The test run again as a cashier's workstation: "charge <port>" reaches the books
// through the proxy at that port and charges context() at a gateway of its own.
int childMain()
{
    return workstation::serve(QStringLiteral("jxc.mdb"), [] {}, [](const QString &line) {
        if (!line.startsWith(QLatin1String("charge ")))
            return true;
        DbSettings s = DbSettings::current();
        s.host = QStringLiteral("127.0.0.1");
        s.port = line.section(QLatin1Char(' '), 1).toInt();
        s.sslMode = QStringLiteral("disable");
        DbSettings::setCurrent(s);
        db::connectDb(QStringLiteral("jxc.mdb"));
        curDbName = db::currentDbFile();
        workstation::otherOperator();
        SysPara.cs_mchid = QStringLiteral("M100");
        localIp = QStringLiteral("192.168.1.5");
        seams::setFixedNow(QDateTime(QDate(2016, 11, 3), QTime(9, 30, 0)));
        static TestGateway *gw = new TestGateway;
        seams::setExtraCaCertificates({TestGateway::trustedCa()});
        SysPara.cs_key = gw->key;
        wxpay::GatewaySettings::setCurrent(gw->settings());
        gw->queueReply(successReply());
        workstation::say(QStringLiteral("charging"));
        workstation::say(wxpay::charge(context()).message.replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return true;
    });
}

} // namespace

class TestWxPay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        gw = new TestGateway;
        QVERIFY2(gw->isListening(), "the loopback gateway needs the openssl tool and a local port");
        seams::setExtraCaCertificates({TestGateway::trustedCa()});
        stockfixture::freshSession();
    }
    void cleanupTestCase() { delete gw; }
    void init()
    {
        // One database for the run: each case starts from an empty payment log.
        db::runSql(QStringLiteral("delete from jxc_wxfk"));
        msg::clearShown();
        curAdmin = QStringLiteral("admin");
        msg::setScripted(true);
        SysPara.cs_mchid = QStringLiteral("M100");
        SysPara.cs_key = gw->key;
        SysPara.c_jc = QStringLiteral("蔚枫小店");
        SysPara.cs_wxzf = QStringLiteral("True");
        localIp = QStringLiteral("192.168.1.5");
        wxpay::wxNeedQuery.clear();
        wxpay::GatewaySettings::setCurrent(gw->settings());
        gw->reset();
        // Each case starts a run of its own with nothing waiting for the log.
        curDbName = db::currentDbFile();
        paylogqueue::resetRun();
        QFile::remove(paylogqueue::filePath(curDbName));
    }

    void signedTextAndBody()
    {
        const QStringList params = {"auth_code=A1", "mch_id=M100", "nonce_str=N", "body=店", "out_trade_no=XS1",
                                    "total_fee=1234", "service=unified.trade.micropay", "mch_create_ip=10.0.0.1"};
        const QString text = QStringLiteral("auth_code=A1&body=店&mch_create_ip=10.0.0.1&mch_id=M100&nonce_str=N&"
                                            "out_trade_no=XS1&service=unified.trade.micropay&total_fee=1234&key=K9");
        QCOMPARE(wxpay::signText(params, QStringLiteral("K9")), text);
        const QByteArray md5 = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
        QCOMPARE(wxpay::sign(params, QStringLiteral("K9")), QString::fromLatin1(md5));
        QCOMPARE(md5.size(), 32);
        const QByteArray body = kBom + QStringLiteral(
            "<xml> <auth_code><![CDATA[A1]]></auth_code><mch_id><![CDATA[M100]]></mch_id>"
            "<nonce_str><![CDATA[N]]></nonce_str><body><![CDATA[店]]></body>"
            "<out_trade_no><![CDATA[XS1]]></out_trade_no><total_fee><![CDATA[1234]]></total_fee>"
            "<service><![CDATA[unified.trade.micropay]]></service>"
            "<mch_create_ip><![CDATA[10.0.0.1]]></mch_create_ip><sign><![CDATA[").toUtf8() + md5 + "]]></sign></xml>";
        QCOMPARE(wxpay::requestBody(params, QStringLiteral("K9")), body);
        // Without a key the signed text ends with the last parameter.
        QCOMPARE(wxpay::signText({"b=2", "a=1"}, QString()), QStringLiteral("a=1&b=2"));
    }

    void requestParameters_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("companyShortName");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QStringList>("names");
        const QStringList all = {"auth_code", "mch_id", "nonce_str", "body", "out_trade_no",
                                 "total_fee", "service", "mch_create_ip", "sign"};
        QStringList noBody = all;
        noBody.removeAll(QStringLiteral("body"));
        QTest::newRow("12.34 yuan") << 12.34 << "蔚枫小店" << "1234" << all;
        QTest::newRow("one fen") << 0.01 << "蔚枫小店" << "1" << all;
        QTest::newRow("no short name") << 1.1 << "" << "110" << noBody;
        // Whole fen, rounded once, half away from zero on the decimal value.
        QTest::newRow("9.999 yuan") << 9.999 << "蔚枫小店" << "1000" << all;
        QTest::newRow("12.345 yuan") << 12.345 << "蔚枫小店" << "1235" << all;
        QTest::newRow("1.005 yuan") << 1.005 << "蔚枫小店" << "101" << all;
        QTest::newRow("half a fen") << 0.005 << "蔚枫小店" << "1" << all;
    }
    void requestParameters()
    {
        QFETCH(double, amount);
        QFETCH(QString, companyShortName);
        SysPara.c_jc = companyShortName;
        gw->queueReply(successReply());
        wxpay::charge(context(amount));
        QCOMPARE(gw->requests().size(), 1);
        const TestGateway::Request &r = gw->requests().first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QByteArray("/pay/gateway"));
        QVERIFY(r.contentType.startsWith("text/xml"));
        QVERIFY(r.contentType.toLower().contains("charset=utf-8"));
        QVERIFY(r.body.startsWith(kBom + "<xml> <auth_code>"));
        QVERIFY(r.signatureOk);
        QTEST(r.params.value(QStringLiteral("total_fee")), "fee");
        QTEST(logRow("total_fee"), "fee");
        QTEST(r.names, "names");
        QCOMPARE(r.params.value(QStringLiteral("nonce_str")).size(), 32);
        QCOMPARE(r.params.value(QStringLiteral("mch_create_ip")), QStringLiteral("192.168.1.5"));
        QVERIFY(!r.body.contains(gw->key.toUtf8()));
        QVERIFY(tmpFiles().isEmpty());
    }

    void queryParameters()
    {
        gw->queueReply(reply({{"status", "0"}, {"result_code", "0"}, {"trade_state", "NOTPAY"}, {"total_fee", "1234"}}));
        wxpay::query(context());
        const TestGateway::Request &r = gw->requests().first();
        QCOMPARE(r.names, QStringList({"mch_id", "nonce_str", "out_trade_no", "service", "sign"}));
        QCOMPARE(r.params.value(QStringLiteral("service")), QStringLiteral("unified.trade.query"));
        QVERIFY(r.signatureOk);
        // An empty merchant key is left out of the signed text.
        SysPara.cs_key.clear();
        gw->key.clear();
        gw->queueReply(successReply());
        wxpay::query(context());
        QVERIFY(gw->requests().last().signatureOk);
        gw->key = QStringLiteral("TESTKEY123");
    }

    void chargeSucceeds()
    {
        curAdmin = QStringLiteral("张三");
        gw->queueReply(successReply());
        const Outcome o = wxpay::charge(context());
        QCOMPARE(int(o.kind), int(Outcome::Kind::Answered));
        QCOMPARE(o.message, QStringLiteral("支付成功"));
        QVERIFY(o.replyText.contains(QStringLiteral("T0001")));
        QCOMPARE(logRows(), 1);
        QCOMPARE(logRow("gl_djh,auth_code,out_trade_no,total_fee,mch_create_ip,service,trade_type,transaction_id,"
                        "out_transaction_id,mch_id,time_end,wx_flag,wx_time,a_name"),
                 QStringLiteral("XS161103001/134567890123456789/XS161103001/1234/192.168.1.5/"
                                "unified.trade.micropay/pay.weixin.micropay/T0001/W0001/M100/20161103093000/spxs/"
                                "2016-11-03 09:30:00/张三"));
        // The same answer to a query logs a success row too.
        gw->queueReply(successReply());
        QCOMPARE(wxpay::query(context()).message, QStringLiteral("支付成功"));
        QCOMPARE(logRows(), 2);
        QVERIFY(tmpFiles().isEmpty());
    }

    void needQueryThenPaid()
    {
        gw->queueReply(needQueryReply());
        Outcome o = wxpay::charge(context());
        QCOMPARE(o.message, QStringLiteral("需要用户输入支付密码"));
        QVERIFY(o.askQuery);
        QCOMPARE(wxpay::wxNeedQuery, QStringLiteral("1"));
        QCOMPARE(logRow("gl_djh,out_trade_no,total_fee,err_msg,service,trade_type"),
                 QStringLiteral("XS161103001/XS161103001/1234/需要查询//pay.weixin.micropay"));
        // Still paying: nothing changes.
        gw->queueReply(reply({{"status", "0"}, {"result_code", "0"}, {"trade_state", "USERPAYING"}, {"total_fee", "1234"}}));
        QCOMPARE(wxpay::query(context()).message, QStringLiteral("USERPAYING—用户支付中 付款金额：1234 分"));
        QCOMPARE(wxpay::wxNeedQuery, QStringLiteral("1"));
        // Paid: the waiting row now shows the payment, and no row is added.
        gw->queueReply(reply({{"status", "0"}, {"result_code", "0"}, {"trade_state", "SUCCESS"}, {"total_fee", "1234"},
                              {"service", "unified.trade.query"}, {"transaction_id", "T0009"},
                              {"out_transaction_id", "W0009"}, {"time_end", "20161103093100"}}));
        o = wxpay::query(context());
        QCOMPARE(o.message, QStringLiteral("SUCCESS—支付成功 付款金额：1234 分"));
        QCOMPARE(wxpay::wxNeedQuery, QString());
        QCOMPARE(logRows(), 1);
        QCOMPARE(logRow("err_msg,service,trade_type,transaction_id,out_transaction_id,time_end"),
                 QStringLiteral("/unified.trade.query/pay.weixin.micropay/T0009/W0009/20161103093100"));
    }

    void answersWithoutRows_data()
    {
        QTest::addColumn<bool>("isQuery");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("charge status 1") << false << reply({{"status", "400"}, {"result_code", "0"}}) << "支付失败";
        QTest::newRow("query status 1") << true << reply({{"status", "400"}}) << "查询失败";
        QTest::newRow("no status") << false << QByteArray("<xml></xml>") << "支付失败";
        QTest::newRow("result 1") << false << reply({{"status", "0"}, {"result_code", "1"}, {"err_msg", "余额不足"}})
                                  << "余额不足";
        QTest::newRow("result 1 no msg") << false << reply({{"status", "0"}, {"result_code", "1"}}) << "";
        const std::pair<const char *, const char *> states[] = {
            {"REFUND", "REFUND—转入退款"}, {"NOTPAY", "NOTPAY—未支付"}, {"CLOSED", "CLOSED—已关闭"},
            {"REVOKED", "REVOKED—已冲正"}, {"USERPAYING", "USERPAYING—用户支付中"},
            {"PAYERROR", "PAYERROR—支付失败(其他原因，如银行返回失败)"}, {"ODD", ""}};
        for (const auto &[state, text] : states)
            QTest::newRow(state) << true
                                 << reply({{"status", "0"}, {"result_code", "0"}, {"trade_state", state}, {"total_fee", "1"}})
                                 << QString::fromUtf8(text) + QStringLiteral(" 付款金额：1 分");
    }
    void answersWithoutRows()
    {
        QFETCH(bool, isQuery);
        QFETCH(QByteArray, answer);
        wxpay::wxNeedQuery = QStringLiteral("1");
        gw->queueReply(answer);
        const Outcome o = isQuery ? wxpay::query(context()) : wxpay::charge(context());
        QTEST(o.message, "shown");
        QVERIFY(!o.askQuery);
        QCOMPARE(logRows(), 0);
        // A charge starts by clearing the wait; a query leaves it.
        QCOMPARE(wxpay::wxNeedQuery, isQuery ? QStringLiteral("1") : QString());
    }

    // data/payment.ini is read as written; a file that cannot be is refused with its line,
    // and then no charge goes to any gateway, not even the default one.
    void paymentIni_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("host");       // when accepted
        QTest::addColumn<int>("connectMs");
        QTest::addColumn<QString>("wrongLine");  // empty when accepted
        QTest::newRow("none") << QByteArray() << "" << 90000 << QString();
        QTest::newRow("names in any case")
            << QByteArray("\xEF\xBB\xBF; test gateway\r\n[Gateway]\r\nHost=pay.example:8443\r\nConnectTimeout=500\r\n")
            << "pay.example:8443" << 500 << QString();
        QTest::newRow("no section") << QByteArray("host=pay.example\n") << QString() << 0 << "第1行：host=pay.example";
        QTest::newRow("[pay]") << QByteArray("[pay]\nhost=pay.example\n") << QString() << 0 << "第1行：[pay]";
        QTest::newRow("repeated host") << QByteArray("[gateway]\nhost=a.example\nhost=b.example")
                                       << QString() << 0 << "第3行：host=b.example";
        QTest::newRow("unknown name") << QByteArray("[gateway]\nhots=a.example") << QString() << 0 << "第2行：hots=******";
        QTest::newRow("timeout not a number") << QByteArray("[gateway]\nreadtimeout=90000 ; ms") << QString() << 0
                                              << "第2行：readtimeout=90000 ; ms";
        QTest::newRow("timeout 0") << QByteArray("[gateway]\nconnecttimeout=0") << QString() << 0
                                   << "第2行：connecttimeout=0";
        QTest::newRow("timeout at its bound") << QByteArray("[gateway]\nconnecttimeout=600000") << ""
                                              << 600000 << QString();
        QTest::newRow("timeout past its bound") << QByteArray("[gateway]\nreadtimeout=6000000") << QString() << 0
                                                << "第2行：readtimeout=6000000";
        QTest::newRow("address and port") << QByteArray("[gateway]\nhost=10.0.0.5:8443") << "10.0.0.5:8443" << 90000
                                          << QString();
        QTest::newRow("IPv6 address") << QByteArray("[gateway]\nhost=[::1]:8443") << "[::1]:8443" << 90000 << QString();
        // Taken as written, and the endpoint names the same host.
        for (const char *host : {"0.0.0.0", "255.255.255.255:443", "192.168.1.10", "pay.163.com", "Pay.Example.COM",
                                 "0x7f.example", "010.example", "[::ffff:10.0.0.5]", "xn--fiqs8s.cn",
                                 "pay.xn--fiqs8s:8443", "XN--55QX5D.xn--fiqs8s"})
            QTest::newRow(host) << "[gateway]\nhost=" + QByteArray(host) << host << 90000 << QString();
        // Each of these makes no gateway address, or one on another host.
        for (const char *host : {"pay.example@other.example", "pay.example#x", "pay.example?x", "pay.example\\x",
                                 "pay..example", "-pay.example", "pay_example", "pay.example:", "pay.example:0",
                                 "pay.example:65536", "999.1.1.1", "[pay.example]", "支付.example", "pay.example.",
                                 "中国.cn", "pay.中国:8443",
                                 // Numbers a URL parser reads otherwise than they are written:
                                 // octal, hexadecimal, fewer parts, one whole number.
                                 "010.0.0.5", "192.168.001.010", "0177.0.0.1", "0x7f.1", "0x7f.0.0.1", "0X7F.0.0.1",
                                 "127.1", "10.0.5", "2130706433", "0x7f000001", "017700000001", "00.0.0.0",
                                 "1.2.3.4.5", "10.0.0.5.", "pay.example.123", "pay.example.0x1", "pay.0x",
                                 "010.0.0.5:8443", "[::ffff:010.0.0.5]", "[::ffff:0x7f.0.0.1]"}) {
            const QByteArray line = QByteArray("host=") + host;
            QTest::newRow(line.constData()) << "[gateway]\n" + line << QString() << 0 << "第2行：" + QString::fromUtf8(line);
        }
        QTest::newRow("misspelt password not shown") << QByteArray("[gateway]\npasword=s3cret") << QString() << 0
                                                     << "第2行：pasword=******";
    }
    void paymentIni()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, host);
        QFETCH(int, connectMs);
        QFETCH(QString, wrongLine);
        const QString path = apppaths::dataDir() + QStringLiteral("payment.ini");
        QFile::remove(path);
        if (!ini.isEmpty())
            testenv::writeFile(path, ini);
        const wxpay::GatewaySettings s = wxpay::GatewaySettings::load();
        QFile::remove(path);
        QCOMPARE(s.problem.isEmpty(), wrongLine.isEmpty());
        if (wrongLine.isEmpty()) {
            QCOMPARE(s.host, host);
            QCOMPARE(s.connectTimeoutMs, connectMs);
            // The endpoint is the host and port the file wrote.
            if (!host.isEmpty()) {
                const QUrl url = s.endpoint();
                QCOMPARE(url.toString(QUrl::FullyEncoded),
                         QStringLiteral("https://") + url.authority(QUrl::FullyEncoded) + QStringLiteral("/pay/gateway"));
                if (host.startsWith(QLatin1Char('[')))
                    QCOMPARE(QHostAddress(url.host()), QHostAddress(host.section(QLatin1Char(']'), 0, 0).mid(1)));
                else
                    QCOMPARE(url.authority(QUrl::FullyEncoded), host.toLower());
            }
            return;
        }
        QVERIFY2(s.problem.startsWith(QStringLiteral("支付设置文件有误：")) && s.problem.contains(wrongLine),
                 qPrintable(s.problem));
        QVERIFY(!s.problem.contains(QLatin1String("s3cret")));
        wxpay::GatewaySettings::setCurrent(s);
        gw->queueReply(successReply());
        const Outcome o = wxpay::charge(context());
        QCOMPARE(int(o.kind), int(Outcome::Kind::TransportError));
        QCOMPARE(o.message, s.problem);
        QVERIFY(gw->requests().isEmpty());
        QVERIFY(!o.askQuery);
        QCOMPARE(logRows(), 0);
    }

    // The operator corrects data/payment.ini while the program runs, as the message asks:
    // the next charge uses the file as it is then, without a restart.
    void paymentIniCorrectedWhileRunning()
    {
        const QString path = apppaths::dataDir() + QStringLiteral("payment.ini");
        const QByteArray good = "[gateway]\nhost=localhost:" + QByteArray::number(gw->port()) + "\nreadtimeout=3000\n";
        wxpay::GatewaySettings::reset();
        // Same size and, on a coarse clock, the same time as the good file: only the bytes differ.
        QByteArray typo = good;
        typo.replace("host=", "hots=");
        testenv::writeFile(path, typo);
        const Outcome refused = wxpay::charge(context());
        QVERIFY2(refused.message.contains(QStringLiteral("第2行：hots=")), qPrintable(refused.message));
        QVERIFY(gw->requests().isEmpty());

        testenv::writeFile(path, good);
        gw->queueReply(successReply());
        const Outcome paid = wxpay::charge(context());
        QFile::remove(path);
        QCOMPARE(paid.message, QStringLiteral("支付成功"));
        QCOMPARE(gw->requests().size(), 1);
        QCOMPARE(wxpay::GatewaySettings::current().host, QString());   // and removed again
    }

    // Without a host nothing is sent to any gateway: the dialog says which file and line to add.
    void noGatewaySet()
    {
        const QString path = apppaths::dataDir() + QStringLiteral("payment.ini");
        for (const QByteArray &ini : {QByteArray(), QByteArray("[gateway]\nreadtimeout=3000\n")}) {
            QFile::remove(path);
            if (!ini.isEmpty())
                testenv::writeFile(path, ini);
            wxpay::GatewaySettings::reset();
            gw->queueReply(successReply());
            msg::clearShown();
            testenv::inModal<TF_Wxfk>([](TF_Wxfk *d) {
                Controls(d).tsqm->setText(QStringLiteral("1345"));
                QTest::keyClick(d, Qt::Key_F5);
                QTest::keyClick(d, Qt::Key_Escape);
            });
            wxfk::collect(nullptr, QStringLiteral("XS161103001"), QStringLiteral("12.34"));
            const QString shown = msg::shownTexts().value(0);
            QVERIFY2(shown.startsWith(QStringLiteral("未设置收款网关")) && shown.contains(QDir::toNativeSeparators(path)) &&
                         shown.endsWith(QStringLiteral("[gateway]\r\nhost=网关主机名")),
                     qPrintable(shown));
            QCOMPARE(wxpay::query(context()).message, shown);
            QVERIFY(gw->requests().isEmpty());
            QCOMPARE(logRows(), 0);
        }
        QFile::remove(path);
    }

    // The sale window's 微信收款 with amounts of more decimals than the fen (cs_zjews off):
    // the customer is charged the amount the dialog shows, in whole fen, and that amount is
    // logged and becomes the sale's amount received.
    void saleChargesWholeFen_data()
    {
        QTest::addColumn<QString>("received");   // typed into the sale; empty: the amount due
        QTest::addColumn<double>("shown");
        QTest::addColumn<QString>("fee");
        QTest::newRow("3 × 3.333 due") << QString() << 10.0 << "1000";
        QTest::newRow("12.345 received") << "12.345" << 12.35 << "1235";
    }
    void saleChargesWholeFen()
    {
        QFETCH(QString, received);
        QFETCH(double, shown);
        QFETCH(QString, fee);
        SysPara.cs_zjews = QStringLiteral("False");
        SysPara.cs_xsje = QStringLiteral("0");
        amountDecimals = 3;
        db::runSql(QStringLiteral("delete from jxc_lsxssp"));
        if (stockfixture::value(QStringLiteral("select count(*) from jxc_goods where g_sn='P3'")) == QLatin1String("0"))
            stockfixture::goods(QStringLiteral("P3"), 10, 1);
        db::runSql(QStringLiteral("update jxc_goods set g_sptm='6933',g_sj=3.333,g_sj1=3.333,g_sj2=3.333,g_sj3=3.333,"
                                  "g_sj4=3.333,g_sj5=3.333 where g_sn='P3'"));
        TF_Spxs w;
        w.resize(1000, 700);
        w.show();
        for (int i = 0; i < 3; ++i) {
            w.tSptm()->setText(QStringLiteral("6933"));
            w.tSptmKeyDown();
        }
        QCOMPARE(w.tyfje()->value(), 9.999);
        if (!received.isEmpty())
            w.tssje()->setValue(received.toDouble());
        const QString number = w.gldjh()->text();
        gw->queueReply(successReply(number));
        double inDialog = 0;
        testenv::inModal<TF_Wxfk>([&inDialog](TF_Wxfk *d) {
            Controls c(d);
            inDialog = c.tzje->value();
            c.tsqm->setText(QStringLiteral("134567890123456789"));
            QTest::keyClick(d, Qt::Key_F5);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        w.btnWxzfClick();
        QCOMPARE(inDialog, shown);
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("支付成功")});
        QCOMPARE(gw->requests().size(), 1);
        QCOMPARE(gw->requests().first().params.value(QStringLiteral("total_fee")), fee);
        QVERIFY(gw->requests().first().signatureOk);
        QCOMPARE(logRow(QStringLiteral("gl_djh,total_fee")), number + QLatin1Char('/') + fee);
        QCOMPARE(w.tssje()->value(), shown);
        db::runSql(QStringLiteral("delete from jxc_lsxssp"));
    }

    void transportFailures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("unanswered");
        QTest::newRow("refused") << "refused" << false;
        QTest::newRow("untrusted certificate") << "untrusted" << false;
        QTest::newRow("HTTP 500") << "500" << false;
        QTest::newRow("silence") << "hang" << true;
        QTest::newRow("closed") << "close" << true;
    }
    void transportFailures()
    {
        QFETCH(QString, how);
        QFETCH(bool, unanswered);
        std::unique_ptr<TestGateway> other;
        if (how == QLatin1String("refused")) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            wxpay::GatewaySettings s = gw->settings();
            s.host = QStringLiteral("localhost:") + QString::number(probe.serverPort());
            probe.close();
            wxpay::GatewaySettings::setCurrent(s);
        } else if (how == QLatin1String("untrusted")) {
            other = std::make_unique<TestGateway>(TestGateway::Trust::Untrusted);
            other->queueReply(successReply());
            wxpay::GatewaySettings::setCurrent(other->settings());
        } else if (how == QLatin1String("500")) {
            gw->queueReply(successReply(), 500);
        } else if (how == QLatin1String("hang")) {
            gw->queueHang();
            wxpay::GatewaySettings::setCurrent(gw->settings(400));
        } else {
            for (int i = 0; i < 4; ++i)
                gw->queueClose();
        }
        const Outcome o = wxpay::charge(context());
        QCOMPARE(int(o.kind), int(Outcome::Kind::TransportError));
        QVERIFY2(o.message.startsWith(QStringLiteral("错误提示: ")) && o.message.size() > 6, qPrintable(o.message));
        if (other)
            QVERIFY(other->requests().isEmpty());
        // Closed unanswered, the client may send the very same request again (same nonce
        // and order number, so the gateway sees one order); it never sends another.
        for (const TestGateway::Request &r : gw->requests())
            QCOMPARE(r.body, gw->requests().first().body);
        // A charge that went out unanswered may have been paid: it waits for a query.
        QCOMPARE(o.askQuery, unanswered);
        QCOMPARE(wxpay::wxNeedQuery, unanswered ? QStringLiteral("1") : QString());
        QCOMPARE(logRows(), unanswered ? 1 : 0);
        QCOMPARE(logRows(QStringLiteral("err_msg='需要查询'")), unanswered ? 1 : 0);
        QVERIFY(tmpFiles().isEmpty());
        // The same failures of a query only report.
        wxpay::wxNeedQuery.clear();
        gw->reset();
        if (how == QLatin1String("hang")) {
            gw->queueHang();
        } else if (how == QLatin1String("close")) {
            for (int i = 0; i < 4; ++i)
                gw->queueClose();
        } else if (how == QLatin1String("500")) {
            gw->queueReply(successReply(), 500);
        }
        const Outcome q = wxpay::query(context());
        QCOMPARE(int(q.kind), int(Outcome::Kind::TransportError));
        QVERIFY(!q.askQuery);
        QCOMPARE(logRows(), unanswered ? 1 : 0);
    }

    void malformedReply()
    {
        gw->queueReply("<xml><status>0</status><result_code>0");
        const Outcome o = wxpay::charge(context());
        QCOMPARE(int(o.kind), int(Outcome::Kind::BadReply));
        QVERIFY(o.message.contains(QStringLiteral("XML")));
        QCOMPARE(logRows(), 0);
        QVERIFY(tmpFiles().isEmpty());
    }

    void longRepliesAreCut()
    {
        const QString longText(40, QLatin1Char('x'));
        gw->queueReply(reply({{"status", "0"}, {"result_code", "0"}, {"out_trade_no", "XS161103001XS161103001"},
                              {"err_msg", QString(40, QChar(0x4E2D))}, {"trade_type", longText}}));
        localIp = QStringLiteral("fe80::1234:5678:9abc:def0");
        QCOMPARE(wxpay::charge(context()).message, QStringLiteral("支付成功"));
        QCOMPARE(logRow("gl_djh,out_trade_no,err_msg,trade_type,mch_create_ip"),
                 QStringLiteral("XS161103001XS161/XS161103001XS161103001/") + QString(32, QChar(0x4E2D)) +
                     QLatin1Char('/') + QString(32, QLatin1Char('x')) + QStringLiteral("/fe80::1234:5678:"));
    }

    void refusals_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("shown");
        const QString order = QStringLiteral("XS161103001");
        QTest::newRow("empty code") << 1.0 << "" << order << "授权码不能为空！";
        QTest::newRow("zero amount") << 0.0 << "1345" << order << "付款金额必须大于0！";
        QTest::newRow("negative amount") << -1.0 << "1345" << order << "付款金额必须大于0！";
        QTest::newRow("under half a fen") << 0.0049 << "1345" << order << "付款金额必须大于0！";
        QTest::newRow("markup in code") << 1.0 << "13]]><x>" << order
                                        << "授权码只能由字母、数字、“-”和“_”组成，且不能超过32位！";
        QTest::newRow("33-character code") << 1.0 << QString(33, QLatin1Char('1')) << order
                                           << "授权码只能由字母、数字、“-”和“_”组成，且不能超过32位！";
        QTest::newRow("path in order") << 1.0 << "1345" << "../XS1"
                                       << "销售单号只能由字母、数字、“-”和“_”组成，且不能超过16位！";
        QTest::newRow("17-character order") << 1.0 << "1345" << QString(17, QLatin1Char('9'))
                                            << "销售单号只能由字母、数字、“-”和“_”组成，且不能超过16位！";
    }
    void refusals()
    {
        QFETCH(double, amount);
        QFETCH(QString, code);
        QFETCH(QString, order);
        const Outcome o = wxpay::charge(context(amount, code, order));
        QCOMPARE(int(o.kind), int(Outcome::Kind::Refused));
        QTEST(o.message, "shown");
        QVERIFY(gw->requests().isEmpty());
        // The longest accepted values go through.
        gw->queueReply(successReply());
        QCOMPARE(wxpay::charge(context(1, QString(32, QLatin1Char('a')), QStringLiteral("XS-1_6789012345a"))).message,
                 QStringLiteral("支付成功"));
    }

    // --- the dialog ---

    void dialogHandsBackTheAmount()
    {
        // Opening hides the query button even while a charge awaits its query.
        wxpay::wxNeedQuery = QStringLiteral("1");
        bool hiddenAtOpening = false;
        testenv::inModal<TF_Wxfk>([&](TF_Wxfk *d) {
            Controls c(d);
            Controls *f = &c;
            hiddenAtOpening = !f->btnFkcx->isVisible();
            QCOMPARE(f->tddh->text(), QStringLiteral("XS161103001"));
            QCOMPARE(f->tzje->value(), 12.34);
            f->tzje->setValue(20);
            QTest::keyClick(d, Qt::Key_Escape);   // waiting: the amount stays the opener's
        });
        QCOMPARE(wxfk::collect(nullptr, QStringLiteral("XS161103001"), QStringLiteral("12.34")), QStringLiteral("12.34"));
        QVERIFY(hiddenAtOpening);
        QVERIFY(payDjh.isEmpty() && payValue.isEmpty() && dateChanged.isEmpty());

        // A charge that must be queried, then paid: F6 appears, and Esc hands back the amount.
        wxpay::wxNeedQuery.clear();
        gw->queueReply(needQueryReply());
        gw->queueReply(reply({{"status", "0"}, {"result_code", "0"}, {"trade_state", "SUCCESS"}, {"total_fee", "2000"}}));
        QStringList shown;
        testenv::inModal<TF_Wxfk>([&](TF_Wxfk *d) {
            Controls c(d);
            Controls *f = &c;
            f->tsqm->setText(QStringLiteral(" 134567890123456789 "));
            f->tzje->setValue(20);
            QTest::keyClick(d, Qt::Key_F6);   // hidden: nothing happens
            QCOMPARE(gw->requests().size(), 0);
            QTest::keyClick(d, Qt::Key_F5);
            QVERIFY(f->btnFkcx->isVisible());
            QVERIFY(f->rfk->toPlainText().contains(QStringLiteral("need_query")));
            QTest::keyClick(d, Qt::Key_F6);
            shown = msg::shownTexts();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QCOMPARE(wxfk::collect(nullptr, QStringLiteral("XS161103001"), QStringLiteral("12.34")), QStringLiteral("20"));
        QCOMPARE(shown, QStringList({"需要用户输入支付密码", "SUCCESS—支付成功 付款金额：2000 分"}));
        QCOMPARE(logRow("auth_code,total_fee,wx_flag,err_msg"), QStringLiteral("134567890123456789/2000/spxs/"));

        // The close box hands nothing back.
        testenv::inModal<TF_Wxfk>([](TF_Wxfk *d) {
            Controls(d).tzje->setValue(5);
            d->close();
        });
        QCOMPARE(wxfk::collect(nullptr, QStringLiteral("XS161103001"), QStringLiteral("12.34")), QStringLiteral("12.34"));
    }

    void dialogReportsFailures()
    {
        gw->queueReply("not xml");
        QString handled;
        JxcApplication::setErrorHandler([&](const QString &m) { handled = m; });
        testenv::inModal<TF_Wxfk>([](TF_Wxfk *d) {
            Controls(d).tsqm->setText(QStringLiteral("1345"));
            QTest::mouseClick(Controls(d).btnFk, Qt::LeftButton);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        wxfk::collect(nullptr, QStringLiteral("XS161103001"), QStringLiteral("3"));
        JxcApplication::setErrorHandler({});
        QVERIFY(handled.contains(QStringLiteral("XML")));
        QCOMPARE(logRows(), 0);
    }

    // The gateway took the money but the payment log cannot take its row (the server out
    // of reach, here a refusing table): the sale gets the amount all the same, the operator
    // reads that the row is pending, the dialog stays usable, and the row goes in at the
    // next chance, before a query that needs it too.
    void chargeTakenWhileLogFails()
    {
        QVERIFY(testenv::injectFailure(QStringLiteral("jxc_wxfk"), QStringLiteral("INSERT")));
        gw->queueReply(successReply());
        QStringList shown;
        bool usable = false;
        testenv::inModal<TF_Wxfk>([&](TF_Wxfk *d) {
            Controls c(d);
            c.tsqm->setText(QStringLiteral("134567890123456789"));
            c.tzje->setValue(20);
            QTest::keyClick(d, Qt::Key_F5);
            usable = d->isEnabled();
            shown = msg::shownTexts();
            QCOMPARE(paylogqueue::waitingCount(), 1);
            testenv::dropInjectedFailures();
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QCOMPARE(wxfk::collect(nullptr, QStringLiteral("XS161103001"), QStringLiteral("12.34")), QStringLiteral("20"));
        QVERIFY(usable);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(QStringLiteral("支付成功\r\n\r\n款项已经收到，金额会交回销售单；但付款记录暂时没有写入")),
                 qPrintable(shown.first()));
        QCOMPARE(paylogqueue::waitingCount(), 0);
        QCOMPARE(logRow("auth_code,total_fee,err_msg"), QStringLiteral("134567890123456789/2000/"));

        // A charge to be queried whose row waits: the query writes it first, then marks it.
        db::runSql(QStringLiteral("delete from jxc_wxfk"));
        QVERIFY(testenv::injectFailure(QStringLiteral("jxc_wxfk"), QStringLiteral("INSERT")));
        gw->queueReply(needQueryReply());
        Outcome o = wxpay::charge(context(20));
        QVERIFY(o.askQuery);
        QVERIFY2(o.message.contains(QStringLiteral("付款记录暂时没有写入")), qPrintable(o.message));
        QCOMPARE(paylogqueue::waitingCount(), 1);
        testenv::dropInjectedFailures();
        gw->queueReply(reply({{"status", "0"}, {"result_code", "0"}, {"trade_state", "SUCCESS"}, {"total_fee", "2000"}}));
        o = wxpay::query(context(20));
        QCOMPARE(o.message, QStringLiteral("SUCCESS—支付成功 付款金额：2000 分"));
        QCOMPARE(paylogqueue::waitingCount(), 0);
        QCOMPARE(logRows(), 1);
        QCOMPARE(logRows(QStringLiteral("err_msg='需要查询'")), 0);

        // A row kept while another account set is open waits for its own set.
        db::runSql(QStringLiteral("delete from jxc_wxfk"));
        QVERIFY(testenv::injectFailure(QStringLiteral("jxc_wxfk"), QStringLiteral("INSERT")));
        gw->queueReply(successReply());
        wxpay::charge(context(20));
        QCOMPARE(paylogqueue::waitingCount(), 1);
        testenv::dropInjectedFailures();
        const QString books = curDbName;
        curDbName = QStringLiteral("jxc100002.mdb");
        QVERIFY(paylogqueue::writeWaiting().stored);
        QCOMPARE(paylogqueue::waitingCount(), 1);
        QCOMPARE(logRows(), 0);
        curDbName = books;
        QVERIFY(paylogqueue::writeWaiting().stored);
        QCOMPARE(paylogqueue::waitingCount(), 0);
        QCOMPARE(logRows(), 1);
    }

    // A row the log could not take waits in a file of its account set's own, the owner's
    // alone, that outlives the run: the next run writes it and removes the file, and a run
    // that ended after the row went in but before its file was brought in line writes
    // nothing twice. A row without a transaction id (a charge to be queried) is found by its
    // order number, time, payment code and workstation.
    void waitingRowOutlivesTheRun_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("errMsg");
        QTest::newRow("paid") << successReply() << QString();
        QTest::newRow("to be queried") << needQueryReply() << QStringLiteral("需要查询");
    }
    void waitingRowOutlivesTheRun()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, errMsg);
        const QString path = paylogqueue::filePath(curDbName);
        QVERIFY(testenv::injectFailure(QStringLiteral("jxc_wxfk"), QStringLiteral("INSERT")));
        gw->queueReply(answer);
        wxpay::charge(context(20));
        QCOMPARE(paylogqueue::waitingCount(), 1);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
        QCOMPARE(paylogqueue::waitingText(),
                 QStringLiteral("以下收款记录还没有写入付款日志：\r\n\r\n单号 XS161103001，金额 20.00 元，"
                                "时间 2016-11-03 09:30:00%1\r\n这些记录已保存在本机，不会丢失；下次收款、付款查询或登录该帐套时"
                                "会自动写入付款日志，不会重复。")
                     .arg(errMsg.isEmpty() ? QString() : QStringLiteral("（需要查询）")));
        QCOMPARE(paylogqueue::waitingDetails(),
                 QStringLiteral("付款日志的待写文件：") + QDir::toNativeSeparators(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray kept = f.readAll();
        f.close();

        // The next run: the server takes it.
        testenv::dropInjectedFailures();
        paylogqueue::resetRun();
        QVERIFY(paylogqueue::writeWaiting().stored);
        QCOMPARE(logRow("out_trade_no,total_fee,err_msg,wx_time"),
                 QStringLiteral("XS161103001/2000/") + errMsg + QStringLiteral("/2016-11-03 09:30:00"));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(paylogqueue::waitingText(), QString());

        // The file as a run that ended just after the insert left it.
        testenv::writeFile(path, kept);
        paylogqueue::resetRun();
        QVERIFY(paylogqueue::writeWaiting().stored);
        QCOMPARE(logRows(), 1);
        QVERIFY(!QFile::exists(path));
    }

    // A file of waiting rows that is not as the program writes it is never read in part,
    // dropped or overwritten: it is put aside whole and the operator told where; the next
    // charge is logged as usual. A column name from the file never reaches a statement.
    void damagedWaitingFileIsPutAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        // A file as written, around the one entry of each row.
        auto file = [](const QByteArray &books, const QByteArray &entry) {
            return "{\"format\":2,\"books\":\"" + books + "\",\"waiting\":[" + entry + "]}";
        };
        QTest::newRow("not JSON") << QByteArray("{\"format\":2,\"books\":");
        QTest::newRow("unknown column")
            << file("jxc.mdb", "{\"kind\":\"row\",\"columns\":{\"out_trade_no) values ('x');--\":\"x\"}}");
        QTest::newRow("text longer than its column")
            << file("jxc.mdb", "{\"kind\":\"row\",\"columns\":{\"gl_djh\":\"" + QByteArray(17, 'X') + "\"}}");
        QTest::newRow("another set's file")
            << file("jxc_100002.mdb", "{\"kind\":\"row\",\"columns\":{\"out_trade_no\":\"XS1\",\"total_fee\":100}}");
        QTest::newRow("fee not whole fen")
            << file("jxc.mdb", "{\"kind\":\"row\",\"columns\":{\"out_trade_no\":\"XS1\",\"total_fee\":1.5}}");
    }
    void damagedWaitingFileIsPutAside()
    {
        QFETCH(QByteArray, content);
        if (curDbName != QLatin1String("jxc.mdb"))
            content.replace("\"jxc.mdb\"", "\"" + curDbName.toUtf8() + "\"");
        const QString path = paylogqueue::filePath(curDbName);
        testenv::writeFile(path, content);
        const paylogqueue::Result r = paylogqueue::writeWaiting();
        QVERIFY(r.stored);
        QVERIFY2(r.fileProblem.startsWith(QStringLiteral("付款日志的待写文件 ") + QDir::toNativeSeparators(path) +
                                          QStringLiteral(" 已损坏")),
                 qPrintable(r.fileProblem));
        QVERIFY(!QFile::exists(path));
        const QStringList aside = QDir(apppaths::dataDir()).entryList({curDbName + QStringLiteral(".wxfk.*.bad")});
        QCOMPARE(aside.size(), 1);
        QVERIFY(r.fileProblem.contains(aside.first()));
        QFile f(apppaths::dataDir() + aside.first());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
        f.remove();
        QCOMPARE(logRows(), 0);
        QCOMPARE(paylogqueue::waitingCount(), 0);

        gw->queueReply(successReply());
        QCOMPARE(wxpay::charge(context()).message, QStringLiteral("支付成功"));
        QCOMPARE(logRows(), 1);
    }

    // A waiting row that cannot be put on the disk is said to be so, at once and at the
    // exit (it would be lost with the program); it is still written at the next chance.
    void waitingFileCannotBeWritten()
    {
        const QString path = paylogqueue::filePath(curDbName);
        QVERIFY(QDir().mkdir(path + QStringLiteral(".new")));
        auto cleanup = qScopeGuard([&] { QDir().rmdir(path + QStringLiteral(".new")); });
        QVERIFY(testenv::injectFailure(QStringLiteral("jxc_wxfk"), QStringLiteral("INSERT")));
        gw->queueReply(successReply());
        const Outcome o = wxpay::charge(context());
        QVERIFY2(o.message.contains(QStringLiteral("付款日志的待写文件无法写入：")), qPrintable(o.message));
        QVERIFY(!QFile::exists(path));
        QVERIFY2(paylogqueue::waitingText().contains(QStringLiteral("单号 XS161103001，金额 12.34 元")) &&
                     paylogqueue::waitingText().contains(QStringLiteral("退出后这些记录不会保留")),
                 qPrintable(paylogqueue::waitingText()));
        testenv::dropInjectedFailures();
        QVERIFY(paylogqueue::writeWaiting().stored);
        QCOMPARE(logRows(), 1);
        QCOMPARE(paylogqueue::waitingText(), QString());
    }

    // The link to the server breaks at the log row's insert: after the server stored it
    // (its answer lost) or before the server saw it. Either way the operator reads that it
    // is not known whether the row is in the log and that the program finds out itself;
    // the next chance leaves exactly one row.
    void lostInsertIsWrittenOnce_data()
    {
        QTest::addColumn<int>("cut");
        QTest::newRow("answer lost") << int(CutProxy::AtCommit::SwallowAnswer);
        QTest::newRow("insert lost") << int(CutProxy::AtCommit::DropCommit);
    }
    void lostInsertIsWrittenOnce()
    {
        QFETCH(int, cut);
        if (!testenv::isPg())
            QSKIP("a link to a server drops only on the server backend");
        const DbSettings shared = DbSettings::current();
        if (shared.host != QLatin1String("127.0.0.1") && shared.host != QLatin1String("localhost"))
            QSKIP("the proxy reaches the test server only on loopback");
        CutProxy proxy(shared.port);
        QVERIFY(proxy.port() > 0);
        DbSettings viaProxy = shared;
        viaProxy.host = QStringLiteral("127.0.0.1");
        viaProxy.port = proxy.port();
        viaProxy.sslMode = QStringLiteral("disable");
        DbSettings::setCurrent(viaProxy);
        auto back = qScopeGuard([&] {
            DbSettings::setCurrent(shared);
            db::connectDb(curDbName);
        });
        db::connectDb(curDbName);

        // Only the insert carries the payment code.
        proxy.atNextQueryWith("'134567890123456789'", CutProxy::AtCommit(cut));
        gw->queueReply(successReply());
        const Outcome o = wxpay::charge(context());
        QVERIFY(proxy.commitCut());
        QVERIFY2(o.message.startsWith(QStringLiteral("支付成功\r\n\r\n款项已经收到，金额会交回销售单；但写入付款日志时与数据库"
                                                     "服务器的连接中断了，无法确认付款记录是否已经写入。")),
                 qPrintable(o.message));
        QCOMPARE(paylogqueue::waitingCount(), 1);
        QVERIFY(QFile::exists(paylogqueue::filePath(curDbName)));

        QVERIFY(paylogqueue::writeWaiting().stored);
        QCOMPARE(logRows(), 1);
        QCOMPARE(paylogqueue::waitingCount(), 0);
        // And again at the next charge: nothing more.
        gw->queueReply(successReply(QStringLiteral("XS161103002")));
        wxpay::charge(context(12.34, QStringLiteral("134567890123456789"), QStringLiteral("XS161103002")));
        QCOMPARE(logRows(), 2);
        QCOMPARE(logRows(QStringLiteral("out_trade_no='XS161103001'")), 1);
    }

    // The gateway has charged and the log's insert waits on a server that fell silent, the
    // query held back from it or its answer; the cashier ends the program. The charge is on
    // the disk already, the owner's alone, and the next start writes it exactly once.
    void killedWhileTheInsertWaits_data()
    {
        QTest::addColumn<int>("silence");
        QTest::newRow("insert held back") << int(CutProxy::AtCommit::HoldCommit);
        QTest::newRow("answer held back") << int(CutProxy::AtCommit::HoldAnswer);
    }
    void killedWhileTheInsertWaits()
    {
        QFETCH(int, silence);
        if (!testenv::isPg())
            QSKIP("a server that falls silent is a server backend's");
        const DbSettings shared = DbSettings::current();
        if (shared.host != QLatin1String("127.0.0.1") && shared.host != QLatin1String("localhost"))
            QSKIP("the proxy reaches the test server only on loopback");
        CutProxy proxy(shared.port);
        QVERIFY(proxy.port() > 0);
        proxy.atNextQueryWith("'134567890123456789'", CutProxy::AtCommit(silence));
        workstation::Child cashier;
        QVERIFY(cashier.start());
        cashier.tell(QStringLiteral("charge %1").arg(proxy.port()));
        QCOMPARE(cashier.line(), QStringLiteral("charging"));
        QTRY_VERIFY_WITH_TIMEOUT(proxy.commitCut(), 60000);
        cashier.kill();

        const QString path = paylogqueue::filePath(curDbName);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
        paylogqueue::resetRun();
        QVERIFY(paylogqueue::writeWaiting().stored);
        QCOMPARE(logRow("out_trade_no,total_fee,transaction_id,a_name"), QStringLiteral("XS161103001/1234/T0001/other"));
        QCOMPARE(logRows(), 1);
        QVERIFY(!QFile::exists(path));
    }

    // A waiting file changed outside the program (an amount edited, the check value gone)
    // is never written into the log: it is put aside whole and named, as a damaged one is.
    void editedWaitingFileIsPutAside_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("amount raised") << QByteArray("\"total_fee\": 2000") << QByteArray("\"total_fee\": 9999999");
        QTest::newRow("one digit") << QByteArray("\"total_fee\": 2000") << QByteArray("\"total_fee\": 2080");
        QTest::newRow("order changed") << QByteArray("\"out_trade_no\": \"XS161103001\"")
                                       << QByteArray("\"out_trade_no\": \"XS161103009\"");
        QTest::newRow("check value dropped") << QByteArray("\"check\"") << QByteArray("\"chk\"");
    }
    void editedWaitingFileIsPutAside()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        const QString path = paylogqueue::filePath(curDbName);
        QVERIFY(testenv::injectFailure(QStringLiteral("jxc_wxfk"), QStringLiteral("INSERT")));
        gw->queueReply(successReply());
        wxpay::charge(context(20));
        testenv::dropInjectedFailures();
        QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.contains("\"check\""));
        QVERIFY(!bytes.contains(fileBytes(apppaths::dataDir() + QStringLiteral("wxfk.key")).trimmed()));
        QVERIFY(bytes.contains(from));
        bytes.replace(from, to);
        testenv::writeFile(path, bytes);

        putAsideAtNextRun(path, bytes);
    }

    // The list is checked whole: an entry taken out, repeated or moved (a mark as paid
    // before its charge, which would log the charge as "需要查询" and drop the mark) puts
    // the file aside whole and named, also when the numbers and the count were mended to
    // fit; nothing of it reaches the log.
    void waitingListIsCheckedWhole_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<bool>("renumber");   // the entries' numbers and the count made to fit
        for (const bool renumber : {false, true}) {
            const char *fixed = renumber ? ", numbers and count mended" : "";
            QTest::addRow("reordered%s", fixed) << int(ListEdit::Swap) << renumber;
            QTest::addRow("charge taken out%s", fixed) << int(ListEdit::DropFirst) << renumber;
            QTest::addRow("mark taken out%s", fixed) << int(ListEdit::DropLast) << renumber;
            QTest::addRow("charge repeated%s", fixed) << int(ListEdit::Repeat) << renumber;
        }
    }
    void waitingListIsCheckedWhole()
    {
        QFETCH(int, edit);
        QFETCH(bool, renumber);
        const QString path = paylogqueue::filePath(curDbName);
        keepChargeAndMark();
        QJsonObject top = QJsonDocument::fromJson(fileBytes(path)).object();
        QJsonArray list = top.value(QStringLiteral("waiting")).toArray();
        QCOMPARE(list.size(), 2);
        switch (ListEdit(edit)) {
        case ListEdit::Swap: list = QJsonArray{list.at(1), list.at(0)}; break;
        case ListEdit::DropFirst: list.removeFirst(); break;
        case ListEdit::DropLast: list.removeLast(); break;
        case ListEdit::Repeat: list.insert(1, list.at(0)); break;
        }
        if (renumber) {
            for (qsizetype i = 0; i < list.size(); ++i) {
                QJsonObject o = list.at(i).toObject();
                o.insert(QStringLiteral("seq"), qint64(i + 1));
                list[i] = o;
            }
            top.insert(QStringLiteral("count"), qint64(list.size()));
        }
        top.insert(QStringLiteral("waiting"), list);
        const QByteArray bytes = QJsonDocument(top).toJson();
        testenv::writeFile(path, bytes);

        putAsideAtNextRun(path, bytes);
    }

    // A waiting file whose key is gone (or not as it was written) cannot be checked: it is
    // put aside whole and named as one, and the operator reads that the key is what is
    // missing, not that the file was changed.
    void waitingFileWithoutItsKey_data()
    {
        QTest::addColumn<QByteArray>("key");   // the key file's new bytes; empty: removed
        QTest::addColumn<QString>("state");
        QTest::newRow("key removed") << QByteArray() << QStringLiteral("不存在");
        QTest::newRow("key cut short") << QByteArray("0123abcd\n") << QStringLiteral("无法读取或已损坏");
    }
    void waitingFileWithoutItsKey()
    {
        QFETCH(QByteArray, key);
        QFETCH(QString, state);
        const QString path = paylogqueue::filePath(curDbName);
        const QString keyFile = apppaths::dataDir() + QStringLiteral("wxfk.key");
        keepChargeAndMark();
        const QByteArray bytes = fileBytes(path);
        QVERIFY(QFile::remove(keyFile));
        if (!key.isEmpty())
            testenv::writeFile(keyFile, key);

        paylogqueue::resetRun();
        const paylogqueue::Result r = paylogqueue::writeWaiting();
        QVERIFY(r.stored);
        const QStringList aside = asideFiles();
        QCOMPARE(aside.size(), 1);
        QCOMPARE(r.fileProblem,
                 QStringLiteral("付款日志的待写文件 %1 无法核对：校验密钥文件 %2 %3，无法确认其中的记录没有被改动过，其中的"
                                "收款记录没有写入付款日志。该文件已改名为 %4 保留，请按其中的单号在付款日志中核对。")
                     .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(keyFile), state,
                          QDir::toNativeSeparators(apppaths::dataDir() + aside.first())));
        QCOMPARE(fileBytes(apppaths::dataDir() + aside.first()), bytes);
        QVERIFY(QFile::remove(apppaths::dataDir() + aside.first()));
        QCOMPARE(logRows(), 0);
        QCOMPARE(paylogqueue::waitingCount(), 0);
    }

    // A file the earlier version wrote (a check value on each entry, none on the list) is
    // read with those checks, so no charge it kept is lost, and written anew in the
    // current format at the next save; one changed outside the program is put aside.
    void earlierFormatIsReadAndWrittenAnew_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("as written") << QByteArray() << QByteArray();
        QTest::newRow("amount changed") << QByteArray("\"total_fee\":2000") << QByteArray("\"total_fee\":2080");
    }
    void earlierFormatIsReadAndWrittenAnew()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        const QString path = paylogqueue::filePath(curDbName);
        keepChargeAndMark();
        // The same list as the earlier version wrote it.
        const QByteArray key =
            QByteArray::fromHex(fileBytes(apppaths::dataDir() + QStringLiteral("wxfk.key")).trimmed());
        QJsonArray earlier;
        for (const QJsonValue &v : QJsonDocument::fromJson(fileBytes(path)).object().value(QStringLiteral("waiting")).toArray()) {
            QJsonObject o = v.toObject();
            o.remove(QStringLiteral("seq"));
            QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
            mac.addData(curDbName.toUtf8() + '\n');
            mac.addData(QJsonDocument(o).toJson(QJsonDocument::Compact));
            o.insert(QStringLiteral("check"), QString::fromLatin1(mac.result().toHex()));
            earlier.append(o);
        }
        QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("format"), 2},
                                                     {QStringLiteral("books"), curDbName},
                                                     {QStringLiteral("waiting"), earlier}})
                               .toJson(QJsonDocument::Compact);
        if (!from.isEmpty()) {
            QVERIFY(bytes.contains(from));
            bytes.replace(from, to);
        }
        testenv::writeFile(path, bytes);

        if (!from.isEmpty()) {
            putAsideAtNextRun(path, bytes);
            return;
        }
        // The log still refuses the charge: the file is written anew, both entries kept.
        QVERIFY(testenv::injectFailure(QStringLiteral("jxc_wxfk"), QStringLiteral("INSERT")));
        paylogqueue::resetRun();
        paylogqueue::Result r = paylogqueue::writeWaiting();
        testenv::dropInjectedFailures();
        QVERIFY(!r.stored);
        QCOMPARE(r.fileProblem, QString());
        QVERIFY(asideFiles().isEmpty());
        const QJsonObject now = QJsonDocument::fromJson(fileBytes(path)).object();
        QCOMPARE(now.value(QStringLiteral("format")).toInt(), 3);
        QCOMPARE(now.value(QStringLiteral("count")).toInt(), 2);
        QCOMPARE(paylogqueue::waitingCount(), 2);

        // The next run reads the new file and logs the charge, then its mark.
        paylogqueue::resetRun();
        r = paylogqueue::writeWaiting();
        QVERIFY(r.stored);
        QCOMPARE(r.fileProblem, QString());
        QCOMPARE(logRow("out_trade_no,total_fee,err_msg,transaction_id"), QStringLiteral("XS161103001/2000/OK/T0001"));
        QCOMPARE(logRows(), 1);
        QVERIFY(!QFile::exists(path));
    }

    // An entry whose text the log cannot hold is put aside and named, never tried; the
    // entries before and after it are written.
    void unholdableEntryIsPutAside_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("NUL") << QStringLiteral("1345").append(QChar(0));
        QTest::newRow("control character") << QStringLiteral("1345\u0001");
        QTest::newRow("half a surrogate pair") << QStringLiteral("1345").append(QChar(0xd800));
    }
    void unholdableEntryIsPutAside()
    {
        QFETCH(QString, code);
        auto row = [](const QString &order, const QString &authCode) {
            paylogqueue::Entry e;
            e.fields = {{QStringLiteral("gl_djh"), order},
                        {QStringLiteral("out_trade_no"), order},
                        {QStringLiteral("auth_code"), authCode},
                        {QStringLiteral("total_fee"), qint64(1234)},
                        {QStringLiteral("transaction_id"), QStringLiteral("T") + order},
                        {QStringLiteral("wx_time"), QStringLiteral("2016-11-03 09:30:00")}};
            e.books = curDbName;
            return e;
        };
        QVERIFY(testenv::injectFailure(QStringLiteral("jxc_wxfk"), QStringLiteral("INSERT")));
        QVERIFY(!paylogqueue::keep(row(QStringLiteral("XS1"), QStringLiteral("1345"))).stored);
        const paylogqueue::Result r = paylogqueue::keep(row(QStringLiteral("XS2"), code));
        QVERIFY(!paylogqueue::keep(row(QStringLiteral("XS3"), QStringLiteral("1345"))).stored);
        QVERIFY(!r.stored);
        QVERIFY2(r.fileProblem.contains(QStringLiteral("含有付款日志不能保存的字符")) &&
                     r.fileProblem.contains(QStringLiteral("单号 XS2，金额 12.34 元")),
                 qPrintable(r.fileProblem));
        const QStringList aside = asideFiles();
        QCOMPARE(aside.size(), 1);
        QVERIFY(r.fileProblem.contains(aside.first()));
        QVERIFY(fileBytes(apppaths::dataDir() + aside.first()).contains("\"XS2\""));
        QCOMPARE(paylogqueue::waitingCount(), 2);

        // The next start writes the others, once each.
        testenv::dropInjectedFailures();
        paylogqueue::resetRun();
        const paylogqueue::Result next = paylogqueue::writeWaiting();
        QVERIFY(next.stored);
        QCOMPARE(next.fileProblem, QString());
        QCOMPARE(logRows(), 2);
        QCOMPARE(logRows(QStringLiteral("out_trade_no='XS2'")), 0);
        QVERIFY(QFile::remove(apppaths::dataDir() + aside.first()));
    }

    // A charge whose row holds a character the log cannot store (here the operator's name)
    // is told as put aside, one thing: not also as a row the program will write later, nor
    // with the failure of the row that waits before it as the reason.
    void unholdableChargeIsToldOnce()
    {
        QVERIFY(testenv::injectFailure(QStringLiteral("jxc_wxfk"), QStringLiteral("INSERT")));
        gw->queueReply(successReply());
        QVERIFY(wxpay::charge(context(12.34, QStringLiteral("134567890123456789"), QStringLiteral("XS161103001")))
                    .message.contains(QStringLiteral("付款记录暂时没有写入")));
        curAdmin = QStringLiteral("张\u0001三");
        gw->queueReply(successReply(QStringLiteral("XS161103002")));
        const Outcome o = wxpay::charge(context(12.34, QStringLiteral("134567890123456789"), QStringLiteral("XS161103002")));
        testenv::dropInjectedFailures();
        const QStringList aside = asideFiles();
        QCOMPARE(aside.size(), 1);
        QVERIFY2(o.message.startsWith(QStringLiteral("支付成功\r\n\r\n款项已经收到，金额会交回销售单；但以下收款记录含有付款日志不能保存的字符"
                                                     "（如空字符或控制字符），没有写入付款日志，已另存为 ")),
                 qPrintable(o.message));
        QVERIFY2(o.message.contains(aside.first()), qPrintable(o.message));
        QVERIFY(o.message.contains(QStringLiteral("单号 XS161103002")));
        QVERIFY(fileBytes(apppaths::dataDir() + aside.first()).contains("XS161103002"));
        QVERIFY2(!o.message.contains(QStringLiteral("暂时没有写入")) && !o.message.contains(QStringLiteral("原因")),
                 qPrintable(o.message));
        QCOMPARE(paylogqueue::waitingCount(), 1);
        QVERIFY(paylogqueue::writeWaiting().stored);
        QCOMPARE(logRows(), 1);
        QVERIFY(QFile::remove(apppaths::dataDir() + aside.first()));
    }

    void availability()
    {
        QVERIFY(wxfk::isAvailable());
        SysPara.cs_wxzf = QStringLiteral("False");
        QVERIFY(!wxfk::isAvailable());
        SysPara.cs_wxzf = QStringLiteral("True");
        SysPara.cs_key.clear();
        QVERIFY(!wxfk::isAvailable());
    }

private:
    TestGateway *gw = nullptr;
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (workstation::isChild())
        return childMain();
    TestWxPay t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_wxpay.moc"
