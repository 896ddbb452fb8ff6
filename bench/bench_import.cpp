// The spreadsheet imports at a shop's sizes (SQLite unless JXC_TEST_BACKEND=pg): the goods
// wizard on N goods (reading the captions, building the row list, importing every row with
// its checks, dictionary entries and opening-stock row), the supplier and the customer
// wizard on P partners each, and the kit component import on K lines (reading the sheet
// into the basket with a status per row, then copying the good ones under the kit).
//
// Each import is set beside a baseline from the same run: reading its sheet alone, plus
// the same rows written by bare prepared inserts in one transaction. The ratio
// import / (read + bare inserts) is what the import costs over the least it must do. Times
// are processor time.
//
//   bench_import [goods=10000] [partners=2000] [components=2000]

#include "bench/benchargs.h"
#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "masterdata/importwizard.h"
#include "masterdata/plimport.h"
#include "platform/spreadsheet/xlswriter.h"
#include "tests/common/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

using importwizard::Target;


xlswriter::Table table(const QStringList &header, int rows, std::function<QVariant(int, int)> cell)
{
    xlswriter::Table t;
    t.header = header;
    t.rowCount = rows;
    t.cell = std::move(cell);
    return t;
}

// Processor time of the step, in seconds: on a shared machine the time on the clock says
// more about the other programs than about this one.
double timed(const std::function<void()> &fn)
{
    const std::clock_t start = std::clock();
    fn();
    return double(std::clock() - start) / CLOCKS_PER_SEC;
}

bool writeGoodsSheet(const QString &path, int goods)
{
    const QStringList header = {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位"),
                                QStringLiteral("预设进价"), QStringLiteral("预设售价"), QStringLiteral("成本总额"),
                                QStringLiteral("期初库存"), QStringLiteral("商品条码")};
    const QStringList units = {QStringLiteral("个"), QStringLiteral("盒"), QStringLiteral("箱"), QStringLiteral("台")};
    return xlswriter::write(path, table(header, goods, [units](int r, int c) -> QVariant {
        switch (c) {
        case 0: return QStringLiteral("B%1").arg(r + 1, 6, 10, QLatin1Char('0'));
        case 1: return QStringLiteral("测试商品%1").arg(r + 1);
        case 2: return units.at(r % units.size());
        case 3: return r % 7 + 1;
        case 4: return r % 7 + 2.5;
        case 5: return (r % 7 + 1) * 10;
        case 6: return r % 5 == 0 ? 0 : 10;
        default: return QStringLiteral("69%1").arg(r, 11, 10, QLatin1Char('0'));
        }
    }));
}

// Suppliers or customers with every column the wizard maps; a handful of types and zones,
// as a shop has.
bool writePartnerSheet(const QString &path, Target t, int partners)
{
    const bool customers = t == Target::Customers;
    const QString who = customers ? QStringLiteral("客户") : QStringLiteral("供货商");
    const QStringList header = {who + QStringLiteral("名称"), QStringLiteral("联系人"), QStringLiteral("联系电话"),
                                who + QStringLiteral("类型"), QStringLiteral("所属地区"), QStringLiteral("联系地址"),
                                QStringLiteral("备注")};
    const QStringList types = customers ? QStringList{QStringLiteral("一级"), QStringLiteral("三级"), QStringLiteral("批发")}
                                        : QStringList{QStringLiteral("五金类"), QStringLiteral("电器类"), QString()};
    const QStringList zones = {QStringLiteral("华东"), QStringLiteral("华南"), QStringLiteral("华北"), QString()};
    return xlswriter::write(path, table(header, partners, [=](int r, int c) -> QVariant {
        switch (c) {
        case 0: return who + QString::number(r + 1);
        case 1: return QStringLiteral("联系人%1").arg(r % 97);
        case 2: return QStringLiteral("138%1").arg(r, 8, 10, QLatin1Char('0'));
        case 3: return types.at(r % types.size());
        case 4: return zones.at(r % zones.size());
        case 5: return QStringLiteral("某市某路%1号").arg(r + 1);
        default: return QVariant();
        }
    }));
}

// Kit component lines naming goods the goods import created (one in fifty names none).
bool writeComponentSheet(const QString &path, int lines, int goods)
{
    const QStringList header = {QStringLiteral("配料编号"), QStringLiteral("数量")};
    return xlswriter::write(path, table(header, lines, [goods](int r, int c) -> QVariant {
        if (c == 1)
            return r % 3 + 1;
        if (r % 50 == 49)
            return QStringLiteral("NONE%1").arg(r);
        return QStringLiteral("B%1").arg(r % goods + 1, 6, 10, QLatin1Char('0'));
    }));
}

double readSheet(const QString &path)
{
    return timed([&] { db::readExcelSheet(path); });
}

double bareGoods(int goods)
{
    return timed([&] {
        Transaction tx;
        db::Statement g(QStringLiteral("insert into jxc_goods (g_sn,g_name,dw_name,g_jj,g_kc,gc_cid,gc_sn) "
                                       "values (?,?,'个',5,10,2,'1000')"));
        db::Statement l(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_sl,gl_note) "
                                       "values ('qc','','2010-01-01',?,?,10,'期初数')"));
        for (int r = 0; r < goods; ++r) {
            const QString sn = QStringLiteral("Z%1").arg(r), name = QStringLiteral("基准%1").arg(r);
            g.exec({sn, name});
            l.exec({sn, name});
        }
        tx.commit();
    });
}

double barePartners(Target t, int partners)
{
    const QString p = t == Target::Customers ? QStringLiteral("kh") : QStringLiteral("ghs");
    return timed([&] {
        Transaction tx;
        db::Statement s(QStringLiteral("insert into %1 (%2_sn,%2_name,%2_jm,%2_lxr,%2_tele,%2_address,z_name) "
                                       "values (?,?,?,?,?,?,?)")
                            .arg(importwizard::tableOf(t), p));
        for (int r = 0; r < partners; ++r)
            s.exec({QString::number(900000 + r), QStringLiteral("基准%1").arg(r), QStringLiteral("JZ"),
                    QStringLiteral("联系人"), QStringLiteral("138"), QStringLiteral("某路"), QStringLiteral("华东")});
        tx.commit();
    });
}

// The basket rows and the component rows the import writes.
double bareComponents(int lines)
{
    return timed([&] {
        Transaction tx;
        db::Statement b(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_sl,ts_dzl,ts_note,a_name) "
                                       "values (?,2,0,'可顺利导入','bench')"));
        db::Statement c(QStringLiteral("insert into jxc_plxx (g_sn,pl_sl,pl_gsn,a_name) values ('ZKIT',2,?,'bench')"));
        for (int r = 0; r < lines; ++r) {
            const QString sn = QStringLiteral("Z%1").arg(r);
            b.exec({sn});
            c.exec({sn});
        }
        tx.commit();
    });
}

void report(const char *what, int rows, int done, double readSecs, double bareSecs, double importSecs)
{
    std::printf("%-16s %6d rows (%d imported): read %.2f s + bare inserts %.2f s; import %.2f s (%.3f ms a row); "
                "ratio import / (read + bare inserts) %.1f\n",
                what, rows, done, readSecs, bareSecs, importSecs, importSecs * 1000 / std::max(1, rows),
                importSecs / (readSecs + bareSecs));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int goods = 10000, partners = 2000, components = 2000;
    if (!benchargs::readSizes(argc, argv, "bench_import [goods=10000] [partners=2000] [components=2000]",
                              {&goods, &partners, &components}))
        return 2;
    QString why;
    if (!testenv::initDb(&why)) {
        std::printf("skipped: %s\n", qPrintable(why));
        return 0;
    }
    testenv::freshBusinessDatabase(QStringLiteral("bench_import.mdb"));
    loadSysPara();
    curAdmin = QStringLiteral("admin");
    QTemporaryDir dir;
    const QString goodsPath = dir.filePath(QStringLiteral("goods.xls")),
                  suppliersPath = dir.filePath(QStringLiteral("suppliers.xls")),
                  customersPath = dir.filePath(QStringLiteral("customers.xls")),
                  componentsPath = dir.filePath(QStringLiteral("components.xls"));
    if (!writeGoodsSheet(goodsPath, goods) || !writePartnerSheet(suppliersPath, Target::Suppliers, partners) ||
        !writePartnerSheet(customersPath, Target::Customers, partners) ||
        !writeComponentSheet(componentsPath, components, goods))
        return 1;
    std::printf("backend %s\n", qPrintable(testenv::backendName()));

    // Goods: the wizard's three steps, the import being the one that counts.
    importwizard::Options o;
    o.autoNumber = false;
    o.classCid = 2;
    o.classSn = QStringLiteral("1000");
    const double goodsRead = readSheet(goodsPath);
    const double mapSecs = timed([&] { importwizard::loadMapping(Target::Goods, goodsPath); });
    int listed = 0;
    const double listSecs = timed([&] { listed = importwizard::buildRowList(Target::Goods, goodsPath, o); });
    importwizard::Summary s;
    const double goodsImport = timed([&] { s = importwizard::importRows(Target::Goods, goodsPath, o); });
    report("goods", goods, s.imported, goodsRead, bareGoods(goods), goodsImport);
    std::printf("%-16s open file (mapping) %.2f s; row list %.2f s (%d listed)\n", "", mapSecs, listSecs, listed);

    for (const Target t : {Target::Suppliers, Target::Customers}) {
        const QString &path = t == Target::Suppliers ? suppliersPath : customersPath;
        const importwizard::Options none;
        const double read = readSheet(path);
        importwizard::loadMapping(t, path);
        importwizard::buildRowList(t, path, none);
        const double import = timed([&] { s = importwizard::importRows(t, path, none); });
        report(t == Target::Suppliers ? "suppliers" : "customers", partners, s.imported, read, barePartners(t, partners),
               import);
    }

    // Kit components: both steps of the dialog, reading with its checks and the copy.
    const double componentsRead = readSheet(componentsPath);
    plimport::Counts c;
    const double componentsImport = timed([&] {
        c = plimport::readSheet(componentsPath, QStringLiteral("KIT"), curAdmin);
        plimport::importRows(c, QStringLiteral("KIT"), curAdmin);
    });
    report("kit components", components, c.rows - c.failed, componentsRead, bareComponents(components),
           componentsImport);
    testenv::dropAll();
    return 0;
}
