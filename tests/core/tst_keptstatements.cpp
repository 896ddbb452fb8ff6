// Statements kept prepared on a server connection: each after the first costs one round
// trip, and a kept statement still works after it failed, after the connection was made
// again and after its table changed; an audit sends a known number of round trips.

#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/database/transaction.h"
#include "core/posting/audit.h"
#include "core/posting/postinglocks.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "docframe/docentry.h"
#include "docframe/dockinds.h"
#include "docframe/lineimport.h"
#include "docframe/tradeentry.h"
#include "masterdata/dictionaries.h"
#include "masterdata/goodsmodify.h"
#include "masterdata/partners.h"
#include "production/prodentry.h"
#include "stock/registration.h"
#include "tests/common/goodsentrytest.h"
#include "tests/common/xlstable.h"
#include "platform/system/seams.h"
#include "tests/common/countingproxy.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QSqlRecord>
#include <QtTest>
#include <algorithm>
#include <memory>

using namespace stockfixture;

namespace {
// What an operator does on a workstation while another one's upgrade changes the tables.
enum Action {
    GoodsAdded,
    GoodsModified,
    PartnerAdded,
    DocumentSaved,
    ColourRenamed,
    RegistrationAdded,
    ProductionSaved,
    LinesImported
};

QString numbered(const char *prefix, int n) { return QString::fromLatin1(prefix) + QString::number(n); }

// The action, its n-th time (numbers and names of its own), and the books it leaves: the
// row it wrote once, as it was given.
void act(int action, int n)
{
    const QDate day(2016, 11, 4);
    switch (Action(action)) {
    case GoodsAdded: {
        const QString sn = numbered("K", n);
        QCOMPARE(goodsentry::addGoods(testenv::newGoods(sn, numbered("螺丝", n)), curAdmin, 2), QString());
        QCOMPARE(value(QStringLiteral("select count(*)||g_name from jxc_goods where g_sn=? group by g_name"), {sn}),
                 numbered("1螺丝", n));
        return;
    }
    case GoodsModified: {
        const QString sn = numbered("M", n);
        QCOMPARE(goodsentry::addGoods(testenv::newGoods(sn), curAdmin, 2), QString());
        goodsmodify::GoodsEdit e;
        e.goods = testenv::newGoods(sn);
        e.id = value(QStringLiteral("select id from jxc_goods where g_sn=?"), {sn}).toLongLong();
        e.oldSn = sn;
        e.stockEditable = true;
        e.loaded = e.goods;
        e.goods.name = numbered("改名", n);
        e.goods.sj = 12.5;
        QCOMPARE(goodsmodify::modifyGoods(e, curAdmin, 2), QString());
        QCOMPARE(row(QStringLiteral("select g_name,g_sj from jxc_goods where g_sn=?"), {sn}), numbered("改名", n) + QStringLiteral("/12.5"));
        return;
    }
    case PartnerAdded: {
        partners::Entry e;
        e.name = numbered("供货商", n);
        e.note = QStringLiteral("备注");
        QString sn;
        QCOMPARE(partners::addPartner(partners::Kind::Supplier, e, &sn), QString());
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_ghsxx where ghs_name=?"), {e.name}), QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("select ghs_name from jxc_ghsxx where ghs_sn=?"), {sn}), e.name);
        return;
    }
    case DocumentSaved: {
        const docframe::DocWindowKind &k = docframe::docWindowKind(QStringLiteral("CJ"));
        const QString number = docframe::entry::activationNumber(k, day);
        const QString used = docframe::entry::writeLines(k, number, day, [&](const QString &at) {
            purchaseLine(at, QStringLiteral("G000"), 2, 6);
            purchaseLine(at, QStringLiteral("G001"), 1, 3);
        });
        docframe::trade::Header h;
        h.number = used;
        h.date = day;
        h.partySn = QStringLiteral("200001");
        h.due = h.paid = 15;
        docframe::trade::save(k, h, 2, true);
        QCOMPARE(row(QStringLiteral("select count(*),sum(j_yfje) from jxc_jhd where gl_djh=?"), {used}), QStringLiteral("1/15"));
        QCOMPARE(row(QStringLiteral("select count(*),sum(jh_zje) from jxc_jhsp where gl_djh=?"), {used}), QStringLiteral("2/15"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_log where log_note like ?"), {QLatin1Char('%') + used + QLatin1Char('%')}),
                 QStringLiteral("1"));
        return;
    }
    case ColourRenamed: {
        const qint64 id = dictionaries::addEntry(dictionaries::Kind::Colour, numbered("颜色", n));
        QCOMPARE(dictionaries::renameEntry(dictionaries::Kind::Colour, id, numbered("改色", n)), QString());
        QCOMPARE(value(QStringLiteral("select count(*)||max(color_name) from jxc_color where id=? or color_name=?"),
                       {id, numbered("颜色", n)}),
                 numbered("1改色", n));
        return;
    }
    case RegistrationAdded: {
        const QString note = numbered("付款", n);
        const QString number = registration::addRegistration(registration::fk(), QStringLiteral("200001"), QStringLiteral("供货商"),
                                                             day, 30, note);
        QCOMPARE(row(QStringLiteral("select count(*),sum(k_sfje),min(gl_djh) from jxc_ysyfk_dj where k_note=?"), {note}),
                 QStringLiteral("1/30/") + number);
        return;
    }
    case ProductionSaved: {
        const docframe::DocWindowKind &k = docframe::docWindowKind(QStringLiteral("SC"));
        production::Header h;
        h.number = docframe::entry::writeLines(k, docframe::entry::activationNumber(k, day), day, [&](const QString &at) {
            productionLine(at, QStringLiteral("G000"), 2, 6);
        });
        h.date = day;
        h.deptSn = QStringLiteral("D1");
        h.total = 12;
        h.note = numbered("入库", n);
        production::save(k, h, 1, true);
        QCOMPARE(row(QStringLiteral("select count(*),sum(sc_yfje),min(sc_note) from jxc_scrkd where gl_djh=?"), {h.number}),
                 QStringLiteral("1/12/") + h.note);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_scrksp where gl_djh=?"), {h.number}), QStringLiteral("1"));
        return;
    }
    case LinesImported: {
        // What the run counts is counted once: three rows read, one naming no goods.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lines.xls"));
        QVERIFY(testenv::writeXlsRows(path, {{"商品编号", "商品名称", "单位", "规格型号", "颜色", "单价", "数量"},
                                             {"G000", value(QStringLiteral("select g_name from jxc_goods where g_sn='G000'")), "", "", "", "3", "1"},
                                             {"G001", value(QStringLiteral("select g_name from jxc_goods where g_sn='G001'")), "", "", "", "3", "2"},
                                             {"NONE", "", "", "", "", "3", "1"}}));
        const lineimport::Counts c = lineimport::readSheet(lineimport::purchase(), path, curAdmin);
        QCOMPARE(c.rows, 3);
        QCOMPARE(c.failed, 1);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_tempspxf where a_name=?"), {curAdmin}), QStringLiteral("3"));
        return;
    }
    }
}
} // namespace

class TestKeptStatements : public QObject
{
    Q_OBJECT
    std::unique_ptr<CountingProxy> m_proxy;

    // A change of the books made over a connection of its own, as another workstation's.
    static void byAnotherWorkstation(const QString &sql)
    {
        const QString other = QStringLiteral("other");
        db::openNamedConnection(other, QStringLiteral("kept.mdb"));
        for (const QString &one : sql.split(QStringLiteral("; ")))
            db::runSqlOn(other, one);
        db::closeNamedConnection(other);
    }

private slots:
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        if (!testenv::isPg())
            QSKIP("statements are kept on a database server only");
        // Every connection goes through a go-between that counts the round trips.
        DbSettings s = DbSettings::current();
        m_proxy = std::make_unique<CountingProxy>(s.port);
        s.port = m_proxy->port();
        DbSettings::setCurrent(s);
        testenv::freshBusinessDatabase(QStringLiteral("kept.mdb"));
        db::runSql(QStringLiteral("create table t_kept (id integer, v text)"));
    }

    void aStatementAgainIsOneRoundTrip()
    {
        db::runSql(QStringLiteral("insert into t_kept (id,v) values (?,?)"), {1, QStringLiteral("a")});
        QCOMPARE(db::getSqlValue(QStringLiteral("select v from t_kept where id=?"), {1}), QStringLiteral("a"));
        m_proxy->reset();
        db::runSql(QStringLiteral("insert into t_kept (id,v) values (?,?)"), {2, QStringLiteral("b")});
        QCOMPARE(db::getSqlValue(QStringLiteral("select v from t_kept where id=?"), {2}), QStringLiteral("b"));
        QCOMPARE(db::readRows(QStringLiteral("select v from t_kept where id=?"), {1}).text(0, 0), QStringLiteral("a"));
        // The first two kept; readRows reads numbers as doubles, a statement of its own:
        // prepared, then run.
        QCOMPARE(m_proxy->roundTrips(), 4);
        m_proxy->reset();
        QCOMPARE(db::readRows(QStringLiteral("select v from t_kept where id=?"), {2}).text(0, 0), QStringLiteral("b"));
        QCOMPARE(m_proxy->roundTrips(), 1);
    }

    // A statement kept by a db::Statement is the statement's own while it lives: another of
    // the same text meanwhile gets its own, and both write what they were given.
    void aStatementLentIsNotShared()
    {
        const QString sql = QStringLiteral("update t_kept set v=? where id=?");
        db::Statement first(sql);
        first.query().bindValue(0, QStringLiteral("x"));
        {
            db::Statement second(sql);
            second.exec({QStringLiteral("y"), 2});
        }
        first.query().bindValue(1, 1);
        first.exec({QStringLiteral("x"), 1});
        QCOMPARE(db::getSqlValue(QStringLiteral("select v from t_kept where id=?"), {1}), QStringLiteral("x"));
        QCOMPARE(db::getSqlValue(QStringLiteral("select v from t_kept where id=?"), {2}), QStringLiteral("y"));
    }

    // After an error (in a transaction that is rolled back), after the connection is made
    // again and after the table changed, the same statements work.
    void keptStatementsOutliveWhatHappensAround()
    {
        const QString insert = QStringLiteral("insert into t_kept (id,v) values (?,?)");
        const QString read = QStringLiteral("select v from t_kept where id=?");
        {
            Transaction tx;
            db::runSql(insert, {3, QStringLiteral("c")});
            QVERIFY_THROWS_EXCEPTION(DbError, db::runSql(insert, {QStringLiteral("not a number"), QStringLiteral("d")}));
        }
        QCOMPARE(db::getSqlValue(read, {3}), QString());
        db::runSql(insert, {3, QStringLiteral("c")});
        QCOMPARE(db::getSqlValue(read, {3}), QStringLiteral("c"));

        db::closeNamedConnection(db::ADOConn);
        db::connectDb(QStringLiteral("kept.mdb"));
        QCOMPARE(db::getSqlValue(read, {3}), QStringLiteral("c"));

    }

    // Another workstation changes a table (a newer one's upgrade adds a column, or drops one
    // and adds it back with another type): a kept "select *" would answer with the old
    // columns, and the server refuses its plan. Outside a transaction it is prepared anew
    // and run again at once: the first try answers, with the new columns.
    void aChangedTableIsReadAtTheFirstTry_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("columns");
        QTest::newRow("a column added") << "alter table t_kept add column w text" << "id,v,w";
        QTest::newRow("a column dropped and added with another type")
            << "alter table t_kept drop column v; alter table t_kept add column v integer" << "id,v";
    }
    void aChangedTableIsReadAtTheFirstTry()
    {
        QFETCH(QString, change);
        QFETCH(QString, columns);
        db::runSql(QStringLiteral("drop table if exists t_kept"));
        db::runSql(QStringLiteral("create table t_kept (id integer, v text)"));
        db::runSql(QStringLiteral("insert into t_kept (id,v) values (?,?)"), {3, QStringLiteral("3")});
        const QString all = QStringLiteral("select * from t_kept where id=?");
        QCOMPARE(db::readRows(all, {3}).columnNames().join(QLatin1Char(',')), QStringLiteral("id,v"));
        QCOMPARE(db::getSqlValue(all, {3}), QStringLiteral("3"));
        byAnotherWorkstation(change);
        QCOMPARE(db::readRows(all, {3}).columnNames().join(QLatin1Char(',')), columns);
        QCOMPARE(db::getSqlValue(all, {3}), QStringLiteral("3"));
        {
            db::Statement st(all);
            st.exec({3});
            QVERIFY(st.query().next());
        }
        byAnotherWorkstation(QStringLiteral("alter table t_kept add column z text"));
        db::Statement st(all);
        st.exec({3});
        QVERIFY(st.query().next());
        QCOMPARE(st.query().record().count(), columns.count(QLatin1Char(',')) + 2);
    }

    // Inside a transaction the refusal spoils the transaction: the action's transaction,
    // run through runTransaction, runs again at once and goes through at the first call,
    // with every statement kept on the connection prepared anew (so an upgrade that
    // changed several tables costs one run more, not one a table). Inside a caller's
    // transaction the error goes to the caller, in the system's own sentence.
    void aChangedTableInATransaction()
    {
        const QString all = QStringLiteral("select * from t_kept where id=?");
        const QString one = QStringLiteral("select v from t_kept where id=?");
        db::runSql(QStringLiteral("drop table if exists t_kept"));
        db::runSql(QStringLiteral("create table t_kept (id integer, v text)"));
        db::runSql(QStringLiteral("insert into t_kept (id,v) values (?,?)"), {3, QStringLiteral("3")});
        QVERIFY(db::readRows(all, {3}).rowCount() == 1);
        QVERIFY(db::readRows(one, {3}).rowCount() == 1);
        byAnotherWorkstation(QStringLiteral("alter table t_kept add column y text; "
                                            "alter table t_kept alter column v type varchar(40)"));
        int runs = 0;
        QString v;
        const QStringList columns = runTransaction([&] {
            ++runs;
            Transaction tx;
            const QStringList names = db::readRows(all, {3}).columnNames();
            v = db::readRows(one, {3}).text(0, 0);
            tx.commit();
            return names;
        });
        QVERIFY(columns.contains(QStringLiteral("y")));
        QCOMPARE(v, QStringLiteral("3"));
        QCOMPARE(runs, 2);

        byAnotherWorkstation(QStringLiteral("alter table t_kept add column x text"));
        Transaction outer;
        try {
            runTransaction([&] { return db::readRows(all, {3}).rowCount(); });
            QFAIL("read");
        } catch (const DbError &e) {
            QCOMPARE(int(e.cause()), int(DbError::Cause::Changed));
            QCOMPARE(e.message(), db::tableChangedText());
        }
    }

    // A posting runs the same way.
    void aPostingAfterAChangedTable()
    {
        const QString all = QStringLiteral("select * from t_kept where id=?");
        QVERIFY(db::readRows(all, {3}).rowCount() == 1);
        byAnotherWorkstation(QStringLiteral("alter table t_kept add column w text"));
        int runs = 0;
        const int columns = postinglocks::runPosting([&] {
            ++runs;
            Transaction t;
            const int n = db::readRows(all, {3}).columnCount();
            t.commit();
            return n;
        });
        QCOMPARE(columns, db::columnNames(QStringLiteral("t_kept")).size());
        QCOMPARE(runs, 2);
    }

    // A row added per line asks for the table's columns once per connection: each insert
    // after the first is its one round trip. The list follows a column this connection adds.
    void anInsertIsOneRoundTrip()
    {
        db::runSql(QStringLiteral("create table t_rows (id serial primary key, v text)"));
        QVERIFY(db::insertRow(QStringLiteral("t_rows"), {{QStringLiteral("v"), QStringLiteral("a")}}) > 0);
        m_proxy->reset();
        QVERIFY(db::insertRow(QStringLiteral("t_rows"), {{QStringLiteral("v"), QStringLiteral("b")}}) > 0);
        QCOMPARE(m_proxy->roundTrips(), 1);
        QCOMPARE(db::columnNames(QStringLiteral("T_ROWS")), (QStringList{"id", "v"}));
        db::runSql(QStringLiteral("alter table t_rows add column w text"));
        QCOMPARE(db::columnNames(QStringLiteral("t_rows")), (QStringList{"id", "v", "w"}));
        {
            Transaction tx;
            db::runSql(QStringLiteral("alter table t_rows add column u text"));
            QCOMPARE(db::columnNames(QStringLiteral("t_rows")).size(), 4);
        }
        QCOMPARE(db::columnNames(QStringLiteral("t_rows")), (QStringList{"id", "v", "w"}));
    }

    // An audit of a 20-line receipt: the round trips it costs, counted where the client
    // talks to the server (no time is measured). Prepared anew for every statement it sent
    // over 800, one statement per line about 350; with the lines' goods and ledgers moved
    // together under 90, first statements prepared included. The bound shows a change that
    // sends a statement per line again.
    void auditRoundTrips()
    {
        loadSysPara();
        curAdmin = QStringLiteral("admin");
        curRole = QStringLiteral("100001");
        seams::setFixedNow(QDateTime(QDate(2016, 11, 3), QTime(9, 0)));
        supplier(QStringLiteral("200001"));
        const QString number = QStringLiteral("CJ16110310001");
        purchase(number, QStringLiteral("200001"), QStringLiteral("2016-11-03"), 240, 240);
        for (int i = 0; i < 20; ++i) {
            const QString sn = QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0'));
            goods(sn);
            purchaseLine(number, sn, 2, 6);
        }
        m_proxy->reset();
        QCOMPARE(int(auditDocument(QStringLiteral("CJ"), number)), int(AuditResult::Posted));
        const int trips = m_proxy->roundTrips();
        qInfo("a 20-line audit: %d round trips", trips);
        QVERIFY2(trips <= 100, qPrintable(m_proxy->queries().join(QLatin1Char('\n'))));

        // A sale of the same goods: its customer's prices go in a few statements as well.
        // G000 is sold twice (its quote takes the last line's price), G001 as a gift (no quote).
        customer(QStringLiteral("300001"));
        const QString sold = QStringLiteral("XS16110310001");
        sale(sold, QStringLiteral("300001"), QStringLiteral("2016-11-03"), 0, 0);
        for (int i = 0; i < 20; ++i)
            saleLine(sold, QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')), 1, 8 + i, 6,
                     i == 1 ? QStringLiteral("(赠)") : QString());
        saleLine(sold, QStringLiteral("G000"), 1, 7.5, 6);
        m_proxy->reset();
        QCOMPARE(int(auditDocument(QStringLiteral("XS"), sold)), int(AuditResult::Posted));
        const int saleTrips = m_proxy->roundTrips();
        qInfo("a 21-line sale: %d round trips", saleTrips);
        QVERIFY2(saleTrips <= 100, qPrintable(m_proxy->queries().join(QLatin1Char('\n'))));
        QCOMPARE(rows(QStringLiteral("select g_sn,kb_dj from jxc_khbj where kh_sn=? order by g_sn"), {QStringLiteral("300001")})
                     .section(QLatin1Char('/'), 0, 1),
                 QStringLiteral("G000:7.5/G002:10"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_khbj where kh_sn=?"), {QStringLiteral("300001")}),
                 QStringLiteral("19"));
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn=?"), {QStringLiteral("G000")}), QStringLiteral("0"));
    }

    // A newer workstation's upgrade adds a column to the documents' and the goods' tables
    // while this one runs: its next audit, and the goods read, go through at the first try.
    void anAuditAfterAnotherWorkstationsUpgrade()
    {
        const QString number = QStringLiteral("CJ16110310002");
        purchase(number, QStringLiteral("200001"), QStringLiteral("2016-11-03"), 24, 24);
        for (int i = 0; i < 2; ++i)
            purchaseLine(number, QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')), 2, 6);
        const QString goods = QStringLiteral("select * from jxc_goods where g_sn=?");
        QCOMPARE(db::readRows(goods, {QStringLiteral("G000")}).rowCount(), 1);
        byAnotherWorkstation(QStringLiteral("alter table jxc_jhd add column jhd_newer text"));
        byAnotherWorkstation(QStringLiteral("alter table jxc_goods add column g_newer text"));
        QCOMPARE(int(auditDocument(QStringLiteral("CJ"), number)), int(AuditResult::Posted));
        QVERIFY(db::readRows(goods, {QStringLiteral("G000")}).columnNames().contains(QStringLiteral("g_newer")));
    }

    // Another workstation's upgrade changes a table the action reads (adds a column, widens
    // one, drops one and adds it back with another type) after the action's statements were
    // kept: the action, done again, goes through at its first call and writes its rows once.
    void anActionAfterAnotherWorkstationsUpgrade_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("meets");   // a statement the action keeps reads what changes
        // The table and column each action reads in a statement it keeps (a registration
        // reads its number only through max(), whose answer stays text: it meets nothing);
        // a column is dropped and added back only where the rows' values in it do not matter.
        const struct {
            const char *name;
            Action action;
            const char *table, *column, *wider;
            bool meets, drop;
        } actions[] = {
            {"goods added", GoodsAdded, "jxc_goods", "gg_name", "varchar(200)", true, true},
            {"goods modified", GoodsModified, "jxc_goodslist", "g_sn", "varchar(40)", true, false},
            {"supplier added", PartnerAdded, "jxc_ghsxx", "ghs_name", "varchar(200)", true, false},
            {"purchase saved", DocumentSaved, "jxc_jhsp", "g_sn", "varchar(40)", true, false},
            {"colour renamed", ColourRenamed, "jxc_color", "color_sn", "varchar(40)", true, false},
            {"payment registered", RegistrationAdded, "jxc_ysyfk_dj", "gl_djh", "varchar(40)", false, false},
            {"production receipt saved", ProductionSaved, "jxc_scrksp", "g_sn", "varchar(40)", true, false},
            {"lines imported", LinesImported, "jxc_goods", "g_sptm", "varchar(90)", true, true},
        };
        for (const auto &a : actions) {
            const QString table = QString::fromLatin1(a.table), column = QString::fromLatin1(a.column);
            QTest::addRow("%s, a column added", a.name)
                << int(a.action) << QStringLiteral("alter table %1 add column newer_#n text").arg(table) << false;
            QTest::addRow("%s, a column widened", a.name)
                << int(a.action) << QStringLiteral("alter table %1 alter column %2 type %3").arg(table, column, QLatin1String(a.wider))
                << a.meets;
            if (a.drop)
                QTest::addRow("%s, a column dropped and added with another type", a.name)
                    << int(a.action) << QStringLiteral("alter table %1 drop column %2; alter table %1 add column %2 text").arg(table, column)
                    << true;
        }
    }
    void anActionAfterAnotherWorkstationsUpgrade()
    {
        QFETCH(int, action);
        QFETCH(QString, change);
        QFETCH(bool, meets);
        static int n = 0;
        if (n == 0)
            department(QStringLiteral("D1"));
        act(action, ++n);
        byAnotherWorkstation(QString(change).replace(QStringLiteral("#n"), QString::number(n)));
        m_proxy->reset();
        act(action, ++n);
        // The server refused a kept statement, and the transaction it spoilt ran again.
        QCOMPARE(m_proxy->queries().contains(QStringLiteral("ROLLBACK")), meets);
    }

    // After a day's audits the connection holds many kept statements: closing it, and
    // opening the books again in its place, sends none of them a word (the server drops
    // them with the session).
    void aCloseCostsNoRoundTrip()
    {
        m_proxy->reset();
        db::closeDb();
        QCOMPARE(m_proxy->roundTrips(), 0);
        db::connectDb(QStringLiteral("kept.mdb"));
        QCOMPARE(db::getSqlValue(QStringLiteral("select v from t_kept where id=?"), {1}), QString());
        QVERIFY(db::getSqlValue(QStringLiteral("select count(*) from jxc_goods where g_sn like ?"), {QStringLiteral("G%")}) == QStringLiteral("20"));
        m_proxy->reset();
        db::connectDb(QStringLiteral("kept.mdb"));
        const QStringList sent = m_proxy->queries();
        QVERIFY2(std::none_of(sent.cbegin(), sent.cend(),
                              [](const QString &q) { return q.startsWith(QLatin1String("DEALLOCATE"), Qt::CaseInsensitive); }),
                 qPrintable(sent.join(QLatin1Char('\n'))));
    }

    void cleanupTestCase()
    {
        db::closeAll();
        testenv::dropAll();
    }
};

QTEST_MAIN(TestKeptStatements)
#include "tst_keptstatements.moc"
