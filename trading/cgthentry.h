#pragma once
// The purchase return being entered, without the window: the amount due, the save of the
// pending return (amounts stored negative, always settled by remainder), the totals of a
// pending return after its lines changed, the goods the return picker lists, and the
// stock test of goods picked for return.

#include "docframe/goodspicker.h"

#include <QDate>
#include <QString>
#include <functional>

namespace cgth {


// The amount due: the sum of the amounts of every line of the number, all operators';
// empty text when there are none.
QString dueText(const QString &number);

struct Header {
    QString number;
    QDate date;
    QString supplierSn;
    double due = 0;    // as shown (positive)
    double paid = 0;   // as shown (positive)
    QString note;
};

// Writes the pending return in one transaction: th_yfje = −due, th_sfje = −paid (paid
// rounded to 2 places half away from zero with cs_zjews on), th_jsfs 1, and, when the save
// does not audit, the log line for `lines` goods. Returns the paid amount as shown.
double save(const Header &h, int lines, bool writeSaveLog);

// After the lines of a pending return changed: th_yfje = −(sum of its lines), and th_sfje
// the same unless the return settles by remainder (th_jsfs 1) with cs_cgje on.
void updateCheckShdjYfje(const QString &number);

// The picker's lists: with cs_ct on only goods on purchase receipt lines of the supplier
// (receipts of any status), else every goods; with cs_kc off only goods in stock. The
// discount goods and disabled goods never; the most purchased first unless orderBy.
goodspicker::Sql goodsListSql(const QString &supplierSn, const QString &classSn, const QString &orderBy = QString());

// The picker's kind: jxc_thsp lines, default price purchaseline::openingPriceColumn.
const goodspicker::PickerKind &returnPicker();

// The stock test of one pick action. A goods short of stock is refused outright with
// cs_kc off ("库存数量小于退货数量，不能退货！", shown once per action), or asked about once
// per action with cs_kc on; the first answer holds for the rest of the action.
class StockAnswer
{
public:
    // refuse shows the refusal; ask puts the question and returns Yes.
    StockAnswer(std::function<void(const QString &)> refuse, std::function<bool(const QString &)> ask);
    // A new action: nothing asked yet.
    void clear() { m_state = State::NotAsked; }
    // Whether a goods with that stock may be added at quantity `qty` (base units).
    bool admits(double stock, double qty = 1);

private:
    enum class State { NotAsked, Refused, Accepted };
    std::function<void(const QString &)> m_refuse;
    std::function<bool(const QString &)> m_ask;
    State m_state = State::NotAsked;
};

inline QString shortRefusal() { return QStringLiteral("库存数量小于退货数量，不能退货！"); }
inline QString shortQuestion() { return QStringLiteral("库存数量小于退货数量，退货后将产生负库存，继续退货吗?"); }

} // namespace cgth
