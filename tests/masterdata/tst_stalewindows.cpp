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
#include "masterdata/ghsgljm.h"
#include "masterdata/partners.h"
#include "masterdata/partnerwindows.h"
#include "masterdata/quotes.h"
#include "masterdata/spxxgl_sele.h"
#include "masterdata/zones.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "shell/operators.h"
#include "shell/roles.h"
#include "tests/common/goodsentrytest.h"
#include "tests/common/modal.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QLineEdit>
#include <QPushButton>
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
    qint64 kit = 0, line = 0, unit = 0, barcode = 0, quote = 0, operatorRow = 0, role = 0;
};

// The books: goods A1 with a unit and an extra barcode, kit S1 of component C1,
// customer and supplier 100002 beside the built-in default ones, a quote of the customer
// for A1, a department, a zone, a supplier type, an operator with no documents and a
// role no operator holds.
// A step of the set-up that must go through.
void need(const QString &refusal, const char *what)
{
    // Any non-empty refusal from a set-up step aborts the whole test run through qFatal, naming
    // the step, so a case never runs on incomplete books.
    if (!refusal.isEmpty())
        qFatal("%s refused: %s", what, qPrintable(refusal));
}

Opened setUpBooks()
{
    // The three goods go in through the normal add path, in this order, with curAdmin and mode 2;
    // each refusal is checked by need with the goods number as the step name.
    for (const char *sn : {"A1", "C1", "S1"})
        need(goodsentry::addGoods(testenv::newGoods(QString::fromLatin1(sn)), curAdmin, 2), sn);
    // Only S1 gets g_tssp=1, which sets it apart from A1 and C1 as the kit that the books comment
    // describes.
    db::runSql("update jxc_goods set g_tssp=1 where g_sn='S1'");
    Opened o;
    // The component line of kit S1 takes component C1 with quantity 2; freshWriteGoesThrough later
    // expects 5 after the qty save, so 2 is the before value.
    o.line = db::insertRow("jxc_plxx", {{"g_sn", "S1"}, {"pl_gsn", "C1"}, {"pl_sl", 2}, {"a_name", "admin"}});
    // The unit row reuses its barcode and name in the unitmodi save, so only g_zhxs differs there:
    // 6 here, 8 after the save.
    o.unit = db::insertRow("jxc_goodsdw", {{"g_sn", "A1"}, {"dw_name", "包"}, {"g_sptm", "6900000000036"}, {"g_zhxs", 6}});
    o.barcode = db::insertRow("jxc_goodstm", {{"g_sn", "A1"}, {"g_sptm", "6900000000043"}});
    // Code 100001 is made the default customer and supplier. The checks in staleCase that exactly
    // one default row exists then show that the stale saves passing isDefault=true left the flag
    // where it was.
    db::runSql("update jxc_khxx set kh_default=1 where kh_sn='100001'");
    db::runSql("update jxc_ghsxx set ghs_default=1 where ghs_sn='100001'");
    // added returns either the new code or the refusal text, so a single comparison catches both a
    // refusal and a different code; every later case counts on both partners holding 100002.
    if (added(partners::Kind::Customer, QStringLiteral("甲")) != QLatin1String("100002") ||
        added(partners::Kind::Supplier, QStringLiteral("供方")) != QLatin1String("100002"))
        qFatal("the partners did not get the code 100002");
    need(quotes::addQuote(QStringLiteral("100002"), QStringLiteral("A1"), 5, QString()), "quote");
    o.department = dictionaries::addEntry(dictionaries::Kind::Department, QStringLiteral("质检一部"));
    o.zone = zones::addZone(QStringLiteral("华东"), false);
    o.supplierType = partners::addSupplierType(QStringLiteral("T级"), false);
    need(operators::addOperator(QStringLiteral("收银"), QStringLiteral("100001"), QString()), "operator");
    roles::addRole(QStringLiteral("店员"), roles::rightsOf(QString::number(idOf("jxc_role", "r_sn", "100001"))));
    // Ids are read only after every insert, so each field holds the row as the window would see it
    // when it opened.
    o.goods = idOf("jxc_goods", "g_sn", "A1");
    o.kit = idOf("jxc_goods", "g_sn", "S1");
    o.customer = idOf("jxc_khxx", "kh_sn", "100002");
    o.supplier = idOf("jxc_ghsxx", "ghs_sn", "100002");
    o.quote = idOf("jxc_khbj", "kh_sn", "100002");
    o.operatorRow = idOf("jxc_admin", "a_sn", "100002");
    o.role = idOf("jxc_role", "r_sn", "100002");
    return o;
}

goodssides::Owner goodsA1(const Opened &o)
{
    goodssides::Owner owner;
    owner.goodsSn = QStringLiteral("A1");
    owner.goodsId = o.goods;
    return owner;
}

// The kit S1's line of C1, as the kit's window listed it.
goodssides::ComponentLine kitLine(const Opened &o) { return {o.line, QStringLiteral("S1"), o.kit, QStringLiteral("C1")}; }

// Everything a stale save could touch, as text.
QString books()
{
    // All the result sets are joined with '|' in a fixed table order, each ordered by id, so
    // comparing two snapshots as strings shows any inserted, deleted, re-keyed or rewritten row in
    // these columns.
    return rows(QStringLiteral("select g_sn,g_name,g_sj,ghs_sn,g_jy,g_jm from jxc_goods order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select g_sn,dw_name,g_sptm,g_zhxs from jxc_goodsdw order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select g_sn,g_sptm from jxc_goodstm order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select g_sn,pl_gsn,pl_sl from jxc_plxx order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select g_sn,gl_flag from jxc_goodslist order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select kh_sn,kh_name,kh_default,kh_forbid,kh_jm from jxc_khxx order by id")) +
           QLatin1Char('|') +
           rows(QStringLiteral("select ghs_sn,ghs_name,ghs_default,ghs_forbid,ghs_jm from jxc_ghsxx order by id")) +
           QLatin1Char('|') + rows(QStringLiteral("select kh_sn,g_sn,kb_dj,kb_note from jxc_khbj order by id")) +
           QLatin1Char('|') + rows(QStringLiteral("select de_sn,de_name from jxc_dept order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select z_sn,z_name,z_default from jxc_zone order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select gt_sn,gt_name,gt_default from jxc_ghstype order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select a_sn,a_name,r_sn from jxc_admin order by id")) + QLatin1Char('|') +
           rows(QStringLiteral("select r_sn,r_name,cggl from jxc_role order by id"));
}

// The other workstation's step, committed before the stale save.
void meanwhile(const QString &step, const Opened &o)
{
    // The step text is split on single spaces; QStringList::value returns an empty string past the
    // end, so steps such as "delline" leave a and b empty and need no arguments.
    const QStringList w = step.split(QLatin1Char(' '));
    const QString verb = w.value(0), a = w.value(1), b = w.value(2);
    QString refusal;
    if (verb == QLatin1String("delgoods"))
        refusal = goodscatalogue::deleteGoods(a);
    else if (verb == QLatin1String("renumber"))
        refusal = goodsmodify::modifyGoods([&] {
            // The goods id is looked up by its current number a, so the renumber acts on the row
            // as it stands now; edit makes the loaded copy match, and only sn is changed, to b.
            goodsmodify::GoodsEdit e = edit(idOf(QStringLiteral("jxc_goods"), QStringLiteral("g_sn"), a), a);
            e.goods.sn = b;
            return e;
        }(), curAdmin, 2);
    else if (verb == QLatin1String("delcustomer") || verb == QLatin1String("delsupplier")) {
        // Both partner deletes share one branch; only kind differs, and a is the partner code.
        const auto kind = verb == QLatin1String("delcustomer") ? partners::Kind::Customer : partners::Kind::Supplier;
        // When b is given, a new partner named b is added right after the delete and must receive
        // the freed code a, so the stale save later finds a live row under its old code but with a
        // different id.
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
    else if (verb == QLatin1String("delline"))
        refusal = goodssides::deleteComponent(kitLine(o));
    else if (verb == QLatin1String("delunit"))
        refusal = goodssides::deleteUnit(goodssides::Mode::Modify2, goodsA1(o), o.unit);
    else if (verb == QLatin1String("delbarcode"))
        refusal = goodssides::deleteBarcode(goodssides::Mode::Modify2, goodsA1(o), o.barcode);
    else if (verb == QLatin1String("delquote"))
        refusal = quotes::deleteQuote(o.quote, QStringLiteral("100002"), QStringLiteral("A1"));
    else if (verb == QLatin1String("deloperator"))
        refusal = operators::deleteOperator(a);
    else if (verb == QLatin1String("delrole"))
        refusal = roles::deleteRole(QString::number(o.role));
    else
        qFatal("unknown step %s", qPrintable(step));
    // Every step must commit; a refused step would leave nothing stale to test, so it aborts the
    // run.
    if (!refusal.isEmpty())
        qFatal("%s refused: %s", qPrintable(step), qPrintable(refusal));
}

// The window's save, onto what it opened.
QString staleSave(const QString &save, const Opened &o)
{
    using partners::Kind;
    using goodssides::Mode;
    // Every side-row save gets the same owner, A1 with the id it had when the window opened, even
    // when the goods has since been deleted or renumbered.
    const goodssides::Owner owner = goodsA1(o);
    if (save == QLatin1String("renumber"))
        return goodsmodify::modifyGoods([&] {
            goodsmodify::GoodsEdit e = edit(o.goods, QStringLiteral("A1"));
            e.goods.sn = QStringLiteral("D1");
            return e;
        }(), curAdmin, 2);
    if (save == QLatin1String("price")) {
        // Only the selling price changes from the loaded copy: 9 instead of what newGoods gave, so
        // any write would show in g_sj in the snapshot.
        goodsmodify::GoodsEdit e = edit(o.goods, QStringLiteral("A1"));
        e.goods.sj = 9;
        return goodsmodify::modifyGoods(e, curAdmin, 2);
    }
    if (save == QLatin1String("unit")) {
        goodssides::Unit u;
        u.name = QStringLiteral("箱");
        u.barcode = QStringLiteral("6900000000012");
        u.factor = 12;
        // Add2 with row index -1 adds a new unit to the owner rather than changing a stored one.
        return goodssides::saveUnit(goodssides::Mode::Add2, u, owner, -1, curAdmin);
    }
    if (save == QLatin1String("barcode"))
        return goodssides::saveBarcode(goodssides::Mode::Add2, QStringLiteral("6900000000029"), owner, -1, curAdmin);
    // The components of kit S1 are copied onto A1 using A1's opened id; after A1 is deleted or
    // renumbered the copy must add no jxc_plxx rows.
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
    // Adding new goods N1 that names supplier 100002 is refused once that supplier is deleted, so
    // no goods row ends up pointing at a dead supplier code.
    if (save == QLatin1String("goodsadd")) {
        goodsentry::NewGoods g = testenv::newGoods(QStringLiteral("N1"));
        g.ghsSn = QStringLiteral("100002");
        return goodsentry::addGoods(g, curAdmin, 2);
    }
    if (save == QLatin1String("operator"))
        return operators::deleteOperator(QStringLiteral("100002"));
    // 修改配料, the component line's delete, the stored goods' units and extra barcodes
    if (save == QLatin1String("qty"))
        return goodssides::setComponentQty(kitLine(o), 5);
    if (save == QLatin1String("linedel"))
        return goodssides::deleteComponent(kitLine(o));
    if (save == QLatin1String("unitmodi")) {
        // The unit is read back from its stored row first; name and barcode are set to the set-up
        // values, so the only change is the factor, 6 to 8.
        goodssides::Unit u = goodssides::readUnit(false, o.unit);
        u.name = QStringLiteral("包");
        u.barcode = QStringLiteral("6900000000036");
        u.factor = 8;
        // Modify2 with the stored unit's id rewrites that row; this and the next saves name the
        // row the window opened, so a delete or renumber in between must turn them away.
        return goodssides::saveUnit(Mode::Modify2, u, owner, o.unit, curAdmin);
    }
    if (save == QLatin1String("unitdel"))
        return goodssides::deleteUnit(Mode::Modify2, owner, o.unit);
    if (save == QLatin1String("barcodemodi"))
        return goodssides::saveBarcode(Mode::Modify2, QStringLiteral("6900000000050"), owner, o.barcode, curAdmin);
    if (save == QLatin1String("barcodedel"))
        return goodssides::deleteBarcode(Mode::Modify2, owner, o.barcode);
    // the customer's quotes
    if (save == QLatin1String("quote"))
        return quotes::modifyQuote(o.quote, QStringLiteral("100002"), QStringLiteral("A1"), 9, QStringLiteral("改"));
    if (save == QLatin1String("quotedel"))
        return quotes::deleteQuote(o.quote, QStringLiteral("100002"), QStringLiteral("A1"));
    // the goods catalogue's and the partner lists' writes onto their current row
    if (save == QLatin1String("disable"))
        return goodscatalogue::setGoodsDisabled(o.goods, QStringLiteral("A1"), true);
    if (save == QLatin1String("goodsjm"))
        return goodscatalogue::saveShortCode(o.goods, QStringLiteral("A1"), QStringLiteral("lsd"));
    if (save == QLatin1String("forbid"))
        return partners::setForbidden(Kind::Customer, o.customer, QStringLiteral("100002"), true);
    if (save == QLatin1String("customerjm"))
        return partners::setShortCode(Kind::Customer, o.customer, QStringLiteral("100002"), QStringLiteral("jia"));
    if (save == QLatin1String("supplierjm"))
        return partners::setShortCode(Kind::Supplier, o.supplier, QStringLiteral("100002"), QStringLiteral("gf"));
    // operators and roles
    if (save == QLatin1String("operatormodi"))
        return operators::modifyOperator(QString::number(o.operatorRow), QStringLiteral("100002"),
                                         QStringLiteral("收银二"), QStringLiteral("100001"), QString());
    if (save == QLatin1String("rolemodi")) {
        // The role's rights are read back and only the cggl entry is set to twelve zeros, so the
        // fresh case can check r_name and cggl joined as one value.
        rightstree::Rights r = roles::rightsOf(QString::number(o.role));
        r[QStringLiteral("cggl")] = QStringLiteral("000000000000");
        return roles::modifyRole(QString::number(o.role), QStringLiteral("100002"), QStringLiteral("收银员"), r);
    }
    // qFatal aborts, so a misspelt save in a data row stops the run; the return only satisfies the
    // function's return type.
    qFatal("unknown save %s", qPrintable(save));
    return QString();
}

} // namespace

class TestStaleWindows : public QObject
{
    Q_OBJECT

private slots:
    // init runs before every test function and before each data row, so every case starts from
    // fresh goods entry books and builds its own with setUpBooks.
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init() { testenv::freshGoodsEntry(); }
    void cleanupTestCase() { testenv::dropAll(); }

private:
    static void columns()
    {
        // All four stale data tables share these three columns through staleCase; refusal is the
        // exact text the save must return.
        QTest::addColumn<QString>("other");   // the other workstation's step
        QTest::addColumn<QString>("save");    // the window's save
        QTest::addColumn<QString>("refusal");
    }

    // One stale case: the window opens its rows, the other workstation's step commits,
    // the window's save is refused with its message and the books stay as they were.
    static void staleCase()
    {
        // Order matters: open, then the other step, then snapshot, then save. The snapshot is
        // taken after the other step so that only the stale save's writes would show as a
        // difference.
        QFETCH(QString, other);
        QFETCH(QString, save);
        QFETCH(QString, refusal);
        const Opened o = setUpBooks();
        // Before anything else, operator 100002 can be deleted, so the refusal in the operator
        // case comes from the sale step and not from the set-up.
        QCOMPARE(operators::deleteRefusal(QStringLiteral("100002"), QStringLiteral("收银")), QString());

        meanwhile(other, o);
        const QString before = books();
        QCOMPARE(staleSave(save, o), refusal);
        QCOMPARE(books(), before);
        // Exactly one default customer and one default supplier remain: the stale saves with
        // isDefault=true neither set a second flag nor cleared the built-in one.
        QCOMPARE(value("select count(*) from jxc_khxx where kh_default<>0"), QStringLiteral("1"));
        QCOMPARE(value("select count(*) from jxc_ghsxx where ghs_default<>0"), QStringLiteral("1"));
        // For this step only, a further check follows: the three rows that must follow the goods
        // (the unit, the extra barcode and the qc list row) are all on B1, and none is on the D1
        // the stale renumber asked for.
        if (other == QLatin1String("renumber A1 B1")) {
            // Every row of the goods stays on the number the first renumber gave.
            QCOMPARE(rows("select g_sn from jxc_goodsdw union all select g_sn from jxc_goodstm union all "
                          "select g_sn from jxc_goodslist where gl_flag='qc' and g_sn in ('A1','B1','D1')"),
                     QStringLiteral("B1/B1/B1"));
        }
    }

private slots:

    void staleSaveIsRefused_data()
    {
        columns();
        // The two shared texts come from recordguard: one for goods no longer there, one for a row
        // changed since it was opened; partner, department, zone and type refusals use their own
        // fixed messages.
        const QString goodsGone = recordguard::goodsGoneText(), changed = recordguard::changedText();
        QTest::newRow("renumber after a delete") << "delgoods A1" << "renumber" << goodsGone;
        // A renumber after a renumber expects the changed text and not the goods-gone text,
        // because the opened id still exists under B1.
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
        // Even though a new customer now holds code 100002, the expected text is the same as for a
        // plain delete: the save is tied to the opened row id, and the new partner's row must stay
        // as it is.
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
        // The other step inserts a sale header under the operator's name; the window's delete of
        // that operator must then be refused.
        QTest::newRow("operator deleted after a sale under the name")
            << "sale 收银" << "operator" << "该操作员已发生过业务，不能删除！";
    }
    void staleSaveIsRefused() { staleCase(); }

    void staleSideRowIsRefused_data()
    {
        columns();
        const QString goodsGone = recordguard::goodsGoneText(), changed = recordguard::changedText();
        // These cases cover rows that hang off goods: component lines, units and extra barcodes.
        // Each is refused when either the row itself or its owning goods was deleted or re-keyed.
        QTest::newRow("component quantity after the line's delete") << "delline" << "qty" << changed;
        QTest::newRow("component quantity after the kit's delete") << "delgoods S1" << "qty" << goodsGone;
        QTest::newRow("component quantity after the kit's renumber") << "renumber S1 S2" << "qty" << changed;
        // Renumbering the component C1, not the kit, also makes the kit's line stale, since the
        // line the window listed names C1.
        QTest::newRow("component quantity after the component's renumber") << "renumber C1 C2" << "qty" << changed;
        QTest::newRow("component delete after the kit's delete") << "delgoods S1" << "linedel" << goodsGone;
        QTest::newRow("component delete after the kit's renumber") << "renumber S1 S2" << "linedel" << changed;
        QTest::newRow("component delete after the line's delete") << "delline" << "linedel" << changed;
        QTest::newRow("unit after its delete") << "delunit" << "unitmodi" << changed;
        QTest::newRow("unit after the goods' delete") << "delgoods A1" << "unitmodi" << goodsGone;
        QTest::newRow("unit after the goods' renumber") << "renumber A1 B1" << "unitmodi" << changed;
        QTest::newRow("unit delete after the goods' delete") << "delgoods A1" << "unitdel" << goodsGone;
        QTest::newRow("unit delete after the goods' renumber") << "renumber A1 B1" << "unitdel" << changed;
        QTest::newRow("extra barcode after its delete") << "delbarcode" << "barcodemodi" << changed;
        QTest::newRow("extra barcode after the goods' renumber") << "renumber A1 B1" << "barcodemodi" << changed;
        QTest::newRow("extra barcode delete after the goods' delete") << "delgoods A1" << "barcodedel" << goodsGone;
    }
    void staleSideRowIsRefused() { staleCase(); }

    // Quote cases: "delcustomer 100002 乙" expects the changed text here, unlike the partner saves
    // above, which expect the customer text for the same step.
    void staleQuoteIsRefused_data()
    {
        columns();
        const QString goodsGone = recordguard::goodsGoneText(), changed = recordguard::changedText();
        QTest::newRow("quote after its delete") << "delquote" << "quote" << changed;
        QTest::newRow("quote after the customer's delete") << "delcustomer 100002" << "quote" << "该客户已被删除！";
        QTest::newRow("quote after the customer's code went to another")
            << "delcustomer 100002 乙" << "quote" << changed;
        QTest::newRow("quote after the goods' delete") << "delgoods A1" << "quote" << goodsGone;
        QTest::newRow("quote after the goods' renumber") << "renumber A1 B1" << "quote" << changed;
        QTest::newRow("quote delete after the customer's code went to another")
            << "delcustomer 100002 乙" << "quotedel" << changed;
        QTest::newRow("quote delete after the goods' renumber") << "renumber A1 B1" << "quotedel" << changed;
    }
    void staleQuoteIsRefused() { staleCase(); }

    void staleListWriteIsRefused_data()
    {
        columns();
        const QString goodsGone = recordguard::goodsGoneText(), changed = recordguard::changedText();
        // The catalogue and partner-list writes on A1 and on customer 100002 follow the same rule
        // as full saves: deleted goods give the goods-gone text and renumbered goods the changed
        // text.
        QTest::newRow("goods disabled after its delete") << "delgoods A1" << "disable" << goodsGone;
        QTest::newRow("goods disabled after its renumber") << "renumber A1 B1" << "disable" << changed;
        QTest::newRow("goods short code after its delete") << "delgoods A1" << "goodsjm" << goodsGone;
        QTest::newRow("goods short code after its renumber") << "renumber A1 B1" << "goodsjm" << changed;
        QTest::newRow("customer forbidden after its delete") << "delcustomer 100002" << "forbid" << "该客户已被删除！";
        QTest::newRow("customer forbidden after its code went to another")
            << "delcustomer 100002 乙" << "forbid" << "该客户已被删除！";
        QTest::newRow("customer short code after its code went to another")
            << "delcustomer 100002 乙" << "customerjm" << "该客户已被删除！";
        QTest::newRow("supplier short code after its delete") << "delsupplier 100002" << "supplierjm"
                                                              << "该供货商已被删除！";
    }
    void staleListWriteIsRefused() { staleCase(); }

    void staleOperatorOrRoleIsRefused_data()
    {
        columns();
        const QString changed = recordguard::changedText();
        // Both the operator and the role saves expect only the changed text after their row was
        // deleted.
        QTest::newRow("operator after its delete") << "deloperator 100002" << "operatormodi" << changed;
        QTest::newRow("role after its delete") << "delrole" << "rolemodi" << changed;
    }
    void staleOperatorOrRoleIsRefused() { staleCase(); }

    // Each of those saves onto the row as it stands goes through and writes.
    void freshWriteGoesThrough_data()
    {
        // With no other step in between, each save must return an empty refusal, and query must
        // then read back after, so the guards do not block writes onto current rows.
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("after");
        QTest::newRow("component quantity") << "qty" << "select pl_sl from jxc_plxx" << "5";
        QTest::newRow("component delete") << "linedel" << "select count(*) from jxc_plxx" << "0";
        QTest::newRow("unit") << "unitmodi" << "select g_zhxs from jxc_goodsdw" << "8";
        QTest::newRow("unit delete") << "unitdel" << "select count(*) from jxc_goodsdw" << "0";
        QTest::newRow("extra barcode") << "barcodemodi" << "select g_sptm from jxc_goodstm" << "6900000000050";
        QTest::newRow("extra barcode delete") << "barcodedel" << "select count(*) from jxc_goodstm" << "0";
        QTest::newRow("quote") << "quote" << "select kb_dj from jxc_khbj" << "9";
        QTest::newRow("quote delete") << "quotedel" << "select count(*) from jxc_khbj" << "0";
        // The short codes go in lower case and read back in upper case ("lsd" gives LSD, "gf"
        // gives GF), and the boolean flags read back as "True".
        QTest::newRow("goods disabled") << "disable" << "select g_jy from jxc_goods where g_sn='A1'" << "True";
        QTest::newRow("goods short code") << "goodsjm" << "select g_jm from jxc_goods where g_sn='A1'" << "LSD";
        QTest::newRow("customer forbidden") << "forbid" << "select kh_forbid from jxc_khxx where kh_sn='100002'"
                                            << "True";
        QTest::newRow("supplier short code") << "supplierjm"
                                             << "select ghs_jm from jxc_ghsxx where ghs_sn='100002'" << "GF";
        QTest::newRow("operator") << "operatormodi" << "select a_name from jxc_admin where a_sn='100002'"
                                  << "收银二";
        // The query joins r_name and cggl with ||, so one value checks both the new name and the
        // zeroed rights string.
        QTest::newRow("role") << "rolemodi" << "select r_name||cggl from jxc_role where r_sn='100002'"
                              << "收银员000000000000";
    }
    void freshWriteGoesThrough()
    {
        QFETCH(QString, save);
        QFETCH(QString, query);
        QFETCH(QString, after);
        // Fresh books come from init plus setUpBooks, so every query here sees just the one row of
        // each side table.
        const Opened o = setUpBooks();
        QCOMPARE(staleSave(save, o), QString());
        QCOMPARE(value(query), after);
    }

    // The refusal keeps the dialog open: 修改配料 onto a line deleted meanwhile, and the
    // partner's short code onto a partner deleted meanwhile.
    void refusedDialogStaysOpen()
    {
        const Opened o = setUpBooks();
        // These globals set the selection window's mode, kit and component before it is created,
        // and they are cleared afterwards so later tests do not open windows in this mode.
        seleMode = QStringLiteral("modi");
        retValue = QStringLiteral("S1");
        curGoodsSn = QStringLiteral("C1");
        auto *sele = testenv::moduleWindow<TF_Spxxgl_Sele>("TF_Spxxgl_Sele");
        QVERIFY(sele);
        // The window is given the line as listed at open time, before the line is deleted from
        // inside the modal.
        sele->setLine(kitLine(o));
        // The callback runs while the dialog is modal: the line is deleted, the quantity is set to
        // 4 and F5 is pressed, and the dialog must still be visible after the refusal.
        testenv::inModal<TF_Spxxgl_Sele>([&o](TF_Spxxgl_Sele *s) {
            meanwhile(QStringLiteral("delline"), o);
            s->tsl()->setValue(4);
            QTest::keyClick(s, Qt::Key_F5);
            QVERIFY(s->isVisible());
        });
        QCOMPARE(sele->exec(), int(QDialog::Rejected));
        seleMode.clear();
        retValue.clear();
        curGoodsSn.clear();

        // This second half works the same way in the customer list: the list itself is modal, row
        // 100002 is selected, then the short-code dialog is opened from it.
        auto *list = testenv::moduleWindow<TF_Khgl>("TF_Khgl");
        testenv::whenModal([&o](QWidget *w) {
            auto *l = qobject_cast<TF_Khgl *>(w);
            for (int i = 0; i < l->grid()->rowCount(); ++i)
                if (l->grid()->text(i, QStringLiteral("kh_sn")) == QLatin1String("100002"))
                    l->grid()->setCurrentRow(i);
            // The inner handler is registered before jmClick opens the short-code dialog; inside
            // it, the customer is deleted, "jia" is typed and Save is clicked, and the dialog must
            // stay visible.
            testenv::inModal<TF_Ghsgl_Jm>([&o](TF_Ghsgl_Jm *j) {
                meanwhile(QStringLiteral("delcustomer 100002"), o);
                j->tjm()->setText(QStringLiteral("jia"));
                j->findChild<QPushButton *>("btnSave")->click();
                QVERIFY(j->isVisible());
            });
            l->jmClick();
            l->reject();
        });
        list->exec();
        // The refusal messages shown must be exactly these two, in order: the changed text from
        // the component save, then the customer text from the short-code save.
        QCOMPARE(msg::shownTexts(), (QStringList{recordguard::changedText(), QStringLiteral("该客户已被删除！")}));
        QCOMPARE(value("select count(*) from jxc_plxx where pl_sl=4"), QStringLiteral("0"));
    }

    // A save onto the row as it stands still goes through, and the default flag moves.
    void currentSaveGoesThrough()
    {
        // This test runs on the books from init alone, without setUpBooks, so the first added
        // customer must receive code 100002.
        QCOMPARE(added(partners::Kind::Customer, QStringLiteral("甲")), QStringLiteral("100002"));
        // A current save with isDefault=true moves the default: afterwards exactly one customer,
        // 100002, carries the flag.
        QCOMPARE(partners::modifyPartner(partners::Kind::Customer, idOf("jxc_khxx", "kh_sn", "100002"),
                                         QStringLiteral("100002"), partnerEntry(QStringLiteral("甲改"), true)),
                 QString());
        QCOMPARE(rows("select kh_sn from jxc_khxx where kh_default<>0"), QStringLiteral("100002"));
        // A1 is added and then renumbered to C1 through a current edit, and its qc row in
        // jxc_goodslist must follow the renumber to C1.
        QCOMPARE(goodsentry::addGoods(testenv::newGoods(QStringLiteral("A1")), curAdmin, 2), QString());
        goodsmodify::GoodsEdit e = edit(idOf("jxc_goods", "g_sn", "A1"), QStringLiteral("A1"));
        e.goods.sn = QStringLiteral("C1");
        QCOMPARE(goodsmodify::modifyGoods(e, curAdmin, 2), QString());
        QCOMPARE(rows("select g_sn from jxc_goodslist where gl_flag='qc'"), QStringLiteral("C1"));
    }
};

// QTEST_MAIN builds the test application and runs every private slot in declaration order; each
// _data slot supplies the rows for the slot of the same name.
QTEST_MAIN(TestStaleWindows)
#include "tst_stalewindows.moc"
