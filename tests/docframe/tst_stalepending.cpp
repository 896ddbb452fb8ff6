// Two workstations and a stale pending page. One workstation audits a document while the
// other, whose pending page still shows it as pending, deletes one of its lines, copies a
// picker's basket into it or changes a line. The second workstation is this program
// started again as a child process on the same database; each round hands both sides
// their command at once, in both directions. Whatever the timing, the books afterwards
// equal a sequential run (the page's change first, or the audit first and the change
// refused), and the refused side reads the stale-document message.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/dbsettings.h"
#include "core/posting/audit.h"
#include "core/posting/pendingedit.h"
#include "core/session/combos.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "docframe/dockinds.h"
#include "docframe/docpending.h"
#include "docframe/goodspicker.h"
#include "docframe/linedialog.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "production/prodentry.h"
#include "production/prodpicker.h"
#include "tests/common/stockfixture.h"
#include "tests/common/testenv.h"
#include "tests/common/workstation.h"
#include "trading/cgjhentry.h"
#include "trading/saleline.h"
#include "trading/spxsentry.h"
#include "trading/tradepickers.h"

#include <QApplication>
#include <QProcess>
#include <QtTest>

using namespace stockfixture;

namespace {

const QString kFile = QStringLiteral("jxc.mdb");

// The window's recompute of the header after its lines changed.
std::function<void(const QString &)> totalsOf(const QString &kind)
{
    if (kind == QLatin1String("CJ"))
        return &cgjh::updateCheckShdjYfje;
    if (kind == QLatin1String("XS"))
        return &spxs::updateCheckShdjYfje;
    return [](const QString &number) { production::updatePendingTotals(docframe::docWindowKind(QStringLiteral("SC")), number); };
}

const goodspicker::PickerKind &pickerOf(const QString &kind)
{
    if (kind == QLatin1String("CJ"))
        return goodspicker::purchasePicker();
    if (kind == QLatin1String("XS"))
        return goodspicker::salePicker();
    return production::pickerKind(false);
}

// The line dialog's write of a changed line, per kind.
void writeChangedLine(const QString &kind, const linedialog::Line &l, qint64 id)
{
    if (kind == QLatin1String("CJ"))
        linedialog::writePurchaseLine(QStringLiteral("cgjh_modish"), l, QString(), id);
    else if (kind == QLatin1String("XS"))
        saleline::writeLine(QStringLiteral("spxs_modish"), l, id);
    else
        production::writeLine(QStringLiteral("scrk_modi2"), l, id);
}

// One command: "audit <kind> <number>", or a page action "dele|copy|modi <kind> <number>
// <header id> <line id> <goods>".
struct Op {
    QString verb, kind, number;
    qint64 headerId = -1, lineId = -1;
    QString goods;
    QString line() const
    {
        return QStringList{verb, kind, number, QString::number(headerId), QString::number(lineId), goods}.join(QLatin1Char(' '));
    }
    static Op parse(const QString &text)
    {
        const QStringList w = text.split(QLatin1Char(' '));
        return {w.value(0), w.value(1), w.value(2), w.value(3).toLongLong(), w.value(4).toLongLong(), w.value(5)};
    }
};

// Runs it as the pending page would; true when it went through.
bool runOp(const Op &op)
{
    if (op.verb == QLatin1String("audit"))
        return auditDocument(op.kind, op.number) == AuditResult::Posted;
    const docframe::DocWindowKind &k = docframe::docWindowKind(op.kind);
    const pendingedit::Shown shown{op.kind, op.number, op.headerId, op.verb == QLatin1String("modi") ? op.lineId : -1,
                                   totalsOf(op.kind)};
    if (op.verb == QLatin1String("dele"))
        return docframe::pending::deleteLine(k, op.headerId, op.lineId, op.number, totalsOf(op.kind))
               == docframe::pending::LineDeleted::Line;
    if (op.verb == QLatin1String("copy")) {
        // The picker's basket is filled before; only the copy meets the audit.
        clearTempSpxf();
        goodspicker::addDirect(pickerOf(op.kind), op.goods, QString());
        const pendingedit::ShownDocument page(shown);
        return goodspicker::copyBasketTo(pickerOf(op.kind), op.number, op.headerId);
    }
    linedialog::Line l;
    l.goodsSn = op.goods;
    l.qty = 4;
    l.price = 6;
    l.amount = 24;
    l.baseQty = 4;
    l.unitCost = 5;
    l.totalCost = 20;
    return pendingedit::change(shown, [&] { writeChangedLine(op.kind, l, op.lineId); });
}

using workstation::decode;
using workstation::encode;
using workstation::Outcome;

using workstation::say;

void session()
{
    loadSysPara();
    curAdmin = QStringLiteral("admin");
    curRole = QStringLiteral("100001");
    seams::setFixedNow(QDateTime(QDate(2016, 11, 3), QTime(9, 30, 0)));
}

// The second workstation.
int childMain()
{
    return workstation::serve(kFile, session, [](const QString &line) {
        msg::clearShown();
        Outcome o;
        o.done = runOp(Op::parse(line));
        o.messages = msg::shownTexts();
        say(encode(o));
        return true;
    });
}

// The codes of one round: parties, goods and the document are the round's own.
struct Round {
    QString kind, party, goodsA, goodsB, goodsC, number;

    Round(const QString &k, int caseNo, int round) : kind(k)
    {
        const QString tag = QStringLiteral("%1%2").arg(caseNo).arg(round, 3, 10, QLatin1Char('0'));
        party = QLatin1Char('P') + tag;
        goodsA = QStringLiteral("GA") + tag;
        goodsB = QStringLiteral("GB") + tag;
        goodsC = QStringLiteral("GC") + tag;
        number = k + QStringLiteral("161103") + QStringLiteral("%1").arg(caseNo * 1000 + round, 5, 10, QLatin1Char('0'));
    }
    QString normal(QString t) const
    {
        for (const auto &[code, role] : {std::pair{number, "<N>"}, {goodsA, "<GA>"}, {goodsB, "<GB>"}, {goodsC, "<GC>"},
                                         {party, "<P>"}})
            t.replace(code, QLatin1String(role));
        return t;
    }
};

// A pending document of the kind with two lines (A 10 × 6, B 5 × 7) and goods in stock;
// returns the header's id and the first line's id.
std::pair<qint64, qint64> setUp(const Round &r)
{
    for (const QString &g : {r.goodsA, r.goodsB, r.goodsC}) {
        goods(g);
        opening(g, QStringLiteral("2016-11-01"), 100, 5);
        db::runSql(QStringLiteral("update jxc_goods set g_jj=6,g_sj=9 where g_sn=?"), {g});
    }
    qint64 first = -1;
    if (r.kind == QLatin1String("CJ")) {
        supplier(r.party);
        purchase(r.number, r.party, QStringLiteral("2016-11-03"), 95, 95);
        purchaseLine(r.number, r.goodsA, 10, 6);
        purchaseLine(r.number, r.goodsB, 5, 7);
    } else if (r.kind == QLatin1String("XS")) {
        customer(r.party);
        sale(r.number, r.party, QStringLiteral("2016-11-03"), 95, 95);
        saleLine(r.number, r.goodsA, 10, 6, 5);
        saleLine(r.number, r.goodsB, 5, 7, 5);
    } else {
        department(r.party);
        productionDoc(r.number, r.party, QStringLiteral("2016-11-03"));
        first = productionLine(r.number, r.goodsA, 10, 6);
        productionLine(r.number, r.goodsB, 5, 7);
    }
    const docframe::DocWindowKind &k = docframe::docWindowKind(r.kind);
    const qint64 header = value(QStringLiteral("select id from %1 where gl_djh=?").arg(k.doc->header), {r.number}).toLongLong();
    if (first < 0)
        first = value(QStringLiteral("select min(id) from %1 where gl_djh=?").arg(k.doc->lines), {r.number}).toLongLong();
    return {header, first};
}

// The round's books: header, lines, goods, stock ledger and party ledger.
QString books(const Round &r)
{
    const docframe::DocWindowKind &k = docframe::docWindowKind(r.kind);
    const StockDocKind &d = *k.doc;
    const QString due = d.due.isEmpty() ? QStringLiteral("sc_yfje") : d.due;
    QString t = rows(QStringLiteral("select gl_djh,%1,%2 from %3 where gl_djh=?").arg(d.status, due, d.header), {r.number});
    t += QStringLiteral("\n--\n");
    t += rows(QStringLiteral("select g_sn,%1 from %2 where gl_djh=? order by g_sn").arg(d.lineAmount, d.lines), {r.number});
    t += QStringLiteral("\n--\n");
    t += rows(QStringLiteral("select g_sn,g_kc,g_pjjj from jxc_goods where g_sn in (?,?,?) order by g_sn"),
                  {r.goodsA, r.goodsB, r.goodsC});
    t += QStringLiteral("\n--\n");
    t += rows(QStringLiteral("select g_sn,gl_djh,gl_sl,gl_zje,gl_kc from jxc_goodslist where g_sn in (?,?,?) "
                                 "order by g_sn,gl_kdrq,id"),
                  {r.goodsA, r.goodsB, r.goodsC});
    t += QStringLiteral("\n--\n");
    t += rows(QStringLiteral("select gl_djh,k_yfje,k_sfje,k_ljje from jxc_ysyfk where k_ghskh=? order by id"), {r.party});
    return r.normal(t);
}

} // namespace

class TestStalePending : public QObject
{
    Q_OBJECT

    workstation::Child m_child;

    QString childLine() { return m_child.line(); }
    void tell(const QString &line) { m_child.tell(line); }

    static std::pair<Op, Op> opsFor(const QString &verb, const Round &r, const std::pair<qint64, qint64> &ids)
    {
        Op page{verb, r.kind, r.number, ids.first, ids.second, verb == QLatin1String("copy") ? r.goodsC : r.goodsA};
        Op audit{QStringLiteral("audit"), r.kind, r.number};
        return {page, audit};
    }

    // The books after a sequential run: the page's change then the audit, or the audit
    // then the change (refused with the message).
    QString sequential(const QString &kind, const QString &verb, int caseNo, int slot, bool pageFirst)
    {
        const Round r(kind, caseNo, slot);
        const auto [page, audit] = opsFor(verb, r, setUp(r));
        msg::clearShown();
        if (pageFirst) {
            if (!runOp(page) || !runOp(audit))
                return QStringLiteral("sequential run refused");
        } else {
            if (!runOp(audit) || runOp(page) || msg::shownTexts() != QStringList{pendingedit::staleText()})
                return QStringLiteral("sequential run not refused: ") + msg::shownTexts().join(QLatin1Char('|'));
        }
        msg::clearShown();
        return books(r);
    }

private slots:
    void initTestCase()
    {
        JXC_INIT_DB_TEST();
        freshSession();
        QVERIFY(m_child.start());
    }
    void cleanupTestCase()
    {
        m_child.quit();
        testenv::dropAll();
    }
    void init() { msg::clearShown(); }

    void pageAgainstAudit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("verb");
        QTest::addColumn<bool>("pageHere");   // this side runs the page's change, the child audits
        QTest::addColumn<int>("caseNo");      // the rounds' codes
        int caseNo = 1;
        for (const char *kind : {"CJ", "XS", "SC"})
            for (const char *verb : {"dele", "copy", "modi"})
                for (bool here : {true, false})
                    QTest::addRow("%s %s %s", kind, verb, here ? "page here" : "page there")
                        << QString::fromLatin1(kind) << QString::fromLatin1(verb) << here << caseNo++;
    }
    void pageAgainstAudit()
    {
        QFETCH(QString, kind);
        QFETCH(QString, verb);
        QFETCH(bool, pageHere);
        QFETCH(int, caseNo);
        const QString changed = sequential(kind, verb, caseNo, 900, true);
        const QString refused = sequential(kind, verb, caseNo, 901, false);
        QVERIFY2(!changed.startsWith(QLatin1String("sequential")), qPrintable(changed));
        QVERIFY2(!refused.startsWith(QLatin1String("sequential")), qPrintable(refused));
        QVERIFY(changed != refused);
        constexpr int rounds = 25;
        for (int i = 0; i < rounds; ++i) {
            const Round r(kind, caseNo, i);
            const auto [page, audit] = opsFor(verb, r, setUp(r));
            msg::clearShown();
            tell((pageHere ? audit : page).line());
            Outcome here;
            here.done = runOp(pageHere ? page : audit);
            here.messages = msg::shownTexts();
            const Outcome there = decode(childLine());
            const Outcome &pageSide = pageHere ? here : there;
            const Outcome &auditSide = pageHere ? there : here;
            const QString tag = QStringLiteral("round %1: ").arg(i);
            QVERIFY2(auditSide.done && auditSide.messages.isEmpty(), qPrintable(tag + auditSide.messages.join(QLatin1Char('|'))));
            if (pageSide.done)
                QVERIFY2(pageSide.messages.isEmpty(), qPrintable(tag + pageSide.messages.join(QLatin1Char('|'))));
            else
                QCOMPARE(pageSide.messages, QStringList{pendingedit::staleText()});
            const QString now = books(r);
            QVERIFY2(now == (pageSide.done ? changed : refused),
                     qPrintable(tag + now + QStringLiteral("\n-- expected --\n") + (pageSide.done ? changed : refused)));
        }
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (workstation::isChild())
        return childMain();
    TestStalePending t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_stalepending.moc"
