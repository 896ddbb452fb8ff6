// The goods import wizard on a sheet of N goods (SQLite unless JXC_TEST_BACKEND=pg):
// reading the captions, building the row list, importing every row (each in its own
// transaction, with its checks, dictionary look-ups and opening-stock row). Baselines
// from the same run: reading the sheet alone, and the same goods and ledger rows written
// by bare inserts in one transaction.
//
//   bench_import [goods=10000]

#include "bench/benchargs.h"
#include "core/db.h"
#include "core/session.h"
#include "core/syspara.h"
#include "core/transaction.h"
#include "masterdata/importwizard.h"
#include "platform/xlswriter.h"
#include "tests/common/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

double secs(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

bool writeSheet(const QString &path, int goods)
{
    const QStringList header = {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位"),
                                QStringLiteral("预设进价"), QStringLiteral("预设售价"), QStringLiteral("成本总额"),
                                QStringLiteral("期初库存"), QStringLiteral("商品条码")};
    const QStringList units = {QStringLiteral("个"), QStringLiteral("盒"), QStringLiteral("箱"), QStringLiteral("台")};
    return xlswriter::write(path, {header, goods, [units](int r, int c) -> QVariant {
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
                                   }});
}

double bareInserts(int goods)
{
    QElapsedTimer t;
    t.start();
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
    return secs(t);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int goods = 10000;
    if (!benchargs::readSizes(argc, argv, "bench_import [goods=10000]", {&goods}))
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
    const QString path = dir.filePath(QStringLiteral("goods.xls"));
    if (!writeSheet(path, goods))
        return 1;

    QElapsedTimer t;
    t.start();
    db::connectExcel(path);
    const QString table = db::openExcelSheet();
    const int read = db::readRows(QStringLiteral("select * from [") + table + QLatin1Char(']'), {}, db::XLSConn).rowCount();
    db::closeExcel();
    const double readSecs = secs(t);

    importwizard::Options o;
    o.autoNumber = false;
    o.classCid = 2;
    o.classSn = QStringLiteral("1000");
    t.restart();
    importwizard::loadMapping(importwizard::Target::Goods, path);
    const double mapSecs = secs(t);
    t.restart();
    const int listed = importwizard::buildRowList(importwizard::Target::Goods, path, o);
    const double listSecs = secs(t);
    t.restart();
    const importwizard::Summary s = importwizard::importRows(importwizard::Target::Goods, path, o);
    const double importSecs = secs(t);
    const double bareSecs = bareInserts(goods);

    std::printf("backend %s, %d goods (sheet rows read: %d, listed: %d, imported: %d)\n",
                qPrintable(testenv::backendName()), goods, read, listed, s.imported);
    std::printf("baseline: read sheet %.2f s; bare inserts of goods + opening rows %.2f s\n", readSecs, bareSecs);
    std::printf("open file (mapping) %.2f s; row list %.2f s; import %.2f s (%.2f ms a row)\n", mapSecs, listSecs,
                importSecs, importSecs * 1000 / std::max(1, s.imported));
    std::printf("ratio import / (read + bare inserts) %.1f\n", importSecs / (readSecs + bareSecs));
    testenv::dropAll();
    return 0;
}
