#include "production/bmly_sele.h"

#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/session/syspara.h"
#include "core/text/textutil.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "platform/widgets/currencyedit.h"
#include "platform/widgets/readonlyfield.h"
#include "production/bmlypicker.h"
#include "production/prodpicker.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

TF_Bmly_Sele *F_Bmly_Sele = nullptr;

namespace {

const linedialog::Kind &issueKind()
{
    static const linedialog::Kind k{
        QStringLiteral("领用商品设置"),
        QStringLiteral("成本价："),
        QStringLiteral("数量不能为0，重新输入！"),
        QString(), QString(), QString(), QString(), QString(), QString(), QString(), {},
        {{QStringLiteral("bmly_modi"), QStringLiteral("Q_Tempspxf"), QStringLiteral("jxc_tempspxf"),
          QStringLiteral("ts_dj"), QStringLiteral("ts_sl"), QStringLiteral("ts_zje")},
         {QStringLiteral("bmly"), QStringLiteral("Q_Bmlysp"), QStringLiteral("jxc_bmlysp"), QStringLiteral("ly_dj"),
          QStringLiteral("ly_sl"), QStringLiteral("ly_zje")},
         {QStringLiteral("bmly_modi2"), QStringLiteral("Q_Shsp"), QStringLiteral("jxc_bmlysp"),
          QStringLiteral("ly_dj"), QStringLiteral("ly_sl"), QStringLiteral("ly_zje")}},
    };
    return k;
}

} // namespace

TF_Bmly_Sele::TF_Bmly_Sele(QWidget *parent) : LineDialog(issueKind(), parent)
{
    F_Bmly_Sele = this;
    setObjectName(QStringLiteral("TF_Bmly_Sele"));
    // The cost follows the goods and the unit; the operator does not type it.
    readonlyfield::set(tgpjjj());
    charlimit::setMaxChars(tnote(), 60);
}

TF_Bmly_Sele::~TF_Bmly_Sele()
{
    if (F_Bmly_Sele == this)
        F_Bmly_Sele = nullptr;
}

void TF_Bmly_Sele::beginActivate()
{
    // A new basket row starts at quantity 1, not at the previous use's.
    if (seleMode == QLatin1String("bmly_add"))
        tsl()->setValue(1);
}

double TF_Bmly_Sele::openingPrice(const QString &goodsSn) { return production::unitCost(goodsSn, QString(), true); }

double TF_Bmly_Sele::unitPrice(const QString &goodsSn, const QString &unit, bool baseUnit)
{
    return production::unitCost(goodsSn, unit, baseUnit);
}

linedialog::Sql TF_Bmly_Sele::historySql(const QString &) { return {}; }

void TF_Bmly_Sele::rowFilled(const linedialog::Kind::RowMode &, qint64)
{
    // The row's unit at its current cost, not the cost stored on the row or the base
    // unit's: a carton line confirmed unchanged keeps a carton's cost.
    const int i = comDw()->findText(dwname()->text());
    tgpjjj()->setValue(production::unitCost(gsn()->text(), dwname()->text(), i <= 0));
}

void TF_Bmly_Sele::endActivate()
{
    // No amount to type: it is cost × quantity. The note shows whatever cs_possk.
    tzje()->hide();
    if (QLabel *l = inputLabel(tzje()))
        l->hide();
    lNote()->show();
    tnote()->show();
}

bool TF_Bmly_Sele::acceptLine(const linedialog::Line &line)
{
    if (line.baseQty <= gkc()->text().toDouble())
        return true;
    if (!stockMayGoNegative()) {
        msg::showInfo(QStringLiteral("库存数量小于销售数量，不能出库！"), this);
        return false;
    }
    return msg::askYesNo(QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?"), this);
}

linedialog::Line TF_Bmly_Sele::completeLine(const linedialog::Line &l) const
{
    linedialog::Line c = linedialog::complete(l);
    c.amount = linedialog::amountOf(c.qty, c.price);
    return c;
}

void TF_Bmly_Sele::writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId)
{
    bmlypicker::writeLine(mode, line, rowId);
    if (mode == QLatin1String("bmly_add") || mode == QLatin1String("bmly_modi")) {
        // The picker's basket, when it shows one.
        ListQuery *basket = TF_DataModule::instance()->query(QStringLiteral("Q_Tempspxf"));
        if (basket->isOpen())
            basket->reopen();
    }
}
