/*
 * Builds the query page of a stock-document window over a date period, with three views: audited
 * documents with the lines of the selected one (单据表), totals per goods with that goods' ledger
 * lines (汇总表), and the ledger detail (明细表). The SQL comes from the docframe::query functions,
 * driven by a per-prefix QueryKind row, built in or registered, whose djb, hzb, mxb, goodsLines
 * and documentLines hooks can replace the default statements. DocQuery builds lazily: the page on
 * first show or first use, the 汇总表 and 明细表 grids when first chosen, the party chooser on first use
 * of the party edit; setPeriod and setView calls made before building are stored and replayed at
 * its end. search opens the current view's list on its first row, whose row change loads the
 * detail, and applyColumnRules formats and hides money, quantity, colour and note columns by the
 * price rights and system parameters.
 */
#include "docframe/docquery.h"

#include "core/database/apppaths.h"
#include "core/database/dialect.h"
#include "core/database/listquery.h"
#include "core/session/combos.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "core/text/textutil.h"
#include "docframe/docpending.h"
#include "docframe/partylist.h"
#include "docframe/stocktakinghooks.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/widgets/period.h"
#include "platform/widgets/searchedit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>
#include <optional>

using namespace docframe;
using docframe::pending::partyTable;
using docframe::pending::PartyTable;

namespace docframe::query {

namespace {

// The purchase return: its key edit finds a return by supplier or by number.
QueryKind purchaseReturnRow()
{
    // Built in a function so the two fields set below can be added after the braced initialiser.
    QueryKind q{QStringLiteral("CT"), QStringLiteral("th_zsl"), QStringLiteral("th_zje"), QStringLiteral("ct"),
                {QStringLiteral("ct")}, QStringLiteral("采购退货"), QStringLiteral("供货商采购退货单据表"),
                QStringLiteral("cgthdjb"), QStringLiteral("cgthhzb"), QStringLiteral("cgthmxb")};
    // With this flag partyCondition adds an "or number like" clause, so text typed into the party
    // edit also finds a return by its number.
    q.partyKeyFindsNumber = true;
    // The lines come from the return line table jxc_thsp through returnLinesSql, which renames its
    // price, quantity and amount columns to the names the line grid reads.
    q.documentLines = [](const QString &number) { return returnLinesSql(QStringLiteral("jxc_thsp"), number); };
    return q;
}

// clang-format off
const QList<QueryKind> &queryKinds()
{
    // A function-local static: built once on first use and never changed, so the pointers
    // queryKind hands out stay valid. These rows are searched before the registered ones, so
    // registering a built-in prefix does not change what queryKind returns for it.
    static const QList<QueryKind> k = {
        {QStringLiteral("CJ"), QStringLiteral("jh_zsl"), QStringLiteral("jh_zje"), QStringLiteral("cj"),
         {QStringLiteral("cj"), QStringLiteral("ct")}, QStringLiteral("采购入库"),
         QStringLiteral("供货商采购业务单据表"),
         QStringLiteral("cgjhdjb"), QStringLiteral("cgjhhzb"), QStringLiteral("cgjhmxb")},
        {QStringLiteral("PD"), QString(), QString(), QStringLiteral("pd"), {QStringLiteral("pd")},
         QStringLiteral("库存盘点"), QString(), QStringLiteral("kcpddjb"), QString(), QStringLiteral("kcpdmxb")},
        purchaseReturnRow(),
        {QStringLiteral("XS"), QStringLiteral("ls_sl"), QStringLiteral("ls_zje"), QStringLiteral("xs"),
         {QStringLiteral("xs")}, QStringLiteral("商品销售付款"), QStringLiteral("销售单据"),
         QStringLiteral("spxsdjb"), QStringLiteral("spxshzb"), QStringLiteral("spxsmxb"),
         QStringLiteral("fktype"), true, true},
    };
    return k;
}
// clang-format on

// The rows the subsystems hand in (registerQueryKind); a map, so that a row found stays
// where it is when another is added.
std::map<QString, QueryKind> &registeredKinds()
{
    // std::map keeps each element at its address across later inserts, so a pointer returned by
    // queryKind survives other registrations; registering a prefix again assigns over the existing
    // element.
    static std::map<QString, QueryKind> rows;
    return rows;
}

// Declared ahead because partyCondition uses it before its definition below.
const QueryKind &rowOf(const DocWindowKind &k);

// The party condition on the party table's alias, its values appended to params; number
// is the statement's document number column, which a kind's typed key may also match.
QString partyCondition(const DocWindowKind &k, const QString &alias, const PartyFilter &party, QVariantList &params,
                       const QString &number)
{
    // A blank party text, or one partyKey turns into no key, adds neither a condition nor
    // parameters.
    if (pending::partyKey(party.text).isEmpty())
        return QString();
    const PartyTable p = partyTable(k);
    // A code taken from the chooser matches exactly and takes precedence over the typed text.
    if (!party.code.isEmpty()) {
        params << party.code;
        return QStringLiteral(" and %1.%2=?").arg(alias, p.code);
    }
    // Otherwise the text becomes one contains pattern, appended once per placeholder in the order
    // code, name, short code. For a CT key with no code, params gain four copies and the condition
    // reads " and (b.code like ? … or a.gl_djh like ? …)".
    const QString like = dialect::containsPattern(pending::partyKey(party.text));
    params << like << like << like;
    QString byNumber;
    // The number clause comes last in the SQL text, so its parameter is appended last too, keeping
    // placeholders and values in step.
    if (rowOf(k).partyKeyFindsNumber) {
        params << like;
        byNumber = QStringLiteral(" or %1 like ? escape '\\'").arg(number);
    }
    return QStringLiteral(" and (%1.%2 like ? escape '\\' or %1.%3 like ? escape '\\' or %1.%4 like ? escape '\\'%5)")
        .arg(alias, p.code, p.name, p.shortCode, byNumber);
}

QString flagCondition(const StockDocKind &d, const QString &alias)
{
    // A kind without a flag adds nothing; otherwise the flag value is written into the text rather
    // than bound.
    return d.flag.isEmpty() ? QString() : QStringLiteral(" and %1.%2=%3").arg(alias, d.flag).arg(d.flagValue);
}

// The returns store their header amounts and ledger rows negative; the lists show them
// as the amounts returned.
QString sign(const DocWindowKind &k) { return k.negativeHeaderAmounts ? QStringLiteral("-1*") : QString(); }

// The ledger row's quantity and amount as the lists show them.
QString shownQtyAmount(const DocWindowKind &k)
{
    // Gives ",a.gl_sl as sl,a.gl_zje as zje" or the same with both negated; the alias is fixed, so
    // every caller must name the ledger table a.
    return QStringLiteral(",%1a.gl_sl as sl,%1a.gl_zje as zje").arg(sign(k));
}

const QueryKind &rowOf(const DocWindowKind &k)
{
    // Every kind that reaches these functions must have a row, built in or registered; the check
    // runs only in debug builds.
    const QueryKind *q = queryKind(k.prefix);
    Q_ASSERT(q);
    return *q;
}

} // namespace

const QueryKind *queryKind(const QString &prefix)
{
    // Built-ins first, then the registered map; nullptr when neither holds the prefix.
    for (const QueryKind &q : queryKinds())
        if (q.prefix == prefix)
            return &q;
    const auto r = registeredKinds().find(prefix);
    return r == registeredKinds().end() ? nullptr : &r->second;
}

void registerQueryKind(const QueryKind &row)
{
    // A later row for the same prefix replaces the earlier one in place.
    registeredKinds()[row.prefix] = row;
}

Sql djbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &party)
{
    // A row's own hook takes over the whole statement; the code below is the default for the other
    // kinds.
    if (rowOf(k).djb)
        return rowOf(k).djb(k, from, to, party);
    const StockDocKind &d = *k.doc;
    const PartyTable p = partyTable(k);
    Sql s;
    // The two date bounds lead the params because their placeholders come before the party
    // condition's in the text.
    s.params = {period::startValue(from), period::endValue(to)};
    // A kind with no discount field shows 0 as yhje and subtracts nothing from wfje.
    const QString yhje = d.yhje.isEmpty() ? QStringLiteral("0") : QStringLiteral("a.") + d.yhje;
    // The first arg call fills %1 to %9 and the second %10 to %13, each filling the lowest markers
    // left; %13, the sign, prefixes yfje and sfje, while wfje is computed from the stored values.
    // dsort is the constant '1' on every row and the kind text is a literal column.
    s.text = QStringLiteral("select a.gl_djh as djh,a.%1,a.%2 as rq,%13a.%3 as yfje,%13a.%4 as sfje,(a.%3-a.%4-%5) as wfje,"
                            "%5 as yhje,'%6' as %7,a.%8 as dnote,a.a_name,b.%9,b.%10,'1' as dsort,a.%11,a.%12")
                 .arg(d.party, d.date, d.due, d.paid, yhje, rowOf(k).kindText, rowOf(k).kindColumn, d.note, p.name)
                 .arg(p.shortCode, d.checker, d.chkrq, sign(k));
    // Header joined to the kind's party table, only headers whose status column is 1, with the
    // flag filter and the date range bound by the two params.
    s.text += QStringLiteral(" from %1 a,%2 b where a.%3=b.%4 and a.%5=1%6 and a.%7>=? and a.%7<=?")
                  .arg(d.header, p.table, d.party, p.code, d.status, flagCondition(d, QStringLiteral("a")), d.date);
    // The header's number column is passed so a kind whose party key finds numbers can match it.
    s.text += partyCondition(k, QStringLiteral("b"), party, s.params, QStringLiteral("a.gl_djh"));
    // The order comes from the kind's page setup and is appended as text.
    s.text += QStringLiteral(" order by ") + k.pages.djbOrder;
    return s;
}

Sql hzbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &party)
{
    // As in djbSql, a row hook replaces the default statement.
    if (rowOf(k).hzb)
        return rowOf(k).hzb(k, from, to, party);
    const StockDocKind &d = *k.doc;
    const QueryKind &q = rowOf(k);
    const PartyTable p = partyTable(k);
    Sql s;
    s.params = {period::startValue(from), period::endValue(to)};
    // The inner query sums each goods' line quantity and amount (the row's lineQty and lineAmount
    // columns) over status-1 headers in range; the outer join adds the goods' own fields, among
    // them the stock g_kc.
    s.text = QStringLiteral("select a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz,b.sl,b.zje"
                            " from jxc_goods a,(select c.g_sn,sum(c.%1) as sl,sum(c.%2) as zje from %3 c,%4 d,%5 e"
                            " where c.gl_djh=d.gl_djh and d.%6=1%7 and d.%8=e.%9 and d.%10>=? and d.%10<=?")
                 .arg(q.lineQty, q.lineAmount, d.lines, d.header, p.table, d.status, flagCondition(d, QStringLiteral("d")),
                      d.party, p.code)
                 .arg(d.date);
    // The party condition lands inside the subquery before its group by, so it drops lines before
    // they are summed; its params follow the two dates.
    s.text += partyCondition(k, QStringLiteral("e"), party, s.params, QStringLiteral("d.gl_djh"));
    s.text += QStringLiteral(" group by c.g_sn) b where a.g_sn=b.g_sn order by ") + k.pages.hzbOrder;
    return s;
}

Sql mxbSql(const DocWindowKind &k, const QDate &from, const QDate &to, const PartyFilter &party)
{
    if (rowOf(k).mxb)
        return rowOf(k).mxb(k, from, to, party);
    const PartyTable p = partyTable(k);
    Sql s;
    // ledgerFlag fills the first placeholder; the dates are appended after the party condition's
    // values because their placeholders come last.
    s.params = {rowOf(k).ledgerFlag};
    // Profit and its rate in percent of the amount (0 where the amount is 0). The
    // discount line has no cost: its whole amount is profit (older rows carry none).
    const QString lr = QStringLiteral("(CASE WHEN a.g_sn='00000000' THEN a.gl_zje ELSE a.gl_lr END)");
    // Only kinds with profit get lr and lrl; the rate is lr*100.00 over the amount, so lr 25 on an
    // amount of 200 gives 12.50, and an amount of 0 gives 0 instead of a division.
    const QString profit = rowOf(k).profit ? QStringLiteral(",%1 as lr,CASE WHEN a.gl_zje<>0 THEN "
                                                            "%1*100.00/a.gl_zje ELSE 0 END as lrl").arg(lr)
                                           : QString();
    // The ledger holds the party's code in ghs_sn whatever the party.
    s.text = QStringLiteral("select a.*%1%2 from jxc_goodslist a,%3 b where a.gl_flag=? and a.ghs_sn=b.%4 and a.gl_djh<>''")
                 .arg(shownQtyAmount(k), profit, p.table, p.code);
    s.text += partyCondition(k, QStringLiteral("b"), party, s.params, QStringLiteral("a.gl_djh"));
    s.text += QStringLiteral(" and a.gl_kdrq>=? and a.gl_kdrq<=? order by ") + k.pages.mxbOrder;
    // Start and end of the period, in the order of the two placeholders appended just before.
    s.params << period::startValue(from) << period::endValue(to);
    return s;
}

Sql returnLinesSql(const QString &lineTable, const QString &number)
{
    // The line table name is written into the text and the number bound; the th_ columns are
    // aliased to gl_dj, sl and zje so the shared line grid shows the return's lines, in id order.
    return {QStringLiteral("select a.*,a.th_dj as gl_dj,a.th_sl as sl,a.th_zje as zje,b.g_name,b.gg_name,b.color_name,"
                           "b.g_sccs,b.g_kc,b.g_bz from %1 a,jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=? order by a.id")
                .arg(lineTable),
            {number}};
}

Sql documentLinesSql(const QString &number, bool negated)
{
    // negated prefixes "-1*" to the aliased sl and zje only; gl_sl and gl_zje keep their stored
    // values under *.
    return {QStringLiteral("select *,%1gl_sl as sl,%1gl_zje as zje from jxc_goodslist where gl_djh=? order by id")
                .arg(negated ? QStringLiteral("-1*") : QString()),
            {number}};
}

Sql goodsLinesSql(const DocWindowKind &k, const QString &goodsSn, const QDate &from, const QDate &to,
                  const PartyFilter &party)
{
    const PartyTable p = partyTable(k);
    const QueryKind &q = rowOf(k);
    Sql s;
    QStringList flags;
    // One "a.gl_flag=?" per goods flag, or-joined inside parentheses so the surrounding and
    // conditions apply to each; a row with flags cj and ct lists both kinds' ledger rows.
    for (const QString &f : q.goodsFlags) {
        flags << QStringLiteral("a.gl_flag=?");
        s.params << f;
    }
    s.text = QStringLiteral("select a.*%1 from jxc_goodslist a,%2 b where a.ghs_sn=b.%3 and (%4) and a.g_sn=?")
                 .arg(shownQtyAmount(k), p.table, p.code, flags.join(QStringLiteral(" or ")));
    // The goods code follows the flag values because its placeholder comes after theirs.
    s.params << goodsSn;
    s.text += partyCondition(k, QStringLiteral("b"), party, s.params, QStringLiteral("a.gl_djh"));
    s.text += QStringLiteral(" and a.gl_kdrq>=? and a.gl_kdrq<=? order by a.id");
    s.params << period::startValue(from) << period::endValue(to);
    return s;
}

} // namespace docframe::query

namespace {

// Runs a step just before a field is first used (reached, typed or dropped into, its
// text composed), then leaves the field alone: what the step attaches to the field sees
// what follows (the key's release, the edit it makes).
class BeforeFirstUse : public QObject
{
public:
    // Parented to the field, so it goes with the field when it never fires.
    BeforeFirstUse(QWidget *field, std::function<void()> step) : QObject(field), m_step(std::move(step))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Any of these events counts as first use; the filter returns false, so the field still
        // gets the triggering event after the step has run.
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::Drop: {
            // Removed before the step runs, so events the step raises on the field do not come
            // back into this filter.
            watched->removeEventFilter(this);
            // Moved into a local so it runs once from this frame; deleteLater only deletes after
            // control returns to the event loop.
            const std::function<void()> step = std::move(m_step);
            deleteLater();
            step();
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> m_step;
};

// Opens the list on the statement and stands the grid on its first row; true when the
// grid moved onto it (its row change has shown the row's detail).
bool openOnFirstRow(ListQuery *q, DataGrid *g, const docframe::query::Sql &s)
{
    // Returns false when the list is empty or the grid was already on its first row, the cases
    // where no row change has loaded the detail.
    q->open(s.text, s.params);
    return q->rows().rowCount() > 0 && g->setCurrentRow(0);
}

// A list with its detail grid below it under a caption and a label.
QWidget *masterDetail(QWidget *parent, DataGrid *&master, DataGrid *&detail, const QString &caption, QLabel *&label)
{
    // The splitter gives the master three parts of its height for each two of the detail.
    auto *split = new QSplitter(Qt::Vertical, parent);
    master = new DataGrid(split);
    auto *lower = new QWidget(split);
    auto *lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, lower));
    // The caller fills this label with the current master row's key (a number or a goods name).
    label = new QLabel(lower);
    row->addWidget(label);
    row->addStretch();
    lv->addLayout(row);
    detail = new DataGrid(lower);
    lv->addWidget(detail);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // Dragged to its end, a pane would lose its footer's count and sums from sight.
    split->setChildrenCollapsible(false);
    return split;
}

// Adds a column whose footer sums it and returns it so the caller can set more on it.
GridColumn &sumColumn(DataGrid *g, const QString &field, const QString &caption, int width)
{
    GridColumn &c = g->addColumn(field, caption, width);
    c.summary().setKind(GridSummary::Kind::Sum);
    return c;
}

} // namespace

// All five queries are made now and parented to the page, although two views' grids come later;
// each is its own object even where the names repeat.
DocQuery::DocQuery(const DocWindowKind &kind, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_q(docframe::query::queryKind(kind.prefix)),
      m_djbQ(new ListQuery(QStringLiteral("Q_GhsDJ"), QStringLiteral("ADOConn"), this)),
      m_djbLinesQ(new ListQuery(QStringLiteral("Q_GoodsList"), QStringLiteral("ADOConn"), this)),
      m_hzbQ(new ListQuery(QStringLiteral("Q_GoodsHZ"), QStringLiteral("ADOConn"), this)),
      m_hzbLinesQ(new ListQuery(QStringLiteral("Q_GoodsList"), QStringLiteral("ADOConn"), this)),
      m_mxbQ(new ListQuery(QStringLiteral("Q_GoodsList"), QStringLiteral("ADOConn"), this))
{
    // A page can only be made for a kind that has a query row.
    Q_ASSERT(m_q);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    // Made with the page, so a window can take F2 for itself before the page is built.
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this, this, &DocQuery::search);
    // WidgetWithChildrenShortcut: F2 fires only while the focus is inside this page.
    f2->setContext(Qt::WidgetWithChildrenShortcut);
}

void DocQuery::showEvent(QShowEvent *e)
{
    // build returns at once after the first time, so later shows cost one check.
    build();
    QWidget::showEvent(e);
}

void DocQuery::build()
{
    // m_built is set before building, so calls made during it that reach build again (the columns
    // hook, setView, partyListPanel) return instead of building twice.
    if (m_built)
        return;
    m_built = true;
    const DocWindowKind &kind = m_kind;
    const bool supplier = kind.party == Party::Supplier;
    const QString partyField = partyTable(kind).name;

    // The constructor made the layout as a QVBoxLayout, so the cast holds.
    auto *v = static_cast<QVBoxLayout *>(layout());
    auto *bar = new QHBoxLayout;
    auto *periodLabel = new QLabel(kind.pages.periodLabel, this);
    periodLabel->setObjectName(QStringLiteral("lPeriod"));
    bar->addWidget(periodLabel);
    m_date1 = new QDateEdit(this);
    m_date1->setObjectName(QStringLiteral("tdate1"));
    m_date2 = new QDateEdit(this);
    m_date2->setObjectName(QStringLiteral("tdate2"));
    period::setupDateEdit(m_date1);
    period::setupDateEdit(m_date2);
    bar->addWidget(m_date1);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    bar->addWidget(m_date2);
    m_periodButton = new PeriodButton(m_date1, m_date2, this);
    m_periodButton->setObjectName(QStringLiteral("btnMenu"));
    bar->addWidget(m_periodButton);
    bar->addSpacing(12);
    // A stocktaking has no party: its lists are searched by a key (number or goods). The
    // department kinds filter by department and key instead of a party.
    const bool stocktaking = kind.party == Party::None;
    const bool dept = pending::byDepartment(kind);
    if (dept) {
        bar->addWidget(new QLabel(pending::departmentCaptions(kind).department + QStringLiteral("："), this));
        m_dept = new QComboBox(this);
        m_dept->setObjectName(QStringLiteral("comDeptcx"));
        m_dept->setMinimumWidth(140);
        bar->addWidget(m_dept);
    }
    m_keyLabel = new QLabel(QStringLiteral("单据编号信息："), this);
    m_keyLabel->setObjectName(QStringLiteral("lDisp"));
    m_key = new SearchEdit(this);
    m_key->setObjectName(QStringLiteral("tkey3"));
    m_key->setMinimumWidth(120);
    bar->addWidget(m_keyLabel);
    bar->addWidget(m_key);
    // Only one search input shows: the key edit for stocktaking and department kinds, the party
    // edit with its chooser for the others. Both are always made, as enter clears both and
    // partyFilter reads one or the other.
    m_keyLabel->setVisible(stocktaking || dept);
    m_key->setVisible(stocktaking || dept);
    auto *partyLabel = new QLabel(kind.pages.queryPartyLabel, this);
    partyLabel->setObjectName(QStringLiteral("lPartyKey"));
    partyLabel->setVisible(!stocktaking && !dept);
    bar->addWidget(partyLabel);
    m_party = new SearchEdit(this);
    m_party->setObjectName(supplier ? QStringLiteral("tGhsname3") : QStringLiteral("tKhName3"));
    bar->addWidget(m_party);
    m_partySele = new QToolButton(this);
    m_partySele->setObjectName(supplier ? QStringLiteral("btnGhsSele") : QStringLiteral("btnKhSele"));
    m_partySele->setText(QStringLiteral("…"));
    bar->addWidget(m_partySele);
    m_party->setVisible(!stocktaking && !dept);
    m_partySele->setVisible(!stocktaking && !dept);
    auto *find = new QPushButton(QStringLiteral("查询(F2)"), this);
    find->setObjectName(QStringLiteral("btnSearch3"));
    bar->addWidget(find);
    // With the department and key boxes the row grows past a 1024-pixel screen: the view
    // choice then stands on a row of its own below.
    QHBoxLayout *views = bar;
    // When the views take their own row, the first bar is closed and added here and bar is
    // repointed, so the shared lines below finish the views' row.
    if (dept) {
        bar->addStretch();
        v->addLayout(bar);
        views = new QHBoxLayout;
        bar = views;
    } else {
        bar->addSpacing(12);
    }
    m_rDjb = new QRadioButton(QStringLiteral("单据表"), this);
    m_rHzb = new QRadioButton(QStringLiteral("汇总表"), this);
    m_rMxb = new QRadioButton(QStringLiteral("明细表"), this);
    m_rDjb->setChecked(true);
    auto *group = new QButtonGroup(this);
    for (QRadioButton *r : {m_rDjb, m_rHzb, m_rMxb}) {
        group->addButton(r);
        views->addWidget(r);
    }
    // Stocktaking has no goods totals, so its 汇总表 choice is hidden.
    m_rHzb->setVisible(!stocktaking);
    bar->addStretch();
    v->addLayout(bar);

    // The three pages go in as 单据表, 汇总表, 明细表, the order setView relies on when it uses the view as
    // a stack index.
    m_views = new QStackedWidget(this);
    // 单据表
    m_views->addWidget(masterDetail(m_views, m_djb, m_djbLines, kind.pages.djbDetailCaption, m_label6));
    m_label6->setObjectName(QStringLiteral("Label6"));
    // Each grid's columns reach its view in one go, when the rules below apply them.
    std::optional<DataGrid::ColumnBatch> djbColumns(std::in_place, m_djb), linesColumns(std::in_place, m_djbLines);
    m_djb->setDataSet(m_djbQ);
    m_djbLines->setDataSet(m_djbLinesQ);
    if (stocktaking) {
        docframe::stocktaking::lists().addListColumns(m_djb, true);
        docframe::stocktaking::lists().addLineColumns(m_djbLines);
    } else {
    // The kind's columns in its order, the count under the first.
    const QHash<QString, int> widths = {{partyField, 150}, {QStringLiteral("djh"), 130},
                                        {m_q->kindColumn, 100},  {QStringLiteral("a_name"), 70},
                                        {QStringLiteral("dnote"), 140}, {kind.doc->checker, 70}};
    const QStringList amounts = {QStringLiteral("yfje"), QStringLiteral("sfje"), QStringLiteral("wfje"), QStringLiteral("yhje")};
    // Amount fields sum; otherwise the first column gets the count. With columns party, djh, yfje
    // the party column counts and yfje sums; a list that opens with an amount has no count.
    for (const ListColumn &c : kind.pages.djbColumns) {
        GridColumn &col = m_djb->addColumn(c.field, c.caption, widths.value(c.field, 90));
        if (amounts.contains(c.field))
            col.summary().setKind(GridSummary::Kind::Sum);
        else if (m_djb->columnCount() == 1)
            col.summary().setKind(GridSummary::Kind::Count);
    }
    if (!kind.pages.djbCountCaption.isEmpty())
        m_djb->setCountCaption(kind.pages.djbCountCaption);
    // The kind column is added hidden when the kind's list leaves it out, so the grid still
    // carries it.
    if (!m_djb->column(m_q->kindColumn))
        m_djb->addColumn(m_q->kindColumn, QStringLiteral("单据类型")).setVisible(false);
    // The party code, its short code and dsort ride along as hidden columns.
    for (const QString &h : {kind.doc->party, partyTable(kind).shortCode, QStringLiteral("dsort")})
        m_djb->addColumn(h, h).setVisible(false);
    m_djbLines->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100).summary().setKind(GridSummary::Kind::Count);
    m_djbLines->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 160);
    m_djbLines->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    m_djbLines->addColumn(QStringLiteral("gl_dj"), QStringLiteral("单价"), 80);
    sumColumn(m_djbLines, QStringLiteral("sl"), QStringLiteral("数量"), 80);
    sumColumn(m_djbLines, QStringLiteral("zje"), QStringLiteral("总金额"), 90);
    m_djbLines->addColumn(QStringLiteral("gg_name"), QStringLiteral("产品规格"), 90);
    m_djbLines->addColumn(QStringLiteral("t_ph"), QStringLiteral("备注"), 120);
    }

    // 汇总表 and 明细表: their grids come when the view is first chosen (buildView).
    for (QWidget **holder : {&m_hzbView, &m_mxbView}) {
        *holder = new QWidget(m_views);
        auto *l = new QVBoxLayout(*holder);
        l->setContentsMargins(0, 0, 0, 0);
        m_views->addWidget(*holder);
    }
    v->addWidget(m_views, 1);

    auto *buttons = new QHBoxLayout;
    auto *chakan = new QPushButton(QStringLiteral("查看单据"), this);
    chakan->setObjectName(QStringLiteral("btn_Chakan3"));
    m_prin = new QPushButton(QStringLiteral("打印"), this);
    m_prin->setObjectName(QStringLiteral("btn_Prin3"));
    auto *exportButton = new QPushButton(QStringLiteral("导出"), this);
    exportButton->setObjectName(QStringLiteral("btn_Export3"));
    m_unChk = new QPushButton(QStringLiteral("取消审核"), this);
    m_unChk->setObjectName(QStringLiteral("btn_UnChk"));
    auto *exitButton = new QPushButton(QStringLiteral("退出"), this);
    exitButton->setObjectName(QStringLiteral("btn_Exit3"));
    buttons->addStretch();
    for (QPushButton *b : {chakan, m_prin, exportButton, m_unChk})
        buttons->addWidget(b);
    // Only stocktaking gets this button; elsewhere m_unChkAll stays null, which setView checks.
    if (stocktaking) {
        m_unChkAll = new QPushButton(QStringLiteral("取消盘点之后的全部单据"), this);
        m_unChkAll->setObjectName(QStringLiteral("btn_UnChkAll"));
        buttons->addWidget(m_unChkAll);
    }
    buttons->addWidget(exitButton);
    v->addLayout(buttons);

    // The department kinds get their columns from the row's columns hook, which receives the whole
    // page.
    if (dept)
        m_q->columns(*this, kind);
    // Rules are applied while the batches are still open, so the formatted columns reach the views
    // once.
    applyColumnRules();
    djbColumns.reset();
    linesColumns.reset();

    // The party list stays unmade (it is hidden, and costs a grid) until the party edit
    // is first reached or typed into, or the chooser button is pressed.
    new BeforeFirstUse(m_party, [this] { partyListPanel(); });
    // Clicking the chooser button also makes the panel if needed, then shows it for the party
    // edit.
    connect(m_partySele, &QToolButton::clicked, this, [this] { partyListPanel()->showFor(m_party); });

    connect(find, &QPushButton::clicked, this, &DocQuery::search);
    connect(m_party, &QLineEdit::returnPressed, this, &DocQuery::search);
    connect(m_key, &QLineEdit::returnPressed, this, &DocQuery::search);
    // A changed name no longer stands for the code the chooser took.
    connect(m_party, &QLineEdit::textEdited, this, [this] { m_partyCode.clear(); });
    connect(m_periodButton, &PeriodButton::periodChosen, this, &DocQuery::search);
    connect(m_rDjb, &QRadioButton::clicked, this, [this] { setView(View::Djb); });
    connect(m_rHzb, &QRadioButton::clicked, this, [this] { setView(View::Hzb); });
    connect(m_rMxb, &QRadioButton::clicked, this, [this] { setView(View::Mxb); });
    // Moving to another document loads its lines into the lower grid.
    connect(m_djb, &DataGrid::currentRowChanged, this, &DocQuery::setDjDetailList);
    connect(chakan, &QPushButton::clicked, this, &DocQuery::preview);
    connect(m_prin, &QPushButton::clicked, this, &DocQuery::print);
    connect(exportButton, &QPushButton::clicked, this, &DocQuery::exportList);
    connect(m_unChk, &QPushButton::clicked, this, &DocQuery::unCheck);
    connect(exitButton, &QPushButton::clicked, this, [this] {
        if (exitWindow)
            exitWindow();
    });
    // Right-click on the lists whose rows name a document (the menu is made at the first).
    addDocumentMenu(m_djb);

    // Built while the page is on screen: what it shows appears with it at once, as it
    // would had it been built with the page.
    if (isVisible())
        for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!w->isWindow() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
                w->show();
    // Emitted before the stored requests are replayed, so receivers act on the page as built.
    emit built();
    // What the window asked of the page before it existed.
    if (m_laterPeriod) {
        setPeriod(m_laterPeriod->first, m_laterPeriod->second);
        m_laterPeriod.reset();
    }
    if (m_laterView) {
        const View v = *m_laterView;
        m_laterView.reset();
        setView(v);
    }
}

PartyListPanel *DocQuery::partyListPanel()
{
    // The page is built first because the panel attaches to m_party.
    build();
    if (m_partyPanel)
        return m_partyPanel;
    // The party chooser keeps its code to itself: the entry page's party code stays the
    // entry page's.
    PartyListConfig chooser =
        m_kind.party == Party::Supplier ? partylist::supplierChooser() : partylist::customerChooser();
    chooser.chosenSn = nullptr;
    m_partyPanel = new PartyListPanel(chooser, this);
    m_partyPanel->attach(m_party);
    // A choice stores the code, which partyFilter passes as an exact match, and searches at once.
    connect(m_partyPanel, &PartyListPanel::chosen, this, [this](QLineEdit *, const QString &sn, const QString &) {
        m_partyCode = sn;
        search();
    });
    return m_partyPanel;
}

void DocQuery::buildView(View v)
{
    build();
    // The 单据表 grids come with build; the other two views are built once, told apart by their grid
    // pointers.
    if (v == View::Djb || (v == View::Hzb && m_hzb) || (v == View::Mxb && m_mxb))
        return;
    const DocWindowKind &kind = m_kind;
    const bool stocktaking = kind.party == Party::None;
    const QString partyCaption = kind.party == Party::Supplier ? QStringLiteral("供货商名称") : QStringLiteral("客户名称");
    QWidget *holder = v == View::Hzb ? m_hzbView : m_mxbView;
    QList<DataGrid *> grids;
    // Each grid's columns reach its view in one go, at the end.
    std::optional<DataGrid::ColumnBatch> columns, lineColumns;
    if (v == View::Hzb) {
        m_hzbView->layout()->addWidget(masterDetail(m_hzbView, m_hzb, m_hzbLines, kind.pages.hzbDetailCaption, m_gname));
        columns.emplace(m_hzb);
        lineColumns.emplace(m_hzbLines);
        m_gname->setObjectName(QStringLiteral("gname"));
        m_hzb->setDataSet(m_hzbQ);
        // The count goes into the next column beside the first one.
        m_hzb->setCountPlace(DataGrid::CountPlace::NextColumn);
        if (!kind.pages.hzbCountCaption.isEmpty())
            m_hzb->setCountCaption(kind.pages.hzbCountCaption);
        m_hzb->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
        m_hzb->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 160);
        m_hzb->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
        sumColumn(m_hzb, QStringLiteral("sl"), QStringLiteral("数量"), 80);
        sumColumn(m_hzb, QStringLiteral("zje"), QStringLiteral("总金额"), 90);
        sumColumn(m_hzb, QStringLiteral("g_kc"), QStringLiteral("库存数量"), 80);
        m_hzb->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
        m_hzb->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
        // The maker column is added for every kind but shown only where the kind's page setup says
        // so.
        m_hzb->addColumn(QStringLiteral("g_sccs"), QStringLiteral("生产厂商"), 100).setVisible(kind.pages.hzbMakerShown);
        m_hzb->addColumn(QStringLiteral("g_bz"), QStringLiteral("备注"), 120);
        m_hzbLines->setDataSet(m_hzbLinesQ);
        m_hzbLines->addColumn(QStringLiteral("ghs_name"), partyCaption, 150).summary().setKind(GridSummary::Kind::Count);
        m_hzbLines->addColumn(QStringLiteral("gl_kdrq"), QStringLiteral("开单日期"), 90);
        m_hzbLines->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130);
        m_hzbLines->addColumn(QStringLiteral("gl_dj"), QStringLiteral("单价"), 80);
        sumColumn(m_hzbLines, QStringLiteral("sl"), QStringLiteral("数量"), 80);
        sumColumn(m_hzbLines, QStringLiteral("zje"), QStringLiteral("总金额"), 90);
        m_hzbLines->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
        m_hzbLines->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
        m_hzbLines->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
        m_hzbLines->addColumn(QStringLiteral("gl_checker"), QStringLiteral("审核人"), 70);
        m_hzbLines->addColumn(QStringLiteral("gl_chkrq"), QStringLiteral("审核日期"), 90);
        m_hzbLines->addColumn(QStringLiteral("t_ph"), QStringLiteral("备注"), 120);

        grids = {m_hzb, m_hzbLines};
        // Moving to another goods loads its ledger lines below.
        connect(m_hzb, &DataGrid::currentRowChanged, this, &DocQuery::setGoodsList);
        // The ledger lines name documents, so they get the document menu; the goods totals do not.
        addDocumentMenu(m_hzbLines);
    } else {
        m_mxb = new DataGrid(m_mxbView);
        columns.emplace(m_mxb);
        m_mxbView->layout()->addWidget(m_mxb);
        m_mxb->setDataSet(m_mxbQ);
        m_mxb->setCountPlace(DataGrid::CountPlace::NextColumn);
        if (stocktaking) {
            docframe::stocktaking::lists().addMxbColumns(m_mxb);
        } else {
            m_mxb->addColumn(QStringLiteral("gl_kdrq"), QStringLiteral("开单日期"), 90);
            m_mxb->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130);
            if (m_q->profit)
                m_mxb->addColumn(QStringLiteral("gl_djh2"), QStringLiteral("原始单据号"), 110);
            m_mxb->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
            m_mxb->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 160);
            m_mxb->addColumn(QStringLiteral("gl_dj"), QStringLiteral("单价"), 80);
            sumColumn(m_mxb, QStringLiteral("sl"), QStringLiteral("数量"), 80);
            sumColumn(m_mxb, QStringLiteral("zje"), QStringLiteral("总金额"), 90);
            if (m_q->profit) {
                sumColumn(m_mxb, QStringLiteral("lr"), QStringLiteral("利润"), 80);
                m_mxb->addColumn(QStringLiteral("lrl"), QStringLiteral("利润率"), 70).setDisplayFormat(QStringLiteral("0.00;-0.00"));
            }
            m_mxb->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
            m_mxb->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
            m_mxb->addColumn(QStringLiteral("ghs_name"), partyCaption, 150);
            m_mxb->addColumn(QStringLiteral("gl_checker"), QStringLiteral("审核人"), 70);
            m_mxb->addColumn(QStringLiteral("gl_chkrq"), QStringLiteral("审核日期"), 90);
            m_mxb->addColumn(QStringLiteral("t_ph"), QStringLiteral("备注"), 120);
        }
        grids = {m_mxb};
        addDocumentMenu(m_mxb);
    }
    // Tab walks the views' grids in their order on the page, as when all were built at once.
    QWidget *before = (v == View::Mxb && m_hzbLines ? m_hzbLines : m_djbLines)->view();
    for (DataGrid *g : std::as_const(grids)) {
        QWidget::setTabOrder(before, g->view());
        before = g->view();
    }
    // The department kinds' grids get no rules here; a full applyColumnRules, as enter runs,
    // reaches them.
    if (!pending::byDepartment(kind))
        applyColumnRules(grids);
    columns.reset();
    lineColumns.reset();
    // A holder already on screen needs its new splitter or grid shown, since widgets added to a
    // visible parent start hidden.
    if (holder->isVisible())
        holder->layout()->itemAt(0)->widget()->show();
}

void DocQuery::addDocumentMenu(DataGrid *g)
{
    // Double-click previews the row's document, as the menu's first entry does.
    connect(g, &DataGrid::rowDoubleClicked, this, &DocQuery::preview);
    g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g->view(), &QWidget::customContextMenuRequested, this, [this, g](const QPoint &pos) {
        // One menu serves every document grid and is made on the first right-click.
        if (!m_documentMenu) {
            m_documentMenu = new QMenu(this);
            m_documentMenu->addAction(QStringLiteral("查看单据(&Y)"), this, &DocQuery::preview);
            m_unChkAction = m_documentMenu->addAction(QStringLiteral("取消审核(&Z)"), this, &DocQuery::unCheck);
        }
        // The menu's 取消审核 follows the button's enabled state each time it opens.
        m_unChkAction->setEnabled(m_unChk->isEnabled());
        // pos comes in viewport coordinates, so it is mapped from the viewport, not the view.
        m_documentMenu->exec(g->view()->viewport()->mapToGlobal(pos));
    });
}

void DocQuery::applyColumnRules(const QList<DataGrid *> &only)
{
    bool priceShown = true;
    // A kind without a price right always shows prices; otherwise the session flag for its right
    // decides.
    if (m_kind.priceRight == PriceRight::Cost)
        priceShown = showCostPrice;
    else if (m_kind.priceRight == PriceRight::Sale)
        priceShown = showSalePrice;
    m_priceShown = priceShown;
    const bool colours = !textutil::isOff(SysPara.cs_ys);
    const bool notes = !textutil::isOff(SysPara.cs_possk);
    // A view not built yet gets the rules when it is. A grid that has these rules already
    // is not set up again: that would lay out and measure its header and re-read its rows
    // for nothing each time the page is entered.
    const ColumnRules rules{priceShown, amountDecimals, qtyDecimals, colours, notes};
    QList<DataGrid *> taken;
    // Grids not built yet are null and skipped, as are grids outside only when it is given; a grid
    // is taken when it has no recorded rules or different ones, and the record is updated either
    // way.
    for (DataGrid *g : {m_djb, m_djbLines, m_hzb, m_hzbLines, m_mxb}) {
        if (!g || (!only.isEmpty() && !only.contains(g)))
            continue;
        const auto applied = m_rulesApplied.constFind(g);
        if (applied == m_rulesApplied.constEnd() || !(*applied == rules))
            taken << g;
        m_rulesApplied.insert(g, rules);
    }
    const auto takes = [&taken](DataGrid *g) { return g && taken.contains(g); };
    // Applies the money format to each listed field the grid has, also to sum footers, and shows
    // or hides it; fields a grid lacks are skipped.
    const auto money = [&takes](DataGrid *g, std::initializer_list<const char *> fields, bool shown) {
        if (!takes(g))
            return;
        for (const char *f : fields)
            if (GridColumn *c = g->column(QString::fromLatin1(f))) {
                formats::setMoneyColumnFormat(*c, amountDecimals);
                if (c->summary().kind() == GridSummary::Kind::Sum)
                    formats::setMoneySummaryFormat(c->summary(), amountDecimals);
                c->setVisible(shown);
            }
    };
    // Applies the quantity format to column and footer; these fields are never hidden.
    const auto qty = [&takes](DataGrid *g, std::initializer_list<const char *> fields) {
        if (!takes(g))
            return;
        for (const char *f : fields)
            if (GridColumn *c = g->column(QString::fromLatin1(f))) {
                formats::setQtyColumnFormat(*c, qtyDecimals);
                formats::setQtySummaryFormat(c->summary(), qtyDecimals);
            }
    };
    // Stocktaking formats its grids through its own hooks and returns early; its print needs no
    // price right.
    if (m_kind.party == Party::None) {
        for (DataGrid *g : {m_djb, m_djbLines, m_mxb})
            if (takes(g))
                docframe::stocktaking::lists().applyFormats(g);
        m_prin->setEnabled(true);
        return;
    }
    // The sale kinds hide every amount without the sale-price right; the purchase kinds
    // keep the documents' amounts.
    const bool documentAmounts = m_kind.priceRight == PriceRight::Sale ? priceShown : true;
    money(m_djb, {"yfje", "sfje", "wfje", "yhje"}, documentAmounts);
    money(m_djbLines, {"gl_dj"}, priceShown);
    money(m_djbLines, {"zje"}, documentAmounts);
    money(m_hzb, {"zje"}, priceShown);
    money(m_hzbLines, {"gl_dj", "zje"}, priceShown);
    money(m_mxb, {"gl_dj", "zje", "lr"}, priceShown);
    // m_dept exists only for the department kinds, which carry these extra price and quantity
    // fields.
    if (m_dept) {
        money(m_djb, {"zje"}, priceShown);
        money(m_djbLines, {"sc_dj", "sc_zje", "ly_dj", "ly_zje"}, priceShown);
        money(m_hzbLines, {"sc_dj", "sczje"}, priceShown);
        money(m_mxb, {"gl_dj", "gl_zje"}, priceShown);
        qty(m_djb, {"zsl"});
        qty(m_djbLines, {"sc_sl", "ly_sl"});
        qty(m_hzb, {"zsl"});
        qty(m_hzbLines, {"scsl", "ly_sl"});
        qty(m_mxb, {"gl_sl"});
    }
    qty(m_djbLines, {"sl"});
    qty(m_hzb, {"sl", "g_kc"});
    qty(m_hzbLines, {"sl"});
    qty(m_mxb, {"sl"});
    // Colour and note columns follow the system parameters, and applyColumns pushes the changes to
    // the view once per taken grid.
    for (DataGrid *g : {m_djb, m_djbLines, m_hzb, m_hzbLines, m_mxb}) {
        if (!takes(g))
            continue;
        if (GridColumn *c = g->column(QStringLiteral("color_name")))
            c->setVisible(colours);
        for (const char *f : {"t_ph", "g_bz", "dnote"})
            if (GridColumn *c = g->column(QString::fromLatin1(f)))
                c->setVisible(notes);
        g->applyColumns();
    }
    // Print needs the price right; print also checks m_priceShown.
    m_prin->setEnabled(priceShown);
}

void DocQuery::setPeriod(const QDate &from, const QDate &to)
{
    // Before the page exists the period is stored and build applies it at its end.
    if (!m_built) {
        m_laterPeriod = std::make_pair(from, to);
        return;
    }
    m_date1->setDate(from);
    m_date2->setDate(to);
}

void DocQuery::enter(bool auditAllowed)
{
    build();
    // The unaudit button follows the audit right passed in, and setView copies it to the
    // stocktaking's second button.
    m_unChk->setEnabled(auditAllowed);
    // Run again on each entry; grids whose rules are the same are left alone.
    applyColumnRules();
    m_party->clear();
    m_key->clear();
    m_partyCode.clear();
    // setView searches, so each entry lists afresh with the cleared filters.
    setView(m_q->enterKeepsView ? view() : View::Djb);
}

void DocQuery::setParty(const QString &code, const QString &name)
{
    build();
    m_party->setText(name);
    m_partyCode = code;
}

// False when the panel was never made.
bool DocQuery::windowKey(int key) { return m_partyPanel && m_partyPanel->windowKey(key); }

DocQuery::View DocQuery::view() const
{
    made();
    if (m_rHzb->isChecked())
        return View::Hzb;
    if (m_rMxb->isChecked())
        return View::Mxb;
    return View::Djb;
}

void DocQuery::setView(View v)
{
    if (!m_built) {
        m_laterView = v;
        return;
    }
    // setChecked does not emit clicked, so setting the radio here does not call setView again.
    QRadioButton *r = v == View::Hzb ? m_rHzb : v == View::Mxb ? m_rMxb : m_rDjb;
    r->setChecked(true);
    if (m_unChkAll)
        m_unChkAll->setEnabled(m_unChk->isEnabled());
    buildView(v);
    m_views->setCurrentIndex(static_cast<int>(v));
    // The key edit searches numbers in 单据表 and goods in the other views, and its caption says
    // which.
    m_keyLabel->setText(v == View::Djb ? QStringLiteral("单据编号信息：") : QStringLiteral("商品名称编号："));
    // Every view change searches again.
    search();
}

DataGrid *DocQuery::currentGrid() const
{
    made();
    switch (view()) {
    case View::Hzb: return hzbGrid();
    case View::Mxb: return mxbGrid();
    case View::Djb: break;
    }
    return m_djb;
}

docframe::query::PartyFilter DocQuery::partyFilter() const
{
    // The department kinds filter by the combo's text and code plus the trimmed key; the others by
    // the party text and chooser code, with no key.
    if (m_dept)
        return {m_dept->currentText(), getComboCode(m_dept, m_dept->currentIndex()),
                m_key->text().trimmed()};
    return {m_party->text(), m_partyCode, QString()};
}

void DocQuery::search()
{
    // Builds the chosen view if needed, so an F2 search works before its grids exist.
    buildView(view());
    m_label6->clear();
    if (m_partyPanel)
        m_partyPanel->hide();
    // The 单据表 grid's filter is dropped on each search.
    m_djb->clearFilter();
    const QDate d1 = m_date1->date(), d2 = m_date2->date();
    // Stocktaking has no goods totals: any view but 明细表 searches the document list.
    if (m_kind.party == Party::None) {
        const auto open = [](ListQuery *q, DataGrid *g, const docframe::stocktaking::Sql &s) {
            return openOnFirstRow(q, g, {s.text, s.params});
        };
        if (view() == View::Mxb) {
            open(m_mxbQ, m_mxb, docframe::stocktaking::lists().mxbSql(d1, d2, m_key->text()));
        } else if (!open(m_djbQ, m_djb, docframe::stocktaking::lists().djbSql(d1, d2, m_key->text()))) {
            setDjDetailList();
        }
        return;
    }
    // A list that stood on no row, or on another, has shown its first row's detail as it
    // moved there; the detail is read here only when it did not (no rows: it is cleared).
    switch (view()) {
    case View::Djb:
        if (!openOnFirstRow(m_djbQ, m_djb, docframe::query::djbSql(m_kind, d1, d2, partyFilter())))
            setDjDetailList();
        break;
    case View::Hzb:
        if (!openOnFirstRow(m_hzbQ, m_hzb, docframe::query::hzbSql(m_kind, d1, d2, partyFilter())))
            setGoodsList();
        break;
    case View::Mxb:
        // The 明细表 has no detail, so its result is not needed.
        openOnFirstRow(m_mxbQ, m_mxb, docframe::query::mxbSql(m_kind, d1, d2, partyFilter()));
        break;
    }
}

void DocQuery::setDjDetailList()
{
    build();
    m_label6->clear();
    const int r = m_djb->currentRow();
    // No current row: the lines query is closed, which empties the lower grid.
    if (r < 0) {
        m_djbLinesQ->close();
        return;
    }
    const RowSet &rows = m_djbQ->rows();
    if (m_kind.party == Party::None) {
        const QString number = rows.text(r, QStringLiteral("gl_djh"));
        m_label6->setText(number);
        const docframe::stocktaking::Sql s = docframe::stocktaking::lists().linesSql(number);
        openOnFirstRow(m_djbLinesQ, m_djbLines, {s.text, s.params});
        return;
    }
    const QString number = rows.text(r, m_q->djbNumber);
    // The caption shows the number, the kind's separator and the party name.
    m_label6->setText(number + m_kind.pages.djbDetailSeparator + rows.text(r, partyTable(m_kind).name));
    // A row's documentLines hook wins; otherwise ledger lines, negated for kinds that store their
    // amounts negative.
    openOnFirstRow(m_djbLinesQ, m_djbLines,
                   m_q->documentLines ? m_q->documentLines(number)
                                      : docframe::query::documentLinesSql(number, m_kind.negativeHeaderAmounts));
}

void DocQuery::setGoodsList()
{
    // Made sure the 汇总表 exists, since search may call this when no goods row was current.
    buildView(View::Hzb);
    const int r = m_hzb->currentRow();
    if (r < 0) {
        m_gname->clear();
        m_hzbLinesQ->close();
        return;
    }
    const RowSet &rows = m_hzbQ->rows();
    const QString goods = rows.text(r, QStringLiteral("g_sn"));
    // The hook gets the whole row set and row, so it can read more than the goods code.
    if (m_q->goodsLines) {
        // The department kinds' rows are per goods and department.
        if (pending::byDepartment(m_kind))
            m_gname->setText(rows.text(r, QStringLiteral("de_name")) + QStringLiteral("--") +
                             rows.text(r, QStringLiteral("g_name")));
        else
            m_gname->setText(rows.text(r, QStringLiteral("g_name")));
        openOnFirstRow(m_hzbLinesQ, m_hzbLines,
                       m_q->goodsLines(m_kind, rows, r, m_date1->date(), m_date2->date(), partyFilter()));
        return;
    }
    m_gname->setText(rows.text(r, QStringLiteral("g_name")));
    openOnFirstRow(m_hzbLinesQ, m_hzbLines,
                   docframe::query::goodsLinesSql(m_kind, goods, m_date1->date(), m_date2->date(), partyFilter()));
}

QString DocQuery::currentNumber() const
{
    made();
    // Empty when the grid has no current row.
    const auto numberOf = [](DataGrid *g, ListQuery *q, const char *field) {
        const int r = g->currentRow();
        return r < 0 ? QString() : q->rows().text(r, QString::fromLatin1(field));
    };
    switch (view()) {
    // In 汇总表 the number comes from the ledger lines below, not the goods totals.
    case View::Hzb: return numberOf(hzbLinesGrid(), m_hzbLinesQ, "gl_djh");
    case View::Mxb: return numberOf(mxbGrid(), m_mxbQ, "gl_djh");
    case View::Djb: break;
    }
    if (m_kind.party == Party::None)
        return numberOf(m_djb, m_djbQ, "gl_djh");
    const int r = m_djb->currentRow();
    // Other kinds read the number from the row's djbNumber column.
    return r < 0 ? QString() : m_djbQ->rows().text(r, m_q->djbNumber);
}

void DocQuery::preview()
{
    build();
    const QString number = currentNumber();
    // Only the window's own documents preview (the goods detail also lists other kinds).
    if (number.startsWith(m_kind.prefix) && previewDocument)
        previewDocument(number);
}

void DocQuery::print()
{
    build();
    // Without the price right nothing prints, matching the disabled button.
    if (!m_priceShown)
        return;
    QString file;
    QString setName;
    ListQuery *q = nullptr;
    switch (view()) {
    case View::Djb:
        // The comma operator sets all three in one statement.
        file = m_kind.djbTemplate, setName = m_q->djbSet, q = m_djbQ;
        break;
    case View::Hzb:
        file = m_kind.hzbTemplate, setName = m_q->hzbSet, q = m_hzbQ;
        break;
    case View::Mxb:
        file = m_kind.mxbTemplate, setName = m_q->mxbSet, q = m_mxbQ;
        break;
    }
    // An empty 单据表 prints nothing; the other views print even when empty.
    if (view() == View::Djb && q->rows().rowCount() == 0)
        return;
    report::Report r;
    if (r.load(apppaths::reportDir() + file) != report::Report::Loaded)
        return;
    // Columns hidden in the grid are left out of the report.
    r.leaveOutFields(currentGrid()->hiddenFields());
    if (view() == View::Djb && !m_dept && m_kind.party != Party::None && m_q->djbPrintFiltered) {
        // The documents print as the grid filters them (the department kinds, the
        // stocktaking and the customer returns print the whole list).
        const RowFilter f = m_djb->currentFilter();
        r.setDataSet(setName, q, [f, q](int row) { return f.accepts(q->rows(), row); });
        QString title = m_q->djbTitle;
        if (m_q->titleFromParty) {
            const QString party = m_party->text().trimmed();
            title.prepend(party.isEmpty() ? QStringLiteral("所有客户") : party);
        }
        // Inner quotes are doubled and the title wrapped in quotes: a title A'B is passed as
        // 'A''B'.
        title.replace(QLatin1Char('\''), QStringLiteral("''"));
        r.setVariable(QStringLiteral("bTitle"), QLatin1Char('\'') + title + QLatin1Char('\''));
    } else {
        r.setDataSet(setName, q);
    }
    // Dates go in the same quoted form, for example '2024-01-31' style yyyy-MM-dd text.
    const auto quoted = [](const QDate &d) {
        return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    };
    r.setVariable(QStringLiteral("date1"), quoted(m_date1->date()));
    r.setVariable(QStringLiteral("date2"), quoted(m_date2->date()));
    r.showPreview(this);
}

void DocQuery::exportList()
{
    build();
    gridexport::exportGrid(currentGrid(), this);
}

void DocQuery::unCheck()
{
    build();
    // Unaudit works only on the document list.
    if (view() != View::Djb) {
        msg::showInfo(QStringLiteral("取消审核只能在单据表进行！"), this);
        return;
    }
    // The menu entry can reach here too, so a disabled button returns silently.
    if (!m_unChk->isEnabled())
        return;
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    // unChkResult is cleared first so an "ok" left by an earlier cancel cannot trigger the
    // refresh; only "ok" searches again.
    unChkResult.clear();
    m_kind.cancel(number);
    if (unChkResult == QLatin1String("ok"))
        search();
}

void DocQuery::closeQueries()
{
    // Closes all five page queries, whichever views were built.
    for (ListQuery *q : {m_djbQ, m_djbLinesQ, m_hzbQ, m_hzbLinesQ, m_mxbQ})
        q->close();
}
