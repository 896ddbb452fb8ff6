// Customers and suppliers: the add and modify rules (duplicates, one default, zones,
// cut texts), the ledger rename of that party only, the delete refusals, the customer
// type rename, the supplier type list, and the lists' dialogs, short code and print.

#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/posting/audit.h"
#include "core/session/lookups.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "masterdata/ghsgljm.h"
#include "masterdata/ghsgltype.h"
#include "masterdata/khgltype.h"
#include "masterdata/partners.h"
#include "masterdata/partnerentry.h"
#include "masterdata/partnerlist.h"
#include "masterdata/partnersearch.h"
#include "masterdata/partnerwindows.h"
#include "platform/grid/datagrid.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/partnertest.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include "platform/widgets/currencyedit.h"
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using partners::Kind;
using stockfixture::value;

// Checks the customer and supplier master data, both through the partners functions and through
// the list and entry dialogs. Before every case, init resets the partner session. Partners are
// added through the add helper, which returns either the new code or the refusal text, and the
// tables are then read back through SQL with stockfixture::value and row. Dialog cases queue their
// actions with testenv::inModal or whenModal before calling exec or the button that opens the
// modal, so each queued lambda runs while that modal is up. Kind is declared as a metatype so that
// data rows can carry it through addColumn and QFETCH.
Q_DECLARE_METATYPE(partners::Kind)

namespace {

partners::Entry named(const QString &name, const QString &zone = QString(), bool isDefault = false)
{
    partners::Entry e;
    e.name = name;
    e.zone = zone;
    e.isDefault = isDefault;
    // Every entry starts as customer type 1000, 零售客户; ofKind swaps the type name for suppliers.
    e.typeSn = QStringLiteral("1000");
    e.typeName = QStringLiteral("零售客户");
    return e;
}

// A supplier's dialog offers the supplier types, not the customer types: a save naming a
// type that is not there is refused.
partners::Entry ofKind(Kind kind, partners::Entry e)
{
    // Only the stock customer type name is swapped, so a supplier entry given any other type name
    // passes through unchanged.
    if (kind == Kind::Supplier && e.typeName == QStringLiteral("零售客户"))
        e.typeName = QStringLiteral("A级供货商");
    return e;
}

QString add(Kind kind, const partners::Entry &e)
{
    QString sn;
    const QString refusal = partners::addPartner(kind, ofKind(kind, e), &sn);
    // An empty refusal means the save went through, so callers compare the result against either a
    // code such as "100002" or a message text.
    return refusal.isEmpty() ? sn : refusal;
}

QString table(Kind kind) { return partners::spec(kind).table; }
QString p(Kind kind) { return partners::spec(kind).prefix; }
qint64 idOf(Kind kind, const QString &sn)
{
    // modifyPartner needs the row id as well as the code, so the id is read from the table and
    // column that the kind's spec names.
    return value(QStringLiteral("select id from ") + table(kind) + QStringLiteral(" where ") + p(kind) +
                     QStringLiteral("_sn=?"),
                 {sn})
        .toLongLong();
}

} // namespace

// Each private slot is one Qt Test case, and the slots ending in _data feed rows to the case of
// the same name.
class TestPartners : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before any case.
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        // Runs before each case, so codes restart in every case: the first partner added gets
        // 100002, because 100001 is the built-in partner of each kind.
        testenv::freshPartnerSession();
    }

    void addRules_data()
    {
        // Each row carries the kind and that kind's duplicate message; the empty-name message
        // comes from the kind's spec.
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("exists");
        QTest::newRow("customer") << Kind::Customer << QStringLiteral("客户已经存在！");
        QTest::newRow("supplier") << Kind::Supplier << QStringLiteral("供货商已经存在！");
    }
    // A second partner of the same name is refused; the default flag moves to the newest
    // default partner; a new zone typed into two partners is added once.
    void addRules()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, exists);
        const QString t = table(kind), x = p(kind);
        // The name is stored trimmed (see the row check below) and takes code 100002; this partner
        // is a default one and brings the new zone 华东.
        QCOMPARE(add(kind, named(QStringLiteral(" 甲公司 "), QStringLiteral("华东"), true)), QStringLiteral("100002"));
        // The trimmed names match, so the add is refused with the kind's duplicate text.
        QCOMPARE(add(kind, named(QStringLiteral("甲公司"))), exists);
        // A name of spaces trims to empty and is refused without using a code, which is why the
        // next partner gets 100003 rather than 100004.
        QCOMPARE(add(kind, named(QStringLiteral("  "))), partners::spec(kind).emptyName);
        // The zone trims to 华东, which already exists, so no second zone row is made; this partner
        // is also a default, so the flag must leave 100002.
        QCOMPARE(add(kind, named(QStringLiteral("乙公司"), QStringLiteral(" 华东 "), true)), QStringLiteral("100003"));
        // Three rows: the built-in partner plus the two accepted adds.
        QCOMPARE(value(QStringLiteral("select count(*) from %1").arg(t)), QStringLiteral("3"));
        QCOMPARE(value(QStringLiteral("select %2_sn from %1 where %2_default=1").arg(t, x)), QStringLiteral("100003"));
        QCOMPARE(value(QStringLiteral("select count(*) from %1 where %2_default=1").arg(t, x)), QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("select %2_default from %1 where %2_sn='100002'").arg(t, x)), QStringLiteral("False"));
        // row joins the columns with "/": the short code JGS is taken from the name's initials,
        // and the balance, the pl column and the forbid flag start at 0, 0 and False.
        QCOMPARE(stockfixture::row(QStringLiteral("select %2_name,%2_jm,%2_lwje,%2_pl,%2_forbid,z_name from %1 "
                                                  "where %2_sn='100002'").arg(t, x)),
                 QStringLiteral("甲公司/JGS/0/0/False/华东"));
        QCOMPARE(stockfixture::row(QStringLiteral("select z_sn,z_name,z_default from jxc_zone where z_name=?"), {"华东"}),
                 QStringLiteral("100004/华东/False"));
        // The 华东 row got code 100004 and the table holds four rows, so the zone typed into both
        // partners was stored only once.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_zone")), QStringLiteral("4"));
    }

    // Texts are cut to what their columns hold; a supplier's note to its first 64.
    void longTextsAreCut()
    {
        partners::Entry e = named(QStringLiteral("长"));
        // A 100-character note and an 80-character telephone, both longer than the supplier
        // columns hold.
        e.note = QString(100, QLatin1Char('n'));
        e.tele = QString(80, QLatin1Char('1'));
        const QString sn = add(Kind::Supplier, e);
        QCOMPARE(value("select ghs_note from jxc_ghsxx where ghs_sn=?", {sn}), QString(64, QLatin1Char('n')));
        // For suppliers, both the note and the telephone are cut to 64 characters.
        QCOMPARE(value("select ghs_tele from jxc_ghsxx where ghs_sn=?", {sn}), QString(64, QLatin1Char('1')));
        const QString kh = add(Kind::Customer, e);
        // The same entry saved as a customer keeps all 100 characters of the note.
        QCOMPARE(value("select kh_note from jxc_khxx where kh_sn=?", {kh}), QString(100, QLatin1Char('n')));
        // A renamed partner's name is cut the same way.
        partners::Entry longer = named(QString(200, QChar(0x540D)));
        QVERIFY(partners::modifyPartner(Kind::Supplier, idOf(Kind::Supplier, sn), sn, ofKind(Kind::Supplier, longer)).isEmpty());
        // The renamed supplier's name is cut to 128 characters.
        QCOMPARE(value("select length(ghs_name) from jxc_ghsxx where ghs_sn=?", {sn}), QStringLiteral("128"));
    }

    // A renamed partner's own ledger rows take the new name; another party that bears
    // the same name keeps its rows, and a save without a rename leaves the ledger alone.
    void renameTouchesOwnLedgerRowsOnly()
    {
        const QString kh = add(Kind::Customer, named(QStringLiteral("同名")));
        // Both adds get code 100002, each in its own table, so the two ledger rows below carry the
        // same ghs_sn and ghs_name; only the row kind, xs or cj, tells them apart.
        const QString ghs = add(Kind::Supplier, named(QStringLiteral("同名")));
        const qint64 sold = stockfixture::ledgerRow("xs", "XS1", "2016-11-01", "A", 1, 1, 1);
        const qint64 bought = stockfixture::ledgerRow("cj", "CJ1", "2016-11-01", "A", 1, 1, 1);
        // The ledger keeps the party's code in ghs_sn even when the party is a customer.
        db::runSql("update jxc_goodslist set ghs_sn=?,ghs_name='同名' where id=?", {kh, sold});
        db::runSql("update jxc_goodslist set ghs_sn=?,ghs_name='同名' where id=?", {ghs, bought});
        // The new name is saved trimmed, and its short code is rebuilt as XM.
        QVERIFY(partners::modifyPartner(Kind::Customer, idOf(Kind::Customer, kh), kh, named(QStringLiteral(" 新名 "))).isEmpty());
        QCOMPARE(value("select ghs_name from jxc_goodslist where id=?", {sold}), QStringLiteral("新名"));
        // The purchase row shares the customer's code and old name, yet it is left as it was.
        QCOMPARE(value("select ghs_name from jxc_goodslist where id=?", {bought}), QStringLiteral("同名"));
        QCOMPARE(value("select kh_jm from jxc_khxx where kh_sn=?", {kh}), QStringLiteral("XM"));
        QVERIFY(partners::modifyPartner(Kind::Supplier, idOf(Kind::Supplier, ghs), ghs, ofKind(Kind::Supplier, named(QStringLiteral("供方")))).isEmpty());
        QCOMPARE(value("select ghs_name from jxc_goodslist where id=?", {bought}), QStringLiteral("供方"));
        // Renaming the supplier touches only the cj row; the customer's sale row keeps the name it
        // was given above.
        QCOMPARE(value("select ghs_name from jxc_goodslist where id=?", {sold}), QStringLiteral("新名"));
    }

    void customerDeletion()
    {
        using namespace stockfixture;
        goods("A");
        opening("A", "2016-11-01", 10, 5);
        customer("300001");
        customer("300002");
        customer("300003");
        sale("XS16110310001", "300001", "2016-11-03", 8, 8);
        saleLine("XS16110310001", "A", 1, 8, 5);
        // Sale 1 is posted, while sale 2 below is left pending; each case must still refuse the
        // deletion.
        QCOMPARE(auditDocument("XS", "XS16110310001"), AuditResult::Posted);
        sale("XS16110310002", "300002", "2016-11-03", 8, 8);
        saleLine("XS16110310002", "A", 1, 8, 5);
        // An opening-amount row in the receivables table for customer 300003.
        db::insertRow("jxc_ysyfk", {{"k_type", "kh"}, {"k_ghskh", "300003"}, {"k_djtxt", "期初金额"}, {"k_rq", "2016-11-01"}});
        const QString business = QStringLiteral("该客户已发生过业务，不能删除！");
        QCOMPARE(partners::deleteRefusal(Kind::Customer, "300001"), business);   // audited sale
        QCOMPARE(partners::deleteRefusal(Kind::Customer, "300002"), business);   // pending sale
        QCOMPARE(partners::deleteRefusal(Kind::Customer, "100001"), QStringLiteral("该客户为系统内置客户，不能删除！"));
        // For a customer, that opening-amount row does not count as business, so no refusal is
        // given.
        QCOMPARE(partners::deleteRefusal(Kind::Customer, "300003"), QString());
        partners::deletePartner(Kind::Customer, "300003");
        QCOMPARE(value("select count(*) from jxc_khxx where kh_sn='300003'"), QStringLiteral("0"));
        // The deletion also removes the customer's rows from the receivables table.
        QCOMPARE(value("select count(*) from jxc_ysyfk where k_ghskh='300003'"), QStringLiteral("0"));
    }

    void supplierDeletion()
    {
        using namespace stockfixture;
        supplier("200001");
        supplier("200002");
        supplier("200003");
        supplier("200004");
        purchase("CJ16110310001", "200001", "2016-11-03", 5, 5);
        // A purchase return counts as business, just as a purchase does.
        purchaseReturn("CT16110310001", "200002", "2016-11-03", 5, 5);
        // The same kind of opening-amount row as in the customer case, here for supplier 200003.
        db::insertRow("jxc_ysyfk", {{"k_type", "ghs"}, {"k_ghskh", "200003"}, {"k_djtxt", "期初金额"}, {"k_rq", "2016-11-01"}});
        const QString business = QStringLiteral("该供货商已发生过业务，不能删除！");
        QCOMPARE(partners::deleteRefusal(Kind::Supplier, "200001"), business);
        QCOMPARE(partners::deleteRefusal(Kind::Supplier, "200002"), business);
        // Unlike the customer case, the opening-amount row blocks the deletion of a supplier.
        QCOMPARE(partners::deleteRefusal(Kind::Supplier, "200003"), business);
        QCOMPARE(partners::deleteRefusal(Kind::Supplier, "100001"), QStringLiteral("该供货商为系统内置供货商，不能删除！"));
        // This case checks the refusals only; nothing is deleted.
        QCOMPARE(partners::deleteRefusal(Kind::Supplier, "200004"), QString());
    }

    // A registration, pending or audited, names its party: the party stays until it goes.
    void registrationBlocksDeletion_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("refusal");
        // k_type in the registration row is kh for customers and ghs for suppliers.
        QTest::newRow("customer") << Kind::Customer << "kh" << "该客户已发生过业务，不能删除！";
        QTest::newRow("supplier") << Kind::Supplier << "ghs" << "该供货商已发生过业务，不能删除！";
    }
    void registrationBlocksDeletion()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, type);
        QFETCH(QString, refusal);
        const QString sn = add(kind, named(QStringLiteral("甲")));
        // An unaudited registration row (k_check 0) that names the new partner.
        db::insertRow("jxc_ysyfk_dj", {{"gl_djh", "YS16110310001"}, {"k_type", type}, {"k_ghskh", sn}, {"k_check", 0}});
        QCOMPARE(partners::deleteRefusal(kind, sn), refusal);
        // deletePartner returns the same refusal as deleteRefusal and keeps the row, as the count
        // of 1 below shows.
        QCOMPARE(partners::deletePartner(kind, sn), refusal);
        QCOMPARE(value(QStringLiteral("select count(*) from %1 where %2_sn=?").arg(table(kind), p(kind)), {sn}),
                 QStringLiteral("1"));
    }

    // Codes are handed out again: the next customer given a deleted one's code sells at no
    // quote of its predecessor, and goods no longer name a deleted supplier.
    void reusedCodeStartsClean()
    {
        const QString kh = add(Kind::Customer, named(QStringLiteral("甲")));
        // A price quote for the new customer and another for the built-in one, both for goods
        // 1001.
        db::insertRow("jxc_khbj", {{"g_sn", "1001"}, {"kh_sn", kh}, {"kb_dj", 3.5}});
        db::insertRow("jxc_khbj", {{"g_sn", "1001"}, {"kh_sn", "100001"}, {"kb_dj", 4}});
        QCOMPARE(partners::deletePartner(Kind::Customer, kh), QString());
        // The freed code is handed out again to the next customer.
        QCOMPARE(add(Kind::Customer, named(QStringLiteral("乙"))), kh);
        // No quote is found for the reused code, so deleting the customer dropped its quotes; the
        // built-in customer's quote of 4 stays.
        QCOMPARE(getLastPrice(kh, "1001"), QString());
        QCOMPARE(getLastPrice("100001", "1001"), QStringLiteral("4"));

        const QString ghs = add(Kind::Supplier, named(QStringLiteral("丙")));
        // Goods 1001 names the new supplier and goods 1002 names the built-in one.
        db::insertRow("jxc_goods", {{"g_sn", "1001"}, {"g_name", "甲"}, {"ghs_sn", ghs}});
        db::insertRow("jxc_goods", {{"g_sn", "1002"}, {"g_name", "乙"}, {"ghs_sn", "100001"}});
        QCOMPARE(partners::deletePartner(Kind::Supplier, ghs), QString());
        QCOMPARE(add(Kind::Supplier, named(QStringLiteral("丁"))), ghs);
        // After the deletion, no goods name the reused code, while goods 1002 still names 100001.
        QCOMPARE(value("select count(*) from jxc_goods where ghs_sn=?", {ghs}), QStringLiteral("0"));
        QCOMPARE(value("select ghs_sn from jxc_goods where g_sn='1002'"), QStringLiteral("100001"));
    }

    // Keys are compared in the forms the columns are stored in and taken literally: a
    // telephone with "-", a name with "." or "(", an address kept as typed, and % or _.
    void searchFindsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("found");
        // Both telephones begin with 0571, so a partial key finds both rows; with the minus sign,
        // only 甲's number matches.
        QTest::newRow("telephone part") << "0571" << "甲,乙";
        QTest::newRow("telephone with minus") << "0571-8888" << "甲";
        QTest::newRow("name with point") << "P1.5" << "乙";
        QTest::newRow("name with brackets") << "C(1)" << "丙";
        QTest::newRow("address as typed") << "No.5" << "甲";
        // % is taken as a literal character, so only the contact person "100%" of 丙 matches.
        QTest::newRow("percent") << "%" << "丙";
        // _ is taken as a literal character too, and no column holds one, so nothing matches.
        QTest::newRow("underscore") << "_" << "";
    }
    void searchFindsWhatWasTyped()
    {
        QFETCH(QString, key);
        QFETCH(QString, found);
        partners::Entry a = named(QStringLiteral("甲"));
        a.tele = QStringLiteral("0571-8888");
        a.address = QStringLiteral("No.5 Road");
        add(Kind::Supplier, a);
        partners::Entry b = named(QStringLiteral("乙 P1.5"));
        b.tele = QStringLiteral("0571 7777");
        add(Kind::Supplier, b);
        partners::Entry c = named(QStringLiteral("丙 C(1)"));
        // The contact person is searched as well; this is the only field that holds a %.
        c.lxr = QStringLiteral("100%");
        add(Kind::Supplier, c);
        const RowSet rows = db::readRows(QStringLiteral("select * from jxc_ghsxx order by id"));
        QStringList got;
        // The key is padded with spaces, and the expected rows stay the same, so the quick search
        // must ignore surrounding spaces; apply returns indexes into rows.
        for (int r : partners::quickSearchFilter(Kind::Supplier, QLatin1Char(' ') + key + QLatin1Char(' ')).apply(rows))
            got << rows.text(r, QStringLiteral("ghs_name")).left(1);
        QCOMPARE(got.join(QLatin1Char(',')), found);
        // The search dialog's telephone text finds the same rows.
        got.clear();
        // Only the telephone keys are run through the search dialog's filter, whose third text of
        // six is the telephone.
        if (key.startsWith(QLatin1String("0571"))) {
            for (int r : partners::searchFilter(Kind::Supplier, {"", "", key, "", "", ""}).apply(rows))
                got << rows.text(r, QStringLiteral("ghs_name")).left(1);
            QCOMPARE(got.join(QLatin1Char(',')), found);
        }
    }

    // Renaming type 一级 renames the stored copies; the code stays 1001.
    void customerTypeRename()
    {
        partners::Entry e = named(QStringLiteral("甲"));
        e.typeSn = QStringLiteral("1001");
        e.typeName = QStringLiteral("一级");
        const QString kh = add(Kind::Customer, e);
        // A name of spaces counts as empty and is refused.
        QCOMPARE(partners::renameCustomerType("1001", "  "), QStringLiteral("级别名称必须填写！"));
        QVERIFY(partners::renameCustomerType("1001", " 批发 ").isEmpty());
        // The name is stored trimmed, both in the type table and in the copy kept on the customer
        // row.
        QCOMPARE(stockfixture::row("select kt_sn,kt_name from jxc_khtype where kt_sn='1001'"), QStringLiteral("1001/批发"));
        QCOMPARE(stockfixture::row("select kt_sn,kt_name from jxc_khxx where kh_sn=?", {kh}), QStringLiteral("1001/批发"));
        // There are still six types, so the rename changed the existing row in place.
        QCOMPARE(value("select count(*) from jxc_khtype"), QStringLiteral("6"));
    }

    // A renamed supplier type stays on its suppliers under the old name; a type in use
    // cannot go, the renamed one (no longer named by anyone) can.
    void supplierTypes()
    {
        partners::Entry e = named(QStringLiteral("甲"));
        e.typeName = QStringLiteral("A级供货商");
        add(Kind::Supplier, e);
        const qint64 a = value("select id from jxc_ghstype where gt_name='A级供货商'").toLongLong();
        // The third argument makes this type the default.
        partners::modifySupplierType(a, QStringLiteral("特级"), true);
        // The supplier row keeps its own copy of the old type name.
        QCOMPARE(value("select gt_name from jxc_ghsxx where ghs_name='甲'"), QStringLiteral("A级供货商"));
        // A type counts as in use by name: no supplier names 特级, and the kept copy still names
        // A级供货商.
        QVERIFY(!partners::supplierTypeInUse(QStringLiteral("特级")));
        QVERIFY(partners::supplierTypeInUse(QStringLiteral("A级供货商")));
        const qint64 d = partners::addSupplierType(QStringLiteral("D级"), true);
        // Adding D级 as a default leaves exactly one default type.
        QCOMPARE(value("select count(*) from jxc_ghstype where gt_default=1"), QStringLiteral("1"));
        // The new type gets code 100004.
        QCOMPARE(value("select gt_sn from jxc_ghstype where id=?", {d}), QStringLiteral("100004"));
    }

    void supplierTypeListRefusesATypeInUse()
    {
        partners::Entry e = named(QStringLiteral("甲"));
        e.typeName = QStringLiteral("A级供货商");
        add(Kind::Supplier, e);
        auto *list = testenv::moduleWindow<TF_Ghsgl_Type>("TF_Ghsgl_Type");
        // The queued lambda runs once the type list is shown modally by exec below; row 0 must be
        // a type that the supplier names, or no refusal would show.
        testenv::inModal<TF_Ghsgl_Type>([](TF_Ghsgl_Type *t) {
            t->grid()->setCurrentRow(0);
            t->findChild<QPushButton *>("btnDel")->click();
        });
        list->exec();
        // Only the refusal is shown; no confirmation question comes first.
        QCOMPARE(msg::shownTexts(), QStringList{"该类型供货商在使用，不能删除！"});
        // All three types remain.
        QCOMPARE(value("select count(*) from jxc_ghstype"), QStringLiteral("3"));
    }

    // The modify dialog of the built-in customer keeps its type; others may change it.
    void builtInCustomerTypeIsLocked()
    {
        add(Kind::Customer, named(QStringLiteral("甲")));
        auto *modi = testenv::moduleWindow<TF_Khgl_Modi>("TF_Khgl_Modi");
        // The built-in customer must have the type box locked, and customer 100002 must have it
        // unlocked.
        for (const auto &[sn, enabled] : {std::pair{"100001", false}, std::pair{"100002", true}}) {
            // The modify dialog loads the customer named by curKhSn, so it is set before each
            // exec.
            curKhSn = QString::fromLatin1(sn);
            // An init-capture copies the binding, because capturing a structured binding by name
            // needs C++20.
            testenv::inModal<TF_Khgl_Modi>([enabled = enabled](TF_Khgl_Modi *d) {
                QCOMPARE(d->comType()->isEnabled(), enabled);
                QCOMPARE(d->comType()->currentText(), QStringLiteral("零售客户"));
                // Whether the partner is built-in or not, the balance field is read-only.
                QVERIFY(d->tje()->isReadOnly());
            });
            modi->exec();
        }
    }

    // The list's add dialog: the new customer shows in the open list and retValue is xs9.
    void addThroughTheList()
    {
        auto *list = testenv::moduleWindow<TF_Khgl>("TF_Khgl");
        testenv::whenModal([](QWidget *w) {
            auto *l = qobject_cast<TF_Khgl *>(w);
            QVERIFY(l);
            // Only the built-in customer is listed at first.
            QCOMPARE(l->grid()->rowCount(), 1);
            // Queued before btn_AddClick, so that it fills and saves the add dialog that the click
            // opens.
            testenv::inModal<TF_Khgl_Add>([](TF_Khgl_Add *d) {
                d->tname()->setText(QStringLiteral("新客户"));
                d->tZone()->setText(QStringLiteral("华北"));
                d->findChild<QPushButton *>("btnOK")->click();
            });
            l->btn_AddClick();
            // The open list shows the new row and an updated record count without being reopened.
            QCOMPARE(l->grid()->rowCount(), 2);
            QCOMPARE(l->grid()->footerText(QStringLiteral("kh_name")), QStringLiteral("记录数：2"));
            // Closing the list lets the outer exec return, so the checks below run.
            l->reject();
        });
        list->exec();
        QCOMPARE(retValue, QStringLiteral("xs9"));
        // The zone typed into the dialog was added to the zone table.
        QCOMPARE(value("select z_name from jxc_zone where z_name='华北'"), QStringLiteral("华北"));
    }

    // Both lists show the balance as a currency amount, the customers' by its own format,
    // the suppliers' by the currency format of a column without one.
    void listsShowTheBalanceAsCurrency_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("className");
        QTest::newRow("customers") << Kind::Customer << "TF_Khgl";
        QTest::newRow("suppliers") << Kind::Supplier << "TF_Ghsgl";
    }
    void listsShowTheBalanceAsCurrency()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, className);
        add(kind, named(QStringLiteral("甲")));
        // The balance is set directly in the table, since the dialogs keep the balance field
        // read-only.
        db::runSql(QStringLiteral("update %1 set %2_lwje=1200 where %2_name=?").arg(table(kind), p(kind)),
                   {QStringLiteral("甲")});
        // The window is looked up by class name and cast to the shared list base; if the name
        // yields no such window, the QVERIFY fails.
        auto *list = qobject_cast<PartnerListWindow *>(modules::window(className, nullptr));
        QVERIFY(list);
        testenv::whenModal([&](QWidget *) {
            DataGrid *g = list->grid();
            // The added partner is expected in the last row, after the built-in one, and 1200 is
            // shown as ￥1,200.00.
            QCOMPARE(g->text(g->rowCount() - 1, p(kind) + QStringLiteral("_lwje")), QStringLiteral("￥1,200.00"));
            list->reject();
        });
        list->exec();
    }

    // The opening balance is the books' (a registration sets it): the field shows it as
    // read-only and Tab and Enter walk the dialog's fields past it, so nothing typed can
    // seem to land in it.
    void balanceIsPassedBy_data()
    {
        QTest::addColumn<QString>("className");
        for (const char *c : {"TF_Khgl_Add", "TF_Khgl_Modi", "TF_Ghsgl_Add", "TF_Ghsgl_Modi"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void balanceIsPassedBy()
    {
        QFETCH(QString, className);
        add(Kind::Customer, named(QStringLiteral("甲")));
        add(Kind::Supplier, named(QStringLiteral("乙")));
        // Both globals point at the one partner added for each kind, so the modify dialogs have a
        // partner to load.
        curKhSn = curGhsSn = QStringLiteral("100002");
        auto *d = qobject_cast<PartnerEntryDialog *>(modules::window(className, nullptr));
        QVERIFY(d);
        d->show();
        d->activateWindow();
        // The window must be active before the key presses below can reach the focused widget.
        QVERIFY(QTest::qWaitForWindowActive(d));
        QVERIFY(d->tje()->isReadOnly());
        QCOMPARE(QApplication::focusWidget(), d->tname());
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
            d->tname()->setFocus();
            QList<QWidget *> walked;
            // Twelve presses with each key must reach the contact and note fields, but never the
            // balance field.
            for (int i = 0; i < 12; ++i) {
                QTest::keyClick(QApplication::focusWidget(), key);
                walked << QApplication::focusWidget();
            }
            // The failure message names the key that walked into the balance field.
            QVERIFY2(!walked.contains(d->tje()), qPrintable(QString::number(key)));
            for (QWidget *field : {static_cast<QWidget *>(d->tlxr()), static_cast<QWidget *>(d->tnote())})
                QVERIFY2(walked.contains(field), qPrintable(field->objectName()));
        }
        d->hide();
    }

    // While the zone panel is up F5 picks its zone and Esc closes only the panel; the
    // partner is saved by the next F5.
    void f5InTheZonePanelPicksTheZone()
    {
        // The dialog is shown without exec, so keys can be sent to it directly.
        TF_Khgl_Add d;
        d.show();
        d.tname()->setText(QStringLiteral("新客户"));
        d.findChild<QPushButton *>("btnZone")->click();
        // Esc closes only the zone panel; the dialog stays open and the typed name is kept.
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.pnlZone()->isVisible());
        QVERIFY(d.isVisible());
        QCOMPARE(d.tname()->text(), QStringLiteral("新客户"));
        d.findChild<QPushButton *>("btnZone")->click();
        QVERIFY(d.pnlZone()->isVisible());
        QVERIFY(d.zoneGrid()->rowCount() > 0);
        // F5 picks the grid's current row, so a row is selected first.
        d.zoneGrid()->setCurrentRow(0);
        const QString zone = d.zoneGrid()->text(0, QStringLiteral("z_name"));
        QTest::keyClick(&d, Qt::Key_F5);
        QVERIFY(!d.pnlZone()->isVisible());
        QCOMPARE(d.tZone()->text(), zone);
        QVERIFY(d.isVisible());
        // The first F5 only picks the zone; no customer has been saved yet.
        QCOMPARE(value("select count(*) from jxc_khxx where kh_name='新客户'"), QStringLiteral("0"));
        // The second F5, with the panel closed, saves the customer and hides the dialog.
        QTest::keyClick(&d, Qt::Key_F5);
        QVERIFY(!d.isVisible());
        QCOMPARE(value("select z_name from jxc_khxx where kh_name='新客户'"), zone);
    }

    // The short code through the shared dialog: upper-cased and trimmed; "退出" keeps it.
    void shortCodeDialog()
    {
        auto *list = testenv::moduleWindow<TF_Ghsgl>("TF_Ghsgl");
        testenv::whenModal([](QWidget *w) {
            auto *l = qobject_cast<TF_Ghsgl *>(w);
            // The supplier list's footer counts the rows under a different label than the customer
            // list's "记录数" footer.
            QCOMPARE(l->grid()->footerText(QStringLiteral("ghs_name")), QStringLiteral("合计：  1"));
            testenv::inModal<TF_Ghsgl_Jm>([](TF_Ghsgl_Jm *j) {
                // The dialog opens on the current row, which is the built-in supplier.
                QCOMPARE(j->lName()->text(), QStringLiteral("普通供货商"));
                // Lower case with a trailing space, to show that the save upper-cases and trims it
                // to ABC.
                j->tjm()->setText(QStringLiteral("abc "));
                j->findChild<QPushButton *>("btnSave")->click();
            });
            l->jmClick();
            // The list row shows the new code right away.
            QCOMPARE(l->currentText(QStringLiteral("ghs_jm")), QStringLiteral("ABC"));
            testenv::inModal<TF_Ghsgl_Jm>([](TF_Ghsgl_Jm *j) {
                j->tjm()->setText(QStringLiteral("xyz"));
                // Leaving by btnExit discards xyz, as the stored ABC below shows.
                j->findChild<QPushButton *>("btnExit")->click();
            });
            l->jmClick();
            l->reject();
        });
        list->exec();
        QCOMPARE(value("select ghs_jm from jxc_ghsxx where ghs_sn='100001'"), QStringLiteral("ABC"));
        // Using the short code dialog leaves curGoodsSn empty.
        QVERIFY(curGoodsSn.isEmpty());
    }

    // The search dialog's criteria filter the list as one AND group; printing takes the
    // filtered rows only.
    void searchAndPrint()
    {
        // Printing needs the report template to be in the report directory.
        QVERIFY(QFile::copy(testenv::runtimeSourceDir() + "report/khxx.fr3", apppaths::reportDir() + "khxx.fr3"));
        partners::Entry a = named(QStringLiteral("甲商行"), QStringLiteral("华东"));
        a.tele = QStringLiteral("13800");
        add(Kind::Customer, a);
        partners::Entry b = named(QStringLiteral("乙商行"), QStringLiteral("华南"));
        b.tele = QStringLiteral("13811");
        add(Kind::Customer, b);
        // Earlier records are cleared, so the count below covers only this print.
        report::recorded().clear();
        auto *list = testenv::moduleWindow<TF_Khgl>("TF_Khgl");
        testenv::whenModal([](QWidget *w) {
            auto *l = qobject_cast<TF_Khgl *>(w);
            l->tkey()->setText(QStringLiteral("138"));
            // The quick key 138 matches both new telephones, 13800 and 13811.
            l->searchKeys();
            QCOMPARE(l->grid()->rowCount(), 2);
            // A name part, a telephone and a zone: only 甲商行 meets all three together.
            l->setSearchTexts({"商行", "", "138", "", "", "华东"});
            l->filterData();
            QCOMPARE(l->grid()->rowCount(), 1);
            // The print is taken while the filter is on, so only the filtered row is printed.
            l->btn_PrinClick();
            l->allClick();
            // allClick drops the filter, so all three customers show again, the built-in one
            // included.
            QCOMPARE(l->grid()->rowCount(), 3);
            l->reject();
        });
        list->exec();
        QCOMPARE(report::recorded().size(), 1);
        QVERIFY(report::recorded().at(0).text.contains(QStringLiteral("甲商行")));
        QVERIFY(!report::recorded().at(0).text.contains(QStringLiteral("乙商行")));
        // Neither the other new customer nor the built-in one reaches the report.
        QVERIFY(!report::recorded().at(0).text.contains(QStringLiteral("普通客户")));
    }

    // The type list, opened by the add dialog's type button: a rename through its entry
    // dialog, then "确定" selects the renamed type in the add dialog.
    void customerTypeListWritesBack()
    {
        // Three modal levels: the add dialog, the type list it opens, and that list's entry
        // dialog; each inner action is queued before the call that opens it.
        auto *add = testenv::moduleWindow<TF_Khgl_Add>("TF_Khgl_Add");
        testenv::whenModal([](QWidget *w) {
            auto *d = qobject_cast<TF_Khgl_Add *>(w);
            QVERIFY(d);
            QCOMPARE(d->comType()->currentText(), QStringLiteral("零售客户"));
            testenv::inModal<TF_Khgl_Type>([](TF_Khgl_Type *t) {
                // Row 2 holds type 二级, as the entry dialog confirms below.
                t->grid()->setCurrentRow(2);
                testenv::inModal<TF_Khgl_Type_Sele>([](TF_Khgl_Type_Sele *s) {
                    QCOMPARE(s->tname()->text(), QStringLiteral("二级"));
                    s->tname()->setText(QStringLiteral("批发价"));
                    s->findChild<QPushButton *>("btnSave")->click();
                });
                t->btnModiClick();
                // While the type list is open from the add dialog, callForm is khgl_add; it is
                // empty again once the list has closed.
                QCOMPARE(callForm, QStringLiteral("khgl_add"));
                t->findChild<QPushButton *>("btnOK")->click();
            });
            d->btnTypeClick();
            // Pressing 确定 selects the renamed type in the add dialog's type box.
            QCOMPARE(d->comType()->currentText(), QStringLiteral("批发价"));
            QVERIFY(callForm.isEmpty());
            d->reject();
        });
        add->exec();
        // The rename is stored under code 1002, the code of row 2.
        QCOMPARE(value("select kt_name from jxc_khtype where kt_sn='1002'"), QStringLiteral("批发价"));
    }

    // The supplier list prints what its quick search shows.
    void supplierPrintFollowsTheQuickSearch()
    {
        QVERIFY(QFile::copy(testenv::runtimeSourceDir() + "report/ghsxx.fr3", apppaths::reportDir() + "ghsxx.fr3"));
        add(Kind::Supplier, named(QStringLiteral("华强电子")));
        report::recorded().clear();
        auto *list = testenv::moduleWindow<TF_Ghsgl>("TF_Ghsgl");
        testenv::whenModal([](QWidget *w) {
            auto *l = qobject_cast<TF_Ghsgl *>(w);
            // The short code is matched without regard to case.
            l->tkey()->setText(QStringLiteral("hqdz"));   // initials, typed in lower case
            l->searchKeys();
            QCOMPARE(l->grid()->rowCount(), 1);
            l->btn_PrinClick();
            l->reject();
        });
        list->exec();
        QCOMPARE(report::recorded().size(), 1);
        QVERIFY(report::recorded().at(0).text.contains(QStringLiteral("华强电子")));
        // The built-in supplier, which the quick search hides, is not printed.
        QVERIFY(!report::recorded().at(0).text.contains(QStringLiteral("普通供货商")));
    }

    // Deleting from the list asks first and refuses the built-in customer.
    void deleteThroughTheList()
    {
        add(Kind::Customer, named(QStringLiteral("甲")));
        auto *list = testenv::moduleWindow<TF_Khgl>("TF_Khgl");
        testenv::whenModal([](QWidget *w) {
            auto *l = qobject_cast<TF_Khgl *>(w);
            l->grid()->setCurrentRow(0);
            // On the built-in row, deleting is refused at once, without a question; only the
            // messages checked below are shown.
            l->btn_DeleClick();
            l->grid()->setCurrentRow(1);
            // The queued Yes answers the confirmation for the next deletion.
            msg::queueAnswer(msg::Answer::Yes);
            l->btn_DeleClick();
            // One row is left in the open list, and one in the table.
            QCOMPARE(l->grid()->rowCount(), 1);
            l->reject();
        });
        list->exec();
        QCOMPARE(msg::shownTexts(), (QStringList{"该客户为系统内置客户，不能删除！", "您确定要删除当前客户吗！"}));
        QCOMPARE(value("select count(*) from jxc_khxx"), QStringLiteral("1"));
    }
};

// Builds the test program's main with an application object; the moc include that follows is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestPartners)
#include "tst_partners.moc"
