/*
 * Lists the pending documents (status 0) of one document kind, shows the lines of the current one
 * beneath, and runs the actions on them. The trading::pending functions build the SQL from the
 * StockDocKind column names of the DocWindowKind and do the deletes inside transactions.
 * DocPending owns two ListQuery sets: the header list, and the lines of the list's current row.
 * search reopens the list and selects its first row, setLinesList makes the lines and the goods
 * buttons follow the current row, and reselect reopens the list and returns to a given number
 * after a change. Adding, modifying and auditing are handed to the addGoods, modifyGoods,
 * lineTotals and auditOne callbacks, and each one is skipped when it is unset.
 */
#include "trading/docpending.h"

#include "core/apppaths.h"
#include "core/audit.h"
#include "core/db.h"
#include "core/listquery.h"
#include "core/modidate.h"
#include "core/textutil.h"
#include "core/session.h"
#include "core/transaction.h"
#include "platform/datagrid.h"
#include "platform/messages.h"
#include "platform/gridexport.h"
#include "platform/report.h"
#include "platform/searchedit.h"
#include "trading/docprint.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

using namespace trading;

using trading::pending::partyTable;
using trading::pending::PartyTable;

namespace {

// Wraps the text in SQL LIKE wildcards, so an empty key becomes "%%" and matches every non-null
// value.
QString like(const QString &s) { return QLatin1Char('%') + s + QLatin1Char('%'); }

} // namespace

namespace trading::pending {

// Maps the party of the kind to its master table and to that table's code, name and short-code
// columns; a kind with any other party gets an empty PartyTable.
PartyTable partyTable(const DocWindowKind &k)
{
    if (k.party == Party::Supplier)
        return {QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_sn"), QStringLiteral("ghs_name"), QStringLiteral("ghs_jm")};
    if (k.party == Party::Customer)
        return {QStringLiteral("jxc_khxx"), QStringLiteral("kh_sn"), QStringLiteral("kh_name"), QStringLiteral("kh_jm")};
    return {};
}

// The four placeholder texts for all or current suppliers and customers mean no party filter, so
// they become an empty key, which like() widens to match everything.
QString partyKey(const QString &text)
{
    const QString t = text.trimmed();
    if (t == u"全部供货商" || t == u"当前供货商" || t == u"全部客户"
        || t == u"当前客户")
        return QString();
    return textutil::safeText(t);
}

// Joins the headers to their party on the party code, keeps status 0 and, when the kind names a
// flag column, its fixed value. With a due column it adds wfje: due minus paid, and also minus
// yhje when the kind has that column; for example, due 100, paid 30 and yhje 5 give a wfje of 65.
// The five ? placeholders are filled in listParams' order: party name, short code and code, then
// number and note.
QString listSql(const DocWindowKind &k)
{
    const StockDocKind &d = *k.doc;
    const PartyTable p = partyTable(k);
    QString owed;
    if (!d.due.isEmpty())
        owed = d.yhje.isEmpty() ? QStringLiteral(",a.%1-a.%2 as wfje").arg(d.due, d.paid)
                                : QStringLiteral(",a.%1-a.%2-a.%3 as wfje").arg(d.due, d.paid, d.yhje);
    QString sql = QStringLiteral("select a.*,b.%1%2 from %3 a,%4 b where a.%5=b.%6 and a.%7=0")
                      .arg(p.name, owed, d.header, p.table, d.party, p.code, d.status);
    if (!d.flag.isEmpty())
        sql += QStringLiteral(" and a.%1=%2").arg(d.flag).arg(d.flagValue);
    sql += QStringLiteral(" and (b.%1 like ? or b.%2 like ? or b.%3 like ?) and (a.gl_djh like ? or a.%4 like ?)"
                          " order by a.id desc")
               .arg(p.name, p.shortCode, p.code, d.note);
    return sql;
}

// The party key fills the three party placeholders and the document key fills the number and note
// ones, in the order that listSql expects.
QVariantList listParams(const QString &partyText, const QString &key)
{
    const QString k1 = like(partyKey(partyText));
    const QString k2 = like(textutil::safeText(key.trimmed()));
    return {k1, k1, k1, k2, k2};
}

// Each line comes with the goods' name, spec, colour, maker, stock and note from jxc_goods, in
// insertion order by id.
QString linesSql(const DocWindowKind &k)
{
    return QStringLiteral("select a.*,b.g_name,b.gg_name,b.color_name,b.g_sccs,b.g_kc,b.g_bz from %1 a,jxc_goods b"
                          " where a.g_sn=b.g_sn and a.gl_djh=? order by a.id")
        .arg(k.doc->lines);
}

void deleteDocument(const DocWindowKind &k, const QString &number)
{
    Transaction t;
    // Only a pending header goes; its lines go with it when no audited header holds them.
    db::runSql(QStringLiteral("delete from %1 where gl_djh=? and %2=0").arg(k.doc->header, k.doc->status), {number});
    if (db::getSqlValue(QStringLiteral("select count(*) from %1 where gl_djh=?").arg(k.doc->header), {number}).toInt() == 0)
        db::runSql(QStringLiteral("delete from %1 where gl_djh=?").arg(k.doc->lines), {number});
    t.commit();
}

// Deletes one line. When it was the last line of the number, the pending header is deleted too, in
// the same transaction. The return tells the caller whether the document is gone, so the caller
// can search the whole list again instead of reselecting.
bool deleteLine(const DocWindowKind &k, qint64 lineId, const QString &number)
{
    Transaction t;
    db::runSql(QStringLiteral("delete from %1 where id=?").arg(k.doc->lines), {lineId});
    const bool last =
        db::getSqlValue(QStringLiteral("select count(*) from %1 where gl_djh=?").arg(k.doc->lines), {number}).toInt() == 0;
    if (last)
        db::runSql(QStringLiteral("delete from %1 where gl_djh=? and %2=0").arg(k.doc->header, k.doc->status), {number});
    t.commit();
    return last;
}

// The data-set name the pending report expects: a fixed name for CJ, otherwise the template's file
// name without its directory or extensions.
QString listDataSet(const DocWindowKind &k)
{
    if (k.prefix == QLatin1String("CJ"))
        return QStringLiteral("cgjhaaa");
    return QFileInfo(k.pendingTemplate).completeBaseName();
}

} // namespace trading::pending

// Builds the search bar, a vertical splitter with the header grid above and the party label and
// line grid below, and the button row. The amount columns are added only when the kind has a due
// column, and the context menu opens only while the list has rows.
DocPending::DocPending(const DocWindowKind &kind, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_listQ(new ListQuery(QStringLiteral("Q_Shdj"), QStringLiteral("ADOConn"), this)),
      m_linesQ(new ListQuery(QStringLiteral("Q_Shsp"), QStringLiteral("ADOConn"), this))
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("请输入单据相关信息进行查询："), this));
    m_key = new SearchEdit(this);
    m_key->setObjectName(QStringLiteral("tchkKey"));
    bar->addWidget(m_key);
    const bool supplier = kind.party == Party::Supplier;
    bar->addWidget(new QLabel(supplier ? QStringLiteral("供货商名称：") : QStringLiteral("客户名称："), this));
    m_party = new SearchEdit(this);
    m_party->setObjectName(supplier ? QStringLiteral("tGhsName") : QStringLiteral("tKhName"));
    bar->addWidget(m_party);
    auto *find = new QPushButton(QStringLiteral("查询(F2)"), this);
    bar->addWidget(find);
    bar->addStretch();
    v->addLayout(bar);

    auto *split = new QSplitter(Qt::Vertical, this);
    m_list = new DataGrid(split);
    m_list->setDataSet(m_listQ);
    const StockDocKind &d = *kind.doc;
    // The count summary on the number column shows how many documents are listed.
    m_list->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130).summary().setKind(GridSummary::Kind::Count);
    m_list->addColumn(d.date, QStringLiteral("开单日期"), 90);
    if (!d.due.isEmpty()) {
        m_list->addColumn(d.due, QStringLiteral("应付金额"), 90).summary().setKind(GridSummary::Kind::Sum);
        m_list->addColumn(d.paid, QStringLiteral("实付金额"), 90).summary().setKind(GridSummary::Kind::Sum);
        m_list->addColumn(QStringLiteral("wfje"), QStringLiteral("未付金额"), 90).summary().setKind(GridSummary::Kind::Sum);
    }
    m_list->addColumn(partyTable(kind).name, supplier ? QStringLiteral("供货商") : QStringLiteral("客户"), 150);
    m_list->addColumn(QStringLiteral("a_name"), QStringLiteral("操作员"), 70);
    m_list->addColumn(d.note, QStringLiteral("备注"), 160);
    m_list->addColumn(QStringLiteral("id"), QStringLiteral("id")).setVisible(false);
    m_list->applyColumns();

    auto *lower = new QWidget(split);
    auto *lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    auto *partyRow = new QHBoxLayout;
    partyRow->addWidget(new QLabel(supplier ? QStringLiteral("供货商：") : QStringLiteral("客户："), lower));
    m_partyName = new QLabel(lower);
    m_partyName->setObjectName(QStringLiteral("ghsname"));
    partyRow->addWidget(m_partyName);
    partyRow->addStretch();
    lv->addLayout(partyRow);
    m_lineGrid = new DataGrid(lower);
    m_lineGrid->setDataSet(m_linesQ);
    // The line columns share the prefix of the line amount (jh_zje: jh_dj, jh_sl).
    const QString p = d.lines == QLatin1String("jxc_jhsp") || d.lines == QLatin1String("jxc_thsp")
                          ? d.lineAmount.left(d.lineAmount.size() - 3)
                          : QString();
    m_lineGrid->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130).summary().setKind(GridSummary::Kind::Count);
    m_lineGrid->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    m_lineGrid->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 160);
    m_lineGrid->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    m_lineGrid->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    m_lineGrid->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    // A line table other than jxc_jhsp or jxc_thsp gets no price, quantity or amount columns, so
    // the dj/zje visibility loop in enter finds nothing to hide.
    if (!p.isEmpty()) {
        m_lineGrid->addColumn(p + QStringLiteral("dj"), QStringLiteral("单价"), 80);
        m_lineGrid->addColumn(p + QStringLiteral("sl"), QStringLiteral("数量"), 80).summary().setKind(GridSummary::Kind::Sum);
        m_lineGrid->addColumn(p + QStringLiteral("zje"), QStringLiteral("总金额"), 90).summary().setKind(GridSummary::Kind::Sum);
    }
    m_lineGrid->addColumn(QStringLiteral("t_ph"), QStringLiteral("备注"), 120);
    m_lineGrid->addColumn(QStringLiteral("id"), QStringLiteral("id")).setVisible(false);
    m_lineGrid->applyColumns();
    lv->addWidget(m_lineGrid);
    v->addWidget(split, 1);

    auto *buttons = new QHBoxLayout;
    m_chaKan = new QPushButton(QStringLiteral("查看单据"), this);
    auto *btnDeleDoc = new QPushButton(QStringLiteral("删除单据"), this);
    m_exit = new QPushButton(QStringLiteral("退出"), this);
    m_prin = new QPushButton(QStringLiteral("打印"), this);
    m_check = new QPushButton(QStringLiteral("审核数据"), this);
    m_export = new QPushButton(QStringLiteral("导出"), this);
    // The CJ and XS kinds only label this button differently; it still runs redate.
    const bool tradingRedate = kind.prefix == QLatin1String("CJ") || kind.prefix == QLatin1String("XS");
    m_date = new QPushButton(tradingRedate ? QStringLiteral("修改") : QStringLiteral("更改日期"), this);
    m_date->setObjectName(QStringLiteral("btn_Date"));
    m_add = new QPushButton(QStringLiteral("新增商品"), this);
    m_modi = new QPushButton(QStringLiteral("修改商品"), this);
    m_dele = new QPushButton(QStringLiteral("删除商品"), this);
    for (QPushButton *b : {m_chaKan, btnDeleDoc, m_exit, m_prin, m_check, m_export, m_date, m_add, m_modi, m_dele})
        buttons->addWidget(b);
    buttons->addStretch();
    v->addLayout(buttons);

    connect(find, &QPushButton::clicked, this, &DocPending::search);
    connect(m_key, &QLineEdit::returnPressed, this, &DocPending::search);
    connect(m_party, &QLineEdit::returnPressed, this, &DocPending::search);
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
    connect(m_lineGrid, &DataGrid::rowDoubleClicked, this, &DocPending::modifyGoodsClick);

    // The one-document audit action is kept in a member so that enter can disable it together with
    // the audit-all button.
    auto *menu = new QMenu(this);
    m_auditOneAction = menu->addAction(QStringLiteral("单据审核(&W)"), this, &DocPending::auditSelected);
    menu->addAction(QStringLiteral("查看单据(&X)"), this, &DocPending::viewDocument);
    menu->addAction(QStringLiteral("删除单据(&Y)"), this, &DocPending::deleteDocument);
    menu->addAction(QStringLiteral("导出Excel表(&E)"), this, &DocPending::exportList);
    menu->addAction(QStringLiteral("打印(&Z)"), this, &DocPending::printList);
    m_list->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list->view(), &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &pos) {
        if (m_listQ->rows().rowCount() > 0)
            menu->exec(m_list->view()->viewport()->mapToGlobal(pos));
    });
}

// Gives an empty number when no row is current, and every action treats an empty number as nothing
// to act on.
QString DocPending::selectedNumber() const
{
    const int r = m_list->currentRow();
    return r < 0 ? QString() : m_listQ->rows().text(r, QStringLiteral("gl_djh"));
}

// Gives -1 when no row is current.
qint64 DocPending::selectedHeaderId() const
{
    const int r = m_list->currentRow();
    return r < 0 ? -1 : m_listQ->rows().text(r, QStringLiteral("id")).toLongLong();
}

void DocPending::enter(bool auditAllowed)
{
    // The lines' prices and amounts follow the price right, colour and note the parameters.
    const bool priceShown = trading::pricesShown(m_kind);
    for (int i = 0; i < m_lineGrid->columnCount(); ++i) {
        GridColumn &c = m_lineGrid->columnAt(i);
        if (c.field().endsWith(QLatin1String("dj")) || c.field().endsWith(QLatin1String("zje")))
            c.setVisible(priceShown);
    }
    // A parameter counts as off only when its text is exactly "0" or "False"; any other text, the
    // empty one included, shows the column.
    const auto on = [](const QString &v) { return !(v == QLatin1String("0") || v == QLatin1String("False")); };
    m_lineGrid->column(QStringLiteral("color_name"))->setVisible(on(SysPara.cs_ys));
    m_lineGrid->column(QStringLiteral("t_ph"))->setVisible(on(SysPara.cs_possk));
    m_lineGrid->applyColumns();
    // The keys are cleared before search, so the list opens unfiltered.
    m_key->clear();
    m_party->clear();
    m_check->setEnabled(auditAllowed);
    m_auditOneAction->setEnabled(auditAllowed);
    search();
}

// Reopens the list with the current key texts. Selecting row 0 before setLinesList makes the lines
// show the first document; an empty list leaves the lines closed.
void DocPending::search()
{
    m_listQ->open(trading::pending::listSql(m_kind), trading::pending::listParams(m_party->text(), m_key->text()));
    if (m_listQ->rows().rowCount() > 0)
        m_list->setCurrentRow(0);
    setLinesList();
}

// The lines follow the current header. Adding goods and changing the date need a selected
// document, while modifying and deleting need at least one line.
void DocPending::setLinesList()
{
    const QString number = selectedNumber();
    if (number.isEmpty()) {
        m_linesQ->close();
        m_partyName->clear();
    } else {
        const int r = m_list->currentRow();
        m_partyName->setText(m_listQ->rows().text(r, partyTable(m_kind).name));
        m_linesQ->open(trading::pending::linesSql(m_kind), {number});
        if (m_linesQ->rows().rowCount() > 0)
            m_lineGrid->setCurrentRow(0);
    }
    const bool lines = m_linesQ->rows().rowCount() > 0;
    m_add->setEnabled(!number.isEmpty());
    m_date->setEnabled(!number.isEmpty());
    m_modi->setEnabled(lines);
    m_dele->setEnabled(lines);
}

// Reopens the list with its last SQL and parameters, then selects the row of number, or row 0 when
// that number is no longer listed. This keeps the lines in step with the changed document.
void DocPending::reselect(const QString &number)
{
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
    setLinesList();
}

// The list is searched again even when the question is declined or nothing is selected.
void DocPending::deleteDocument()
{
    const QString number = selectedNumber();
    if (!number.isEmpty() && msg::askYesNo(QStringLiteral("您确定要删除“待审核”单据吗！"), this))
        trading::pending::deleteDocument(m_kind, number);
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
    const qint64 id = m_linesQ->rows().text(r, QStringLiteral("id")).toLongLong();
    // When the deleted line was the last one, the header went with it, so the whole list is
    // searched again. Otherwise lineTotals recomputes the header's amounts before reselect shows
    // them.
    if (trading::pending::deleteLine(m_kind, id, number)) {
        search();
        return;
    }
    if (lineTotals)
        lineTotals(number);
    reselect(number);
}

// The callback adds the goods first; lineTotals then recomputes the header amounts, and reselect
// shows both.
void DocPending::addGoodsClick()
{
    const QString number = selectedNumber();
    if (number.isEmpty() || !addGoods)
        return;
    addGoods(number);
    if (lineTotals)
        lineTotals(number);
    reselect(number);
}

// The line id is read from the current line row before the callback runs, and the totals are
// recomputed afterwards, as in addGoodsClick.
void DocPending::modifyGoodsClick()
{
    const int r = m_lineGrid->currentRow();
    const QString number = selectedNumber();
    if (r < 0 || number.isEmpty() || !modifyGoods)
        return;
    modifyGoods(number, m_linesQ->rows().text(r, QStringLiteral("id")).toLongLong());
    if (lineTotals)
        lineTotals(number);
    reselect(number);
}

void DocPending::auditAll()
{
    if (m_listQ->rows().rowCount() == 0)
        return;
    if (!msg::askYesNo(QStringLiteral("您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）"), this))
        return;
    // Every number and id pair is collected before the first audit, so each audit works from the
    // list as it stood when the user confirmed.
    QList<std::pair<QString, qint64>> listed;
    const RowSet &rows = m_listQ->rows();
    for (int r = 0; r < rows.rowCount(); ++r)
        listed.append({rows.text(r, QStringLiteral("gl_djh")), rows.text(r, QStringLiteral("id")).toLongLong()});
    // The audit meets the stocktaking barrier itself and shows its text; the walk goes on.
    // Each listed header is audited as itself, also where drafts share a number.
    for (const auto &[number, id] : listed) {
        AuditValues v;
        v.headerId = id;
        auditDocument(m_kind.prefix, number, v);
    }
    search();
}

// With auditOne set, the callback handles the whole audit of the selected number and header id.
// Otherwise a confirmation comes first and then auditDocument runs for that header id. The list is
// searched again either way.
void DocPending::auditSelected()
{
    const QString number = selectedNumber();
    if (number.isEmpty())
        return;
    if (auditOne) {
        auditOne(number, selectedHeaderId());
    } else if (msg::askYesNo(QStringLiteral("您确定要审核当前选中的单据吗！"), this)) {
        AuditValues v;
        v.headerId = selectedHeaderId();
        auditDocument(m_kind.prefix, number, v);
    }
    search();
}

// modiDocDate gets the current date and party name; a non-empty return is taken as the document's
// number after the change, and an empty one keeps the old number.
void DocPending::redate()
{
    const QString number = selectedNumber();
    if (number.isEmpty())
        return;
    const int r = m_list->currentRow();
    const QString moved = modiDocDate(this, number, m_listQ->rows().text(r, m_kind.doc->date),
                                      m_listQ->rows().text(r, partyTable(m_kind).name));
    reselect(moved.isEmpty() ? number : moved);
}

void DocPending::viewDocument()
{
    trading::docprint::previewDocument(selectedNumber(), {m_kind.prefix}, this);
}

// Nothing happens when the list is empty or the template fails to load. The report reads the live
// list set under the name that listDataSet gives.
void DocPending::printList()
{
    if (m_listQ->rows().rowCount() == 0)
        return;
    report::Report r;
    if (r.load(apppaths::reportDir() + m_kind.pendingTemplate) != report::Report::Loaded)
        return;
    r.setDataSet(trading::pending::listDataSet(m_kind), m_listQ);
    r.showPreview(this);
}

void DocPending::exportList() { gridexport::exportGrid(m_list, this); }

// Closes the top-level window only when this widget sits inside another window; a stand-alone
// DocPending is left open.
void DocPending::exitWindow()
{
    if (QWidget *w = window(); w && w != this)
        w->close();
}
