// The purchase receipt window's query page on five years of audited receipts (SQLite, or
// the server with JXC_TEST_BACKEND=pg): the first 单据表 shown when the page is entered
// (the page's build before it, its controls and grids, timed apart), the first 汇总表 and
// 明细表 of that month as they are first chosen, then the 明细表 of one year and of all
// five. Each is timed to its rows in the grid with the columns fitted (the paint, which
// costs what the screen shows whatever the list, is timed apart once), beside its floor
// from the same run: the same statement with every cell of every row read straight from
// SQLite (on the server, from the driver).
// Times are processor time. Under callgrind each timed step and its floor is a dump of
// its own (callgrind.out.N.M, named by the step), counted apart from the filling:
//   valgrind --tool=callgrind --instr-atstart=no bench_querypages 1200
//
//   bench_querypages [documents a year=6000] [goods=2000] [suppliers=200]

#include "bench/benchargs.h"
#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "docframe/docquery.h"
#include "platform/grid/datagrid.h"
#include "platform/system/seams.h"
#include "tests/common/testenv.h"
#include "trading/cgjh.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <functional>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

namespace {

// Processor time of the step (the machine may be shared), in milliseconds; under
// callgrind, its instructions as a dump named after it (nothing outside a run there).
double ms(const std::function<void()> &fn, const char *step = "step")
{
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    const std::clock_t start = std::clock();
    fn();
    const std::clock_t end = std::clock();
    CALLGRIND_DUMP_STATS_AT(step);
    CALLGRIND_STOP_INSTRUMENTATION;
    return double(end - start) * 1000 / CLOCKS_PER_SEC;
}

// Receipts of two lines each, one every few hours from 2015, audited on their date.
void fill(int perYear, int goods, int suppliers)
{
    Transaction tx;
    db::Statement g(QStringLiteral("insert into jxc_goods (g_sn,g_name,dw_name,gg_name,g_kc,g_pjjj) values (?,?,'个','10x20',0,5)"));
    for (int i = 0; i < goods; ++i)
        g.exec({QStringLiteral("G%1").arg(i), QStringLiteral("商品%1").arg(i)});
    db::Statement s(QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_lwje) values (?,?,'GHS',0)"));
    for (int i = 0; i < suppliers; ++i)
        s.exec({QString::number(200000 + i), QStringLiteral("供货商%1").arg(i)});
    db::Statement h(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,j_jhrq,j_yfje,j_sfje,j_status,j_checker,j_chkrq,"
                                   "a_name,j_note) values (?,?,?,120,100,1,'admin',?,'admin','')"));
    db::Statement l(QStringLiteral("insert into jxc_jhsp (gl_djh,g_sn,jh_sl,jh_dj,jh_zje,jh_zsl) values (?,?,10,6,60,10)"));
    db::Statement r(QStringLiteral("insert into jxc_goodslist (g_sn,g_name,dw_name,gg_name,gl_kdrq,gl_flag,gl_djh,gl_sl,"
                                   "gl_zje,gl_dj,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,ghs_sn,ghs_name,a_name) "
                                   "values (?,?,'个','10x20',?,'cj',?,10,60,6,10,6,60,'admin',?,?,?,'admin')"));
    const int documents = perYear * 5;
    for (int i = 0; i < documents; ++i) {
        const QDate day = QDate(2015, 1, 1).addDays(qint64(i) * 365 * 5 / documents);
        const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
        const QString number = QStringLiteral("CJ") + day.toString(QStringLiteral("yyMMdd")) + QString::number(10001 + i % 80000);
        const int supplier = i % suppliers;
        h.exec({number, QString::number(200000 + supplier), date, date});
        for (int line = 0; line < 2; ++line) {
            const int n = (i * 7 + line * 13) % goods;
            l.exec({number, QStringLiteral("G%1").arg(n)});
            r.exec({QStringLiteral("G%1").arg(n), QStringLiteral("商品%1").arg(n), date, number, date,
                    QString::number(200000 + supplier), QStringLiteral("供货商%1").arg(supplier)});
        }
    }
    tx.commit();
}

// Binds the statement's values as the program binds them (texts, integers, reals, NULL).
bool bindAll(sqlite3_stmt *st, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &p = params[i];
        int rc;
        if (p.isNull())
            rc = sqlite3_bind_null(st, i + 1);
        else if (p.typeId() == QMetaType::Double)
            rc = sqlite3_bind_double(st, i + 1, p.toDouble());
        else if (p.typeId() == QMetaType::Int || p.typeId() == QMetaType::LongLong)
            rc = sqlite3_bind_int64(st, i + 1, p.toLongLong());
        else {
            const QByteArray t = p.toString().toUtf8();
            rc = sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// Every cell of every row of the statement, read straight from SQLite on the books'
// own connection (the server: from the driver), each text as SQLite keeps it.
double floorOf(const docframe::query::Sql &s, int *rows)
{
    const QVariant h = db::connection().driver()->handle();
    if (db::isPostgres() || qstrcmp(h.typeName(), "sqlite3*") != 0) {
        return ms([&] {
            QSqlQuery q = db::openSelect(s.text, s.params);
            const int n = q.record().count();
            int count = 0;
            while (q.next()) {
                for (int c = 0; c < n; ++c)
                    q.value(c);
                ++count;
            }
            *rows = count;
        }, "floor");
    }
    sqlite3 *handle = *static_cast<sqlite3 *const *>(h.constData());
    return ms([&] {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = s.text.toUtf8();
        int count = 0;
        if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK &&
            bindAll(st, s.params)) {
            const int n = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < n; ++c) {
                    switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER: sqlite3_column_int64(st, c); break;
                    case SQLITE_FLOAT: sqlite3_column_double(st, c); break;
                    case SQLITE_NULL: break;
                    default:
                        sqlite3_column_text(st, c);
                        sqlite3_column_bytes(st, c);
                        break;
                    }
                }
                ++count;
            }
        }
        sqlite3_finalize(st);
        *rows = count;
    }, "floor");
}

// Until what the step set off has run: the grids fit their columns in a call of their own
// queued after the rows came.
void settle()
{
    QApplication::processEvents();
    for (int pass = 0; pass < 2; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int perYear = 6000, goods = 2000, suppliers = 200;
    if (!benchargs::readSizes(argc, argv, "bench_querypages [documents a year=6000] [goods=2000] [suppliers=200]",
                              {&perYear, &goods, &suppliers}))
        return 2;
    QString why;
    if (!testenv::initDb(&why)) {
        std::printf("skipped: %s\n", qPrintable(why));
        return 0;
    }
    testenv::freshBusinessDatabase(QStringLiteral("bench_querypages.mdb"));
    loadSysPara();
    curAdmin = QStringLiteral("admin");
    showCostPrice = showSalePrice = true;
    seams::setFixedNow(QDateTime(QDate(2019, 12, 31), QTime(12, 0)));
    fill(perYear, goods, suppliers);
    std::printf("backend %s: %d receipts of 2 lines over 2015-2019, %d goods, %d suppliers\n",
                qPrintable(testenv::backendName()), perYear * 5, goods, suppliers);

    TF_Cgjh w;
    w.resize(1100, 700);
    w.show();
    settle();
    DocQuery *page = w.query();
    const docframe::DocWindowKind &kind = w.kind();
    using docframe::query::PartyFilter;

    // The first 单据表: the page built, then entered on the last month. The build is a fixed
    // cost of the window (its controls and two grids, whatever the list), timed apart.
    const QDate monthStart(2019, 12, 1), monthEnd(2019, 12, 31);
    page->setPeriod(monthStart, monthEnd);
    // The paint is timed on its own: it costs what the screen shows, the same for any list.
    w.setUpdatesEnabled(false);
    const double build = ms([&] { page->djbGrid(); }, "build");
    const double first = ms([&] {
        w.cxPage()->setCurrentIndex(2);
        settle();
    }, "first-djb");
    const double paint = ms([&] {
        w.setUpdatesEnabled(true);
        w.repaint();
    }, "paint");
    int floorRows = 0;
    const double firstFloor = floorOf(docframe::query::djbSql(kind, monthStart, monthEnd, PartyFilter{}), &floorRows);
    std::printf("first 单据表 shown (%d rows): %.1f ms; floor %.1f ms (%d rows); ratio %.1f; the page's build before it "
                "%.1f ms (with it: ratio %.1f); then its paint %.1f ms\n",
                page->djbGrid()->rowCount(), first, firstFloor, floorRows, first / firstFloor, build,
                (build + first) / firstFloor, paint);

    // The first 汇总表 and 明细表 of the month, each as it is first chosen.
    const auto firstView = [&](DocQuery::View v, const char *name, DataGrid *(DocQuery::*grid)() const,
                               const docframe::query::Sql &sql) {
        w.setUpdatesEnabled(false);
        const double t = ms([&] {
            page->setView(v);
            settle();
        }, v == DocQuery::View::Hzb ? "first-hzb" : "first-mxb");
        w.setUpdatesEnabled(true);
        int rows = 0;
        const double f = floorOf(sql, &rows);
        std::printf("first %s shown (%d rows): %.1f ms; floor %.1f ms (%d rows); ratio %.1f\n", name,
                    (page->*grid)()->rowCount(), t, f, rows, t / f);
    };
    firstView(DocQuery::View::Hzb, "汇总表", &DocQuery::hzbGrid, docframe::query::hzbSql(kind, monthStart, monthEnd, PartyFilter{}));
    firstView(DocQuery::View::Mxb, "明细表", &DocQuery::mxbGrid, docframe::query::mxbSql(kind, monthStart, monthEnd, PartyFilter{}));

    // The 明细表 of one year, then of all five.
    for (const auto &[from, to] : {std::pair{QDate(2019, 1, 1), QDate(2019, 12, 31)},
                                   std::pair{QDate(2015, 1, 1), QDate(2019, 12, 31)}}) {
        page->setPeriod(from, to);
        w.setUpdatesEnabled(false);
        const double t = ms([&] {
            page->search();
            settle();
        }, "mxb-period");
        w.setUpdatesEnabled(true);
        const double f = floorOf(docframe::query::mxbSql(kind, from, to, PartyFilter{}), &floorRows);
        std::printf("明细表 %d-%d (%d rows): %.0f ms (%.1f µs a row); floor %.0f ms (%d rows); ratio %.1f\n", from.year(),
                    to.year(), page->mxbGrid()->rowCount(), t, t * 1000 / std::max(1, floorRows), f, floorRows, t / f);
    }
    testenv::dropAll();
    return 0;
}
