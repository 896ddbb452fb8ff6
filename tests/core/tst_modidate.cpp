// Re-dating a pending document: the proposed number of the new day, header and lines
// moving together for every kind, a number taken meanwhile, an audited document; and the
// dialog driven by its keys.

#include "core/database/db.h"
#include "core/posting/docdate.h"
#include "core/posting/modidate.h"
#include "core/schema/doctables.h"
#include "core/session/session.h"
#include "platform/system/messages.h"
#include "tests/common/testenv.h"

#include <QDateEdit>
#include <QLabel>
#include <QTimer>
#include <QtTest>

namespace {

// Tests re-dating pending documents by calling proposeDjhForDate, saveDocDate and modiDocDate,
// then checking the result in the database. The helpers write a header and its lines into the
// tables that docTablesOf picks from the number's two-letter prefix, and read back the header date
// and the line count. The dialog tests queue their actions before modiDocDate opens its modal
// dialog, because that call does not return until the dialog closes. init gives each test a fresh
// database, the admin user and an empty list of shown messages.
QString value(const QString &sql, const db::Params &p = {}) { return db::getSqlValue(sql, p); }

void addDocument(const QString &number, const QString &date, const QString &op = QStringLiteral("admin"),
                 int status = 0, int lines = 2)
{
    // The header's date and status columns differ per kind, so their names come from DocTables
    // rather than being written out here.
    const DocTables t = docTablesOf(number.left(2));
    db::runSql(QStringLiteral("insert into ") + t.header + QStringLiteral(" (gl_djh,a_name,") + t.date +
                   QLatin1Char(',') + t.status + QStringLiteral(") values (?,?,?,?)"),
               {number, op, date, status});
    // Each line gets goods G0, G1, … and the same operator, so linesOf can count them under the
    // document number.
    for (int i = 0; i < lines; ++i)
        db::runSql(QStringLiteral("insert into ") + t.lines + QStringLiteral(" (gl_djh,g_sn,a_name) values (?,?,?)"),
                   {number, QStringLiteral("G%1").arg(i), op});
}

int linesOf(const QString &number)
{
    return value(QStringLiteral("select count(*) from ") + docTablesOf(number.left(2)).lines +
                 QStringLiteral(" where gl_djh=?"), {number}).toInt();
}

QString dateOf(const QString &number)
{
    const DocTables t = docTablesOf(number.left(2));
    return value(QStringLiteral("select ") + t.date + QStringLiteral(" from ") + t.header +
                 QStringLiteral(" where gl_djh=?"), {number});
}

// Acts on the dialog once it is shown modally.
void whenShown(std::function<void(TF_ModiDate *)> act)
{
    // A zero-delay timer lets the action run inside the modal dialog's event loop; QTRY_VERIFY
    // waits until F_ModiDate exists and is visible before acting on it.
    QTimer::singleShot(0, [act] {
        QTRY_VERIFY(F_ModiDate && F_ModiDate->isVisible());
        act(F_ModiDate);
    });
}

} // namespace

class TestModiDate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        testenv::freshBusinessDatabase();
        curAdmin = QStringLiteral("admin");
        msg::clearShown();
    }

    void proposesNextCounterOfTheNewDay()
    {
        addDocument(QStringLiteral("CJ16110310003"), QStringLiteral("2016-11-03"));
        addDocument(QStringLiteral("CJ16110510001"), QStringLiteral("2016-11-05"), QStringLiteral("李四"));
        addDocument(QStringLiteral("CJ16110510002"), QStringLiteral("2016-11-05"));
        // 11-05 already has counters 10001 and 10002, one of them by another operator, so the
        // proposal is 10003; 11-06 has none, so it starts at 10001.
        QCOMPARE(proposeDjhForDate(QStringLiteral("CJ16110310003"), QDate(2016, 11, 5)),
                 QStringLiteral("CJ16110510003"));
        QCOMPARE(proposeDjhForDate(QStringLiteral("CJ16110310003"), QDate(2016, 11, 6)),
                 QStringLiteral("CJ16110610001"));
        // Kinds without lines of their own keep the number.
        QCOMPARE(proposeDjhForDate(QStringLiteral("YS16110310001"), QDate(2016, 11, 6)),
                 QStringLiteral("YS16110310001"));
    }

    void movesHeaderAndLines_data()
    {
        QTest::addColumn<QString>("number");
        for (const char *n : {"CJ16110310001", "CT16110310001", "XS16110310001", "XT16110310001", "PD16110310001",
                              "SC16110310001", "ST16110310001", "LY16110310001", "LT16110310001"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void movesHeaderAndLines()
    {
        QFETCH(QString, number);
        addDocument(number, QStringLiteral("2016-11-03"));
        const QString proposed = proposeDjhForDate(number, QDate(2016, 12, 1));
        // 2016-12-01 has no documents, so the proposal is the prefix plus 161201 plus 10001.
        QCOMPARE(proposed, number.left(2) + QStringLiteral("16120110001"));
        // saveDocDate returns the number the document was saved under, and both header and lines
        // must follow it.
        QCOMPARE(saveDocDate(number, proposed, QStringLiteral("2016-12-01")), proposed);
        QCOMPARE(dateOf(proposed), QStringLiteral("2016-12-01"));
        QCOMPARE(linesOf(proposed), 2);
        // Zero lines under the old number shows the lines were moved, not copied.
        QCOMPARE(linesOf(number), 0);
    }

    void unchangedDateRewritesTheSameNumber()
    {
        addDocument(QStringLiteral("CT16110310001"), QStringLiteral("2016-11-03"));
        // Passing the current number and the same date must keep the document and both of its
        // lines.
        QCOMPARE(saveDocDate(QStringLiteral("CT16110310001"), QStringLiteral("CT16110310001"), QStringLiteral("2016-11-03")),
                 QStringLiteral("CT16110310001"));
        QCOMPARE(linesOf(QStringLiteral("CT16110310001")), 2);
    }

    // Another workstation saved a document under the proposed number meanwhile.
    void numberTakenMeanwhileTakesAFreshOne()
    {
        addDocument(QStringLiteral("CT16110310001"), QStringLiteral("2016-11-03"));
        const QString proposed = proposeDjhForDate(QStringLiteral("CT16110310001"), QDate(2016, 11, 5));
        // This one-line document takes the proposed CT16110510001 before the move is saved.
        addDocument(proposed, QStringLiteral("2016-11-05"), QStringLiteral("李四"), 0, 1);
        const QString moved = saveDocDate(QStringLiteral("CT16110310001"), proposed, QStringLiteral("2016-11-05"));
        // The move skips to the next counter, 10002, and leaves the other document's single line
        // under 10001.
        QCOMPARE(moved, QStringLiteral("CT16110510002"));
        QCOMPARE(linesOf(moved), 2);
        QCOMPARE(linesOf(proposed), 1);
    }

    void auditedDocumentStays()
    {
        // Status 1 marks the document as audited; saveDocDate then returns an empty string and
        // changes neither the date nor the lines.
        addDocument(QStringLiteral("XT16110310001"), QStringLiteral("2016-11-03"), QStringLiteral("admin"), 1);
        QCOMPARE(saveDocDate(QStringLiteral("XT16110310001"), QStringLiteral("XT16110510001"), QStringLiteral("2016-11-05")),
                 QString());
        QCOMPARE(dateOf(QStringLiteral("XT16110310001")), QStringLiteral("2016-11-03"));
        QCOMPARE(linesOf(QStringLiteral("XT16110310001")), 2);
    }

    void dialogF5MovesTheDocument()
    {
        addDocument(QStringLiteral("CT16110310003"), QStringLiteral("2016-11-03"));
        addDocument(QStringLiteral("CT16110510001"), QStringLiteral("2016-11-05"));
        whenShown([](TF_ModiDate *d) {
            auto *picker = d->findChild<QDateEdit *>(QStringLiteral("dateCg"));
            // The dialog opens on the document's current date and shows its number.
            QCOMPARE(picker->date(), QDate(2016, 11, 3));
            QCOMPARE(d->findChild<QLabel *>(QStringLiteral("gldjh"))->text(), QStringLiteral("CT16110310003"));
            picker->setDate(QDate(2016, 11, 4));   // back and forth: the last proposal counts
            picker->setDate(QDate(2016, 11, 5));
            // 11-05 already holds 10001, so the last date chosen gives 10002.
            QCOMPARE(d->number(), QStringLiteral("CT16110510002"));
            QTest::keyClick(d, Qt::Key_F5);
        });
        // modiDocDate returns only after F5 has saved and closed the dialog, so its result is the
        // number chosen in the dialog.
        QCOMPARE(modiDocDate(nullptr, QStringLiteral("CT16110310003"), QStringLiteral("2016-11-03")),
                 QStringLiteral("CT16110510002"));
        QCOMPARE(dateOf(QStringLiteral("CT16110510002")), QStringLiteral("2016-11-05"));
        QCOMPARE(linesOf(QStringLiteral("CT16110510002")), 2);
        // A real move leaves dateChanged empty, unlike the untouched save tested below.
        QCOMPARE(dateChanged, QString());
    }

    void dialogEscChangesNothing()
    {
        addDocument(QStringLiteral("LY16110310001"), QStringLiteral("2016-11-03"));
        whenShown([](TF_ModiDate *d) {
            d->findChild<QDateEdit *>(QStringLiteral("dateCg"))->setDate(QDate(2016, 11, 9));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        // Escape closes the dialog with an empty result and leaves the stored date as it was.
        QCOMPARE(modiDocDate(nullptr, QStringLiteral("LY16110310001"), QStringLiteral("2016-11-03")), QString());
        QCOMPARE(dateOf(QStringLiteral("LY16110310001")), QStringLiteral("2016-11-03"));
        QCOMPARE(dateChanged, QString());
    }

    void saveWithoutTouchingReportsOne()
    {
        // Built directly and not shown modally, so key clicks act on it synchronously.
        TF_ModiDate d;
        // dateChanged is cleared before and after the check so no value leaks into other tests.
        dateChanged.clear();
        d.setDocument(QStringLiteral("PD16110310001"), QDate(2016, 11, 3));
        QCOMPARE(d.number(), QStringLiteral("PD16110310001"));
        QTest::keyClick(&d, Qt::Key_F5);
        // Pressing F5 without changing the date sets dateChanged to "1".
        QCOMPARE(dateChanged, QStringLiteral("1"));
        dateChanged.clear();
    }

    void dialogSaysWhenAuditedMeanwhile()
    {
        addDocument(QStringLiteral("SC16110310001"), QStringLiteral("2016-11-03"));
        whenShown([](TF_ModiDate *d) {
            // The document is audited while the dialog is open, so saving must fail at F5 rather
            // than when the dialog opened.
            db::runSql(QStringLiteral("update jxc_scrkd set sc_status=1"));
            QTest::keyClick(d, Qt::Key_F5);
        });
        QCOMPARE(modiDocDate(nullptr, QStringLiteral("SC16110310001"), QStringLiteral("2016-11-03")), QString());
        // The refusal is reported once through the message list, and modiDocDate returns an empty
        // string.
        QCOMPARE(msg::shownTexts(), QStringList{QStringLiteral("该单据已经审核或已被删除，不能修改开单日期！")});
    }
};

QTEST_MAIN(TestModiDate)
#include "tst_modidate.moc"
