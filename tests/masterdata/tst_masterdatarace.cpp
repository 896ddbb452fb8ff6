// Two workstations changing master data at the same moment. The second workstation is this
// program started again as a child process on the same books; it runs one add or delete
// inside a transaction that stays open a moment, while this one runs its own. What the
// child did is still uncommitted when this side acts: on PostgreSQL it is invisible, so
// only the table's lock keeps the two apart. Every case must end as if the two had run one
// after the other.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/dberror.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
#include "platform/system/messages.h"
#include "core/schema/createtables.h"
#include "core/session/numbering.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "masterdata/dictionaries.h"
#include "masterdata/goodscatalogue.h"
#include "masterdata/goodsclasses.h"
#include "masterdata/goodsentry.h"
#include "masterdata/goodsmodify.h"
#include "masterdata/goodssides.h"
#include "masterdata/labels.h"
#include "masterdata/partners.h"
#include "masterdata/plimport.h"
#include "masterdata/quotes.h"
#include "masterdata/zones.h"
#include "shell/accountsets.h"
#include "shell/operators.h"
#include "tests/common/goodsentrytest.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/common/workstation.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

using stockfixture::value;

namespace {

const QString kFile = QStringLiteral("jxc.mdb");
const QString kCatalogue = QStringLiteral("codeinfo.dll");

partners::Entry partnerEntry(const QString &name, bool isDefault = false, const QString &type = QString())
{
    partners::Entry e;
    e.name = name;
    e.isDefault = isDefault;
    e.typeSn = QStringLiteral("1000");
    e.typeName = type;
    return e;
}

// "code:<new code>" for an add that went through, else the refusal shown ("" for a
// change or delete that went through).
QString code(const QString &c) { return QStringLiteral("code:") + c; }

goodsmodify::GoodsEdit renumbered(const QString &oldSn, const QString &newSn)
{
    goodsmodify::GoodsEdit e;
    e.goods = testenv::newGoods(oldSn);
    e.id = value(QStringLiteral("select id from jxc_goods where g_sn=?"), {oldSn}).toLongLong();
    e.oldSn = oldSn;
    e.loaded = e.goods;
    e.goods.sn = newSn;
    return e;
}

qint64 goodsId(const QString &sn) { return value(QStringLiteral("select id from jxc_goods where g_sn=?"), {sn}).toLongLong(); }

// The line of component c in kit k, as the kit's window lists it.
goodssides::ComponentLine kitLine(const QString &k, const QString &c)
{
    return {value(QStringLiteral("select id from jxc_plxx where g_sn=? and pl_gsn=?"), {k, c}).toLongLong(), k, goodsId(k),
            c};
}

// The writes onto a row a window opened: the row read as it stands, then the save.
QString actOnOpened(const QString &verb, const QString &a, const QString &b)
{
    if (verb == QLatin1String("kit")) {   // kit <kit> <component>: the kit lists the component
        db::runSql(QStringLiteral("update jxc_goods set g_tssp=1 where g_sn=?"), {a});
        db::insertRow(QStringLiteral("jxc_plxx"), {{"g_sn", a}, {"pl_gsn", b}, {"pl_sl", 2}, {"a_name", curAdmin}});
        return QString();
    }
    if (verb == QLatin1String("qty"))
        return goodssides::setComponentQty(kitLine(a, b), 5);
    if (verb == QLatin1String("delline"))
        return goodssides::deleteComponent(kitLine(a, b));
    if (verb == QLatin1String("delgoods"))
        return goodscatalogue::deleteGoods(a);
    if (verb == QLatin1String("disable"))
        return goodscatalogue::setGoodsDisabled(goodsId(a), a, true);
    if (verb == QLatin1String("quote"))   // quote <customer> <goods>
        return quotes::addQuote(a, b, 5, QString());
    if (verb == QLatin1String("modquote"))
        return quotes::modifyQuote(value(QStringLiteral("select id from jxc_khbj where kh_sn=? and g_sn=?"), {a, b}).toLongLong(),
                                   a, b, 9, QString());
    if (verb == QLatin1String("delcustomer"))
        return partners::deletePartner(partners::Kind::Customer, a);
    if (verb == QLatin1String("deloperator"))
        return operators::deleteOperator(a);
    if (verb == QLatin1String("modoperator"))   // modoperator <code> <new name>
        return operators::modifyOperator(value(QStringLiteral("select id from jxc_admin where a_sn=?"), {a}), a, b,
                                         QStringLiteral("100001"), QString());
    return QStringLiteral("unknown");
}

// One side's action, the same on both workstations: a verb and its words.
QString act(const QStringList &w)
{
    const QString verb = w.value(0), a = w.value(1), b = w.value(2);
    if (const QString opened = actOnOpened(verb, a, b); opened != QLatin1String("unknown"))
        return opened;
    if (verb == QLatin1String("customer") || verb == QLatin1String("supplier")) {
        const auto kind = verb == QLatin1String("customer") ? partners::Kind::Customer : partners::Kind::Supplier;
        QString sn;
        const QString refusal = partners::addPartner(kind, partnerEntry(a, b == QLatin1String("default"),
                                                                        b == QLatin1String("default") ? QString() : b),
                                                     &sn);
        return refusal.isEmpty() ? code(sn) : refusal;
    }
    if (verb == QLatin1String("default")) {   // ticks "默认客户" on the customer of that code
        const QString name = value(QStringLiteral("select kh_name from jxc_khxx where kh_sn=?"), {a});
        const qint64 id = value(QStringLiteral("select id from jxc_khxx where kh_sn=?"), {a}).toLongLong();
        return partners::modifyPartner(partners::Kind::Customer, id, a, partnerEntry(name, true));
    }
    if (verb == QLatin1String("class")) {
        const int cid = goodsclasses::createClass(a.toInt());
        return cid == 0 ? goodsclasses::classGoneText() : code(QString::number(cid) + QLatin1Char('/') + goodsclasses::classOf(cid).sn);
    }
    if (verb == QLatin1String("delclass"))
        return goodsclasses::deleteClassTree(a.toInt());
    if (verb == QLatin1String("operator")) {
        QString sn;
        const QString refusal = operators::addOperator(a, QStringLiteral("100001"), QString(), &sn);
        return refusal.isEmpty() ? code(sn) : refusal;
    }
    if (verb == QLatin1String("colour")) {
        const qint64 id = dictionaries::addEntry(dictionaries::Kind::Colour, a);
        return code(value(QStringLiteral("select color_sn from jxc_color where id=?"), {id}));
    }
    if (verb == QLatin1String("zone")) {
        const qint64 id = zones::addZone(a, false);
        return code(value(QStringLiteral("select z_sn from jxc_zone where id=?"), {id}));
    }
    if (verb == QLatin1String("goods")) {   // goods <number> [class key]
        goodsentry::NewGoods g = testenv::newGoods(a);
        if (!b.isEmpty()) {
            g.classCid = b.toInt();
            g.classSn = goodsclasses::classOf(g.classCid).sn;
        }
        return goodsentry::addGoods(g, curAdmin, 2);
    }
    if (verb == QLatin1String("barcode")) {   // an extra barcode typed in the modification window
        goodssides::Owner o;
        o.goodsSn = a;
        return goodssides::saveBarcode(goodssides::Mode::Add2, b, o, -1, curAdmin);
    }
    if (verb == QLatin1String("renumber"))
        return goodsmodify::modifyGoods(renumbered(a, b), curAdmin, 2);
    if (verb == QLatin1String("deltype"))
        return partners::deleteSupplierType(value(QStringLiteral("select id from jxc_ghstype where gt_name=?"), {a}).toLongLong());
    if (verb == QLatin1String("accountset"))
        return code(accountsets::createAccountSet(a, QString()));
    if (verb == QLatin1String("delgoods"))
        return goodscatalogue::deleteGoods(a);
    if (verb == QLatin1String("labels"))   // labels <goods> <count>: added to its queue row
        return labels::queueLabels(a, b.toDouble());
    if (verb == QLatin1String("unqueue")) {
        labels::removeFromQueue(a);
        return QString();
    }
    if (verb == QLatin1String("labelcount"))   // the count dialog, opened on the goods' row at 5, saves 12
        return labels::setLabelCount(value(QStringLiteral("select id from jxc_tm where g_sn=?"), {a}).toLongLong(), a,
                                     5, 12);
    qFatal("unknown action %s", qPrintable(verb));
    return QString();
}

// The account-set manager works on the catalogue with the business connection closed.
void openCatalogue()
{
    db::closeDb();
    db::connectZtDb();
}
void leaveCatalogue()
{
    db::closeZtDb();
    db::connectDb(kFile);
}

// "hold <ms> <action...>": the action inside a transaction that stays open that long, or
// until this side waits for it (workstation::holdOpen).
int childMain()
{
    return workstation::serve(kFile, workstation::otherOperator, [](const QString &line) {
        const QStringList w = line.split(QLatin1Char(' '));
        if (w.value(0) == QLatin1String("posting")) {
            // "posting <first> <second>": the goods locks of a posting of both, taken in
            // number order with a pause between them, so the other workstation's
            // transaction can come between the two.
            QString outcome;
            try {
                Transaction tx;
                postinglocks::lockGoods({w.value(1)});
                workstation::say(QStringLiteral("locked"));
                QThread::msleep(300);
                postinglocks::lockGoods({w.value(2)});
                tx.commit();
            } catch (const DbError &e) {
                outcome = e.message();
            }
            workstation::say(outcome.isEmpty() ? QStringLiteral("committed") : outcome);
            return true;
        }
        if (w.value(0) == QLatin1String("keeplog")) {
            // "keeplog": what this instance commits from now on stays in the books'
            // write-ahead log; no checkpoint of its own moves it into the file.
            if (db::currentDbFile().isEmpty())
                leaveCatalogue();
            if (!db::isPostgres())
                db::runSql(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
            workstation::say(QStringLiteral("kept"));
            return true;
        }
        if (w.value(0) == QLatin1String("kitimport")) {
            // "kitimport <kit>": the basket of this operator imported as the kit's components.
            if (db::currentDbFile().isEmpty())
                leaveCatalogue();
            workstation::Outcome o;
            try {
                plimport::Counts c;
                c.rows = 1;
                o.messages << plimport::importRows(c, w.value(1), curAdmin);
                o.done = true;
            } catch (const DbError &e) {
                o.messages << e.message();
            }
            workstation::say(workstation::encode(o));
            return true;
        }
        if (w.value(0) != QLatin1String("hold"))
            return false;
        const QStringList action = w.mid(2);
        const bool catalogue = action.value(0) == QLatin1String("accountset");
        // Back on the books from the catalogue only with the next action: the other
        // workstation may still be copying the default books, which needs them left alone.
        if (catalogue)
            openCatalogue();
        else if (db::currentDbFile().isEmpty())
            leaveCatalogue();
        {
            const QString conn = catalogue ? db::ADOConnZT : db::ADOConn;
            Transaction tx(conn);
            workstation::say(workstation::encode(workstation::Outcome{true, {act(action)}}));
            workstation::holdOpen(conn, w.value(1).toInt());
            tx.commit();
        }
        workstation::say(QStringLiteral("committed"));
        return true;
    });
}

// Codes of a table that more than one row carries.
QString sharedCodes(const QString &table, const QString &column)
{
    return value(QStringLiteral("select count(*) from (select ") + column + QStringLiteral(" from ") + table +
                 QStringLiteral(" group by ") + column + QStringLiteral(" having count(*)>1) x"));
}

} // namespace

class TestMasterdataRace : public QObject
{
    Q_OBJECT
    workstation::Child m_child;

    // The child runs `theirs` and holds it uncommitted while this side runs `mine`.
    std::pair<QString, QString> race(const QString &theirs, const QString &mine)
    {
        m_child.tell(QStringLiteral("hold 400 ") + theirs);
        const workstation::Outcome o = workstation::decode(m_child.line());
        const QString result = act(mine.split(QLatin1Char(' ')));
        const QString done = m_child.line();
        if (done != QLatin1String("committed"))
            qWarning("child said %s", qPrintable(done));
        return {o.messages.value(0), result};
    }

    // Replaces %C in a command with the key of a class made for the case.
    static QString withClass(QString command, int cid) { return command.replace(QStringLiteral("%C"), QString::number(cid)); }

private slots:
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        testenv::freshGoodsEntry();
        QVERIFY(m_child.start());
    }
    void cleanupTestCase()
    {
        m_child.quit();
        testenv::dropAll();
    }

    // Both workstations add to one table at once: two rows, two codes, the second the next
    // after the first's.
    void twoAddsGetTwoCodes_data()
    {
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("customer") << "customer 甲公司" << "customer 乙公司" << "jxc_khxx" << "kh_sn";
        QTest::newRow("supplier") << "supplier 甲厂" << "supplier 乙厂" << "jxc_ghsxx" << "ghs_sn";
        QTest::newRow("operator") << "operator 张三" << "operator 李四" << "jxc_admin" << "a_sn";
        QTest::newRow("colour") << "colour 朱红" << "colour 墨绿" << "jxc_color" << "color_sn";
        QTest::newRow("zone") << "zone 华东" << "zone 华南" << "jxc_zone" << "z_sn";
    }
    void twoAddsGetTwoCodes()
    {
        QFETCH(QString, theirs);
        QFETCH(QString, mine);
        QFETCH(QString, table);
        QFETCH(QString, column);
        const QString first = getNextSn(table, column);
        const auto [child, here] = race(theirs, mine);
        QCOMPARE(child, code(first));
        QCOMPARE(here, code(serialAfter(first)));
        QCOMPARE(sharedCodes(table, column), QStringLiteral("0"));
    }

    // Two classes created under one parent at once get their own keys and codes.
    void twoClassesGetTwoKeysAndCodes()
    {
        const int highest = value(QStringLiteral("select max(gc_cid) from jxc_goodsclass")).toInt();
        const auto [child, here] = race(QStringLiteral("class 1"), QStringLiteral("class 1"));
        const int theirs = goodsclasses::nextClassKey(highest), mine = goodsclasses::nextClassKey(theirs);
        QCOMPARE(child, code(QString::number(theirs) + QLatin1Char('/') + goodsclasses::classOf(theirs).sn));
        QCOMPARE(here, code(QString::number(mine) + QLatin1Char('/') + goodsclasses::classOf(mine).sn));
        QVERIFY(goodsclasses::classOf(theirs).sn != goodsclasses::classOf(mine).sn);
        QCOMPARE(sharedCodes(QStringLiteral("jxc_goodsclass"), QStringLiteral("gc_cid")), QStringLiteral("0"));
        QCOMPARE(sharedCodes(QStringLiteral("jxc_goodsclass"), QStringLiteral("gc_sn")), QStringLiteral("0"));
    }

    // One of two writes that cannot both stand is refused with its message; the books
    // afterwards hold what the check says.
    void oneOfTwoStands_data()
    {
        QTest::addColumn<QStringList>("setup");   // goods to add first; "class" makes class %C
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("refusal");   // what this side reads
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        const QString orphans = QStringLiteral("select count(*) from jxc_goods where gc_cid not in (select gc_cid from jxc_goodsclass)");
        QTest::newRow("goods number")
            << QStringList() << "goods 30000001" << "goods 30000001" << "商品编号已经存在，请重新输入！"
            << "select count(*) from jxc_goods where g_sn='30000001'" << "1";
        QTest::newRow("renumber to one number")
            << QStringList{"R1", "R2"} << "renumber R1 30000009" << "renumber R2 30000009" << "商品编号已存在！"
            << "select count(*) from jxc_goods where g_sn='30000009'" << "1";
        QTest::newRow("extra barcode")
            << QStringList{"B1", "B2"} << "barcode B1 6901234567892" << "barcode B2 6901234567892"
            << "您添加的商品条码已经存在，不能重复添加！"
            << "select count(*) from jxc_goodstm where g_sptm='6901234567892'" << "1";
        QTest::newRow("class deleted while a goods goes in")
            << QStringList{"class"} << "goods 31000001 %C" << "delclass %C" << "该类别下有商品信息，不能删除！"
            << orphans << "0";
        QTest::newRow("goods added while its class goes")
            << QStringList{"class"} << "delclass %C" << "goods 31000002 %C" << "所属类别已被删除，请重新选择！"
            << orphans + QStringLiteral(" or g_sn='31000002'") << "0";
        QTest::newRow("sub-class added while its parent goes")
            << QStringList{"class"} << "delclass %C" << "class %C" << "所属类别已被删除，请重新选择！"
            << "select count(*) from jxc_goodsclass where gc_pid not in (select gc_cid from jxc_goodsclass) and gc_pid<>0"
            << "0";
        QTest::newRow("supplier type deleted while a supplier takes it")
            << QStringList{"type"} << "supplier 丙厂 T级" << "deltype T级" << "该类型供货商在使用，不能删除！"
            << "select count(*) from jxc_ghsxx where gt_name='T级'" << "1";
        QTest::newRow("default customer on both")
            << QStringList{"customer"} << "customer 新客户 default" << "default %K" << ""
            << "select count(*) from jxc_khxx where kh_default<>0" << "1";
        // The label count dialog opened on a queue row of 5 labels.
        QTest::newRow("labels added while the count is set")
            << QStringList{"40000001", "label 40000001"} << "labels 40000001 3" << "labelcount 40000001"
            << recordguard::changedText() << "select tm_sl from jxc_tm where g_sn='40000001'" << "8";
        QTest::newRow("label row removed while the count is set")
            << QStringList{"40000002", "label 40000002"} << "unqueue 40000002" << "labelcount 40000002"
            << recordguard::changedText() << "select count(*) from jxc_tm where g_sn='40000002'" << "0";
        QTest::newRow("goods deleted while its label count is set")
            << QStringList{"40000003", "label 40000003"} << "delgoods 40000003" << "labelcount 40000003"
            << recordguard::goodsGoneText() << "select count(*) from jxc_tm where g_sn='40000003'" << "0";
    }
    void oneOfTwoStands()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, theirs);
        QFETCH(QString, mine);
        QFETCH(QString, refusal);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        int cid = 0;
        QString customer;
        for (const QString &s : setup) {
            if (s == QLatin1String("class"))
                cid = goodsclasses::createClass(goodsclasses::rootCid);
            else if (s == QLatin1String("type"))
                partners::addSupplierType(QStringLiteral("T级"), false);
            else if (s.startsWith(QLatin1String("label ")))
                QCOMPARE(labels::queueLabels(s.mid(6), 5), QString());
            else if (s == QLatin1String("customer"))
                QCOMPARE(partners::addPartner(partners::Kind::Customer, partnerEntry(QStringLiteral("老客户")), &customer),
                         QString());
            else
                QCOMPARE(goodsentry::addGoods(testenv::newGoods(s), curAdmin, 2), QString());
        }
        mine.replace(QStringLiteral("%K"), customer);
        const auto [child, here] = race(withClass(theirs, cid), withClass(mine, cid));
        QVERIFY2(child.isEmpty() || child.startsWith(QStringLiteral("code:")), qPrintable(child));
        QCOMPARE(here, refusal);
        QCOMPARE(value(check), expected);
    }

    // A save onto a row whose delete the other workstation has not committed yet waits for
    // the delete and is then refused: it never reports a save that wrote nothing.
    void saveAfterAnUncommittedDelete_data()
    {
        QTest::addColumn<QStringList>("setup");   // actions run first; %K: the code the first one gave
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        const QString changed = recordguard::changedText(), goodsGone = recordguard::goodsGoneText();
        QTest::newRow("kit line deleted")
            << QStringList{"goods C8", "goods K8", "kit K8 C8"} << "delline K8 C8" << "qty K8 C8" << changed
            << "select count(*) from jxc_plxx where g_sn='K8'" << "0";
        QTest::newRow("kit deleted") << QStringList{"goods C7", "goods K7", "kit K7 C7"} << "delgoods K7"
                                     << "qty K7 C7" << goodsGone << "select count(*) from jxc_plxx where g_sn='K7'"
                                     << "0";
        QTest::newRow("goods deleted, then disabled") << QStringList{"goods D8"} << "delgoods D8" << "disable D8"
                                                      << goodsGone << "select count(*) from jxc_goods where g_sn='D8'"
                                                      << "0";
        QTest::newRow("quote's customer deleted")
            << QStringList{"customer 丁商行", "goods Q8", "quote %K Q8"} << "delcustomer %K" << "modquote %K Q8"
            << "该客户已被删除！" << "select count(*) from jxc_khbj where g_sn='Q8'" << "0";
        QTest::newRow("operator deleted") << QStringList{"operator 值班"} << "deloperator %K" << "modoperator %K 值班二"
                                          << changed << "select count(*) from jxc_admin where a_name like '值班%'"
                                          << "0";
    }
    void saveAfterAnUncommittedDelete()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, theirs);
        QFETCH(QString, mine);
        QFETCH(QString, refusal);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        QString key;
        for (QString step : setup) {
            const QString result = act(step.replace(QStringLiteral("%K"), key).split(QLatin1Char(' ')));
            QVERIFY2(result.isEmpty() || result.startsWith(QStringLiteral("code:")), qPrintable(result));
            if (key.isEmpty() && result.startsWith(QStringLiteral("code:")))
                key = result.mid(5);
        }
        const auto [child, here] =
            race(theirs.replace(QStringLiteral("%K"), key), mine.replace(QStringLiteral("%K"), key));
        QCOMPARE(child, QString());
        QCOMPARE(here, refusal);
        QCOMPARE(value(check), expected);
    }

    // A kit modified while a posting of the kit and its component holds the kit: the
    // modification locks the kit and its component in the posting's order, so it waits
    // for the posting and then saves; neither side meets a deadlock or the busy text.
    void kitModificationWaitsForAPosting()
    {
        QCOMPARE(goodsentry::addGoods(testenv::newGoods(QStringLiteral("Z9")), curAdmin, 2), QString());
        QCOMPARE(goodsentry::addGoods(testenv::newGoods(QStringLiteral("K9")), curAdmin, 2), QString());
        db::runSql(QStringLiteral("update jxc_goods set g_tssp=1 where g_sn='K9'"));
        db::insertRow(QStringLiteral("jxc_plxx"), {{QStringLiteral("g_sn"), QStringLiteral("K9")},
                                                   {QStringLiteral("pl_gsn"), QStringLiteral("Z9")},
                                                   {QStringLiteral("pl_sl"), 2},
                                                   {QStringLiteral("a_name"), curAdmin}});
        goodsmodify::GoodsEdit e = renumbered(QStringLiteral("K9"), QStringLiteral("K9"));
        e.goods.tssp = e.loaded.tssp = true;
        e.goods.name = QStringLiteral("成套螺丝");
        msg::clearShown();
        m_child.tell(QStringLiteral("posting K9 Z9"));
        QCOMPARE(m_child.line(), QStringLiteral("locked"));
        QCOMPARE(goodsmodify::modifyGoods(e, curAdmin, 2), QString());
        QCOMPARE(m_child.line(), QStringLiteral("committed"));
        QCOMPARE(msg::shownTexts(), QStringList());
        QCOMPARE(value(QStringLiteral("select g_name from jxc_goods where g_sn='K9'")), QStringLiteral("成套螺丝"));
    }

    // Two account sets created at once: two codes, two books, each a whole copy.
    void twoAccountSetsAtOnce()
    {
        QCOMPARE(goodsentry::addGoods(testenv::newGoods(QStringLiteral("Z1")), curAdmin, 2), QString());
        for (const QString &f : {kCatalogue, QStringLiteral("jxc_100002.mdb"), QStringLiteral("jxc_100003.mdb")})
            if (db::databaseExists(f))
                db::dropDatabase(f);
        db::createDatabase(kCatalogue);
        openCatalogue();
        schema::createXtzt();
        m_child.tell(QStringLiteral("hold 400 accountset 分店甲"));
        const QString child = workstation::decode(m_child.line()).messages.value(0);
        const QString here = act({QStringLiteral("accountset"), QStringLiteral("分店乙")});
        QCOMPARE(m_child.line(), QStringLiteral("committed"));
        QCOMPARE(child, code(QStringLiteral("100002")));
        QCOMPARE(here, code(QStringLiteral("100003")));
        const RowSet sets = db::readRows(QStringLiteral("select zt_sn,zt_name,zt_dbname from jxc_xtzt where zt_sn<>'100001' order by zt_sn"), {},
                                         db::ADOConnZT);
        QStringList listed;
        for (int r = 0; r < sets.rowCount(); ++r)
            listed << sets.text(r, 0) + QLatin1Char('/') + sets.text(r, 1) + QLatin1Char('/') + sets.text(r, 2);
        QCOMPARE(listed, (QStringList{QStringLiteral("100002/分店甲/jxc_100002.mdb"),
                                      QStringLiteral("100003/分店乙/jxc_100003.mdb")}));
        leaveCatalogue();
        for (const QString &f : {QStringLiteral("jxc_100002.mdb"), QStringLiteral("jxc_100003.mdb")}) {
            db::openNamedConnection(QStringLiteral("newset"), f);
            QCOMPARE(db::getSqlValueOn(QStringLiteral("newset"), QStringLiteral("select g_name from jxc_goods where g_sn='Z1'")),
                     QStringLiteral("螺丝"));
            db::closeNamedConnection(QStringLiteral("newset"));
        }
    }

    // A kit's components imported while a posting of the component and the kit has locked
    // the first of them and is about to lock the other. The import takes the goods in the
    // posting's order, so it waits for the posting instead of holding the kit against it:
    // no deadlock, no busy text, and the components stand.
    void kitImportBesidePostingOfItsGoods()
    {
        if (!testenv::isPg())
            QSKIP("SQLite admits one writer at a time: no row locks to take in an order");
        const QString component = QStringLiteral("P1"), kit = QStringLiteral("P2");
        for (const QString &g : {component, kit})
            QCOMPARE(goodsentry::addGoods(testenv::newGoods(g), curAdmin, 2), QString());
        db::runSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_sl,ts_dzl,ts_note,a_name) values (?,1,0,'',?)"),
                   {component, QStringLiteral("other")});
        Transaction posting;
        postinglocks::lockGoods({component});
        m_child.tell(QStringLiteral("kitimport ") + kit);
        // Once the import waits for a lock of this posting, the posting takes the kit.
        while (value(QStringLiteral("select count(*) from pg_locks where not granted and pid<>pg_backend_pid()")).toInt() == 0)
            QThread::msleep(10);
        postinglocks::lockGoods({kit});
        posting.commit();
        const workstation::Outcome o = workstation::decode(m_child.line());
        QVERIFY2(o.done, qPrintable(o.messages.join(QLatin1Char('|'))));
        QVERIFY2(o.messages.value(0).startsWith(QStringLiteral("导入完毕")), qPrintable(o.messages.value(0)));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_plxx where g_sn=? and pl_gsn=?"), {kit, component}),
                 QStringLiteral("1"));
    }

    // SQLite: another program instance on the books has committed a goods that is still in
    // their write-ahead log, not in the file; a set created now is a copy of the books
    // with that goods in it.
    void newSetHoldsWhatIsStillInTheLog()
    {
        if (testenv::isPg())
            QSKIP("the server copies a database only while nobody else is connected to it");
        for (const QString &f : {kCatalogue, QStringLiteral("jxc_100002.mdb")})
            if (db::databaseExists(f))
                db::dropDatabase(f);
        db::createDatabase(kCatalogue);
        m_child.tell(QStringLiteral("keeplog"));
        QCOMPARE(m_child.line(), QStringLiteral("kept"));
        m_child.tell(QStringLiteral("hold 0 goods W7"));
        QCOMPARE(workstation::decode(m_child.line()).messages.value(0), QString());
        QCOMPARE(m_child.line(), QStringLiteral("committed"));
        openCatalogue();
        schema::createXtzt();
        // The goods is in the log only: the file read alone does not have it.
        {
            QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fileonly"));
            file.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
            file.setDatabaseName(QUrl::fromLocalFile(apppaths::dataDir() + kFile).toString() +
                                 QStringLiteral("?immutable=1"));
            QVERIFY(file.open());
            QSqlQuery q(file);
            QVERIFY(q.exec(QStringLiteral("select count(*) from jxc_goods where g_sn='W7'")) && q.next());
            QCOMPARE(q.value(0).toInt(), 0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fileonly"));
        QCOMPARE(act({QStringLiteral("accountset"), QStringLiteral("分店丙")}), code(QStringLiteral("100002")));
        leaveCatalogue();
        db::openNamedConnection(QStringLiteral("newset"), QStringLiteral("jxc_100002.mdb"));
        QCOMPARE(db::getSqlValueOn(QStringLiteral("newset"), QStringLiteral("select count(*) from jxc_goods where g_sn='W7'")),
                 QStringLiteral("1"));
        db::closeNamedConnection(QStringLiteral("newset"));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (workstation::isChild())
        return childMain();
    TestMasterdataRace t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_masterdatarace.moc"
