/*
 * Builds and runs the pending-documents page of a stock-document window, together with the free
 * helpers that page uses. The docframe::pending functions turn a DocWindowKind into the list and
 * line SQL, the search parameters, the list menu and the two deletes; the stocktaking kind goes
 * through docframe::stocktaking::lists() instead. DocPending lays out a search bar, a document
 * list over a line grid, and a button row. enter() applies the price right and formats and then
 * runs the first search. Moving in the list reloads the lines, and every edit, delete, audit or
 * redate ends by reopening the list, through reselect when the same document should stay selected.
 * Line edits, gifts and audit checks go through hook members. An unset addGoods, modifyGoods or
 * addGift leaves its button doing nothing, an unset lineTotals or auditRefusal is skipped, and
 * without auditOne the plain confirmed audit runs.
 */
#include "docframe/docpending.h"

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/listquery.h"
#include "core/database/transaction.h"
#include "core/posting/audit.h"
#include "core/posting/modidate.h"
#include "core/posting/pendingedit.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "core/text/textutil.h"
#include "docframe/docprint.h"
#include "docframe/partylist.h"
#include "docframe/stocktakinghooks.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/widgets/searchedit.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace docframe;

using docframe::pending::partyTable;
using docframe::pending::PartyTable;

namespace {

// Every search pattern goes through the dialect's contains pattern; the SQL pairs each one with
// escape '\\'.
QString like(const QString &s) { return dialect::containsPattern(s); }

// The line columns of price, quantity and amount share the amount column's prefix
// (jh_zje: jh_dj, jh_sl); empty for the kinds whose lines carry no amount.
QString linePrefix(const DocWindowKind &k)
{
    const QString amount = k.doc->lineAmount;
    // An amount column not ending in zje leaves the prefix empty. Both grids then skip the price,
    // quantity and amount columns and their formats.
    return amount.endsWith(QLatin1String("zje")) ? amount.chopped(3) : QString();
}

// Sale lines may be gifts: their name carries the gift text.
bool giftLines(const DocWindowKind &k) { return k.prefix == QLatin1String("XS"); }

} // namespace

namespace docframe::pending {

// Returns table, code column, name column and short-code column, in that order. The department
// table has no short-code column, and Party::None gives all four fields empty; search() sends that
// kind to the stocktaking SQL instead of listSql.
PartyTable partyTable(const DocWindowKind &k)
{
    if (k.party == Party::Supplier)
        return {QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_sn"), QStringLiteral("ghs_name"), QStringLiteral("ghs_jm")};
    if (k.party == Party::Customer)
        return {QStringLiteral("jxc_khxx"), QStringLiteral("kh_sn"), QStringLiteral("kh_name"), QStringLiteral("kh_jm")};
    if (k.party == Party::Department)
        return {QStringLiteral("jxc_dept"), QStringLiteral("de_sn"), QStringLiteral("de_name"), QString()};
    return {};
}

bool byDepartment(const DocWindowKind &k) { return k.party == Party::Department; }

// ST gets rework captions, LY and LT get issue and return captions, and any other prefix gets the
// production captions. Callers use these only for department kinds, so in practice only SC shows
// the production set.
DepartmentCaptions departmentCaptions(const DocWindowKind &k)
{
    if (k.prefix == QLatin1String("ST"))
        return {QStringLiteral("返工日期"), QStringLiteral("返工部门"), QStringLiteral("返工数量")};
    if (k.prefix == QLatin1String("LY") || k.prefix == QLatin1String("LT")) {
        DepartmentCaptions c{QStringLiteral("开单日期"), QStringLiteral("部门名称"),
                             k.prefix == QLatin1String("LT") ? QStringLiteral("退回数量") : QStringLiteral("领用数量")};
        // Only LY and LT name a document amount column and line captions here; SC and ST leave
        // these fields at the struct's defaults.
        c.amount = QStringLiteral("ly_zje");
        c.amountCaption = QStringLiteral("总金额");
        c.lineQty = QStringLiteral("数量");
        c.lineAmount = QStringLiteral("总金额");
        return c;
    }
    return {QStringLiteral("生产日期"), QStringLiteral("生产部门"), QStringLiteral("生产数量")};
}

QString partyKey(const QString &text)
{
    // The chooser's placeholder texts for all or current suppliers and customers give an empty key
    // instead of being searched as a party name.
    const QString t = text.trimmed();
    if (t == u"全部供货商" || t == u"当前供货商" || t == u"全部客户"
        || t == u"当前客户")
        return QString();
    // Party names and initials are stored through safeText2: the key takes that form, so a
    // name with "-" or brackets is found.
    return textutil::safeText2(t);
}

// Two statement shapes. Department kinds join their department table and take two parameters
// (number, then note). Trading kinds join the supplier or customer table and take five (party
// name, short code, code, then number, note), which is the order listParams returns. Only headers
// whose status column is 0 are listed.
QString listSql(const DocWindowKind &k)
{
    const StockDocKind &d = *k.doc;
    const PartyTable p = partyTable(k);
    // The issue and the return list only headers that have lines; the return shows the
    // quantity returned in base units (zsl).
    const bool issueOrReturn = k.prefix == QLatin1String("LY") || k.prefix == QLatin1String("LT");
    const QString withLines = issueOrReturn
                                  ? QStringLiteral(" and exists (select 1 from %1 l where l.gl_djh=a.gl_djh)").arg(d.lines)
                                  : QString();
    const QString returned = k.prefix == QLatin1String("LT")
                                 ? QStringLiteral(",(select sum(l.ly_zsl) from jxc_bmlysp l where l.gl_djh=a.gl_djh) as zsl")
                                 : QString();
    if (byDepartment(k))
        return QStringLiteral("select a.*,e.%1%11 from %2 a,%3 e where a.%4=e.%5 and a.%6=0 and a.%7=%8%10"
                              " and (a.gl_djh like ? escape '\\' or a.%9 like ? escape '\\') order by a.id")
            .arg(p.name, d.header, p.table, d.party, p.code, d.status, d.flag)
            .arg(d.flagValue)
            .arg(d.note, withLines, returned);
    QString owed;
    // wfje is computed in the statement. With due 100, paid 60 and a discount column holding 10 it
    // is 30; without a discount column it would be 40. Kinds without a due column get no wfje.
    if (!d.due.isEmpty())
        owed = d.yhje.isEmpty() ? QStringLiteral(",a.%1-a.%2 as wfje").arg(d.due, d.paid)
                                : QStringLiteral(",a.%1-a.%2-a.%3 as wfje").arg(d.due, d.paid, d.yhje);
    QString sql = QStringLiteral("select a.*,b.%1%2 from %3 a,%4 b where a.%5=b.%6 and a.%7=0")
                      .arg(p.name, owed, d.header, p.table, d.party, p.code, d.status);
    // The trading list adds the flag test only when the kind has a flag column; the department
    // statement always writes one.
    if (!d.flag.isEmpty())
        sql += QStringLiteral(" and a.%1=%2").arg(d.flag).arg(d.flagValue);
    sql += QStringLiteral(" and (b.%1 like ? escape '\\' or b.%2 like ? escape '\\' or b.%3 like ? escape '\\') and (a.gl_djh like ? escape '\\' or a.%4 like ? escape '\\')"
                          " order by a.id desc")
               .arg(p.name, p.shortCode, p.code, d.note);
    return sql;
}

QVariantList listParams(const QString &partyText, const QString &key)
{
    const QString k1 = like(partyKey(partyText));
    const QString k2 = like(textutil::safeText(key.trimmed()));
    // Three copies of the party pattern for name, short code and code, then two of the
    // number-or-note pattern, matching the placeholders of listSql's trading statement.
    return {k1, k1, k1, k2, k2};
}

QVariantList listParams(const DocWindowKind &k, const QString &partyText, const QString &key)
{
    if (k.prefix == QLatin1String("XT")) {
        // The customer returns look for the note with the customer text, not the number's.
        QVariantList p = listParams(partyText, key);
        // Replaces only the note slot: XT still matches the number against the key, but matches
        // the note against the party text.
        p.last() = p.first();
        return p;
    }
    if (!byDepartment(k))
        return listParams(partyText, key);
    const QString k2 = like(textutil::safeText(key.trimmed()));
    // Department kinds take only the number and note patterns; their statement has no party
    // placeholders.
    return {k2, k2};
}

QString linesSql(const DocWindowKind &k)
{
    // COALESCE keeps the goods name when the line has no gift text, since a null t_zp would
    // otherwise make the whole concatenation null.
    const QString name = giftLines(k) ? QStringLiteral("b.g_name||COALESCE(a.t_zp,'') as g_name")
                                      : QStringLiteral("b.g_name");
    return QStringLiteral("select a.*,%1,b.gg_name,b.color_name,b.g_sccs,b.g_kc,b.g_bz from %2 a,jxc_goods b"
                          " where a.g_sn=b.g_sn and a.gl_djh=? order by a.id")
        .arg(name, k.doc->lines);
}

bool deleteDocument(const DocWindowKind &k, qint64 headerId, const QString &number)
{
    const StockDocKind &d = *k.doc;
    // Runs inside pendingedit::change for the shown document and returns its result unchanged.
    return pendingedit::change({k.prefix, number, headerId}, [&] {
        // The operator is read before the header row goes, because lines are matched by number and
        // operator, not by header id.
        const QString op = db::getSqlValue(QStringLiteral("select a_name from %1 where id=?").arg(d.header), {headerId});
        // The status test means only a pending header row with this id is removed.
        db::runSql(QStringLiteral("delete from %1 where id=? and %2=0").arg(d.header, d.status), {headerId});
        // The operator's lines go unless another header of the operator still holds the
        // number (an audited one, or a second draft).
        if (db::getSqlValue(QStringLiteral("select count(*) from %1 where gl_djh=? and a_name=?").arg(d.header), {number, op})
                .toInt() == 0)
            db::runSql(QStringLiteral("delete from %1 where gl_djh=? and a_name=?").arg(d.lines), {number, op});
    });
}

LineDeleted deleteLine(const DocWindowKind &k, qint64 headerId, qint64 lineId, const QString &number,
                       const std::function<void(const QString &)> &totals)
{
    bool last = false;
    // Like deleteDocument, runs inside pendingedit::change; last is set by the lambda and read
    // only when change succeeds.
    const bool done = pendingedit::change({k.prefix, number, headerId, lineId}, [&] {
        db::runSql(QStringLiteral("delete from %1 where id=?").arg(k.doc->lines), {lineId});
        // Counts every line of the number, from any operator. When none remain, the pending header
        // goes too; otherwise totals, when given, recomputes the header.
        last = db::getSqlValue(QStringLiteral("select count(*) from %1 where gl_djh=?").arg(k.doc->lines), {number}).toInt() == 0;
        if (last)
            db::runSql(QStringLiteral("delete from %1 where id=? and %2=0").arg(k.doc->header, k.doc->status), {headerId});
        else if (totals)
            totals(number);
    });
    // A false result from change gives Refused before last is looked at.
    return !done ? LineDeleted::Refused : last ? LineDeleted::Document : LineDeleted::Line;
}

QList<ListMenuEntry> listMenu(const DocWindowKind &k)
{
    const QString p = k.prefix;
    // Each menu built here has exactly one Audit entry. Delete appears only for PD and the default
    // (CJ, XS), and only the default also offers export and print.
    if (p == QLatin1String("PD"))
        return {{QStringLiteral("查看单据(&X)"), ListAction::View},
                {QStringLiteral("删除单据(&Y)"), ListAction::Delete},
                {QStringLiteral("审核单据(&Z)"), ListAction::Audit}};
    if (p == QLatin1String("CT") || p == QLatin1String("XT") || p == QLatin1String("SC") || p == QLatin1String("ST"))
        return {{QStringLiteral("查看单据(&Y)"), ListAction::View}, {QStringLiteral("审核单据(&Z)"), ListAction::Audit}};
    if (p == QLatin1String("LY") || p == QLatin1String("LT"))
        return {{QStringLiteral("查看单据(&Y)"), ListAction::View}, {QStringLiteral("单据审核(&Z)"), ListAction::Audit}};
    return {{QStringLiteral("单据审核(&W)"), ListAction::Audit},
            {QStringLiteral("查看单据(&X)"), ListAction::View},
            {QStringLiteral("删除单据(&Y)"), ListAction::Delete},
            {QStringLiteral("导出Excel表(&E)"), ListAction::Export},
            {QStringLiteral("打印(&Z)"), ListAction::Print}};
}

QString listDataSet(const DocWindowKind &k)
{
    // CJ's pending report takes the data set name cgjhaaa. Every other kind uses its pending
    // template's name without the extension; for example, cgthdsh.fr3 gives cgthdsh.
    if (k.prefix == QLatin1String("CJ"))
        return QStringLiteral("cgjhaaa");
    return QFileInfo(k.pendingTemplate).completeBaseName();
}

} // namespace docframe::pending

DocPending::DocPending(const DocWindowKind &kind, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_listQ(new ListQuery(QStringLiteral("Q_Shdj"), QStringLiteral("ADOConn"), this)),
      m_linesQ(new ListQuery(QStringLiteral("Q_Shsp"), QStringLiteral("ADOConn"), this))
{
    // Layout from top to bottom: search bar, a vertical splitter with the document list above the
    // party row and line grid, the button row, and an optional note.
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("请输入单据相关信息进行查询："), this));
    m_key = new SearchEdit(this);
    m_key->setObjectName(QStringLiteral("tchkKey"));
    bar->addWidget(m_key);
    const bool supplier = kind.party == Party::Supplier;
    const bool dept = docframe::pending::byDepartment(kind);
    // A stocktaking has no party: its list is searched by number only.
    const bool stocktaking = kind.party == Party::None;
    // The caption comes from the kind's list-page texts, so CT and XT show their own wording.
    auto *partyLabel = new QLabel(kind.pages.pendingPartyLabel, this);
    partyLabel->setObjectName(QStringLiteral("lPartyName"));
    bar->addWidget(partyLabel);
    m_party = new SearchEdit(this);
    m_party->setObjectName(supplier ? QStringLiteral("tGhsName") : QStringLiteral("tKhName"));
    bar->addWidget(m_party);
    m_partySele = new QToolButton(this);
    m_partySele->setObjectName(QStringLiteral("btnSearchGhs"));
    m_partySele->setText(QStringLiteral("…"));
    bar->addWidget(m_partySele);
    // The department lists are searched by number and note only, a stocktaking's by number.
    partyLabel->setVisible(!dept && !stocktaking);
    m_party->setVisible(!dept && !stocktaking);
    m_partySele->setVisible(!dept && !stocktaking);
    auto *find = new QPushButton(QStringLiteral("查询(F2)"), this);
    bar->addWidget(find);
    bar->addStretch();
    v->addLayout(bar);

    auto *split = new QSplitter(Qt::Vertical, this);
    m_list = new DataGrid(split);
    m_list->setDataSet(m_listQ);
    const StockDocKind &d = *kind.doc;
    // The stocktaking's list columns come from its own module; every other kind builds them here.
    if (stocktaking)
        docframe::stocktaking::lists().addListColumns(m_list, false);
    else {
    // The number column counts documents in its footer; the amount columns sum theirs.
    m_list->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130).summary().setKind(GridSummary::Kind::Count);
    const docframe::pending::DepartmentCaptions dc = docframe::pending::departmentCaptions(kind);
    m_list->addColumn(d.date, dept ? dc.date : QStringLiteral("开单日期"), 90);
    if (dept)
        m_list->addColumn(dc.amount, dc.amountCaption, 90).summary().setKind(GridSummary::Kind::Sum);
    // Due, paid and wfje columns appear only for kinds with a due column, just as listSql computes
    // wfje only then.
    if (!d.due.isEmpty()) {
        // The customer return pays out, like the supplier kinds.
        const bool paysOut = supplier || kind.prefix == QLatin1String("XT");
        m_list->addColumn(d.due, paysOut ? QStringLiteral("应付金额") : QStringLiteral("应收金额"), 90)
            .summary()
            .setKind(GridSummary::Kind::Sum);
        m_list->addColumn(d.paid, paysOut ? QStringLiteral("实付金额") : QStringLiteral("实收金额"), 90)
            .summary()
            .setKind(GridSummary::Kind::Sum);
        m_list->addColumn(QStringLiteral("wfje"), QStringLiteral("未付金额"), 90).summary().setKind(GridSummary::Kind::Sum);
    }
    // Reads the name field that listSql joins in; department kinds caption it with their
    // department caption.
    m_list->addColumn(partyTable(kind).name, dept ? dc.department : kind.pages.pendingPartyColumn, 150);
    m_list->addColumn(QStringLiteral("a_name"), QStringLiteral("操作员"), 70);
    m_list->addColumn(d.note, QStringLiteral("备注"), 160);
    // The hidden id column carries the header id that selectedHeaderId reads.
    m_list->addColumn(QStringLiteral("id"), QStringLiteral("id")).setVisible(false);
    m_list->applyColumns();
    }

    auto *lower = new QWidget(split);
    auto *lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    auto *partyRow = new QHBoxLayout;
    // The lower label names the party type: the department caption with a colon, or supplier or
    // customer.
    partyRow->addWidget(new QLabel(dept       ? docframe::pending::departmentCaptions(kind).department + QStringLiteral("：")
                                   : supplier ? QStringLiteral("供货商：")
                                              : QStringLiteral("客户："),
                                   lower));
    m_partyName = new QLabel(lower);
    m_partyName->setObjectName(QStringLiteral("ghsname"));
    partyRow->addWidget(m_partyName);
    partyRow->addStretch();
    // The stocktaking hides every widget in the party row, label and name alike; the row itself
    // stays in the layout.
    if (stocktaking) {
        for (int i = 0; i < partyRow->count(); ++i)
            if (QWidget *w = partyRow->itemAt(i)->widget())
                w->hide();
    }
    lv->addLayout(partyRow);
    m_lineGrid = new DataGrid(lower);
    m_lineGrid->setDataSet(m_linesQ);
    if (stocktaking)
        docframe::stocktaking::lists().addLineColumns(m_lineGrid);
    else {
    const QString p = linePrefix(kind);
    m_lineGrid->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130).summary().setKind(GridSummary::Kind::Count);
    m_lineGrid->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    m_lineGrid->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 160);
    // pendingUnitFirst (CT) moves 单位 ahead of 规格型号 and 颜色; exactly one of the two adds runs.
    if (kind.pages.pendingUnitFirst)
        m_lineGrid->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    m_lineGrid->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    m_lineGrid->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    if (!kind.pages.pendingUnitFirst)
        m_lineGrid->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    // Price, quantity and amount columns exist only when the kind's line amount gives a prefix;
    // department kinds caption quantity and amount with their own words.
    if (!p.isEmpty()) {
        m_lineGrid->addColumn(p + QStringLiteral("dj"), QStringLiteral("单价"), 80);
        const docframe::pending::DepartmentCaptions lc = docframe::pending::departmentCaptions(kind);
        m_lineGrid->addColumn(p + QStringLiteral("sl"), dept ? lc.lineQty : QStringLiteral("数量"), 80)
            .summary()
            .setKind(GridSummary::Kind::Sum);
        m_lineGrid->addColumn(p + QStringLiteral("zje"), dept ? lc.lineAmount : QStringLiteral("总金额"), 90)
            .summary()
            .setKind(GridSummary::Kind::Sum);
    }
    m_lineGrid->addColumn(QStringLiteral("t_ph"), QStringLiteral("备注"), 120);
    // The hidden line id is what deleteGoods and modifyGoodsClick pass on.
    m_lineGrid->addColumn(QStringLiteral("id"), QStringLiteral("id")).setVisible(false);
    m_lineGrid->applyColumns();
    }
    lv->addWidget(m_lineGrid);
    v->addWidget(split, 1);

    auto *buttons = new QHBoxLayout;
    m_chaKan = new QPushButton(QStringLiteral("查看单据"), this);
    auto *btnDeleDoc = new QPushButton(QStringLiteral("删除单据"), this);
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_prin = new QPushButton(QStringLiteral("打印"), this);
    m_check = new QPushButton(QStringLiteral("审核数据"), this);
    m_export = new QPushButton(QStringLiteral("导出"), this);
    const bool tradingRedate = kind.prefix == QLatin1String("CJ") || kind.prefix == QLatin1String("XS");
    // CJ and XS caption the date button 修改 and the others 更改日期; both run redate.
    m_date = new QPushButton(tradingRedate ? QStringLiteral("修改") : QStringLiteral("更改日期"), this);
    m_date->setObjectName(QStringLiteral("btn_Date"));
    m_add = new QPushButton(QStringLiteral("新增商品"), this);
    m_modi = new QPushButton(QStringLiteral("修改商品"), this);
    m_dele = new QPushButton(QStringLiteral("删除商品"), this);
    m_gift = new QPushButton(QStringLiteral("添加赠品"), this);
    m_gift->setObjectName(QStringLiteral("btnZpAdd"));
    // Only XS shows the gift button.
    m_gift->setVisible(giftLines(kind));
    for (QPushButton *b : {m_chaKan, btnDeleDoc, m_exit, m_prin, m_check, m_export, m_date, m_add, m_modi, m_dele, m_gift})
        buttons->addWidget(b);
    buttons->addStretch();
    if (stocktaking) {
        // Only the stocktaking shows its module's notice beside the buttons.
        auto *notice = new QLabel(docframe::stocktaking::lists().pendingNotice(), this);
        notice->setObjectName(QStringLiteral("lNotice"));
        notice->setStyleSheet(QStringLiteral("color: #0000c0;"));
        buttons->addWidget(notice);
    }
    v->addLayout(buttons);
    QString noteText;
    // Only XS, CJ and CT get an explanatory note under the buttons.
    if (kind.prefix == QLatin1String("XS"))
        noteText = QStringLiteral("说明：“待审核”的销售单不会使库存减少，不影响帐务，且允许修改。"
                                  "“已审核”的单据会影响帐务，且不允许修改。");
    else if (kind.prefix == QLatin1String("CJ") || kind.prefix == QLatin1String("CT"))
        noteText = QStringLiteral("说明：“待审核”的采购单只有变成“已审核”状态后，才能使库存量、账务等信息发生变化。"
                                  "“已审核”状态的单据不允许再修改，“待审核”的允许修改。");
    if (!noteText.isEmpty()) {
        auto *note = new QLabel(noteText, this);
        note->setObjectName(QStringLiteral("lNote"));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: #0000ff"));
        v->addWidget(note);
    }

    // The party chooser narrows the list by the party's name; the entry page's party code
    // stays the entry page's.
    if (kind.party == Party::Supplier || kind.party == Party::Customer) {
        PartyListConfig chooser = supplier ? partylist::supplierChooser() : partylist::customerChooser();
        chooser.chosenSn = nullptr;
        m_partyPanel = new PartyListPanel(chooser, this);
        m_partyPanel->attach(m_party);
        connect(m_partySele, &QToolButton::clicked, this, [this] { m_partyPanel->showFor(m_party); });
        // Choosing a party runs search at once, just as Enter in either edit or the find button
        // does.
        connect(m_partyPanel, &PartyListPanel::chosen, this, &DocPending::search);
    } else {
        // Department and stocktaking kinds get no chooser; windowKey and enter test m_partyPanel
        // for null.
        m_partyPanel = nullptr;
        m_partySele->hide();
    }

    connect(find, &QPushButton::clicked, this, &DocPending::search);
    connect(m_key, &QLineEdit::returnPressed, this, &DocPending::search);
    connect(m_party, &QLineEdit::returnPressed, this, &DocPending::search);
    // Each move in the list reloads the lines through setLinesList.
    connect(m_list, &DataGrid::currentRowChanged, this, &DocPending::setLinesList);
    connect(btnDeleDoc, &QPushButton::clicked, this, &DocPending::deleteDocument);
    connect(m_chaKan, &QPushButton::clicked, this, &DocPending::viewDocument);
    connect(m_list, &DataGrid::rowDoubleClicked, this, &DocPending::viewDocument);
    connect(m_prin, &QPushButton::clicked, this, &DocPending::printList);
    connect(m_export, &QPushButton::clicked, this, &DocPending::exportList);
    connect(m_exit, &QPushButton::clicked, this, &DocPending::exitWindow);
    connect(m_check, &QPushButton::clicked, this, &DocPending::auditAll);
    connect(m_date, &QPushButton::clicked, this, &DocPending::redate);
    connect(m_add, &QPushButton::clicked, this, &DocPending::addGoodsClick);
    connect(m_modi, &QPushButton::clicked, this, &DocPending::modifyGoodsClick);
    connect(m_dele, &QPushButton::clicked, this, &DocPending::deleteGoods);
    connect(m_gift, &QPushButton::clicked, this, &DocPending::addGiftClick);
    connect(m_lineGrid, &DataGrid::rowDoubleClicked, this, &DocPending::modifyGoodsClick);

    m_listMenu = new QMenu(this);
    m_listMenu->setObjectName(QStringLiteral("listMenu"));
    using docframe::pending::ListAction;
    // Every result of listMenu has one Audit entry, so m_auditOneAction is always set before
    // enter() uses it.
    for (const docframe::pending::ListMenuEntry &e : docframe::pending::listMenu(kind)) {
        switch (e.action) {
        case ListAction::Audit: m_auditOneAction = m_listMenu->addAction(e.text, this, &DocPending::auditSelected); break;
        case ListAction::View: m_listMenu->addAction(e.text, this, &DocPending::viewDocument); break;
        case ListAction::Delete: m_listMenu->addAction(e.text, this, &DocPending::deleteDocument); break;
        case ListAction::Export: m_listMenu->addAction(e.text, this, &DocPending::exportList); break;
        case ListAction::Print: m_listMenu->addAction(e.text, this, &DocPending::printList); break;
        }
    }
    QMenu *menu = m_listMenu;
    m_list->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list->view(), &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &pos) {
        // The menu opens only while the list has rows.
        if (m_listQ->rows().rowCount() > 0)
            menu->exec(m_list->view()->viewport()->mapToGlobal(pos));
    });

    // The line grid's menu follows "新增商品".
    auto *linesMenu = new QMenu(this);
    linesMenu->addAction(QStringLiteral("增加商品(&X)"), this, &DocPending::addGoodsClick);
    linesMenu->addAction(QStringLiteral("修改商品(&Y)"), this, &DocPending::modifyGoodsClick);
    linesMenu->addAction(QStringLiteral("删除商品(&Z)"), this, &DocPending::deleteGoods);
    m_lineGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lineGrid->view(), &QWidget::customContextMenuRequested, this, [this, linesMenu](const QPoint &pos) {
        // The line menu's actions take m_add's enabled state, which setLinesList sets only when a
        // document is selected.
        for (QAction *a : linesMenu->actions())
            a->setEnabled(m_add->isEnabled());
        linesMenu->exec(m_lineGrid->view()->viewport()->mapToGlobal(pos));
    });
}

QString DocPending::selectedNumber() const
{
    const int r = m_list->currentRow();
    // An empty string means no current row; the other actions test this before doing anything.
    return r < 0 ? QString() : m_listQ->rows().text(r, QStringLiteral("gl_djh"));
}

qint64 DocPending::selectedHeaderId() const
{
    const int r = m_list->currentRow();
    // -1 when no row is current.
    return r < 0 ? -1 : m_listQ->rows().text(r, QStringLiteral("id")).toLongLong();
}

void DocPending::enter(bool auditAllowed)
{
    // The lines' prices and amounts follow the price right, colour and note the parameters.
    const bool priceShown = docframe::pricesShown(m_kind);
    for (int i = 0; i < m_lineGrid->columnCount(); ++i) {
        GridColumn &c = m_lineGrid->columnAt(i);
        // Any line column whose field ends in dj or zje follows the price right, whatever its
        // prefix.
        if (c.field().endsWith(QLatin1String("dj")) || c.field().endsWith(QLatin1String("zje")))
            c.setVisible(priceShown);
    }
    // Amounts and quantities in the session's formats.
    const StockDocKind &kd = *m_kind.doc;
    const QString p = linePrefix(m_kind);
    // Sets the money format with the session's amount decimals and, for Sum columns, the footer
    // format too; a field the grid lacks is skipped.
    const auto money = [](DataGrid *g, const QString &f) {
        if (GridColumn *c = g->column(f)) {
            formats::setMoneyColumnFormat(*c, amountDecimals);
            if (c->summary().kind() == GridSummary::Kind::Sum)
                formats::setMoneySummaryFormat(c->summary(), amountDecimals);
        }
    };
    if (!kd.due.isEmpty())
        for (const QString &f : {kd.due, kd.paid, QStringLiteral("wfje")})
            money(m_list, f);
    // The department kinds' amount column (生产成本, 总金额) reads like every other amount.
    if (docframe::pending::byDepartment(m_kind))
        money(m_list, docframe::pending::departmentCaptions(m_kind).amount);
    if (!p.isEmpty()) {
        money(m_lineGrid, p + QStringLiteral("dj"));
        money(m_lineGrid, p + QStringLiteral("zje"));
        if (GridColumn *c = m_lineGrid->column(p + QStringLiteral("sl"))) {
            formats::setQtyColumnFormat(*c, qtyDecimals);
            formats::setQtySummaryFormat(c->summary(), qtyDecimals);
        }
    }
    m_list->applyColumns();
    // The sale kinds hide the documents' amounts too.
    if (m_kind.priceRight == PriceRight::Sale) {
        for (const QString &f : {kd.due, kd.paid, QStringLiteral("wfje")})
            if (GridColumn *c = m_list->column(f))
                c->setVisible(priceShown);
        m_list->applyColumns();
        m_prin->setEnabled(priceShown);
    }
    if (m_kind.party == Party::None) {
        // The stocktaking's lines show their quantities and gain or loss; colour stays hidden.
        docframe::stocktaking::lists().applyFormats(m_list);
        docframe::stocktaking::lists().applyFormats(m_lineGrid);
    } else {
    // Colour and note columns follow the cs_ys and cs_possk parameters, read again on every enter.
    m_lineGrid->column(QStringLiteral("color_name"))->setVisible(!textutil::isOff(SysPara.cs_ys));
    m_lineGrid->column(QStringLiteral("t_ph"))->setVisible(!textutil::isOff(SysPara.cs_possk));
    m_lineGrid->applyColumns();
    }
    m_key->clear();
    // Both search edits are cleared, so each entry starts with an unfiltered list.
    m_party->clear();
    if (m_partyPanel)
        m_partyPanel->hide();
    // auditAllowed enables both audit-all and the list menu's single audit.
    m_check->setEnabled(auditAllowed);
    m_auditOneAction->setEnabled(auditAllowed);
    search();
}

void DocPending::search()
{
    // The stocktaking is searched by number through its own SQL; every other kind uses listSql
    // with listParams.
    if (m_kind.party == Party::None) {
        const docframe::stocktaking::Sql s = docframe::stocktaking::lists().pendingListSql(m_key->text());
        m_listQ->open(s.text, s.params);
    } else {
        m_listQ->open(docframe::pending::listSql(m_kind), docframe::pending::listParams(m_kind, m_party->text(), m_key->text()));
    }
    // Moving onto the first row shows its lines (the grid's row change); they are read
    // here only when the list did not move (no rows: the lines are cleared).
    if (m_listQ->rows().rowCount() == 0 || !m_list->setCurrentRow(0))
        setLinesList();
}

void DocPending::setLinesList()
{
    const QString number = selectedNumber();
    // With no selection, the line query is closed and the party name is cleared.
    if (number.isEmpty()) {
        m_linesQ->close();
        m_partyName->clear();
    } else {
        const int r = m_list->currentRow();
        if (m_kind.party == Party::None) {
            const docframe::stocktaking::Sql s = docframe::stocktaking::lists().linesSql(number);
            m_linesQ->open(s.text, s.params);
        } else {
            // The party name comes from the current list row, from the name field listSql joined
            // in.
            m_partyName->setText(m_listQ->rows().text(r, partyTable(m_kind).name));
            m_linesQ->open(docframe::pending::linesSql(m_kind), {number});
        }
        if (m_linesQ->rows().rowCount() > 0)
            m_lineGrid->setCurrentRow(0);
    }
    // Adding lines or gifts and redating need a selected document; modifying and deleting need at
    // least one line.
    const bool lines = m_linesQ->rows().rowCount() > 0;
    m_add->setEnabled(!number.isEmpty());
    m_gift->setEnabled(!number.isEmpty());
    m_date->setEnabled(!number.isEmpty());
    m_modi->setEnabled(lines);
    m_dele->setEnabled(lines);
}

void DocPending::reselect(const QString &number)
{
    // Reopens the list with its current statement, then looks for the document by number. If it
    // has gone, the first row is taken; an empty list leaves found at -1 and no row is set.
    m_listQ->reopen();
    const RowSet &rows = m_listQ->rows();
    int found = rows.rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(r, QStringLiteral("gl_djh")) == number) {
            found = r;
            break;
        }
    if (found >= 0)
        m_list->setCurrentRow(found);
    // Called directly because the grid signals only a row move, and after the reopen the row may
    // not have moved.
    setLinesList();
}

void DocPending::deleteDocument()
{
    const QString number = selectedNumber();
    if (!number.isEmpty() && msg::askYesNo(QStringLiteral("您确定要删除“待审核”单据吗！"), this))
        docframe::pending::deleteDocument(m_kind, selectedHeaderId(), number);
    // search runs in every case, also after a declined question or with nothing selected.
    search();
}

void DocPending::deleteGoods()
{
    const int r = m_lineGrid->currentRow();
    const QString number = selectedNumber();
    if (r < 0 || number.isEmpty())
        return;
    if (!msg::askYesNo(QStringLiteral("您确定要删除当前选中的商品吗！"), this))
        return;
    // The line id comes from the hidden id column of the line grid's current row.
    const qint64 id = m_linesQ->rows().text(r, QStringLiteral("id")).toLongLong();
    switch (docframe::pending::deleteLine(m_kind, selectedHeaderId(), id, number, lineTotals)) {
    // When the last line took its header with it, or the change was refused, the list is searched
    // again because the document may be gone. A plain line deletion keeps the document selected
    // through reselect.
    case docframe::pending::LineDeleted::Document:
    case docframe::pending::LineDeleted::Refused:
        search();
        return;
    case docframe::pending::LineDeleted::Line:
        break;
    }
    reselect(number);
}

pendingedit::Shown DocPending::shown(qint64 lineId) const
{
    // Bundles what pendingedit checks: the kind's prefix, the selected number and header id, the
    // line id, and the lineTotals hook.
    return {m_kind.prefix, selectedNumber(), selectedHeaderId(), lineId, lineTotals};
}

void DocPending::addGoodsClick()
{
    const QString number = selectedNumber();
    if (number.isEmpty() || !addGoods)
        return;
    {
        // The picker's copy checks the document the page shows.
        const pendingedit::ShownDocument scope(shown());
        addGoods(number);
    }
    // Totals and the reload run after the scope object is destroyed, outside the shown-document
    // check.
    if (lineTotals)
        lineTotals(number);
    reselect(number);
}

void DocPending::modifyGoodsClick()
{
    const int r = m_lineGrid->currentRow();
    const QString number = selectedNumber();
    if (r < 0 || number.isEmpty() || !modifyGoods)
        return;
    // The line being edited is identified by its id, not by its grid position.
    const qint64 lineId = m_linesQ->rows().text(r, QStringLiteral("id")).toLongLong();
    {
        const pendingedit::ShownDocument scope(shown(lineId));
        modifyGoods(number, lineId);
    }
    if (lineTotals)
        lineTotals(number);
    reselect(number);
}

void DocPending::addGiftClick()
{
    const QString number = selectedNumber();
    if (number.isEmpty() || !addGift)
        return;
    // Gifts carry no amount: the header stays as it is.
    {
        pendingedit::Shown gift = shown();
        // With no totals hook on this copy, and no lineTotals call after the gift, the header
        // amounts stay untouched.
        gift.totals = nullptr;
        const pendingedit::ShownDocument scope(gift);
        addGift(number);
    }
    reselect(number);
}

// Keys reach the party chooser only where one exists; otherwise the key is reported as not
// handled.
bool DocPending::windowKey(int key) { return m_partyPanel && m_partyPanel->windowKey(key); }

void DocPending::closeQueries()
{
    // Both queries are closed; the next search and setLinesList open them again.
    m_listQ->close();
    m_linesQ->close();
}

void DocPending::auditAll()
{
    if (m_listQ->rows().rowCount() == 0)
        return;
    if (!msg::askYesNo(QStringLiteral("您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）"), this))
        return;
    // Numbers and ids are copied before any audit, so the walk uses the list as it was shown, and
    // search runs only once the walk is done.
    QList<std::pair<QString, qint64>> listed;
    const RowSet &rows = m_listQ->rows();
    for (int r = 0; r < rows.rowCount(); ++r)
        listed.append({rows.text(r, QStringLiteral("gl_djh")), rows.text(r, QStringLiteral("id")).toLongLong()});
    // The audit meets the stocktaking barrier itself and shows its text; the walk goes on.
    // Each listed header is audited as itself, also where drafts share a number. A
    // document the window's own check refuses is left pending, its text kept for one
    // message after the walk.
    QString refused;
    for (const auto &[number, id] : listed) {
        const QString text = auditRefusal ? auditRefusal(number) : QString();
        if (!text.isEmpty()) {
            // Refusal texts are joined as returned, with nothing added between them.
            refused += text;
            continue;
        }
        AuditValues v;
        v.headerId = id;
        auditDocument(m_kind.prefix, number, v);
    }
    search();
    if (!refused.isEmpty())
        msg::showInfo(refused, this);
}

void DocPending::auditSelected()
{
    const QString number = selectedNumber();
    if (number.isEmpty())
        return;
    // An auditOne hook takes over completely: no question, no refusal check and no plain audit run
    // here.
    if (auditOne) {
        auditOne(number, selectedHeaderId());
    } else if (msg::askYesNo(QStringLiteral("您确定要审核当前选中的单据吗！"), this)) {
        if (const QString text = auditRefusal ? auditRefusal(number) : QString(); !text.isEmpty()) {
            msg::showInfo(text, this);
            search();
            return;
        }
        AuditValues v;
        v.headerId = selectedHeaderId();
        auditDocument(m_kind.prefix, number, v);
    }
    // The list is searched again after either path, so an audited document drops out of the
    // pending list.
    search();
}

void DocPending::redate()
{
    const QString number = selectedNumber();
    if (number.isEmpty())
        return;
    const int r = m_list->currentRow();
    // The stocktaking has no party name to pass, so an empty one goes to modiDocDate.
    const QString party = m_kind.party == Party::None ? QString() : m_listQ->rows().text(r, partyTable(m_kind).name);
    const QString moved = modiDocDate(this, number, m_listQ->rows().text(r, m_kind.doc->date), party, selectedHeaderId());
    // A non-empty result from modiDocDate is the number to select; an empty one keeps the old
    // number.
    reselect(moved.isEmpty() ? number : moved);
}

void DocPending::viewDocument()
{
    // Previews the selected document through the print module, naming the kind by its prefix.
    docframe::docprint::previewDocument(selectedNumber(), {m_kind.prefix}, this);
}

void DocPending::printList()
{
    if (m_listQ->rows().rowCount() == 0)
        return;
    report::Report r;
    // A template that fails to load ends the print without a message.
    if (r.load(apppaths::reportDir() + m_kind.pendingTemplate) != report::Report::Loaded)
        return;
    // Fields hidden in the grid, such as amounts under the price right, are left out of the
    // report.
    r.leaveOutFields(m_list->hiddenFields());
    // The data set name must match the one the template expects; listDataSet supplies it per kind.
    r.setDataSet(docframe::pending::listDataSet(m_kind), m_listQ);
    r.showPreview(this);
}

void DocPending::exportList() { gridexport::exportGrid(m_list, this); }

void DocPending::exitWindow()
{
    // Closes the top-level window only when the page sits inside another widget; a page shown on
    // its own is not closed here.
    if (QWidget *w = window(); w && w != this)
        w->close();
}
