#pragma once
// The daily tips of jxc_mryt: which tip to show and the record of what was shown (the
// tip shown last has mr_state "1" and the date it was shown in mr_rq).

#include <QDate>
#include <QString>

namespace dailytips {

struct Tip {
    QString id;     // empty: there is no tip (the table has no rows)
    QString text;
    bool isNone() const { return id.isEmpty(); }
};

// The tip to open with today: the tip shown last when that was today (or it has no date
// yet), else the one after it, else the first; recorded as shown today.
Tip openingTip(const QDate &today);
// The tip after / before the one with that id, wrapping round; recorded as shown today.
Tip nextTip(const QString &currentId, const QDate &today);
Tip previousTip(const QString &currentId, const QDate &today);

// Whether the tips open after each login (cs_mryt of the parameters).
void storeShowAtStart(bool on);

} // namespace dailytips
