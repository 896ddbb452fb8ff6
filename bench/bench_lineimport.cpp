// The document line imports against shop-scale goods (SQLite unless JXC_TEST_BACKEND=pg):
// a purchase sheet and a sale sheet of N rows read into the basket and copied into the
// document, the purchase import through the receipt and its import window (load, step-2
// grid, copy and the receipt's reopened lines), and a stocktaking count of G goods. Baselines from the same run: reading the sheet alone (as
// every import starts, db::readExcelSheet), and the same number of
// basket rows written by bare inserts in one transaction.
//
//   bench_lineimport [rows=200000] [goods=20000]

#include "bench/benchargs.h"
#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/database/transaction.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "docframe/lineimport.h"
#include "docframe/lineimportwindow.h"
#include "platform/grid/datagrid.h"
#include "platform/system/seams.h"
#include "shell/modules.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/common/xlsxfixture.h"
#include "trading/cgjh.h"
#include "trading/trading.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

namespace {

double secs(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

QString goodsSn(int i) { return QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')); }
QString goodsName(int i) { return QStringLiteral("测试商品%1").arg(i); }

void makeGoods(int goods)
{
    Transaction t;
    db::Statement g(QStringLiteral("insert into jxc_goods (g_sn,g_name,dw_name,gg_name,g_sptm,g_jj,g_sj,g_kc,g_pjjj,"
                                   "gc_cid,gc_sn) values (?,?,'个','规格',?,?,?,?,?,2,'1000')"));
    for (int i = 0; i < goods; ++i)
        g.exec({goodsSn(i), goodsName(i), QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')), i % 9 + 1,
                i % 9 + 2.5, i % 13, i % 9 + 0.75});
    t.commit();
}

// Rows of a line sheet: goods spread over the whole table (so a long sheet names each
// goods several times), with an unknown number, a name that differs and an empty
// quantity here and there.
bool writeLines(const QString &path, int rows, int goods, bool sale)
{
    QList<QStringList> sheet;
    sheet.reserve(rows + 1);
    sheet << (sale ? QStringList{"商品编号", "商品名称", "单位", "规格型号", "颜色", "单价", "折扣率", "数量"}
                   : QStringList{"商品编号", "商品名称", "单位", "规格型号", "颜色", "单价", "数量"});
    for (int r = 0; r < rows; ++r) {
        const int g = int((qint64(r) * 7919) % goods);
        const QString sn = r % 97 == 0 ? QStringLiteral("X%1").arg(r) : goodsSn(g);
        const QString name = r % 53 == 0 ? QStringLiteral("别名") : goodsName(g);
        const QString qty = r % 101 == 0 ? QString() : QString::number(r % 7 + 1);
        const QString price = QString::number(g % 9 + 2.5);
        QStringList row{sn, name, "个", "", "", price};
        if (sale)
            row << (r % 3 == 0 ? QStringLiteral("0.9") : QString());
        row << qty;
        sheet << row;
    }
    return xlsxfixture::writeRows(path, sheet);
}

bool writeCounts(const QString &path, int goods)
{
    QList<QStringList> sheet;
    sheet.reserve(goods + 1);
    sheet << QStringList{"盘点数量", "商品编号"};
    for (int i = 0; i < goods; ++i)
        sheet << QStringList{i % 101 == 0 ? QString() : QString::number(i % 11), goodsSn(i)};
    return xlsxfixture::writeRows(path, sheet);
}

double readSheet(const QString &path, int *rows)
{
    QElapsedTimer t;
    t.start();
    *rows = db::readExcelSheet(path).rowCount();
    return secs(t);
}

// The basket rows of a load written with no look-up or check, then removed again.
double bareInserts(int rows)
{
    QElapsedTimer t;
    t.start();
    Transaction tx;
    db::Statement insert(QStringLiteral(
        "insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_note,ghs_sn,a_name,ts_zsl,g_zhxs,dw_name,"
        "g_sptm,ts_cbj,ts_zcb) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int r = 0; r < rows; ++r)
        insert.exec({goodsSn(r), 2.5, 3, 7.5, 1, QStringLiteral("可顺利导入"), QStringLiteral("0"),
                     QStringLiteral("bench"), 3, 1, QStringLiteral("个"), QStringLiteral("6900000000000"), 1.5, 4.5});
    tx.commit();
    const double s = secs(t);
    db::runSql(QStringLiteral("delete from jxc_tempspxf where a_name='bench'"));
    return s;
}

double copyRows(const lineimport::Kind &k, const QString &number)
{
    QElapsedTimer t;
    t.start();
    Transaction tx;
    lineimport::copyRows(k, number, curAdmin);
    tx.commit();
    return secs(t);
}

void line(const char *what, double s, double base, const char *baseName)
{
    std::printf("  %-34s %8.2f s   ratio to %s %.2f\n", what, s, baseName, s / base);
    std::fflush(stdout);
}

// The purchase import as the operator runs it: the receipt opens its import window, F2
// reads the sheet, "下一步" shows and paints step 2, F5 copies the good rows and the
// receipt reopens its lines and totals.
void purchaseIntoReceipt(const QString &path, int rows, double base)
{
    TF_Cgjh receipt;
    receipt.resize(1000, 700);
    receipt.show();
    auto *w = qobject_cast<LineImportWindow *>(modules::window(QStringLiteral("TF_Cgjh_Import"), &receipt));
    w->show();
    QApplication::processEvents();
    seams::setFileAnswer(path);
    QElapsedTimer t;
    t.start();
    w->btnOpenClick();
    line("purchase load (window, F2)", secs(t), base, "read+inserts");
    if (w->counts().rows != rows)
        std::printf("  [FAILED] the window read %d of %d rows\n", w->counts().rows, rows);
    // The step's own baseline: the basket's rows read through the database helpers.
    t.restart();
    const int basketRows = db::readRows(lineimport::basketSql(), {curAdmin}).rowCount();
    const double readBasket = secs(t);
    std::printf("  baseline: read the %d basket rows %.2f s\n", basketRows, readBasket);
    t.restart();
    w->nextButton()->click();
    w->grid()->grab();
    QApplication::processEvents();
    const double grid = secs(t);
    std::printf("  %-34s %8.2f s   ratio to reading them %.2f (%d rows shown)\n",
                "step 2: basket into the grid, painted", grid, grid / readBasket, w->grid()->rowCount());
    t.restart();
    w->btnImportClick();
    receipt.grab();
    QApplication::processEvents();
    const double import = secs(t);
    std::printf("  %-34s %8.2f s   ratio to read+inserts %.2f (%d lines in the receipt)\n",
                "F5: copy, receipt reopened, painted", import, import / base, receipt.linesQuery()->rows().rowCount());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = 200000, goods = 20000;
    if (!benchargs::readSizes(argc, argv, "bench_lineimport [rows=200000] [goods=20000]", {&rows, &goods}))
        return 2;
    QString why;
    if (!testenv::initDb(&why)) {
        std::printf("skipped: %s\n", qPrintable(why));
        return 0;
    }
    stockfixture::freshSession();
    modules::reset();
    trading::registerWindows();
    menuOpen = QStringLiteral("0");
    SysPara.cs_zjews = QStringLiteral("True");
    makeGoods(goods);

    QTemporaryDir dir;
    const QString purchasePath = dir.filePath(QStringLiteral("purchase.xlsx"));
    const QString salePath = dir.filePath(QStringLiteral("sale.xlsx"));
    const QString countPath = dir.filePath(QStringLiteral("counts.xlsx"));
    if (!writeLines(purchasePath, rows, goods, false) || !writeLines(salePath, rows, goods, true) ||
        !writeCounts(countPath, goods))
        return 1;
    std::printf("backend %s, %d sheet rows, %d goods\n", qPrintable(testenv::backendName()), rows, goods);

    int read = 0;
    const double readLines = readSheet(purchasePath, &read);
    const double bareLines = bareInserts(rows);
    const double baseLines = readLines + bareLines;
    std::printf("baseline: read the purchase sheet %.2f s (%d rows); bare inserts of %d basket rows %.2f s\n",
                readLines, read, rows, bareLines);
    std::fflush(stdout);

    QElapsedTimer t;
    t.start();
    lineimport::Counts c = lineimport::readSheet(lineimport::purchase(), purchasePath, curAdmin);
    line("purchase load", secs(t), baseLines, "read+inserts");
    std::printf("  (%d rows, %d failed)\n", c.rows, c.failed);
    line("purchase copy into the receipt", copyRows(lineimport::purchase(), QStringLiteral("CJ16110399999")),
         baseLines, "read+inserts");

    t.restart();
    c = lineimport::readSheet(lineimport::sale(), salePath, curAdmin);
    line("sale load", secs(t), baseLines, "read+inserts");
    std::printf("  (%d rows, %d failed)\n", c.rows, c.failed);
    line("sale copy into the sale", copyRows(lineimport::sale(), QStringLiteral("XS16110399999")), baseLines,
         "read+inserts");

    purchaseIntoReceipt(purchasePath, rows, baseLines);

    const double readCounts = readSheet(countPath, &read);
    const double bareCounts = bareInserts(goods);
    const double baseCounts = readCounts + bareCounts;
    std::printf("baseline: read the count sheet %.2f s (%d rows); bare inserts of %d basket rows %.2f s\n", readCounts,
                read, goods, bareCounts);
    t.restart();
    c = lineimport::readSheet(lineimport::stocktaking(), countPath, curAdmin, QStringLiteral("PD16112000001"));
    line("count load", secs(t), baseCounts, "read+inserts");
    std::printf("  (%d rows, %d failed)\n", c.rows, c.failed);
    line("count copy into the stocktaking", copyRows(lineimport::stocktaking(), QStringLiteral("PD16112000001")),
         baseCounts, "read+inserts");
    testenv::dropAll();
    return 0;
}
