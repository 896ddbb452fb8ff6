// A window opened before another workstation acted saves only onto the row it opened, as
// it was opened. Each case runs in the order two workstations would: the window reads its
// row, the other workstation deletes or re-keys it (committed), then the window saves. The
// save is refused with its message, and nothing in the books changes: no row written under
// a dead number, no code handed out again overwritten, no default flag cleared.

#include "core/database/db.h"
#include "core/posting/recordguard.h"
#include "core/session/session.h"
#include "masterdata/dictionaries.h"
#include "masterdata/goodscatalogue.h"
#include "masterdata/goodsentry.h"
#include "masterdata/goodsmodify.h"
#include "masterdata/goodssides.h"
#include "masterdata/partners.h"
#include "masterdata/zones.h"
#include "shell/operators.h"
#include "tests/common/goodsentrytest.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QtTest>

using stockfixture::rows;
using stockfixture::value;

namespace {

qint64 idOf(const QString &table, const QString &keyColumn, const QString &key)
{
    return value(QStringLiteral("select id from ") + table + QStringLiteral(" where ") + keyColumn + QStringLiteral("=?"),
                 {key})
        .toLongLong();
}

partners::Entry partnerEntry(const QString &name, bool isDefault)
{
    partners::Entry e;
    e.name = name;
    e.isDefault = isDefault;
    e.typeSn = QStringLiteral("1000");
    return e;
}

QString added(partners::Kind kind, const QString &name)
{
    QString sn;
    const QString refusal = partners::addPartner(kind, partnerEntry(name, false), &sn);
    return refusal.isEmpty() ? sn : refusal;
}

goodsmodify::GoodsEdit edit(qint64 id, const QString &loadedSn)
{
    goodsmodify::GoodsEdit e;
    e.goods = testenv::newGoods(loadedSn);
    e.id = id;
    e.oldSn = loadedSn;
    e.loaded = e.goods;
    return e;
}

// What the window read when it opened: the rows' ids and keys.
struct Opened {
    qint64 goods = 0, customer = 0, supplier = 0, department = 0, zone = 0, supplierType = 0;
};

// Everything a stale save could touch, as text.
QString books()
{
    return rows(QStringLiteral("select g_sn,g_name,g_sj,ghs_sn from jxc_goods order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select g_sn,dw_name,g_sptm from jxc_goodsdw order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select g_sn,g_sptm from jxc_goodstm order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select g_sn,pl_gsn from jxc_plxx order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select g_sn,gl_flag from jxc_goodslist order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select kh_sn,kh_name,kh_default from jxc_khxx order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select ghs_sn,ghs_name,ghs_default from jxc_ghsxx order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select de_sn,de_name from jxc_dept order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select z_sn,z_name,z_default from jxc_zone order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select gt_sn,gt_name,gt_default from jxc_ghstype order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select a_sn,a_name from jxc_admin order by id"));
}

// The other workstation's step, committed before the stale save.
void meanwhile(const QString &step)
{
    const QStringList w = step.split(QLatin1Char(' '));
    const QString verb = w.value(0), a = w.value(1), b = w.value(2);
    QString refusal;
    if (verb == QLatin1String("delgoods"))
        refusal = goodscatalogue::deleteGoods(a);
    else if (verb == QLatin1String("renumber"))
        refusal = goodsmodify::modifyGoods([&] {
            goodsmodify::GoodsEdit e = edit(idOf(QStringLiteral("jxc_goods"), QStringLiteral("g_sn"), a), a);
            e.goods.sn = b;
            return e;
        }(), curAdmin, 2);
    else if (verb == QLatin1String("delcustomer") || verb == QLatin1String("delsupplier")) {
        const auto kind = verb == QLatin1String("delcustomer") ? partners::Kind::Customer : partners::Kind::Supplier;
        refusal = partners::deletePartner(kind, a);
        // "again": the code is handed out to a new partner
        if (refusal.isEmpty() && !b.isEmpty() && added(kind, b) != a)
            refusal = QStringLiteral("the code was not handed out again");
    } else if (verb == QLatin1String("deldept"))
        refusal = dictionaries::deleteEntry(dictionaries::Kind::Department,
                                            idOf(QStringLiteral("jxc_dept"), QStringLiteral("de_name"), a));
    else if (verb == QLatin1String("delzone"))
        refusal = zones::deleteZone(idOf(QStringLiteral("jxc_zone"), QStringLiteral("z_name"), a));
    else if (verb == QLatin1String("deltype"))
        refusal = partners::deleteSupplierType(idOf(QStringLiteral("jxc_ghstype"), QStringLiteral("gt_name"), a));
    else if (verb == QLatin1String("sale"))   // a sale header saved under the operator a
        db::insertRow(QStringLiteral("jxc_lsxsd"), {{"gl_djh", "XS16110300001"}, {"a_name", a}});
    else
        qFatal("unknown step %s", qPrintable(step));
    if (!refusal.isEmpty())
        qFatal("%s refused: %s", qPrintable(step), qPrintable(refusal));
}

// The window's save, onto what it opened.
QString staleSave(const QString &save, const Opened &o)
{
    using partners::Kind;
    goodssides::Owner owner;
    owner.goodsSn = QStringLiteral("A1");
    owner.goodsId = o.goods;
    if (save == QLatin1String("renumber"))
        return goodsmodify::modifyGoods([&] {
            goodsmodify::GoodsEdit e = edit(o.goods, QStringLiteral("A1"));
            e.goods.sn = QStringLiteral("D1");
            return e;
        }(), curAdmin, 2);
    if (save == QLatin1String("price")) {
        goodsmodify::GoodsEdit e = edit(o.goods, QStringLiteral("A1"));
        e.goods.sj = 9;
        return goodsmodify::modifyGoods(e, curAdmin, 2);
    }
    if (save == QLatin1String("unit")) {
        goodssides::Unit u;
        u.name = QStringLiteral("箱");
        u.barcode = QStringLiteral("6900000000012");
        u.factor = 12;
        return goodssides::saveUnit(goodssides::Mode::Add2, u, owner, -1, curAdmin);
    }
    if (save == QLatin1String("barcode"))
        return goodssides::saveBarcode(goodssides::Mode::Add2, QStringLiteral("6900000000029"), owner, -1, curAdmin);
    if (save == QLatin1String("copy"))
        return goodsentry::copyComponents(QStringLiteral("S1"), QStringLiteral("A1"), curAdmin, o.goods);
    if (save == QLatin1String("customer"))
        return partners::modifyPartner(Kind::Customer, o.customer, QStringLiteral("100002"),
                                       partnerEntry(QStringLiteral("甲改"), true));
    if (save == QLatin1String("supplier"))
        return partners::modifyPartner(Kind::Supplier, o.supplier, QStringLiteral("100002"),
                                       partnerEntry(QStringLiteral("供方改"), true));
    if (save == QLatin1String("dept"))
        return dictionaries::renameEntry(dictionaries::Kind::Department, o.department, QStringLiteral("新部门"));
    if (save == QLatin1String("zone"))
        return zones::modifyZone(o.zone, QStringLiteral("华南"), true);
    if (save == QLatin1String("type"))
        return partners::modifySupplierType(o.supplierType, QStringLiteral("S级"), true);
    if (save == QLatin1String("goodsadd")) {
        goodsentry::NewGoods g = testenv::newGoods(QStringLiteral("N1"));
        g.ghsSn = QStringLiteral("100002");
        return goodsentry::addGoods(g, curAdmin, 2);
    }
    if (save == QLatin1String("operator"))
        return operators::deleteOperator(QStringLiteral("100002"));
    qFatal("unknown save %s", qPrintable(save));
    return QString();
}

} // namespace

class TestStaleWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init() { testenv::freshGoodsEntry(); }
    void cleanupTestCase() { testenv::dropAll(); }

    void staleSaveIsRefused_data()
    {
        QTest::addColumn<QString>("other");   // the other workstation's step
        QTest::addColumn<QString>("save");    // the window's save
        QTest::addColumn<QString>("refusal");
        const QString goodsGone = recordguard::goodsGoneText(), changed = recordguard::changedText();
        QTest::newRow("renumber after a delete") << "delgoods A1" << "renumber" << goodsGone;
        QTest::newRow("renumber after a renumber") << "renumber A1 B1" << "renumber" << changed;
        QTest::newRow("price after a delete") << "delgoods A1" << "price" << goodsGone;
        QTest::newRow("price after a renumber") << "renumber A1 B1" << "price" << changed;
        QTest::newRow("unit after a delete") << "delgoods A1" << "unit" << goodsGone;
        QTest::newRow("unit after a renumber") << "renumber A1 B1" << "unit" << changed;
        QTest::newRow("barcode after a delete") << "delgoods A1" << "barcode" << goodsGone;
        QTest::newRow("barcode after a renumber") << "renumber A1 B1" << "barcode" << changed;
        QTest::newRow("components copied after a delete") << "delgoods A1" << "copy" << goodsGone;
        QTest::newRow("components copied after a renumber") << "renumber A1 B1" << "copy" << changed;
        QTest::newRow("customer after its delete") << "delcustomer 100002" << "customer" << "该客户已被删除！";
        QTest::newRow("customer after its code went to another")
            << "delcustomer 100002 乙" << "customer" << "该客户已被删除！";
        QTest::newRow("supplier after its delete") << "delsupplier 100002" << "supplier" << "该供货商已被删除！";
        QTest::newRow("supplier after its code went to another")
            << "delsupplier 100002 新厂" << "supplier" << "该供货商已被删除！";
        QTest::newRow("department after its delete") << "deldept 质检一部" << "dept" << "该部门已被删除！";
        QTest::newRow("zone after its delete") << "delzone 华东" << "zone" << "该地区已被删除！";
        QTest::newRow("supplier type after its delete") << "deltype T级" << "type" << "该供货商类型已被删除！";
        QTest::newRow("goods added with a supplier deleted") << "delsupplier 100002" << "goodsadd"
                                                             << "该供货商已被删除！";
        QTest::newRow("operator deleted after a sale under the name")
            << "sale 收银" << "operator" << "该操作员已发生过业务，不能删除！";
    }
    void staleSaveIsRefused()
    {
        QFETCH(QString, other);
        QFETCH(QString, save);
        QFETCH(QString, refusal);
        // The books: goods A1 with a unit and an extra barcode, kit S1 of component C1,
        // customer and supplier 100002 beside the built-in default ones, a department, a
        // zone, a supplier type and an operator with no documents.
        for (const char *sn : {"A1", "C1", "S1"})
            QCOMPARE(goodsentry::addGoods(testenv::newGoods(QString::fromLatin1(sn)), curAdmin, 2), QString());
        db::runSql("update jxc_goods set g_tssp=1 where g_sn='S1'");
        db::insertRow("jxc_plxx", {{"g_sn", "S1"}, {"pl_gsn", "C1"}, {"pl_sl", 2}, {"a_name", "admin"}});
        db::insertRow("jxc_goodsdw", {{"g_sn", "A1"}, {"dw_name", "包"}, {"g_sptm", "6900000000036"}, {"g_zhxs", 6}});
        db::insertRow("jxc_goodstm", {{"g_sn", "A1"}, {"g_sptm", "6900000000043"}});
        db::runSql("update jxc_khxx set kh_default=1 where kh_sn='100001'");
        db::runSql("update jxc_ghsxx set ghs_default=1 where ghs_sn='100001'");
        QCOMPARE(added(partners::Kind::Customer, QStringLiteral("甲")), QStringLiteral("100002"));
        QCOMPARE(added(partners::Kind::Supplier, QStringLiteral("供方")), QStringLiteral("100002"));
        Opened o;
        o.department = dictionaries::addEntry(dictionaries::Kind::Department, QStringLiteral("质检一部"));
        o.zone = zones::addZone(QStringLiteral("华东"), false);
        o.supplierType = partners::addSupplierType(QStringLiteral("T级"), false);
        QCOMPARE(operators::addOperator(QStringLiteral("收银"), QStringLiteral("100001"), QString()), QString());
        o.goods = idOf("jxc_goods", "g_sn", "A1");
        o.customer = idOf("jxc_khxx", "kh_sn", "100002");
        o.supplier = idOf("jxc_ghsxx", "ghs_sn", "100002");
        QCOMPARE(operators::deleteRefusal(QStringLiteral("100002"), QStringLiteral("收银")), QString());

        meanwhile(other);
        const QString before = books();
        QCOMPARE(staleSave(save, o), refusal);
        QCOMPARE(books(), before);
        QCOMPARE(value("select count(*) from jxc_khxx where kh_default<>0"), QStringLiteral("1"));
        QCOMPARE(value("select count(*) from jxc_ghsxx where ghs_default<>0"), QStringLiteral("1"));
        if (other.startsWith(QLatin1String("renumber"))) {
            // Every row of the goods stays on the number the first renumber gave.
            QCOMPARE(rows("select g_sn from jxc_goodsdw union all select g_sn from jxc_goodstm union all "
                          "select g_sn from jxc_goodslist where gl_flag='qc' and g_sn in ('A1','B1','D1')"),
                     QStringLiteral("B1/B1/B1"));
        }
    }

    // A save onto the row as it stands still goes through, and the default flag moves.
    void currentSaveGoesThrough()
    {
        QCOMPARE(added(partners::Kind::Customer, QStringLiteral("甲")), QStringLiteral("100002"));
        QCOMPARE(partners::modifyPartner(partners::Kind::Customer, idOf("jxc_khxx", "kh_sn", "100002"),
                                         QStringLiteral("100002"), partnerEntry(QStringLiteral("甲改"), true)),
                 QString());
        QCOMPARE(rows("select kh_sn from jxc_khxx where kh_default<>0"), QStringLiteral("100002"));
        QCOMPARE(goodsentry::addGoods(testenv::newGoods(QStringLiteral("A1")), curAdmin, 2), QString());
        goodsmodify::GoodsEdit e = edit(idOf("jxc_goods", "g_sn", "A1"), QStringLiteral("A1"));
        e.goods.sn = QStringLiteral("C1");
        QCOMPARE(goodsmodify::modifyGoods(e, curAdmin, 2), QString());
        QCOMPARE(rows("select g_sn from jxc_goodslist where gl_flag='qc'"), QStringLiteral("C1"));
    }
};

QTEST_MAIN(TestStaleWindows)
#include "tst_stalewindows.moc"
