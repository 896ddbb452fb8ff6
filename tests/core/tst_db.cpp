// The database helpers on both backends.

#include "core/database/datamodule.h"
#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/listquery.h"
#include "core/database/transaction.h"
#include "platform/data/displayformat.h"
#include "platform/data/rowset.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "tests/common/testenv.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

// Each slot below runs after init() has rebuilt the database and t_val, so no test sees rows,
// messages or tables left by another; slots ending in _data supply the rows their namesake runs
// once per row.
class TestDb : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every test; t_flag is registered as a flag column here, before any read,
    // because the getSqlValue rows expect "True" and "False" back from it rather than 1 and 0.
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        db::registerFlagColumns({QStringLiteral("t_flag")});
    }

    // Runs before each test and before each data row, so every row starts from an empty database.
    void init()
    {
        testenv::freshDatabase();
        // t_val is built from dialect pieces so one statement fits both backends; t_name is
        // limited to 20 characters, which textLengthEnforced and boundValuesStayValues rely on.
        db::runSql(QStringLiteral("create table t_val (") + dialect::identityColumn() +
                   QStringLiteral(", ") + dialect::textColumn(QStringLiteral("t_name"), 20) +
                   QStringLiteral(", t_flag ") + dialect::flagType() +
                   QStringLiteral(", t_amount ") + dialect::amountType() +
                   QStringLiteral(", t_count ") + dialect::intType() + QStringLiteral(")"));
        // Clearing the shown messages lets dropMissingTable and errorHandler count only the
        // messages their own calls produce.
        msg::clearShown();
    }

    // Expected text of getSqlValue for the four rows getSqlValue() inserts. The ids 1 to 4 hold
    // because the fresh table numbers rows from 1 in insert order. No row and a NULL cell both
    // give empty text, and whole amounts show without decimals (20, not 20.00).
    void getSqlValue_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no row") << "select t_name from t_val where id=-1" << "";
        QTest::newRow("null") << "select t_name from t_val where id=1" << "";
        QTest::newRow("flag on") << "select t_flag from t_val where id=1" << "True";
        QTest::newRow("flag off") << "select t_flag from t_val where id=2" << "False";
        QTest::newRow("whole amount") << "select t_amount from t_val where id=1" << "20";
        QTest::newRow("fraction") << "select t_amount from t_val where id=2" << "5.5";
        QTest::newRow("large") << "select t_amount from t_val where id=3" << "2000000";
        QTest::newRow("negative small") << "select t_amount from t_val where id=4" << "-0.125";
        QTest::newRow("integer") << "select t_count from t_val where id=1" << "7";
        QTest::newRow("count") << "select count(*) from t_val" << "4";
        // 20 + 5.5 + 2000000 - 0.125 = 2000025.375, so the sum keeps every decimal of the stored
        // amounts.
        QTest::newRow("sum") << "select sum(t_amount) from t_val" << "2000025.375";
        // Row 2 has t_count 7 and t_amount 5.5: (7*5.5+60)/(7+3) = 98.5/10 = 9.85; the quotient
        // must keep its fraction.
        QTest::newRow("no division truncation")
            << "select (t_count*t_amount+60)/(t_count+3) from t_val where id=2" << "9.85";
    }
    void getSqlValue()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        const QString ins = QStringLiteral("insert into t_val (t_name,t_flag,t_amount,t_count) values (?,?,?,?)");
        // The first row has a NULL name, flag 1, amount 20 and count 7, and becomes id 1; the
        // later rows become ids 2, 3 and 4.
        db::runSql(ins, {QVariant(), 1, 20, 7});
        db::runSql(ins, {QStringLiteral("b"), 0, 5.5, 7});
        db::runSql(ins, {QStringLiteral("c"), 0, 2000000, 0});
        db::runSql(ins, {QStringLiteral("d"), 0, -0.125, 0});
        QCOMPARE(db::getSqlValue(sql), expected);
    }

    // The SQL rounding of each backend gives what the screens show for the same decimal:
    // half away from zero on the decimal value, stored or computed.
    void sqlRoundsTheDecimal_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("computed");
        // 1.005 has no exact binary form and its double lies just below it, so rounding the binary
        // value would give 1 and 3.01. The expected 1.01 and 3.02 (3 × 1.005 = 3.015) require
        // rounding on the decimal value.
        QTest::newRow("1.005") << 1.005 << 3 << "1.01" << "3.02";     // 3.015
        QTest::newRow("2.675") << 2.675 << 1 << "2.68" << "2.68";
        QTest::newRow("-1.005") << -1.005 << 1 << "-1.01" << "-1.01";
        // 1.0049 rounds down to 1.00, which getSqlValue shows as plain "1".
        QTest::newRow("1.0049") << 1.0049 << 1 << "1" << "1";
        // 0.285 × 3 = 0.855, which rounds half away from zero to 0.86.
        QTest::newRow("0.285") << 0.285 << 3 << "0.29" << "0.86";    // 0.855
    }
    void sqlRoundsTheDecimal()
    {
        QFETCH(double, amount);
        QFETCH(int, count);
        QFETCH(QString, stored);
        QFETCH(QString, computed);
        // The row is inserted first so that both selects below read the one stored amount and
        // count.
        db::runSql(QStringLiteral("insert into t_val (t_amount,t_count) values (?,?)"), {amount, count});
        QCOMPARE(db::getSqlValue(QStringLiteral("select ") + dialect::round(QStringLiteral("t_amount"), 2) +
                                 QStringLiteral(" from t_val")), stored);
        QCOMPARE(db::getSqlValue(QStringLiteral("select ") +
                                 dialect::round(QStringLiteral("t_amount*t_count"), 2) +
                                 QStringLiteral(" from t_val")), computed);
        // The screen-side helper, given the same double product, must print what the SQL rounding
        // printed, so screens and queries agree.
        QCOMPARE(QString::number(displayformat::roundHalfAway(amount * count, 2)), computed);
    }

    // The text is bound through a placeholder, so it arrives as data. It is cut to 20 characters
    // because a longer t_name throws (see textLengthEnforced). The tableExists check shows the
    // drop inside it never ran.
    void boundValuesStayValues()
    {
        // A value that looks like SQL is stored as it is.
        const QString evil = QStringLiteral("x'); drop table t_val; --");
        db::runSql(QStringLiteral("insert into t_val (t_name) values (?)"), {evil.left(20)});
        QCOMPARE(db::getSqlValue(QStringLiteral("select t_name from t_val where t_name=?"), {evil.left(20)}),
                 evil.left(20));
        QVERIFY(db::tableExists(QStringLiteral("t_val")));
    }

    // A key in a LIKE pattern is literal text on both backends: % _ and the backslash find
    // only themselves, and case is ignored.
    void likeKeyIsLiteral_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<QString>("found");
        QTest::newRow("percent") << "%" << false << "满100%送";
        QTest::newRow("underscore") << "_" << false << "a_b";
        QTest::newRow("backslash") << "\\" << false << "c\\d";
        QTest::newRow("case ignored") << "A_B" << false << "a_b";
        QTest::newRow("prefix underscore") << "a_" << true << "a_b";
        QTest::newRow("prefix percent") << "满100%" << true << "满100%送";
    }
    // Each key has a near miss in the inserted rows: "满1000送" for a % read as a wildcard, "axb"
    // for _, and "cd" for a backslash taken as an escape. Only the one literal match may come
    // back.
    void likeKeyIsLiteral()
    {
        QFETCH(QString, key);
        QFETCH(bool, prefix);
        QFETCH(QString, found);
        for (const char *v : {"满100%送", "满1000送", "a_b", "axb", "c\\d", "cd"})
            db::runSql(QStringLiteral("insert into t_val (t_name) values (?)"), {QString::fromUtf8(v)});
        // likeCi yields a condition with one placeholder, which is filled by the prefix or
        // contains pattern built from the key.
        const RowSet rows = db::readRows(QStringLiteral("select t_name from t_val where ") +
                                             dialect::likeCi(QStringLiteral("t_name")) + QStringLiteral(" order by id"),
                                         {prefix ? dialect::prefixPattern(key) : dialect::containsPattern(key)});
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.text(0, 0), found);
    }

    // A key is looked for in each form it may be stored in: as typed, through safeText2
    // ("." becomes full-width, "-" stays) and through safeText ("-" becomes full-width too).
    void containsAnyFindsEveryStoredForm_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("found");
        QTest::newRow("number as typed") << "A-0" << "A-003";
        QTest::newRow("name through safeText2") << "P1.5" << "P1．5-x";
        QTest::newRow("note through safeText") << "5-x" << "P1．5-x,备注5－x";
        QTest::newRow("empty key: every row") << "" << "A-003,P1．5-x,备注5－x";
    }
    // For "5-x" the rows "P1．5-x" (as typed) and "备注5－x" (through safeText) both match. An empty
    // key puts no limit on the rows, so all three come back in id order.
    void containsAnyFindsEveryStoredForm()
    {
        QFETCH(QString, key);
        QFETCH(QString, found);
        for (const char *v : {"A-003", "P1．5-x", "备注5－x"})
            db::runSql(QStringLiteral("insert into t_val (t_name) values (?)"), {QString::fromUtf8(v)});
        QVariantList params;
        // containsAny appends its bind values to params, so the same list must be passed to
        // readRows together with the condition.
        const QString cond = dialect::containsAny({QStringLiteral("t_name")}, key, &params);
        const RowSet rows =
            db::readRows(QStringLiteral("select t_name from t_val where ") + cond + QStringLiteral(" order by id"), params);
        QStringList got;
        for (int r = 0; r < rows.rowCount(); ++r)
            got << rows.text(r, 0);
        QCOMPARE(got.join(QLatin1Char(',')), found);
    }

    // A null QString is stored as empty text, while an invalid QVariant is stored as NULL; each
    // insert adds one row, so each count below is 1.
    void emptyTextIsNotNull()
    {
        db::runSql(QStringLiteral("insert into t_val (t_name) values (?)"), {QString()});
        db::runSql(QStringLiteral("insert into t_val (t_name) values (?)"), {QVariant()});
        QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from t_val where t_name=''")), QStringLiteral("1"));
        QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from t_val where t_name is null")), QStringLiteral("1"));
        // A NULL read back and written again stays NULL.
        QSqlQuery q = db::openSelect(QStringLiteral("select t_name from t_val where t_name is null"));
        // The NULL row read back gives a value that, bound again, still stores NULL, which raises
        // the NULL count to 2.
        QVERIFY(q.next());
        db::runSql(QStringLiteral("insert into t_val (t_name) values (?)"), {q.value(0)});
        QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from t_val where t_name is null")), QStringLiteral("2"));
    }

    // A table sent as one array per column holds, row by row, what the same rows give as a
    // list of values: texts with the array syntax's own characters, empty text and NULL,
    // numbers at the stored decimals, whole numbers.
    void columnsTableHoldsWhatValuesHold()
    {
        // Three columns, one per type, so each row of the list below holds five rows of three
        // values, filled row by row.
        const QStringList columns{QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("n")};
        const QStringList types{dialect::memoType(), dialect::amountType(), dialect::intType()};
        // These rows cover quotes, braces, commas, a backslash and the word NULL inside text;
        // empty text; an all-NULL fourth row; a 64-bit integer; and 0.1+0.2 with its binary tail.
        const db::Params rows{QStringLiteral("a\"b"), 1.0000004, 7,
                              QStringLiteral("{x,y}\\ NULL"), -2.5, qint64(-3),
                              QString(), 1e6, 0,
                              QVariant(), QVariant(), QVariant(),
                              QStringLiteral("商品 1"), 0.1 + 0.2, 2};
        // Each call copies the rows because both builders take the list by pointer and may rewrite
        // it. The list they leave is the one bound to the query.
        auto read = [&](bool asColumns) {
            db::Params values = rows;
            const QString table = asColumns ? db::columnsTable(QStringLiteral("v"), columns, types, &values)
                                            : db::valuesTable(QStringLiteral("v"), columns, types, &values);
            // valuesTable pads with rows of NULLs: the first rows only.
            const RowSet r = db::readRows(QStringLiteral("with ") + table +
                                              QStringLiteral(" select coalesce(t,'<null>'),a,n from v LIMIT 5"),
                                          values);
            QStringList got;
            for (int i = 0; i < r.rowCount(); ++i)
                got << r.text(i, 0) + QLatin1Char('|') + r.text(i, 1) + QLatin1Char('|') + r.text(i, 2);
            return got;
        };
        const QStringList expected = read(false);
        // LIMIT 5 in the query drops the padding rows valuesTable adds, so exactly the five given
        // rows are compared.
        QCOMPARE(expected.size(), 5);
        // 1.0000004 reads back as 1, which shows amounts come back at their stored decimals and
        // not as the raw double.
        QCOMPARE(expected.at(0), QStringLiteral("a\"b|1|7"));
        QCOMPARE(read(true), expected);
    }

    // In the fresh table the second insert gets the next id, and the returned id finds its row
    // again.
    void insertRowReturnsId()
    {
        const qint64 a = db::insertRow(QStringLiteral("t_val"), {{QStringLiteral("t_name"), QStringLiteral("甲")}});
        const qint64 b = db::insertRow(QStringLiteral("t_val"), {{QStringLiteral("t_name"), QStringLiteral("乙")}});
        QVERIFY(a > 0);
        QCOMPARE(b, a + 1);
        QCOMPARE(db::getSqlValue(QStringLiteral("select t_name from t_val where id=?"), {b}), QStringLiteral("乙"));
    }

    // Dropping a table that does not exist is silent, with no message shown; dropping one that
    // exists removes it.
    void dropMissingTable()
    {
        db::dropTable(QStringLiteral("no_such_table"));
        QVERIFY(msg::shown().isEmpty());
        db::dropTable(QStringLiteral("t_val"));
        QVERIFY(!db::tableExists(QStringLiteral("t_val")));
    }

    // A failing statement raises DbError instead of returning quietly.
    void failedStatementThrows()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, db::runSql(QStringLiteral("select * from no_such_table")));
    }

    // A read that fails after some rows (out of memory, a broken page) is never taken for
    // all the rows: the reader throws, in the system's words where the rows had begun.
    void readFailingHalfWayThrows()
    {
        // At row 47 the expression is 0 - 9223372036854775807 - 1, the smallest 64-bit integer,
        // whose abs() overflows. That row fails on either backend after rows 1 to 46 are good.
        for (int i = 1; i <= 100; ++i)
            db::runSql(QStringLiteral("insert into t_val (t_count) values (?)"), {i});
        // Row 47 overflows as it is computed.
        const QString sql = QStringLiteral("select t_count, case when t_count = 47 then abs(t_count - 47 - 9223372036854775807 - 1) "
                                           "end from t_val");
        // Runs a read and returns the DbError text it throws, or "no error" if it finishes.
        const auto message = [](auto read) {
            try {
                read();
            } catch (const DbError &e) {
                return e.message();
            }
            return QStringLiteral("no error");
        };
        // The test checks two reading paths: readRows, and a hand loop over next(). In the loop,
        // checkRows after the last next() is what tells a failure apart from the end of the rows;
        // without it the loop would just stop after 46.
        const QString rows = message([&] { db::readRows(sql); });
        int seen = 0;
        const QString loop = message([&] {
            QSqlQuery q = db::openSelect(sql);
            while (q.next())
                ++seen;
            db::checkRows(q);
        });
        QVERIFY2(rows != QStringLiteral("no error") && loop != QStringLiteral("no error"), qPrintable(rows + loop));
        // SQLite hands the rows over as it computes them (in the order stored, no sorting
        // first); the server computes them all first.
        if (!testenv::isPg()) {
            // SQLite delivers rows 1 to 46 before computing row 47. Both paths must then report
            // the same sentence.
            QCOMPARE(seen, 46);
            QCOMPARE(rows, QStringLiteral("读取数据时出错，没有读到全部数据，本次操作没有完成！"));
            QCOMPARE(loop, rows);
        }
    }

    // readRows reads SQLite's rows past the driver: every cell must come back as the driver
    // gives it (type, NULL, value), repeated and changing texts alike, and a number column
    // that holds a word turns text, as on the driver's path.
    void readRowsGivesTheDriversValues()
    {
        // Seven rows cover repeated and changing names, empty and NULL text, NULL numbers, a large
        // integer and two identical rows. This exercises readRows' handling of repeats.
        const QString ins = QStringLiteral("insert into t_val (t_name,t_flag,t_amount,t_count) values (?,?,?,?)");
        const QList<QVariantList> rows = {
            {QStringLiteral("甲"), 1, 1.5, 7},
            {QStringLiteral("甲"), 0, QVariant(), QVariant()},
            {QStringLiteral("乙"), QVariant(), 20.0, 3},
            {QString(), 1, -0.125, 2147483647},
            {QVariant(), 0, 2e6, 0},
            {QStringLiteral("乙丙丁"), 1, 0.0, -5},
            {QStringLiteral("乙丙丁"), 1, 0.0, -5},
        };
        for (const QVariantList &r : rows)
            db::runSql(ins, r);
        // Besides the stored columns, the query adds a computed text and a computed number. The
        // mixed column exists only on SQLite, where one CASE may return text in one row and a
        // number in another.
        const QString sql = QStringLiteral("select id,t_name,t_flag,t_amount,t_count,t_name || 'x' as joined,"
                                           "t_amount*2 as twice") +
                            (testenv::isPg() ? QString()
                                             : QStringLiteral(",case when id=3 then 'word' else t_amount end as mixed")) +
                            QStringLiteral(" from t_val order by id");
        const RowSet got = db::readRows(sql);
        // The driver's own query is the reference: each cell of readRows must match it in type,
        // nullness and value.
        QSqlQuery q = db::openSelectAsDoubles(sql);
        const int n = q.record().count();
        QCOMPARE(got.columnCount(), n);
        int r = 0;
        for (; q.next(); ++r) {
            QVERIFY(r < got.rowCount());
            for (int c = 0; c < n; ++c) {
                QVariant want = q.value(c);
                const QString where = QStringLiteral("row %1 column %2").arg(r).arg(got.columnName(c));
                // When readRows marks a column numeric but the driver hands the cell over as a
                // non-null string, the expected value becomes its double before comparing.
                if (got.isNumeric(c) && want.typeId() == QMetaType::QString && !want.isNull())
                    want = want.toString().toDouble();
                const QVariant v = got.value(r, c);
                QVERIFY2(v.metaType() == want.metaType(), qPrintable(where + QStringLiteral(" type ") + v.typeName()));
                QVERIFY2(v.isNull() == want.isNull(), qPrintable(where));
                QVERIFY2(v == want, qPrintable(where + QStringLiteral(": ") + v.toString()));
            }
        }
        // Both paths must give the same number of rows, not just matching leading rows.
        QCOMPARE(r, got.rowCount());
        QCOMPARE(got.text(1, QStringLiteral("t_name")), QStringLiteral("甲"));
        QCOMPARE(got.text(2, QStringLiteral("t_name")), QStringLiteral("乙"));
        // Row index 3 has an empty name, so joined is "x". Row index 4 has a NULL name, and NULL
        // || 'x' stays NULL.
        QCOMPARE(got.text(3, QStringLiteral("joined")), QStringLiteral("x"));
        QCOMPARE(got.text(6, QStringLiteral("joined")), QStringLiteral("乙丙丁x"));
        QCOMPARE(got.text(1, QStringLiteral("t_flag")), QStringLiteral("False"));
        QVERIFY(got.isNumeric(got.column(QStringLiteral("t_amount"))));
        if (!testenv::isPg()) {
            // In row index 2 (id 3) the mixed column holds a word, so the whole column is text,
            // and 1.5 in row 0 is shown as text.
            const int mixed = got.column(QStringLiteral("mixed"));
            QVERIFY(!got.isNumeric(mixed));
            QCOMPARE(got.text(2, mixed), QStringLiteral("word"));
            QCOMPARE(got.text(0, mixed), QStringLiteral("1.5"));
        }
    }

    // The failing second insert throws before commit, and leaving the scope without a commit
    // undoes the first insert; no transaction stays open afterwards.
    void rollbackLeavesNoRow()
    {
        try {
            Transaction t;
            db::runSql(QStringLiteral("insert into t_val (t_name) values ('a')"));
            db::runSql(QStringLiteral("insert into no_such_table values (1)"));
            t.commit();
            QFAIL("the second insert must fail");
        } catch (const DbError &) {
        }
        QVERIFY(!Transaction::active());
        QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from t_val")), QStringLiteral("0"));
    }

    void nestedScopes()
    {
        {
            // The outer scope gets 'outer' and 'after'. The inner scope's 'inner' is undone
            // because its insert fails before inner.commit(), so the final count is 2.
            Transaction outer;
            db::runSql(QStringLiteral("insert into t_val (t_name) values ('outer')"));
            try {
                Transaction inner;
                db::runSql(QStringLiteral("insert into t_val (t_name) values ('inner')"));
                db::runSql(QStringLiteral("insert into no_such_table values (1)"));
                inner.commit();
            } catch (const DbError &) {
            }
            // The failed inner part is undone; the outer goes on (also on the server,
            // where a failed statement would otherwise spoil the whole transaction).
            QVERIFY(!db::tryRunSql(QStringLiteral("select * from no_such_table")));
            db::runSql(QStringLiteral("insert into t_val (t_name) values ('after')"));
            outer.commit();
        }
        QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from t_val")), QStringLiteral("2"));
        {
            Transaction outer;
            {
                // The inner commit does not persist anything on its own; leaving the outer scope
                // uncommitted undoes 'x', so the count stays 2.
                Transaction inner;
                db::runSql(QStringLiteral("insert into t_val (t_name) values ('x')"));
                inner.commit();
            }
            // outer not committed: everything goes
        }
        QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from t_val")), QStringLiteral("2"));
    }

    // 21 characters is one more than the 20 allowed for t_name, and the insert must throw.
    void textLengthEnforced()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, db::runSql(QStringLiteral("insert into t_val (t_name) values (?)"),
                                                     {QString(21, QLatin1Char('x'))}));
    }
    // The query keeps its SQL and the bound value 1. reopen() runs them again and sees the row
    // inserted since; the amount column reads as numeric and shows 1.5.
    void listQueryKeepsSql()
    {
        db::runSql(QStringLiteral("insert into t_val (t_name,t_amount) values ('a',1.5)"));
        ListQuery *q = F_DataModule->query(QStringLiteral("Q_Test"));
        db::openQuery(q, QStringLiteral("select t_name,t_amount from t_val where t_amount>?"), {1});
        QCOMPARE(q->rows().rowCount(), 1);
        QCOMPARE(q->rows().text(0, QStringLiteral("t_amount")), QStringLiteral("1.5"));
        db::runSql(QStringLiteral("insert into t_val (t_name,t_amount) values ('b',2)"));
        q->reopen();
        QCOMPARE(q->rows().rowCount(), 2);
        QVERIFY(q->rows().isNumeric(1));
    }

    // The kind follows the extension with case ignored; any path not ending in .xls, a .csv
    // included, counts as Xlsx.
    void connectExcelByExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::newRow("xls capitals") << "/tmp/A.XLS" << int(db::ExcelKind::Xls);
        QTest::newRow("xls") << "/tmp/a.xls" << int(db::ExcelKind::Xls);
        QTest::newRow("xlsx") << "/tmp/a.xlsx" << int(db::ExcelKind::Xlsx);
        QTest::newRow("other") << "/tmp/a.csv" << int(db::ExcelKind::Xlsx);
    }
    // Each row closes its workbook, so the next row connects afresh.
    void connectExcelByExtension()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        db::connectExcel(path);
        QCOMPARE(int(db::excelKind()), kind);
        QCOMPARE(db::excelPath(), path);
        db::closeExcel(path);
    }

    // A message naming the default database is replaced by the format-unrecognised notice and
    // leads to exit. Other messages are shown lowercased. A server refusal is shown exactly as
    // given and does not exit, even though it names JXC.MDB.
    void errorHandler_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<bool>("exits");
        QTest::newRow("names the default database")
            << "Cannot open C:\\PROG\\DATA\\JXC.MDB" << "数据库格式不可识别！\r\n\r\n系统将退出！" << true;
        QTest::newRow("other") << "Syntax Error 在 FROM 子句" << "syntax error 在 from 子句" << false;
        // A server's refusal: its words, whatever they name, are quoted after the program's
        // sentence and shown as they came.
        const QString refused = QStringLiteral("数据库操作失败：数据库服务器 db:5432 没有执行刚才的操作，本次操作没有完成。"
                                               "\r\n\r\n回答原文：“ERROR: Open JXC.MDB”");
        QTest::newRow("a server's words") << refused << refused << false;
    }
    void errorHandler()
    {
        QFETCH(QString, message);
        QFETCH(QString, shownText);
        QFETCH(bool, exits);
        // The seams are reset before each row, and an exit request must come out of the handler as
        // a thrown seams::ExitRequested, which is caught below.
        seams::resetTestSeams();
        bool exited = false;
        try {
            TF_DataModule::ApplicationEvents1Exception(message);
        } catch (const seams::ExitRequested &) {
            exited = true;
        }
        QCOMPARE(exited, exits);
        // Every case shows exactly one plain message with the caption 系统提示.
        QCOMPARE(msg::shown().size(), 1);
        QCOMPARE(msg::shown().first().kind, msg::Kind::Plain);
        QCOMPARE(msg::shown().first().caption, QStringLiteral("系统提示"));
        QCOMPARE(msg::shown().first().text, shownText);
    }

    // After a write the main file, its -wal and its -shm all exist, and none may be readable by
    // group or others.
    void databaseFilesArePrivate()
    {
        if (testenv::isPg())
            QSKIP("files only on the embedded backend");
        db::runSql(QStringLiteral("insert into t_val (t_name) values ('a')"));
        const QString path = testenv::programDir() + QStringLiteral("data/jxc.mdb");
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QVERIFY2(QFileInfo::exists(path + suffix), qPrintable(path + suffix));
            QCOMPARE(QFileInfo(path + suffix).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                     QFileDevice::Permissions());
        }
    }

    // Connecting to a file that is not there must throw DbError, and the message must name the
    // file.
    void missingDatabaseIsAnError()
    {
        try {
            db::connectDb(QStringLiteral("jxc_999999.mdb"));
            QFAIL("a missing database must not open");
        } catch (const DbError &e) {
            QVERIFY(e.message().contains(QStringLiteral("jxc_999999")));
        }
    }
};

QTEST_MAIN(TestDb)
#include "tst_db.moc"
