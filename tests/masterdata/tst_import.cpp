// The spreadsheet import of goods, suppliers and customers. The fixtures goods.*,
// customers.* and suppliers.* were saved by LibreOffice Calc as .xls and .xlsx from the
// .fods sources beside them; every case that reads a sheet runs on both.
//
// goods: 20 columns (the field map's captions, 零售价 left out, and 产地), rows
//   G1001 螺丝 盒 M6 黑色, 预设售价 2.5, 成本总额 500, 期初库存 100, 最低库存 5, barcode ...
//   G1002 垫片 盒, 预设进价 8, 预设售价 1, 成本均价 10, 期初库存 3
//   G1003 螺母 个
//   G1004 without a name, then a wholly empty row
//   G1005 弹簧 个, 期初库存 "abc"
// customers: 客户1 … 客户10 (types 三级, 批发, -, 一级, …; zone 华东 on the first three),
//   a wholly empty row and a row with only a telephone after 客户5.
// suppliers: 宁波五金 and 杭州标准件 of the new type 五金类, 温州电器 without a type.

#include "core/database/db.h"
#include "core/session/session.h"
#include "masterdata/goodsentry.h"
#include "masterdata/importwindow.h"
#include "masterdata/importwizard.h"
#include "masterdata/partners.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "shell/modules.h"
#include "tests/common/goodsentrytest.h"
#include "tests/common/partnertest.h"
#include "tests/common/testenv.h"
#include "tests/common/xlstable.h"
#include "tests/common/xlsxfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using importwizard::Target;

namespace {

QString fixture(const QString &name)
{
    return qEnvironmentVariable("JXC_SOURCE_DIR") + QStringLiteral("/tests/masterdata/fixtures/") + name;
}

QString value(const QString &sql, const db::Params &p = {}) { return db::getSqlValue(sql, p); }

importwizard::Options goodsOptions(bool autoNumber, bool uniqueName = false)
{
    importwizard::Options o;
    o.autoNumber = autoNumber;
    o.uniqueName = uniqueName;
    o.classCid = 2;   // 默认类别
    o.classSn = QStringLiteral("1000");
    return o;
}

// Every listed row's text and status, "|"-joined.
QStringList listed()
{
    QStringList out;
    for (const importwizard::ListRow &r : importwizard::listRows())
        out << r.data + QLatin1Char('|') + r.status;
    return out;
}

importwizard::Summary run(Target t, const QString &file, const importwizard::Options &o)
{
    importwizard::loadMapping(t, fixture(file));
    importwizard::buildRowList(t, fixture(file), o);
    return importwizard::importRows(t, fixture(file), o);
}

void addGoods(const QString &sn, const QString &name)
{
    db::runSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,gc_cid) values (?,?,3)"), {sn, name});
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init() { testenv::freshPartnerSession(); }

    void formats_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::newRow("xls") << QStringLiteral(".xls");
        QTest::newRow("xlsx") << QStringLiteral(".xlsx");
    }

    void captionsMapWithoutAChoice_data() { formats_data(); }
    void captionsMapWithoutAChoice()
    {
        QFETCH(QString, ext);
        QCOMPARE(importwizard::loadMapping(Target::Goods, fixture(QStringLiteral("goods") + ext)), 20);
        QStringList mapping;
        for (const importwizard::MappingRow &m : importwizard::mappingRows())
            mapping << m.excelField + QLatin1Char('=') + m.fieldId + (m.sele ? QStringLiteral("+") : QStringLiteral("-"));
        QCOMPARE(mapping, QStringList({"商品编号=g_sn+", "商品名称=g_name+", "单位=dw_name+", "规格型号=gg_name+",
                                       "颜色=color_name+", "预设进价=g_jj+", "预设售价=g_sj+", "一级价格=g_sj1+",
                                       "二级价格=g_sj2+", "三级价格=g_sj3+", "四级价格=g_sj4+", "五级价格=g_sj5+",
                                       "成本均价=g_pjjj+", "成本总额=g_hyj+", "最低库存=g_zdkc+", "期初库存=g_kc+",
                                       "商品条码=g_sptm+", "生产厂商=g_sccs+", "备注=g_bz+", "产地=-"}));
        // The row without a name and the empty row take no part.
        QCOMPARE(importwizard::buildRowList(Target::Goods, fixture(QStringLiteral("goods") + ext), goodsOptions(false)), 4);
        QCOMPARE(listed(), QStringList({"[G1001]螺丝|", "[G1002]垫片|", "[G1003]螺母|", "[G1005]弹簧|"}));
    }

    // The provisional numbers are listed; the import numbers only the goods it creates.
    void autoNumbersSkipFailedRows_data() { formats_data(); }
    void autoNumbersSkipFailedRows()
    {
        QFETCH(QString, ext);
        addGoods(QStringLiteral("X1"), QStringLiteral("垫片"));
        const QString first = QStringLiteral("20000001");
        importwizard::loadMapping(Target::Goods, fixture(QStringLiteral("goods") + ext));
        importwizard::buildRowList(Target::Goods, fixture(QStringLiteral("goods") + ext), goodsOptions(true, true));
        QCOMPARE(listed(), QStringList({"[20000001]螺丝|", "[20000002]垫片|", "[20000003]螺母|", "[20000005]弹簧|"}));

        const importwizard::Summary s =
            importwizard::importRows(Target::Goods, fixture(QStringLiteral("goods") + ext), goodsOptions(true, true));
        QCOMPARE(listed(), QStringList({"[20000001]螺丝|导入成功", "[20000002]垫片|导入失败,商品名称已经存在!",
                                        "[20000003]螺母|导入成功", "[20000005]弹簧|导入失败,期初库存不是数字!"}));
        QCOMPARE(value("select g_name from jxc_goods where g_sn=?", {first}), QStringLiteral("螺丝"));
        QCOMPARE(value("select g_name from jxc_goods where g_sn='20000002'"), QStringLiteral("螺母"));
        QCOMPARE(value("select count(*) from jxc_goods where gc_cid=2 and g_sn<>'00000000'"), QStringLiteral("2"));
        QCOMPARE(s.text(), QStringLiteral("导入完毕\r\n\r\n共4条记录\r\n\r\n成功导入2条\r\n\r\n失败2条\r\n\r\n取消导入0条"));

        // Pressing "导入" again creates nothing twice; the failed rows are tried again.
        const importwizard::Summary again =
            importwizard::importRows(Target::Goods, fixture(QStringLiteral("goods") + ext), goodsOptions(true, true));
        QCOMPARE(value("select count(*) from jxc_goods where gc_cid=2 and g_sn<>'00000000'"), QStringLiteral("2"));
        QCOMPARE(value("select count(*) from jxc_goodslist"), QStringLiteral("2"));
        QCOMPARE(again.total, 2);
        QCOMPARE(again.imported, 0);
    }

    void existingNumberFails_data() { formats_data(); }
    void existingNumberFails()
    {
        QFETCH(QString, ext);
        addGoods(QStringLiteral("G1003"), QStringLiteral("旧螺母"));
        const importwizard::Summary s = run(Target::Goods, QStringLiteral("goods") + ext, goodsOptions(false));
        QCOMPARE(listed(), QStringList({"[G1001]螺丝|导入成功", "[G1002]垫片|导入成功",
                                        "[G1003]螺母|导入失败,商品编号已经存在!",
                                        "[G1005]弹簧|导入失败,期初库存不是数字!"}));
        QCOMPARE(s.total, 4);
        QCOMPARE(s.imported, 2);
        QCOMPARE(s.failed(), 2);
        QCOMPARE(value("select g_name from jxc_goods where g_sn='G1003'"), QStringLiteral("旧螺母"));
        QCOMPARE(value("select count(*) from jxc_goods where g_sn='G1005'"), QStringLiteral("0"));
    }

    void amountsAndDictionaries_data() { formats_data(); }
    void amountsAndDictionaries()
    {
        QFETCH(QString, ext);
        run(Target::Goods, QStringLiteral("goods") + ext, goodsOptions(false));
        auto goods = [](const char *sn) {
            const RowSet g = db::readRows(QStringLiteral("select g_jj,g_scjj,g_cbj,g_pjjj,g_kc,g_hyj from jxc_goods "
                                                         "where g_sn=?"),
                                          {QString::fromLatin1(sn)});
            QStringList cells;
            for (int c = 0; c < g.columnCount(); ++c)
                cells << g.text(0, c);
            return cells.join(QLatin1Char('/'));
        };
        // 成本总额 500 over 期初库存 100 with an empty 预设进价: 5 everywhere.
        QCOMPARE(goods("G1001"), QStringLiteral("5/5/5/5/100/500"));
        // 预设进价 8 wins over 成本均价 10; the total is 3 × 10.
        QCOMPARE(goods("G1002"), QStringLiteral("8/8/8/8/3/30"));
        QCOMPARE(goods("G1003"), QStringLiteral("0/0/0/0/0/0"));
        const RowSet g = db::readRows(QStringLiteral(
            "select g_name,g_jm,dw_name,gg_name,color_name,g_sj,g_sj1,g_zdkc,g_sptm,g_sccs,g_bz,ghs_sn,gc_cid,gc_sn,"
            "hj_name,g_dzll from jxc_goods where g_sn='G1001'"));
        QStringList cells;
        for (int c = 0; c < g.columnCount(); ++c)
            cells << g.text(0, c);
        QCOMPARE(cells, QStringList({"螺丝", "LS", "盒", "M6", "黑色", "2.5", "0", "5", "6901234567892", "五金厂", "常用",
                                     "100001", "2", "1000", "默认货架", "1"}));
        // One opening-stock row per goods.
        QCOMPARE(value("select count(*) from jxc_goodslist where gl_flag='qc' and gl_kdrq='2010-01-01' "
                       "and gl_note='期初数' and a_name='admin'"),
                 QStringLiteral("3"));
        const RowSet qc = db::readRows(
            QStringLiteral("select gl_sl,gl_dj,gl_pjjj,gl_kczje,ghs_name from jxc_goodslist where g_sn='G1001'"));
        QCOMPARE(qc.text(0, 0) + '/' + qc.text(0, 1) + '/' + qc.text(0, 2) + '/' + qc.text(0, 3) + '/' + qc.text(0, 4),
                 QStringLiteral("100/5/5/500/普通供货商"));
        // Two rows name the new unit 盒: it is added once; so are the new size and colour.
        QCOMPARE(value("select count(*) from jxc_dw where dw_name='盒'"), QStringLiteral("1"));
        QCOMPARE(value("select dw_sn from jxc_dw where dw_name='个'"), QStringLiteral("100004"));
        QCOMPARE(value("select count(*) from jxc_ggxh where gg_name='M6'"), QStringLiteral("1"));
        QCOMPARE(value("select count(*) from jxc_color where color_name='黑色'"), QStringLiteral("1"));
        QCOMPARE(value("select count(*) from jxc_dw"), QStringLiteral("4"));
    }

    // A goods without any supplier still gets its opening-stock row.
    void openingRowWithoutSupplier()
    {
        db::runSql(QStringLiteral("delete from jxc_ghsxx"));
        run(Target::Goods, QStringLiteral("goods.xls"), goodsOptions(false));
        QCOMPARE(value("select count(*) from jxc_goodslist where gl_flag='qc'"), QStringLiteral("3"));
        QCOMPARE(value("select ghs_name from jxc_goodslist where g_sn='G1001'"), QString());
    }

    // A row is written whole or not at all: its failure leaves neither goods nor unit.
    void failedRowLeavesNothing()
    {
        QVERIFY(testenv::injectFailure(QStringLiteral("jxc_goodslist"), QStringLiteral("INSERT"),
                                       QStringLiteral("NEW.g_sn = 'G1002'")));
        const importwizard::Summary s = run(Target::Goods, QStringLiteral("goods.xlsx"), goodsOptions(false));
        QCOMPARE(s.imported, 2);
        QCOMPARE(value("select count(*) from jxc_goods where g_sn='G1002'"), QStringLiteral("0"));
        QCOMPARE(value("select id_image from jxc_importdata where id_exceldata='[G1002]垫片'"), QStringLiteral("3"));
        QVERIFY(value("select id_status from jxc_importdata where id_exceldata='[G1002]垫片'").startsWith("导入失败,"));
        QCOMPARE(value("select count(*) from jxc_goods where g_sn in ('G1001','G1003')"), QStringLiteral("2"));
    }

    // One run shares its look-ups between rows: a row rolled back leaves nothing a later row
    // could take for stored (its number, its new unit), and what a row stored counts for
    // the rows after it (a number or, with "商品名称不允许重复", a name given twice).
    void laterRowsSeeWhatEarlierRowsLeft()
    {
        QVERIFY(testenv::injectFailure(QStringLiteral("jxc_goodslist"), QStringLiteral("INSERT"),
                                       QStringLiteral("NEW.g_name = '甲'")));
        const QString path = testenv::programDir() + QStringLiteral("repeats.xls");
        QVERIFY(testenv::writeXlsRows(path, {{"商品编号", "商品名称", "单位"},
                                {"A1", "甲", "件"},
                                {"A2", "乙", "件"},
                                {"A1", "丙", "件"},
                                {"A2", "丁", "箱"},
                                {"A3", "乙", ""}}));
        const importwizard::Options o = goodsOptions(false, true);
        importwizard::loadMapping(Target::Goods, path);
        importwizard::buildRowList(Target::Goods, path, o);
        const importwizard::Summary s = importwizard::importRows(Target::Goods, path, o);
        const QStringList rows = listed();
        QVERIFY2(rows.first().startsWith(QStringLiteral("[A1]甲|导入失败,")), qPrintable(rows.first()));
        QCOMPARE(rows.mid(1), QStringList({"[A2]乙|导入成功", "[A1]丙|导入成功", "[A2]丁|导入失败,商品编号已经存在!",
                                           "[A3]乙|导入失败,商品名称已经存在!"}));
        QCOMPARE(s.text(), QStringLiteral("导入完毕\r\n\r\n共5条记录\r\n\r\n成功导入2条\r\n\r\n失败3条\r\n\r\n取消导入0条"));
        QCOMPARE(value("select g_name from jxc_goods where g_sn='A1'"), QStringLiteral("丙"));
        QCOMPARE(value("select count(*) from jxc_goods where g_sn in ('A1','A2','A3')"), QStringLiteral("2"));
        QCOMPARE(value("select count(*) from jxc_goodslist"), QStringLiteral("2"));
        QCOMPARE(value("select count(*) || '/' || max(dw_sn) from jxc_dw where dw_name='件'"), QStringLiteral("1/100003"));
        QCOMPARE(value("select count(*) from jxc_dw where dw_name='箱'"), QStringLiteral("0"));
    }

    // The same for partners: the failed row's code, name, new type and zone are not taken;
    // the next row gets the code right after the last one stored.
    void laterPartnerRowsSeeWhatEarlierRowsLeft()
    {
        QVERIFY(testenv::injectFailure(QStringLiteral("jxc_zone"), QStringLiteral("INSERT"),
                                       QStringLiteral("NEW.z_name = '坏区'")));
        const QString path = testenv::programDir() + QStringLiteral("partners.xls");
        QVERIFY(testenv::writeXlsRows(path, {{"供货商名称", "供货商类型", "所属地区"},
                                {"甲", "新类", "坏区"},
                                {"乙", "新类", "新区"},
                                {"甲", "", "新区"},
                                {"乙", "", ""}}));
        importwizard::loadMapping(Target::Suppliers, path);
        importwizard::buildRowList(Target::Suppliers, path, {});
        const importwizard::Summary s = importwizard::importRows(Target::Suppliers, path, {});
        const QStringList rows = listed();
        QVERIFY2(rows.first().startsWith(QStringLiteral("甲|导入失败,")), qPrintable(rows.first()));
        QCOMPARE(rows.mid(1), QStringList({"乙|导入成功", "甲|导入成功", "乙|导入失败,供货商已经存在!"}));
        QCOMPARE(s.imported, 2);
        QCOMPARE(value("select ghs_sn || '/' || gt_name || '/' || z_name from jxc_ghsxx where ghs_name='乙'"),
                 QStringLiteral("100002/新类/新区"));
        QCOMPARE(value("select ghs_sn from jxc_ghsxx where ghs_name='甲'"), QStringLiteral("100003"));
        QCOMPARE(value("select count(*) from jxc_ghstype where gt_name='新类'"), QStringLiteral("1"));
        QCOMPARE(value("select count(*) from jxc_zone where z_name in ('新区','坏区')"), QStringLiteral("1"));
    }

    // A run that fails at its commit stores nothing, not even the rows' results, and says so.
    void failedCommitStoresNothing()
    {
        QVERIFY(failAtCommit());
        const QString file = fixture(QStringLiteral("goods.xlsx"));
        importwizard::loadMapping(Target::Goods, file);
        importwizard::buildRowList(Target::Goods, file, goodsOptions(false));
        int told = 0;
        try {
            importwizard::importRows(Target::Goods, file, goodsOptions(false),
                                     [&told](int, const importwizard::ListRow &) { ++told; });
            QFAIL("the run committed");
        } catch (const DbError &e) {
            QVERIFY2(e.message().startsWith(importwizard::runFailedText() + QStringLiteral("\r\n\r\n")),
                     qPrintable(e.message()));
        }
        QCOMPARE(told, 4);
        QCOMPARE(value("select count(*) from jxc_goods where gc_cid=2 and g_sn<>'00000000'"), QStringLiteral("0"));
        QCOMPARE(value("select count(*) from jxc_goodslist"), QStringLiteral("0"));
        QCOMPARE(listed(), QStringList({"[G1001]螺丝|", "[G1002]垫片|", "[G1003]螺母|", "[G1005]弹簧|"}));
        QCOMPARE(value("select count(*) from jxc_importdata where id_image=1"), QStringLiteral("4"));
        // The next run goes on as if the first had not been.
        endFailAtCommit();
        QCOMPARE(importwizard::importRows(Target::Goods, file, goodsOptions(false)).imported, 3);
    }

    // Amount texts that would be divided by zero, or a fractional stock floor, fail their row.
    void badAmountsFailTheirRow_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("floor");
        QTest::addColumn<QString>("status");
        QTest::newRow("zero quantity beside a total") << "500" << "0.00" << "" << "导入失败,期初库存为0,不能计算成本均价!";
        QTest::newRow("total no number") << "5百" << "1" << "" << "导入失败,成本总额不是数字!";
        QTest::newRow("fractional floor") << "" << "" << "2.5" << "导入失败,最低库存必须是整数!";
        QTest::newRow("infinite total") << "inf" << "1" << "" << "导入失败,成本总额不是数字!";
        QTest::newRow("nan quantity") << "" << "nan" << "" << "导入失败,期初库存不是数字!";
        QTest::newRow("overflowing quantity") << "" << "1e999" << "" << "导入失败,期初库存超出允许的范围!";
        // Fits a double, not the server's amount column: the system's words, not the driver's.
        QTest::newRow("quantity beyond the column") << "" << "1e25" << "" << "导入失败,期初库存超出允许的范围!";
        QTest::newRow("plain") << "0" << "" << "7" << "导入成功";
    }
    void badAmountsFailTheirRow()
    {
        QFETCH(QString, total);
        QFETCH(QString, qty);
        QFETCH(QString, floor);
        QFETCH(QString, status);
        // A sheet made on the spot: texts as a user might type them into cells.
        const QString path = testenv::programDir() + QStringLiteral("amounts.xls");
        QVERIFY(testenv::writeXlsRows(path, {{"商品编号", "商品名称", "成本总额", "期初库存", "最低库存"},
                                {"A1", "甲", total, qty, floor},
                                {"A2", "乙", "", "", ""}}));
        importwizard::loadMapping(Target::Goods, path);
        importwizard::buildRowList(Target::Goods, path, goodsOptions(false));
        const importwizard::Summary s = importwizard::importRows(Target::Goods, path, goodsOptions(false));
        QCOMPARE(listed().first(), QStringLiteral("[A1]甲|") + status);
        QCOMPARE(s.imported, status == QStringLiteral("导入成功") ? 2 : 1);
    }

    void customerTypes_data() { formats_data(); }
    void customerTypes()
    {
        QFETCH(QString, ext);
        const QString file = QStringLiteral("customers") + ext;
        importwizard::loadMapping(Target::Customers, fixture(file));
        // The empty row and the row without a name are neither listed nor counted.
        QCOMPARE(importwizard::buildRowList(Target::Customers, fixture(file), {}), 10);
        const QList<importwizard::ListRow> rows = importwizard::listRows();
        importwizard::setRowTicked(rows.at(1).id, false);
        importwizard::setRowTicked(rows.at(6).id, false);
        const importwizard::Summary s = importwizard::importRows(Target::Customers, fixture(file), {});
        QCOMPARE(s.text(),
                 QStringLiteral("导入完毕\r\n\r\n共10条记录\r\n\r\n成功导入8条\r\n\r\n失败0条\r\n\r\n取消导入2条"));
        // Rows after the blank line keep their own ticks and results.
        QCOMPARE(listed().mid(5, 3), QStringList({"客户6|导入成功", "客户7|", "客户8|导入成功"}));
        QCOMPARE(value("select kt_sn || kt_name from jxc_khxx where kh_name='客户1'"), QStringLiteral("1003三级"));
        QCOMPARE(value("select kt_sn || kt_name from jxc_khxx where kh_name='客户3'"), QStringLiteral("1000零售客户"));
        QCOMPARE(value("select kt_sn || kt_name from jxc_khxx where kh_name='客户4'"), QStringLiteral("1001一级"));
        QCOMPARE(value("select kh_sn || '/' || kh_lxr || '/' || kh_tele || '/' || z_name || '/' || kh_jm "
                       "from jxc_khxx where kh_name='客户1'"),
                 QStringLiteral("100002/联系人1/13800000000/华东/KH1"));
        QCOMPARE(value("select count(*) from jxc_khtype"), QStringLiteral("6"));
        QCOMPARE(value("select count(*) from jxc_zone where z_name='华东'"), QStringLiteral("1"));

        // A second press adds nothing; the unticked rows stay cancelled.
        const importwizard::Summary again = importwizard::importRows(Target::Customers, fixture(file), {});
        QCOMPARE(value("select count(*) from jxc_khxx"), QStringLiteral("9"));
        QCOMPARE(again.text(),
                 QStringLiteral("导入完毕\r\n\r\n共2条记录\r\n\r\n成功导入0条\r\n\r\n失败0条\r\n\r\n取消导入2条"));
    }

    // The customer 批发 is no type: it becomes a retail customer, and no type is added.
    void unknownCustomerType()
    {
        run(Target::Customers, QStringLiteral("customers.xlsx"), {});
        QCOMPARE(value("select kt_sn || kt_name from jxc_khxx where kh_name='客户2'"), QStringLiteral("1000零售客户"));
        QCOMPARE(value("select count(*) from jxc_khtype where kt_name='批发'"), QStringLiteral("0"));
        // Names as read: the same sheet again finds every customer there.
        run(Target::Customers, QStringLiteral("customers.xlsx"), {});
        QVERIFY(listed().first().endsWith(QStringLiteral("|导入失败,客户已经存在!")));
    }

    void supplierTypesAdded_data() { formats_data(); }
    void supplierTypesAdded()
    {
        QFETCH(QString, ext);
        const importwizard::Summary s = run(Target::Suppliers, QStringLiteral("suppliers") + ext, {});
        QCOMPARE(s.imported, 3);
        QCOMPARE(value("select count(*) from jxc_ghstype where gt_name='五金类'"), QStringLiteral("1"));
        QCOMPARE(value("select count(*) from jxc_ghstype"), QStringLiteral("4"));
        QCOMPARE(value("select gt_name from jxc_ghsxx where ghs_name='温州电器'"), QString());
        QCOMPARE(value("select count(*) from jxc_zone where z_name in ('华东','华南')"), QStringLiteral("2"));
        QCOMPARE(value("select ghs_sn from jxc_ghsxx where ghs_name='杭州标准件'"), QStringLiteral("100003"));
    }

    // A row imported from a sheet of names alone reads, column for column (NULL told
    // apart from empty text), like one entered through its window with nothing typed but
    // the name: no empty 最低库存 or 赠品 cell on the imported side.
    void importedRowsMatchEnteredOnes_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("caption");
        QTest::newRow("goods") << int(Target::Goods) << QStringLiteral("商品名称");
        QTest::newRow("customers") << int(Target::Customers) << QStringLiteral("客户名称");
        QTest::newRow("suppliers") << int(Target::Suppliers) << QStringLiteral("供货商名称");
    }
    void importedRowsMatchEnteredOnes()
    {
        QFETCH(int, target);
        QFETCH(QString, caption);
        const auto t = Target(target);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("names.xlsx"));
        QString keyColumn;
        if (t == Target::Goods) {
            QVERIFY(xlsxfixture::writeRows(path, {{QStringLiteral("商品编号"), caption, QStringLiteral("单位")},
                                                  {QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("台")}}));
            goodsentry::NewGoods g = testenv::newGoods(QStringLiteral("E1"), QStringLiteral("螺丝"));
            g.hjName = QStringLiteral("默认货架");   // the shelf the window preselects
            QCOMPARE(goodsentry::addGoods(g, curAdmin, 2), QString());
            keyColumn = QStringLiteral("g_sn");
        } else {
            QVERIFY(xlsxfixture::writeRows(path, {{caption}, {QStringLiteral("新伙伴")}}));
            // What the add dialog hands over untouched: the customer's first type, the
            // supplier's empty one.
            partners::Entry e;
            e.name = QStringLiteral("录入伙伴");
            if (t == Target::Customers) {
                e.typeSn = QStringLiteral("1000");
                e.typeName = QStringLiteral("零售客户");
            }
            const partners::Kind kind = t == Target::Customers ? partners::Kind::Customer : partners::Kind::Supplier;
            QCOMPARE(partners::addPartner(kind, e), QString());
            keyColumn = t == Target::Customers ? QStringLiteral("kh_name") : QStringLiteral("ghs_name");
        }
        importwizard::Options o = goodsOptions(false);
        importwizard::loadMapping(t, path);
        importwizard::buildRowList(t, path, o);
        QCOMPARE(importwizard::importRows(t, path, o).imported, 1);

        auto cells = [&](const QString &k) {
            const RowSet r = db::readRows(QStringLiteral("select * from ") + importwizard::tableOf(t) +
                                              QStringLiteral(" where ") + keyColumn + QStringLiteral("=?"),
                                          {k});
            QStringList out;
            for (int c = 0; c < r.columnCount(); ++c) {
                const QString name = r.columnName(c);
                // What is meant to differ: the key, the name and what follows from them.
                static const QStringList own{"id", "g_sn", "g_name", "g_jm", "kh_sn", "kh_name", "kh_jm",
                                             "ghs_sn", "ghs_name", "ghs_jm"};
                if (own.contains(name))
                    continue;
                out << name + QLatin1Char('=') + (r.value(0, c).isNull() ? QStringLiteral("NULL") : r.text(0, c));
            }
            return out;
        };
        const bool goods = t == Target::Goods;
        QCOMPARE(cells(goods ? QStringLiteral("G1") : QStringLiteral("新伙伴")),
                 cells(goods ? QStringLiteral("E1") : QStringLiteral("录入伙伴")));
    }

    // The amplifying sheet: one shared string of 1,000,000 characters names a caption and
    // two names. The wizard reads the captions alone and the rows once a step, and cuts a
    // text to its column before the initials or a look-up are made of it: two names alike
    // in the 64 characters stored are alike to "商品名称不允许重复".
    void amplifyingSheet_data()
    {
        QTest::addColumn<bool>("uniqueName");
        QTest::newRow("names may repeat") << false;
        QTest::newRow("names unique") << true;
    }
    void amplifyingSheet()
    {
        QFETCH(bool, uniqueName);
        const QString &L = xlsxfixture::longMark;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("amplifying.xlsx"));
        QVERIFY(xlsxfixture::writeAmplifying(path, {{"商品编号", "商品名称", "单位", L},
                                                    {"", L, "个"},
                                                    {"", L, "盒"},
                                                    {"", "螺丝", "个"}},
                                              "\xe5\x95\x86", xlsxfixture::kTestLongTimes));
        QVERIFY(QFileInfo(path).size() < 100 * 1024);
        const QString cut(64, QChar(0x5546));   // 商
        QCOMPARE(importwizard::loadMapping(Target::Goods, path), 4);
        QCOMPARE(importwizard::mappingRows().last().excelField, cut);
        QCOMPARE(importwizard::mappingRows().last().fieldId, QString());

        const importwizard::Options o = goodsOptions(true, uniqueName);
        QCOMPARE(importwizard::buildRowList(Target::Goods, path, o), 3);
        const importwizard::Summary s = importwizard::importRows(Target::Goods, path, o);
        QCOMPARE(listed(), QStringList({"[20000001]" + cut + "|导入成功",
                                        "[20000002]" + cut + (uniqueName ? "|导入失败,商品名称已经存在!" : "|导入成功"),
                                        "[20000003]螺丝|导入成功"}));
        QCOMPARE(s.imported, uniqueName ? 2 : 3);
        const RowSet stored = db::readRows(QStringLiteral("select g_name,g_jm,dw_name from jxc_goods where gc_cid=2 "
                                                          "and g_sn<>'00000000' order by g_sn"));
        QStringList goods;
        for (int r = 0; r < stored.rowCount(); ++r)
            goods << stored.text(r, 0) + "|" + stored.text(r, 1) + "|" + stored.text(r, 2);
        const QString longOne = cut + "|" + QString(32, QLatin1Char('S'));
        QCOMPARE(goods, uniqueName ? QStringList({longOne + "|个", "螺丝|LS|个"})
                                   : QStringList({longOne + "|个", longOne + "|盒", "螺丝|LS|个"}));
    }

    // The sheet is read once for the mapping, the list and the import; a file saved again
    // in between (the same size, the same second) is read again, as saved. The import
    // reads the file as it stands then, too.
    void fileSavedAgainBetweenStepsIsReadAgain()
    {
        const QString path = testenv::programDir() + QStringLiteral("again.xls");
        QVERIFY(testenv::writeXlsRows(path, {{"商品编号", "商品名称", "单位"}, {"A1", "甲", "件"}}));
        importwizard::loadMapping(Target::Goods, path);
        QVERIFY(testenv::writeXlsRows(path, {{"商品编号", "商品名称", "单位"}, {"A1", "乙", "件"}}));
        const importwizard::Options o = goodsOptions(false);
        QCOMPARE(importwizard::buildRowList(Target::Goods, path, o), 1);
        QCOMPARE(listed(), QStringList{"[A1]乙|"});
        QVERIFY(testenv::writeXlsRows(path, {{"商品编号", "商品名称", "单位"}, {"A1", "丙", "件"}}));
        importwizard::importRows(Target::Goods, path, o);
        QCOMPARE(value("select g_name from jxc_goods where g_sn='A1'"), QStringLiteral("丙"));
    }

    void unreadableFileKeepsTheMapping()
    {
        importwizard::loadMapping(Target::Suppliers, fixture(QStringLiteral("suppliers.xls")));
        const QString bad = testenv::programDir() + QStringLiteral("bad.xls");
        testenv::writeFile(bad, "名称,电话\n");
        try {
            importwizard::loadMapping(Target::Suppliers, bad);
            QFAIL("a text file was read as a workbook");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！"));
        }
        QCOMPARE(importwizard::mappingRows().size(), 7);
        // Nothing listed: "导入" says so.
        QVERIFY_THROWS_EXCEPTION(DbError, importwizard::importRows(Target::Suppliers, bad, {}));
        QCOMPARE(importwizard::noDataText(), QStringLiteral("模板中没有数据，不能进行导入操作！"));
    }

    // A flag cell (TRUE) where a number belongs is no number.
    void flagIsNoNumber()
    {
        const QString path = testenv::programDir() + QStringLiteral("flag.xlsx");
        const auto text = [](const char *ref, const char *t) {
            return "<c r=\"" + QByteArray(ref) + "\" t=\"inlineStr\"><is><t>" + QByteArray(t) + "</t></is></c>";
        };
        QVERIFY(xlsxfixture::write(path, xlsxfixture::workbook("<row r=\"1\">" + text("A1", "商品编号") + text("B1", "商品名称")
                                                                   + text("C1", "期初库存") + "</row><row r=\"2\">"
                                                                   + text("A2", "A1") + text("B2", "甲")
                                                                   + "<c r=\"C2\" t=\"b\"><v>1</v></c></row>")));
        importwizard::loadMapping(Target::Goods, path);
        importwizard::buildRowList(Target::Goods, path, goodsOptions(false));
        importwizard::importRows(Target::Goods, path, goodsOptions(false));
        QCOMPARE(listed(), QStringList{"[A1]甲|导入失败,期初库存不是数字!"});
    }

    // A named pipe chosen in a workbook's place is refused at once (opening it would wait
    // for a writer), and the mapping of the file before stays.
    void pipeIsRefused()
    {
        importwizard::loadMapping(Target::Suppliers, fixture(QStringLiteral("suppliers.xls")));
        const QString pipe = testenv::programDir() + QStringLiteral("pipe.xls");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        try {
            importwizard::loadMapping(Target::Suppliers, pipe);
            QFAIL("a pipe was read");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), QStringLiteral("所选的导入文件不是普通文件（而是管道、设备等），不能导入：") + pipe);
        }
        QCOMPARE(importwizard::mappingRows().size(), 7);
    }

    // Two operators at once: each keeps their own mapping and list.
    void operatorsKeepApart()
    {
        run(Target::Suppliers, QStringLiteral("suppliers.xlsx"), {});
        curAdmin = QStringLiteral("李四");
        QCOMPARE(importwizard::loadMapping(Target::Goods, fixture(QStringLiteral("goods.xlsx"))), 20);
        QCOMPARE(importwizard::listRows().size(), 0);
        curAdmin = QStringLiteral("admin");
        QCOMPARE(importwizard::mappingRows().size(), 7);
        QCOMPARE(importwizard::listRows().size(), 3);
    }

    // Unticking a mapping row empties its target: the column then feeds nothing.
    void untickedColumnFeedsNothing()
    {
        importwizard::loadMapping(Target::Goods, fixture(QStringLiteral("goods.xls")));
        for (const importwizard::MappingRow &m : importwizard::mappingRows())
            if (m.fieldId == QLatin1String("dw_name"))
                importwizard::setMappingTicked(m.id, false);
        importwizard::buildRowList(Target::Goods, fixture(QStringLiteral("goods.xls")), goodsOptions(false));
        importwizard::importRows(Target::Goods, fixture(QStringLiteral("goods.xls")), goodsOptions(false));
        QCOMPARE(value("select dw_name from jxc_goods where g_sn='G1001'"), QString());
        QCOMPARE(value("select count(*) from jxc_dw"), QStringLiteral("2"));
    }

    // The window after a run that failed at its commit: the operator reads why, and the
    // list shows what stands (no row imported), not the results the run had written.
    void failedRunWindowShowsWhatStands()
    {
        QVERIFY(failAtCommit());
        auto *w = qobject_cast<ImportWindow *>(modules::window(QStringLiteral("TF_Spxxgl_Import"), nullptr));
        QVERIFY(w);
        w->show();
        w->btnStartClick();
        w->btnNextClassClick();
        seams::setFileAnswer(fixture(QStringLiteral("goods.xlsx")));
        w->btnOpenClick();
        seams::setFileAnswer(QString());
        w->setcxGrid4Value();
        msg::clearShown();
        w->btnImportClick();
        QCOMPARE(msg::shownTexts().size(), 1);
        QVERIFY(msg::shownTexts().first().startsWith(importwizard::runFailedText()));
        QCOMPARE(w->rowGrid()->rowCount(), 4);
        QCOMPARE(w->rowGrid()->item(0, 3)->text(), QString());
        QCOMPARE(w->rowGrid()->item(0, 1)->data(Qt::UserRole).toInt(), int(importwizard::Waiting));
        QVERIFY(w->btnImport()->isEnabled());
        endFailAtCommit();
        w->close();
    }

    // The goods wizard as the operator walks it.
    void goodsWizardWindow()
    {
        auto *w = qobject_cast<ImportWindow *>(modules::window(QStringLiteral("TF_Spxxgl_Import"), nullptr));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("导入商品信息"));
        w->show();
        QCOMPARE(w->currentPage(), ImportWindow::Instructions);
        w->btnStartClick();
        QCOMPARE(w->currentPage(), ImportWindow::ClassPage);
        QCOMPARE(w->className()->text(), QStringLiteral("默认类别"));
        QVERIFY(w->btnNext(ImportWindow::ClassPage)->isEnabled());
        w->btnNextClassClick();
        QCOMPARE(w->stepCaption(ImportWindow::MappingPage)->text(), QStringLiteral("第二步：请选择要导入的字段"));
        QVERIFY(!w->btnNext(ImportWindow::MappingPage)->isEnabled());
        QVERIFY(w->chkAutoSn()->isChecked());

        seams::setFileAnswer(fixture(QStringLiteral("goods.xlsx")));
        w->btnOpenClick();
        QCOMPARE(w->stepCaption(ImportWindow::MappingPage)->text(), QStringLiteral("请选择要导入的字段（共20个字段）"));
        QCOMPARE(w->fieldGrid()->rowCount(), 20);
        QCOMPARE(w->fieldGrid()->item(19, 0)->checkState(), Qt::Unchecked);
        QVERIFY(!w->fieldGrid()->cellWidget(19, 3)->isEnabled());
        // Unticking the unit column empties its field.
        w->fieldGrid()->item(2, 0)->setCheckState(Qt::Unchecked);
        QCOMPARE(qobject_cast<QComboBox *>(w->fieldGrid()->cellWidget(2, 3))->currentText(), QString());
        QCOMPARE(value("select i_fieldid from jxc_importchk where i_excelfield='单位'"), QString());

        w->setcxGrid4Value();
        QCOMPARE(w->currentPage(), ImportWindow::RowsPage);
        QCOMPARE(w->stepCaption(ImportWindow::RowsPage)->text(), QStringLiteral("选择要导入的 商品资料（共4条记录）"));
        w->rowGrid()->item(2, 0)->setCheckState(Qt::Unchecked);
        msg::clearShown();
        w->btnImportClick();
        QCOMPARE(msg::shownTexts(), QStringList(QStringLiteral(
                                        "导入完毕\r\n\r\n共4条记录\r\n\r\n成功导入2条\r\n\r\n失败1条\r\n\r\n取消导入1条")));
        QCOMPARE(w->rowGrid()->item(0, 3)->text(), QStringLiteral("导入成功"));
        QCOMPARE(w->rowGrid()->item(0, 1)->data(Qt::UserRole).toInt(), int(importwizard::Imported));
        QCOMPARE(value("select count(*) from jxc_goods where gc_cid=2 and dw_name='' and g_sn<>'00000000'"), QStringLiteral("2"));

        // "全选" off unticks every row and disables "导入".
        w->chkAll()->click();
        QVERIFY(!w->btnImport()->isEnabled());
        QCOMPARE(value("select count(*) from jxc_importdata where id_sele=1"), QStringLiteral("0"));
        seams::setFileAnswer(QString());
        w->close();
    }

    void partnerWizardStartsOnTheMapping()
    {
        db::runSql(QStringLiteral("insert into jxc_importchk (i_fieldid,i_excelfield,i_sele,i_image,a_name) "
                                  "values ('kh_name','客户名称',1,0,'admin')"));
        auto *w = qobject_cast<ImportWindow *>(modules::window(QStringLiteral("TF_Khgl_Import"), nullptr));
        QVERIFY(w);
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("导入客户数据"));
        QCOMPARE(w->currentPage(), ImportWindow::MappingPage);
        QVERIFY(!w->btnNext(ImportWindow::MappingPage)->isEnabled());
        QCOMPARE(value("select count(*) from jxc_importchk"), QStringLiteral("0"));
        QCOMPARE(w->rowGrid()->horizontalHeaderItem(2)->text(), QStringLiteral("客户名称"));

        // The template link opens the shipped template.
        seams::recorded().shellOpened.clear();
        w->templateClick();
        QCOMPARE(seams::recorded().shellOpened.size(), 1);
        QVERIFY(seams::recorded().shellOpened.first().endsWith(QStringLiteral("模板文件/客户模板.xls")));
        w->close();
    }

    // The shipped templates carry exactly the captions the field map maps.
    void templatesMatchTheFieldMap_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("target");
        QTest::newRow("goods") << "商品信息模板.xls" << int(Target::Goods);
        QTest::newRow("suppliers") << "供货商模板.xls" << int(Target::Suppliers);
        QTest::newRow("customers") << "客户模板.xls" << int(Target::Customers);
    }
    void templatesMatchTheFieldMap()
    {
        QFETCH(QString, file);
        QFETCH(int, target);
        const Target t = Target(target);
        const int columns = importwizard::loadMapping(t, testenv::runtimeSourceDir() + QStringLiteral("模板文件/") + file);
        const int mapped = int(importwizard::fieldChoices(t).size()) - (t == Target::Goods ? 1 : 0);   // not 零售价
        QCOMPARE(columns, mapped);
        for (const importwizard::MappingRow &m : importwizard::mappingRows())
            QVERIFY2(m.sele, qPrintable(m.excelField));
    }

    // A template whose captions were typed with Alt+Enter (or carry a stray space or tab)
    // maps as the plain one does: the mapping shows the caption as the sheet has it, and
    // the rows import.
    void captionsWithLineBreaksMap_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("mapping");
        QTest::addColumn<QString>("stored");
        const QStringList goods{"商品\n编号", "商品编号", " 商品\t名称", "单位\n"};
        const QStringList customers{"客户\n名称", "客户名称", "联系\n人 ", "联系\u3000电话"};
        const QStringList suppliers{"供货商\n名称", "供货商名称", "联系人\n", "备\t注"};
        for (const char *ext : {".xls", ".xlsx"}) {
            QTest::addRow("goods %s", ext) << int(Target::Goods) << ext << goods
                                           << QStringList{"G7", "G8", "螺栓", "盒"}
                                           << QStringList{"商品\n编号=g_sn+", "商品编号=g_sn+", " 商品\t名称=g_name+",
                                                          "单位\n=dw_name+"}
                                           << "select g_sn||g_name||dw_name from jxc_goods where g_name='螺栓'";
            QTest::addRow("customers %s", ext) << int(Target::Customers) << ext << customers
                                               << QStringList{"新客户", "别名", "王五", "123"}
                                               << QStringList{"客户\n名称=kh_name+", "客户名称=kh_name+",
                                                              "联系\n人 =kh_lxr+", "联系\u3000电话=kh_tele+"}
                                               << "select kh_name||kh_lxr||kh_tele from jxc_khxx where kh_lxr='王五'";
            QTest::addRow("suppliers %s", ext) << int(Target::Suppliers) << ext << suppliers
                                               << QStringList{"新供货商", "别名", "赵六", "说明"}
                                               << QStringList{"供货商\n名称=ghs_name+", "供货商名称=ghs_name+",
                                                              "联系人\n=ghs_lxr+", "备\t注=ghs_note+"}
                                               << "select ghs_name||ghs_lxr||ghs_note from jxc_ghsxx where ghs_lxr='赵六'";
        }
    }
    void captionsWithLineBreaksMap()
    {
        QFETCH(int, target);
        QFETCH(QString, ext);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, mapping);
        QFETCH(QString, stored);
        const Target t = Target(target);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("captions") + ext);
        if (ext == QLatin1String(".xls"))
            QVERIFY(testenv::writeXlsRows(path, {captions, cells}));
        else
            QVERIFY(xlsxfixture::writeRows(path, {captions, cells}));
        QCOMPARE(importwizard::loadMapping(t, path), 4);
        QStringList shown;
        for (const importwizard::MappingRow &m : importwizard::mappingRows())
            shown << m.excelField + QLatin1Char('=') + m.fieldId + (m.sele ? QStringLiteral("+") : QStringLiteral("-"));
        QCOMPARE(shown, mapping);
        const importwizard::Options o = goodsOptions(false);
        QCOMPARE(importwizard::buildRowList(t, path, o), 1);
        QCOMPARE(importwizard::importRows(t, path, o).imported, 1);
        // The first column mapped to a field feeds it.
        QCOMPARE(value(stored), cells.at(0) + cells.at(2) + cells.at(3));
    }

private:
    // Until endFailAtCommit(), a transaction that wrote an opening-stock row fails at its
    // commit (a deferred check that every such row breaks).
    static bool failAtCommit();
    static void endFailAtCommit();
};

bool TestImport::failAtCommit()
{
    QStringList sql;
    if (testenv::isPg())
        sql << QStringLiteral("CREATE OR REPLACE FUNCTION jxc_fail_commit() RETURNS trigger AS $f$ BEGIN "
                              "RAISE EXCEPTION 'injected at commit'; END $f$ LANGUAGE plpgsql")
            << QStringLiteral("CREATE CONSTRAINT TRIGGER jxc_commit_guard AFTER INSERT ON jxc_goodslist "
                              "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION jxc_fail_commit()");
    else
        sql << QStringLiteral("PRAGMA foreign_keys=ON")
            << QStringLiteral("CREATE TABLE jxc_commit_guard (ref INTEGER REFERENCES jxc_goods(id) "
                              "DEFERRABLE INITIALLY DEFERRED)")
            << QStringLiteral("CREATE TRIGGER jxc_commit_guard AFTER INSERT ON jxc_goodslist "
                              "BEGIN INSERT INTO jxc_commit_guard VALUES (-1); END");
    QSqlQuery q(db::connection());
    for (const QString &s : sql)
        if (!q.exec(s)) {
            qWarning("failAtCommit: %s", qPrintable(q.lastError().text()));
            return false;
        }
    return true;
}

void TestImport::endFailAtCommit()
{
    QSqlQuery q(db::connection());
    if (testenv::isPg()) {
        q.exec(QStringLiteral("DROP TRIGGER jxc_commit_guard ON jxc_goodslist"));
    } else {
        q.exec(QStringLiteral("DROP TRIGGER jxc_commit_guard"));
        q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    }
}

QTEST_MAIN(TestImport)
#include "tst_import.moc"
