/*
 * Runs the picker that adds issue lines to a department return. windowKind builds its
 * configuration once, and the constructor sets up both list grids and places an "整单退回" button
 * beside the select button. Where the basket goes depends on addMode: "bmthsh" targets the return
 * selected on F_Bmth's pending page, any other mode the return being entered. Each collected line
 * is first checked by collectRefusal against that return, and the whole-issue button writes every
 * outstanding line of one issue into it directly.
 */
#include "production/bmth_add.h"

#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "docframe/docpending.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "production/bmth.h"
#include "production/bmthpicker.h"

#include <QBoxLayout>
#include <QPushButton>

// Global handle the line dialog uses to ask which return the basket serves; cleared by the
// destructor only while it still points here.
TF_Bmth_Add *F_Bmth_Add = nullptr;

const PickerWindowKind &TF_Bmth_Add::windowKind()
{
    // The static is built once on first call by the lambda; later calls return the same
    // configuration.
    static const PickerWindowKind k = [] {
        PickerWindowKind w{&production::bmth::pickerKind(),
                           QStringLiteral("退回商品添加"),
                           QStringLiteral("Q_GoodsJh"),
                           QStringLiteral("Q_Goods2"),
                           QString(),
                           QStringLiteral("记录数"),
                           QStringLiteral("记录数"),
                           QStringLiteral("ly_dj"),
                           QStringLiteral("成本价"),
                           QStringLiteral("成本价"),
                           docframe::PriceRight::None,
                           QStringLiteral("把左侧选中的领用商品添加到当前的退回单据上!--快捷键 F8"),
                           QStringLiteral("TF_Bmth_Sele"),
                           QStringLiteral("bmly_add"),
                           QStringLiteral("bmly_modi"),
                           QString()};
        // These members are set after the braced list; list rows are keyed by id, the issue line's
        // id that admitGoods receives.
        w.ownSort = true;
        w.repeatQuestion = false;
        w.listMenuSelect = QStringLiteral("加入选中商品(&Z)");
        w.listKey = QStringLiteral("id");
        w.basketKey = QStringLiteral("ghs_sn");
        w.goodsColumns = false;
        return w;
    }();
    return k;
}

TF_Bmth_Add::TF_Bmth_Add(QWidget *parent) : GoodsPickerWindow(windowKind(), parent)
{
    setObjectName(QStringLiteral("TF_Bmth_Add"));
    F_Bmth_Add = this;
    setUpLineColumns(gridGoods1());
    setUpLineColumns(gridGoods2());
    m_btnZdrk = new QPushButton(QStringLiteral("整单退回"), this);
    m_btnZdrk->setObjectName(QStringLiteral("btnZdrk"));
    m_btnZdrk->setAutoDefault(false);
    m_btnZdrk->setToolTip(QStringLiteral("把当前领用单中未退回的商品全部添加到退回单据上"));
    // The button is placed right after the select button only when the base's layout named
    // searchLayout is found.
    if (auto *row = findChild<QHBoxLayout *>(QStringLiteral("searchLayout")))
        row->insertWidget(row->indexOf(btnSele()) + 1, m_btnZdrk);
    connect(m_btnZdrk, &QPushButton::clicked, this, &TF_Bmth_Add::btnZdrkClick);
}

TF_Bmth_Add::~TF_Bmth_Add()
{
    if (F_Bmth_Add == this)
        F_Bmth_Add = nullptr;
}

void TF_Bmth_Add::setUpLineColumns(DataGrid *g)
{
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 80);
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 120);
    g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 45);
    g->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 65);
    g->addColumn(QStringLiteral("ly_sl"), QStringLiteral("领用数"), 60);
    g->addColumn(QStringLiteral("ly_hhsl"), QStringLiteral("退回数"), 60);
    g->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 105);
    for (const char *h : {"id", "g_jm", "g_sptm", "ly_dj", "g_zhxs"})
        g->addColumn(QString::fromLatin1(h), QString::fromLatin1(h)).setVisible(false);
    g->applyColumns();
}

void TF_Bmth_Add::applyListFormats(DataGrid *g, bool)
{
    // The columns are looked up and dereferenced directly, so they must exist; setUpLineColumns
    // adds all three to each list grid.
    formats::setMoneyColumnFormat(*g->column(QStringLiteral("ly_dj")), amountDecimals);
    for (const char *f : {"ly_sl", "ly_hhsl"})
        formats::setQtyColumnFormat(*g->column(QString::fromLatin1(f)), qtyDecimals);
}

// Reads the session-wide addMode, so it needs no instance and gives the same answer for each call
// while that mode holds.
bool TF_Bmth_Add::pendingTarget() { return addMode == QLatin1String("bmthsh"); }

QString TF_Bmth_Add::targetNumber() const
{
    return documentNumber(F_Bmth, F_Bmth ? F_Bmth->pending() : nullptr, pendingTarget());
}

QString TF_Bmth_Add::targetParty() const
{
    if (!F_Bmth)
        return QString();
    // A pending return's department is the de_sn of the row selected on the pending page, not the
    // entry window's combo.
    if (pendingTarget())
        return pendingParty(F_Bmth->pending(), QStringLiteral("de_sn"));
    return F_Bmth->departmentCode();
}

int TF_Bmth_Add::exec()
{
    // Without a target department there is no list of issue lines to show, so the picker shows a
    // message and returns Rejected without opening.
    if (targetParty().isEmpty()) {
        msg::showInfo(QStringLiteral("请选择领用部门！"), parentWidget());
        return QDialog::Rejected;
    }
    return GoodsPickerWindow::exec();
}

goodspicker::Sql TF_Bmth_Add::listSql(bool, const QString &classSn, const QString &) const
{
    // The list depends only on the department and goods class; the party-only flag and ordering
    // are ignored, sorting being done on the loaded rows.
    return production::bmth::pickerListSql(partySn(), classSn);
}

bool TF_Bmth_Add::mayCollect(qint64 issueLineId)
{
    const QString refusal = production::bmth::collectRefusal(issueLineId, targetNumber());
    if (refusal.isEmpty())
        return true;
    msg::showInfo(refusal, this);
    return false;
}

void TF_Bmth_Add::selectOne(double)
{
    // curGoodsSn holds the issue line's id here; the stock argument plays no part.
    if (mayCollect(curGoodsSn.toLongLong()))
        execLineDialog(kind().addLineMode);
}

// Several lines and the quick add: each line collected once.
bool TF_Bmth_Add::admitGoods(const QString &issueLineId) { return mayCollect(issueLineId.toLongLong()); }

bool TF_Bmth_Add::copyAllowed()
{
    const QString refusal = production::bmth::copyRefusal(targetNumber());
    if (refusal.isEmpty())
        return true;
    msg::showInfo(refusal, this);
    return false;
}

void TF_Bmth_Add::copyIntoTarget()
{
    copyIntoDocument(F_Bmth, F_Bmth ? F_Bmth->pending() : nullptr, pendingTarget());
}

// The whole-issue return reads the issue number at the active grid's current row and first asks
// whether the basket blocks it.
void TF_Bmth_Add::btnZdrkClick()
{
    DataGrid *g = activeGrid();
    const int r = g->currentRow();
    if (!F_Bmth || g->rowCount() == 0 || r < 0)
        return;
    // currentRow() is the data set's row: read it there, not as a shown position, which a
    // search narrowing the list would shift.
    const QString issue = g->dataSet()->rows().text(r, QStringLiteral("gl_djh"));
    QString refusal = production::bmth::wholeIssueBasketRefusal(issue);
    if (refusal.isEmpty()) {
        const auto write = [&](const QString &number) {
            refusal = production::bmth::returnWholeIssue(number, issue, false, false);
        };
        // The lines go into the return this picker serves: a pending return keeps its number.
        if (pendingTarget()) {
            const QString number = targetNumber();
            if (number.isEmpty())
                return;
            write(number);
        } else {
            F_Bmth->writeEntryLines(write);
            F_Bmth->setButtons();
        }
    }
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    // On success the picker closes, since the issue's lines are already in the return.
    reject();
}
