// The schema upgrade: a new database passes every probe and changes nothing but its date;
// an old database (the upgraded columns dropped, old values in place) is repaired; a
// failing step leaves nothing behind and runs again next time; two workstations logging
// in at once (the second one this program started again as a child process) upgrade once.

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/schema/schema.h"
#include "core/schema/upgrade.h"
#include "core/session/session.h"
#include "tests/common/testenv.h"
#include "tests/common/workstation.h"

#include <QApplication>
#include <QThread>
#include <QtTest>

namespace {

QString value(const QString &sql, const db::Params &p = {}) { return db::getSqlValue(sql, p); }

QString schemaDate() { return value(QStringLiteral("select cs_employdate from jxc_xtcs")); }
QString currentSchemaDate() { return upgrade::stepKeys().last(); }

// Every row of every business table as text, for before/after comparisons.
QStringList snapshot(const QStringList &skipColumns = {})
{
    QStringList out;
    for (const schema::Table &t : schema::businessTables()) {
        const RowSet rs = db::readRows(QStringLiteral("select * from ") + t.name + QStringLiteral(" order by id"));
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rs.columnCount(); ++c)
                if (!skipColumns.contains(rs.columnName(c), Qt::CaseInsensitive))
                    cells << rs.columnName(c) + QLatin1Char('=') + rs.text(r, c);
            out << t.name + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

QStringList sortedColumns(const QString &table)
{
    QStringList c = db::columnNames(table);
    for (QString &n : c)
        n = n.toLower();
    c.sort();
    return c;
}

// The columns an old database lacks, each added back by one of the steps.
const QStringList &oldDatabaseMissing()
{
    static const QStringList cols = {
        "jxc_lsxssp.t_zp", "jxc_goodslist.t_zp", "jxc_tempspxf.t_zp", "jxc_skin.a_name",
        "jxc_khxx.kt_sn", "jxc_khxx.kt_name", "jxc_goods.g_sj1", "jxc_goods.g_sj2", "jxc_goods.g_sj3",
        "jxc_goods.g_sj4", "jxc_goods.g_sj5", "jxc_zone.z_jm", "jxc_backup.back_days",
        "jxc_bmlysp.gl_djh2", "jxc_bmlysp.id2", "jxc_bmlysp.ly_hhsl", "jxc_bmlysp.ly_qxsl", "jxc_bmlyd.ly_flag",
        "jxc_xtcs.cs_djrq", "jxc_goodslist.id2", "jxc_goodslist.gl_cbj", "jxc_goodslist.gl_zcb",
        "jxc_xtcs.cs_fzdw", "jxc_jhsp.jh_zsl", "jxc_jhsp.id2", "jxc_jhsp.dw_name", "jxc_jhsp.g_sptm",
        "jxc_jhsp.g_zhxs", "jxc_thsp.th_zsl", "jxc_thsp.id2", "jxc_thsp.dw_name", "jxc_thsp.g_sptm",
        "jxc_thsp.g_zhxs", "jxc_lsxssp.ls_cbj", "jxc_lsxssp.ls_zcb", "jxc_lsxssp.ls_zsl", "jxc_lsxssp.id2",
        "jxc_lsxssp.dw_name", "jxc_lsxssp.g_sptm", "jxc_lsxssp.g_zhxs", "jxc_xsthsp.th_cbj", "jxc_xsthsp.th_zcb",
        "jxc_xsthsp.th_zsl", "jxc_xsthsp.id2", "jxc_xsthsp.dw_name", "jxc_xsthsp.g_sptm", "jxc_xsthsp.g_zhxs",
        "jxc_scrksp.sc_zsl", "jxc_scrksp.id2", "jxc_scrksp.dw_name", "jxc_scrksp.g_sptm", "jxc_scrksp.g_zhxs",
        "jxc_bmlysp.ly_zsl", "jxc_bmlysp.dw_name", "jxc_bmlysp.g_sptm", "jxc_bmlysp.g_zhxs",
        "jxc_xtcs.cs_hcj", "jxc_xtcs.cs_zjews", "jxc_xtcs.cs_wxzf", "jxc_xtcs.cs_mchid", "jxc_xtcs.cs_key",
        "jxc_lsxsd.ls_zftype", "jxc_lsxsd.ls_transactionid", "jxc_importchk.a_name", "jxc_importdata.a_name",
        "jxc_goodslist.gl_cbzt",
    };
    return cols;
}

void dropColumn(const QString &tableDotColumn)
{
    const QStringList p = tableDotColumn.split(QLatin1Char('.'));
    db::runSql(QStringLiteral("alter table ") + p[0] + QStringLiteral(" drop column ") + p[1]);
}

// Rows of an older release: documents and a ledger row, a registration, a zone, a
// customer, a role with shorter rights, and old parameter values.
void oldRows()
{
    auto run = [](const char *sql, const db::Params &p = {}) { db::runSql(QString::fromUtf8(sql), p); };
    run("insert into jxc_goods (g_sn,g_name,g_sj,g_pjjj,dw_name,g_sptm) values ('A','螺丝',12,5,'个','690')");
    run("insert into jxc_jhsp (gl_djh,g_sn,jh_sl) values ('CJ16110310001','A',3)");
    run("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl) values ('XS16110410001','A',2)");
    run("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_sl) values ('xs','XS16110410001','2016-11-04','A',2)");
    run("insert into jxc_bmlyd (gl_djh) values ('LY16110410001')");
    run("insert into jxc_bmlyd (gl_djh) values ('LT16110410001')");
    run("insert into jxc_ysyfk (gl_djh,k_rq,k_yfje,k_sfje,k_type,k_djlx,a_name,k_ghskh) "
        "values ('SK16110410001','2016-11-04',0,50,'kh','SK','张三','100002')");
    run("insert into jxc_ysyfk (gl_djh,k_rq,k_yfje,k_type,k_djlx,a_name,k_ghskh) "
        "values ('XS16110410001','2016-11-04',80,'kh','XS','张三','100002')");
    run("insert into jxc_zone (z_sn,z_name) values ('100003','省会地区')");
    run("insert into jxc_khxx (kh_sn,kh_name) values ('100002','老客户')");
    run("insert into jxc_skin (skin_name) values ('blue')");
    run("insert into jxc_role (r_sn,r_name,cggl,xsgl) values ('100002','业务员','0101','11')");
    run("insert into jxc_jhd (gl_djh,j_status,j_yfje,j_sfje,j_yhje) values ('CJ16110310001',1,100,100,-10)");
    run("update jxc_xtcs set cs_xsjgts=0,cs_activatets=1");
    run("insert into jxc_backup (back_auto,back_sj) values (1,2)");
    run("insert into jxc_importdata (id_exceldata,id_sele,id_image) values ('[1]螺丝',1,1)");
}

// The second workstation: "upgrade" says "starting", runs the upgrade and answers with
// the steps it ran.
int childMain()
{
    return workstation::serve(QStringLiteral("jxc.mdb"), [] {}, [](const QString &line) {
        if (line != QLatin1String("upgrade"))
            return false;
        workstation::say(QStringLiteral("starting"));
        QString answer;
        try {
            answer = QStringLiteral("ran:") + upgrade::run().stepsRun.join(QLatin1Char(','));
        } catch (const DbError &e) {
            answer = QStringLiteral("failed ") + e.message();
        }
        workstation::say(answer);
        return true;
    });
}

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init() { testenv::freshBusinessDatabase(); }

    void newDatabasePassesEveryProbe()
    {
        QCOMPARE(schemaDate(), QString());
        const QStringList before = snapshot({QStringLiteral("cs_employdate")});
        const upgrade::Outcome out = upgrade::run();
        QCOMPARE(out.stepsRun, upgrade::stepKeys());
        QCOMPARE(out.repairsRun, QStringList());
        QCOMPARE(out.columnsAdded, QStringList());
        QCOMPARE(schemaDate(), currentSchemaDate());
        // jxc_nj and jxc_import are rebuilt with the same content; nothing else moves.
        QCOMPARE(snapshot({QStringLiteral("cs_employdate")}), before);

        const QStringList after = snapshot();
        QCOMPARE(upgrade::run().stepsRun, QStringList());
        QCOMPARE(snapshot(), after);
    }

    // What a restore lets an older backup lack: exactly what the steps after its date
    // bring, every column an old database lacks among them, nothing after the last step.
    void addedAfterNamesWhatTheStepsBring()
    {
        const QSet<QString> all = upgrade::addedAfter(QString());
        for (const QString &c : oldDatabaseMissing())
            QVERIFY2(all.contains(c) || all.contains(c.section(QLatin1Char('.'), 0, 0)), qPrintable(c));
        for (const QString &a : all) {
            const schema::Table *t = schema::findTable(a.section(QLatin1Char('.'), 0, 0));
            QVERIFY2(t && (!a.contains(QLatin1Char('.')) || t->column(a.section(QLatin1Char('.'), 1))), qPrintable(a));
        }
        QCOMPARE(upgrade::addedAfter(QStringLiteral("2026-12-14")), QSet<QString>{QStringLiteral("jxc_goodslist.gl_cbzt")});
        QVERIFY(upgrade::addedAfter(currentSchemaDate()).isEmpty());
    }

    // Books of the release before: expanded labels without their goods are dropped, and
    // the column comes.
    void labelsGetTheirGoods()
    {
        db::runSql(QStringLiteral("update jxc_xtcs set cs_employdate='2026-12-12'"));
        dropColumn(QStringLiteral("jxc_txm.g_sn"));
        db::runSql(QStringLiteral("insert into jxc_txm (tm_code) values ('690')"));
        const upgrade::Outcome out = upgrade::run();
        QCOMPARE(out.stepsRun, (QStringList{"2026-12-14", "2026-12-15", "2026-12-16"}));
        QCOMPARE(out.columnsAdded, QStringList{"jxc_txm.g_sn"});
        QCOMPARE(value("select count(*) from jxc_txm"), QStringLiteral("0"));
        QCOMPARE(sortedColumns(QStringLiteral("jxc_txm")), (QStringList{"g_sn", "id", "tm_code"}));
    }

    // Books of before find the document headers by their party: the index comes, and a
    // header that already has it keeps it.
    void headersGetTheirPartyIndex()
    {
        const QStringList headers{"jxc_jhd", "jxc_thd", "jxc_lsxsd", "jxc_xsthd", "jxc_scrkd", "jxc_bmlyd"};
        const QStringList parties{"ghs_sn", "ghs_sn", "kh_sn", "kh_sn", "de_sn", "de_sn"};
        for (int i = 1; i < headers.size(); ++i)
            db::runSql(QStringLiteral("drop index ix_") + headers[i] + QLatin1Char('_') + parties[i]);
        db::runSql(QStringLiteral("update jxc_xtcs set cs_employdate='2026-12-15'"));
        QCOMPARE(upgrade::run().stepsRun, QStringList{"2026-12-16"});
        for (int i = 0; i < headers.size(); ++i) {
            const QString name = QStringLiteral("ix_") + headers[i] + QLatin1Char('_') + parties[i];
            const QString sql = testenv::isPg()
                ? QStringLiteral("select count(*) from pg_indexes where schemaname=current_schema() and indexname=?")
                : QStringLiteral("select count(*) from sqlite_master where type='index' and name=?");
            QCOMPARE(value(sql, {name}), QStringLiteral("1"));
        }
        QCOMPARE(upgrade::run().stepsRun, QStringList());
    }

    void laterStepsOnly()
    {
        db::runSql(QStringLiteral("update jxc_xtcs set cs_employdate='2014-12-10'"));
        const QStringList run = upgrade::run().stepsRun;
        QCOMPARE(run, upgrade::stepKeys().mid(upgrade::stepKeys().indexOf(QStringLiteral("2015-02-21"))));
        db::runSql(QStringLiteral("update jxc_xtcs set cs_employdate='2099-01-01'"));
        QCOMPARE(upgrade::run().stepsRun, QStringList());
        QCOMPARE(schemaDate(), QStringLiteral("2099-01-01"));
    }

    void oldDatabaseIsRepaired()
    {
        QHash<QString, QStringList> fresh;
        for (const schema::Table &t : schema::businessTables())
            fresh.insert(t.name, sortedColumns(t.name));
        oldRows();
        for (const QString &c : oldDatabaseMissing())
            dropColumn(c);

        const upgrade::Outcome out = upgrade::run();
        QCOMPARE(out.repairsRun, (QStringList{"2013-10-30", "2013-12-08", "2013-12-15", "2014-01-01", "2014-02-08",
                                              "2014-12-10", "2015-02-21", "2015-02-22", "2015-02-27", "2015-03-10",
                                              "2015-03-16", "2026-12-12"}));
        QStringList added = out.columnsAdded, expected = oldDatabaseMissing();
        added.sort();
        expected.sort();
        QCOMPARE(added, expected);
        for (const schema::Table &t : schema::businessTables())
            QCOMPARE(sortedColumns(t.name), fresh.value(t.name));
        QCOMPARE(schemaDate(), currentSchemaDate());

        // Discount tags, skins, parameters the 2013 steps set.
        QCOMPARE(value("select t_zp from jxc_lsxssp"), QString());
        QCOMPARE(value("select count(*) from jxc_lsxssp where t_zp=''"), QStringLiteral("1"));
        QCOMPARE(value("select a_name from jxc_skin where skin_name='blue'"), QStringLiteral("admin"));
        QCOMPARE(value("select cs_xsjgts from jxc_xtcs"), QStringLiteral("1"));
        QCOMPARE(value("select cs_activatets from jxc_xtcs"), QStringLiteral("0"));
        // Price levels from the price, every customer retail.
        QCOMPARE(value("select g_sj1 from jxc_goods where g_sn='A'"), QStringLiteral("12"));
        QCOMPARE(value("select g_sj5 from jxc_goods where g_sn='A'"), QStringLiteral("12"));
        QCOMPARE(value("select kt_sn from jxc_khxx where kh_sn='100002'"), QStringLiteral("1000"));
        QCOMPARE(value("select kt_name from jxc_khxx where kh_sn='100002'"), QStringLiteral("零售客户"));
        QCOMPARE(value("select count(*) from jxc_khtype"), QStringLiteral("6"));
        // An audited receipt whose due equals paid takes its discount into the due.
        QCOMPARE(value("select j_yfje from jxc_jhd"), QStringLiteral("90"));
        // Registrations copied as audited documents; zone codes from the names.
        const RowSet dj = db::readRows(QStringLiteral("select gl_djh,k_check,k_checker,k_chkrq from jxc_ysyfk_dj"));
        QCOMPARE(dj.rowCount(), 1);
        QCOMPARE(dj.text(0, 0) + dj.text(0, 1) + dj.text(0, 2) + dj.text(0, 3),
                 QStringLiteral("SK16110410001True张三2016-11-04"));
        QCOMPARE(value("select z_jm from jxc_zone where z_name='省会地区'"), QStringLiteral("SHDQ"));
        QCOMPARE(value("select back_days from jxc_backup"), QStringLiteral("0"));
        // Department documents know their direction.
        QCOMPARE(value("select ly_flag from jxc_bmlyd where gl_djh like 'LY%'"), QStringLiteral("1"));
        QCOMPARE(value("select ly_flag from jxc_bmlyd where gl_djh like 'LT%'"), QStringLiteral("-1"));
        // Multi-unit lines: whole quantity, factor 1, own id, the goods' unit and barcode.
        QCOMPARE(value("select jh_zsl from jxc_jhsp"), QStringLiteral("3"));
        QCOMPARE(value("select g_zhxs from jxc_jhsp"), QStringLiteral("1"));
        QCOMPARE(value("select count(*) from jxc_jhsp where id2=id"), QStringLiteral("1"));
        QCOMPARE(value("select dw_name || g_sptm from jxc_jhsp"), QStringLiteral("个690"));
        // Past costs from the average cost, and the ledger row linked to its line.
        QCOMPARE(value("select ls_cbj from jxc_lsxssp"), QStringLiteral("5"));
        QCOMPARE(value("select ls_zcb from jxc_lsxssp"), QStringLiteral("10"));
        QCOMPARE(value("select gl_zcb from jxc_goodslist where gl_djh='XS16110410001'"), QStringLiteral("10"));
        QCOMPARE(value("select id2 from jxc_goodslist where gl_djh='XS16110410001'"),
                 value("select id from jxc_lsxssp"));
        // Rights strings get one more position: text joined on both backends.
        QCOMPARE(value("select cggl from jxc_role where r_sn='100002'"), QStringLiteral("01011"));
        QCOMPARE(value("select xsgl from jxc_role where r_sn='100002'"), QStringLiteral("111"));
        QCOMPARE(value("select cggl from jxc_role where r_sn='100001'"), QString(32, QLatin1Char('1')));
        // Payment settings start off and empty.
        QCOMPARE(value("select cs_wxzf from jxc_xtcs"), QStringLiteral("False"));
        QCOMPARE(value("select count(*) from jxc_xtcs where cs_key=''"), QStringLiteral("1"));

        // An import list of nobody's is dropped with the operator column's arrival.
        QCOMPARE(value("select count(*) from jxc_importdata"), QStringLiteral("0"));

        // Upgrading again changes nothing.
        const QStringList after = snapshot();
        QCOMPARE(upgrade::run().stepsRun, QStringList());
        QCOMPARE(snapshot(), after);
    }

    // A database without the purchase-price column gets the default parameter row.
    void parameterRowRebuilt()
    {
        db::runSql(QStringLiteral("update jxc_xtcs set cs_xsdj=0,cs_cbjs=4"));
        dropColumn(QStringLiteral("jxc_xtcs.cs_cgje"));
        const upgrade::Outcome out = upgrade::run();
        QCOMPARE(out.repairsRun, QStringList{QStringLiteral("2014-01-02")});
        QCOMPARE(value("select count(*) from jxc_xtcs"), QStringLiteral("1"));
        QCOMPARE(value("select cs_xsdj from jxc_xtcs"), QStringLiteral("1"));
        QCOMPARE(value("select cs_cbjs from jxc_xtcs"), QStringLiteral("2"));
        QCOMPARE(schemaDate(), currentSchemaDate());
    }

    // Without a parameter row the date could not be stored and the always-run steps would
    // repeat at every login.
    void missingParameterRowGetsOne()
    {
        db::runSql(QStringLiteral("delete from jxc_xtcs"));
        db::runSql(QStringLiteral("insert into jxc_role (r_sn,cggl,xsgl) values ('100002','0','0')"));
        upgrade::run();
        upgrade::run();
        QCOMPARE(schemaDate(), currentSchemaDate());
        QCOMPARE(value("select cggl from jxc_role where r_sn='100002'"), QStringLiteral("01"));
    }

    // A step that fails leaves its work and its date undone, and runs at the next login.
    void failedStepRunsAgain()
    {
        db::runSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kt_sn) values ('100002','老客户','1003')"));
        dropColumn(QStringLiteral("jxc_goods.g_sj1"));
        dropColumn(QStringLiteral("jxc_goods.g_sj"));   // the price levels are filled from it
        QVERIFY_THROWS_EXCEPTION(DbError, upgrade::run());
        QCOMPARE(schemaDate(), QStringLiteral("2013-12-08"));
        QCOMPARE(value("select kt_sn from jxc_khxx where kh_sn='100002'"), QStringLiteral("1003"));

        db::runSql(QStringLiteral("alter table jxc_goods add column g_sj ") + (testenv::isPg() ? "NUMERIC(28,6)" : "REAL"));
        const upgrade::Outcome out = upgrade::run();
        QCOMPARE(out.stepsRun.first(), QStringLiteral("2013-12-15"));
        QCOMPARE(value("select kt_sn from jxc_khxx where kh_sn='100002'"), QStringLiteral("1000"));
        QCOMPARE(schemaDate(), currentSchemaDate());
    }

    // Two logins at once on books dated before the step that hands every role one more
    // right: the rights end as after one upgrade, whichever comes first. "one waits": the
    // other workstation starts while this one is in the middle of its upgrade (its
    // transaction still open), and finds nothing left to do once it may go on.
    void twoLoginsUpgradeOnce_data()
    {
        QTest::addColumn<bool>("oneWaits");
        QTest::newRow("one waits for the other") << true;
        QTest::newRow("both at once") << false;
    }
    void twoLoginsUpgradeOnce()
    {
        QFETCH(bool, oneWaits);
        db::runSql(QStringLiteral("update jxc_xtcs set cs_employdate='2015-02-22'"));
        db::runSql(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl) values ('100002','业务员','0101','11')"));
        workstation::Child other;
        QVERIFY(other.start());
        const QStringList later = upgrade::stepKeys().mid(upgrade::stepKeys().indexOf(QStringLiteral("2015-02-24")));
        QStringList mine;
        if (oneWaits) {
            Transaction login;
            mine = upgrade::run().stepsRun;
            other.tell(QStringLiteral("upgrade"));
            QCOMPARE(other.line(), QStringLiteral("starting"));
            // Time for it to reach the books' lock; it finds the same when it comes later.
            QThread::msleep(300);
            login.commit();
            QCOMPARE(other.line(), QStringLiteral("ran:"));
        } else {
            other.tell(QStringLiteral("upgrade"));
            QCOMPARE(other.line(), QStringLiteral("starting"));
            mine = upgrade::run().stepsRun;
            const QString theirs = other.line();
            QVERIFY2(theirs.startsWith(QStringLiteral("ran:")), qPrintable(theirs));
            // Each step ran on one side only.
            const QStringList ranThere = theirs.mid(4).split(QLatin1Char(','), Qt::SkipEmptyParts);
            QCOMPARE(ranThere.isEmpty() ? mine : ranThere, later);
            QVERIFY(ranThere.isEmpty() || mine.isEmpty());
        }
        other.quit();
        if (oneWaits)
            QCOMPARE(mine, later);
        QCOMPARE(value("select cggl || '/' || xsgl from jxc_role where r_sn='100002'"), QStringLiteral("01011/111"));
        QCOMPARE(schemaDate(), currentSchemaDate());
    }

    void lineUnitsFromGoods()
    {
        db::runSql(QStringLiteral("insert into jxc_goods (g_sn,dw_name,g_sptm) values ('B','箱','111')"));
        db::runSql(QStringLiteral("insert into jxc_thsp (gl_djh,g_sn,dw_name) values ('CT1','B','个')"));
        db::runSql(QStringLiteral("insert into jxc_thsp (gl_djh,g_sn,dw_name) values ('CT1','gone','个')"));
        upgrade::updateLineUnits(QStringLiteral("jxc_thsp"));
        QCOMPARE(value("select dw_name || g_sptm from jxc_thsp where g_sn='B'"), QStringLiteral("箱111"));
        QCOMPARE(value("select dw_name from jxc_thsp where g_sn='gone'"), QStringLiteral("个"));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (workstation::isChild())
        return childMain();
    TestUpgrade t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_upgrade.moc"
