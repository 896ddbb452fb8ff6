/*
 * Edits one return line against a single audited issue line. goodsOf loads that issue line from
 * the id handed over and keeps it in m_issue; price, unit, issued and returned quantities all come
 * from it, and nothing about it is typed. endActivate fills the fields, acceptLine checks the
 * quantity against what is still out and refuses duplicates on add, completeLine builds the line
 * from the issue line, and writeLine stores it and refreshes the picker's basket.
 */
#include "production/bmth_sele.h"

#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "core/text/textutil.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"
#include "platform/widgets/readonlyfield.h"
#include "production/bmth_add.h"
#include "production/bmthpicker.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TF_Bmth_Sele *F_Bmth_Sele = nullptr;

namespace {

// Each mode row gives a mode name, its query, its table and its price, quantity and amount fields:
// bmly_modi edits the basket table with its ts_ fields, bmly and bmly_modi2 the return line table.
const linedialog::Kind &returnKind()
{
    static const linedialog::Kind k{
        QStringLiteral("退回商品设置"),
        QStringLiteral("成本价："),
        QStringLiteral("数量不能为0，重新输入！"),
        QString(), QString(), QString(), QString(), QString(), QString(), QString(), {},
        {{QStringLiteral("bmly"), QStringLiteral("Q_Bmlysp"), QStringLiteral("jxc_bmlysp"), QStringLiteral("ly_dj"),
          QStringLiteral("ly_sl"), QStringLiteral("ly_zje")},
         {QStringLiteral("bmly_modi"), QStringLiteral("Q_Tempspxf"), QStringLiteral("jxc_tempspxf"),
          QStringLiteral("ts_dj"), QStringLiteral("ts_sl"), QStringLiteral("ts_zje")},
         {QStringLiteral("bmly_modi2"), QStringLiteral("Q_Shsp"), QStringLiteral("jxc_bmlysp"), QStringLiteral("ly_dj"),
          QStringLiteral("ly_sl"), QStringLiteral("ly_zje")}},
    };
    return k;
}

CurrencyEdit *readOnlyQty(QWidget *parent)
{
    auto *e = new CurrencyEdit(parent);
    readonlyfield::set(e);
    return e;
}

} // namespace

TF_Bmth_Sele::TF_Bmth_Sele(QWidget *parent)
    : LineDialog(returnKind(), parent), m_tgldjh(new QLineEdit(this)), m_tlysl(readOnlyQty(this)),
      m_thhsl(readOnlyQty(this)), m_lDw2(new QLabel(this))
{
    F_Bmth_Sele = this;
    setObjectName(QStringLiteral("TF_Bmth_Sele"));
    m_tgldjh->setObjectName(QStringLiteral("tgldjh"));
    m_tlysl->setObjectName(QStringLiteral("tlysl"));
    m_thhsl->setObjectName(QStringLiteral("thhsl"));
    m_lDw2->setObjectName(QStringLiteral("lDw2"));
    readonlyfield::set(m_tgldjh);
    // The issue number, issued and returned rows are inserted relative to the cost field's row,
    // all three read-only.
    insertInputRow(tgpjjj(), new QLabel(QStringLiteral("领用单号："), this), m_tgldjh);
    insertInputRow(tgpjjj(), new QLabel(QStringLiteral("领用数量："), this), m_tlysl);
    insertInputRow(tgpjjj(), new QLabel(QStringLiteral("已退回数："), this), m_thhsl);
    if (QLabel *l = inputLabel(tsl()))
        l->setText(QStringLiteral("退回数量："));
    // The cost is the issue line's: neither it nor the amount is typed.
    readonlyfield::set(tgpjjj());
    readonlyfield::set(tzje());
    // No unit choice: the issue line's unit stands where the unit list would.
    comDw()->hide();
    // The unit label takes the hidden combo's cell, found from the combo's position when its
    // parent's layout is a grid.
    if (auto *grid = qobject_cast<QGridLayout *>(comDw()->parentWidget()->layout())) {
        int row, col, rowSpan, colSpan;
        grid->getItemPosition(grid->indexOf(comDw()), &row, &col, &rowSpan, &colSpan);
        grid->addWidget(m_lDw2, row, col);
    }
}

TF_Bmth_Sele::~TF_Bmth_Sele()
{
    if (F_Bmth_Sele == this)
        F_Bmth_Sele = nullptr;
}

QString TF_Bmth_Sele::goodsOf(const QString &handedOver)
{
    // An id that is not a number or not found leaves m_issue empty, and the empty goods number is
    // returned.
    m_issue = production::bmth::issueLine(handedOver.toLongLong());
    return m_issue ? m_issue->goodsSn : QString();
}

double TF_Bmth_Sele::openingPrice(const QString &) { return m_issue ? m_issue->cost : 0.0; }

double TF_Bmth_Sele::unitPrice(const QString &, const QString &, bool) { return openingPrice(QString()); }

// Return lines offer no price history.
linedialog::Sql TF_Bmth_Sele::historySql(const QString &) { return {}; }

// The return shows costs whatever the price right.
bool TF_Bmth_Sele::pricesShown() const { return true; }

void TF_Bmth_Sele::endActivate()
{
    comDw()->hide();
    // Both unit labels show only when the cs_fzdw setting reads as true.
    const bool units = textutil::strToBool(SysPara.cs_fzdw);
    lDw()->setVisible(units);
    m_lDw2->setVisible(units);
    formats::setQtyEditFormat(m_tlysl, qtyDecimals);
    formats::setQtyEditFormat(m_thhsl, qtyDecimals);
    // Without a loaded issue line a default one fills the fields, so the dialog still opens with
    // empty values.
    const production::bmth::IssueLine issue = m_issue.value_or(production::bmth::IssueLine{});
    m_tgldjh->setText(issue.issueNumber);
    m_tlysl->setValue(issue.issued);
    m_thhsl->setValue(issue.returned);
    m_lDw2->setText(issue.unit);
    dwname()->setText(issue.unit);
    tgpjjj()->setValue(issue.cost);
    // A new line proposes what is still out; the others keep their row's quantity and note.
    if (mode() == QLatin1String("bmly_add")) {
        tsl()->setValue(issue.remainder());
        tnote()->clear();
    }
    setAmountFromPrice();
    tsl()->setFocus();
    tsl()->selectAll();
}

bool TF_Bmth_Sele::acceptLine(const linedialog::Line &line)
{
    if (!m_issue)
        return false;
    // The limit is asked for by the issue line's id at accept time, not taken from the loaded
    // values; the 1e-9 margin absorbs rounding, so against a remainder of 6 a quantity of
    // 6.0000000001 passes while 6.01 is refused.
    if (line.qty > production::bmth::remainder(m_issue->id) + 1e-9) {
        msg::showInfo(QStringLiteral("退回数量不能大于剩余数量！"), this);
        tsl()->setFocus();
        return false;
    }
    // Only a new line is checked for duplicates; modes that edit an existing row are not.
    if (mode() == QLatin1String("bmly_add")) {
        const QString refusal = production::bmth::collectRefusal(
            m_issue->id, F_Bmth_Add ? F_Bmth_Add->returnNumber() : QString());
        if (!refusal.isEmpty()) {
            msg::showInfo(refusal, this);
            return false;
        }
    }
    return true;
}

linedialog::Line TF_Bmth_Sele::completeLine(const linedialog::Line &l) const
{
    // Price, unit and goods come from the issue line; only the quantity and note come from what
    // was typed.
    return production::bmth::returnLine(m_issue.value_or(production::bmth::IssueLine{}), l.qty, l.note);
}

void TF_Bmth_Sele::writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId)
{
    if (!m_issue)
        return;
    production::bmth::writeLine(mode, *m_issue, line, rowId);
    if (mode == QLatin1String("bmly_add") || mode == QLatin1String("bmly_modi")) {
        // The picker's basket, when it shows one.
        ListQuery *basket = TF_DataModule::instance()->query(QStringLiteral("Q_Tempspxf"));
        // The basket is reopened only when some window has it open, so a closed basket is not
        // loaded here.
        if (basket->isOpen())
            basket->reopen();
    }
}
