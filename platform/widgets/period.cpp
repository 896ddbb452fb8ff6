/*
 * Turns a period shortcut into a start and end date counted from today, and supplies the menu that
 * offers the shortcuts. PeriodButton builds its drop-down from menuEntries in order, turning
 * empty-text entries into separators; picking an entry calls choose, which asks rangeFor for the
 * dates, writes them into both date edits and then emits periodChosen. The SQL text helpers and
 * the date edit setup are free functions that stand apart from the button.
 */
#include "platform/widgets/period.h"

#include "platform/system/seams.h"

#include <QDateEdit>
#include <QMenu>

namespace period {

Range rangeFor(Shortcut s, const QDate &today)
{
    // First day of today's month: the base for the month shortcuts.
    const QDate monthStart(today.year(), today.month(), 1);
    switch (s) {
    case Shortcut::Today: return {today, today};
    case Shortcut::Yesterday: return {today.addDays(-1), today.addDays(-1)};
    case Shortcut::DayBeforeYesterday: return {today.addDays(-2), today.addDays(-2)};
    case Shortcut::LastSevenDays: return {today.addDays(-7), today};
    case Shortcut::LastMonth: return {monthStart.addMonths(-1), today};
    case Shortcut::ThisMonth: return {monthStart, today};
    // The day before this month's first day is the previous month's last day, whatever its length.
    case Shortcut::PreviousMonth: return {monthStart.addMonths(-1), monthStart.addDays(-1)};
    case Shortcut::AllTime: return {QDate(2010, 1, 1), today};
    }
    // Reached only by a Shortcut value outside the enum's named cases; it falls back to today
    // alone.
    return {today, today};
}

QList<Entry> menuEntries()
{
    // The two empty-text entries are separators; their AllTime shortcut is never used, because the
    // button skips them.
    return {
        {QStringLiteral("今天(&T)"), Shortcut::Today},
        {QStringLiteral("昨天(&U)"), Shortcut::Yesterday},
        {QStringLiteral("前天(&V)"), Shortcut::DayBeforeYesterday},
        {QString(), Shortcut::AllTime},
        {QStringLiteral("最近七天(&W)"), Shortcut::LastSevenDays},
        {QStringLiteral("最近一月(&X)"), Shortcut::LastMonth},
        {QString(), Shortcut::AllTime},
        {QStringLiteral("本月(&Y)"), Shortcut::ThisMonth},
        {QStringLiteral("上月(&Z)"), Shortcut::PreviousMonth},
        {QStringLiteral("所有时间(&A)"), Shortcut::AllTime},
    };
}

QString startValue(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString endValue(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"); }

void setupDateEdit(QDateEdit *edit)
{
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
}

} // namespace period

PeriodButton::PeriodButton(QDateEdit *start, QDateEdit *end, QWidget *parent)
    : QToolButton(parent), m_start(start), m_end(end)
{
    setText(QStringLiteral("…"));
    setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(this);
    for (const period::Entry &e : period::menuEntries()) {
        if (e.text.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        const period::Shortcut s = e.shortcut;
        // s is captured by value, so each action keeps its own shortcut after the loop moves on.
        menu->addAction(e.text, this, [this, s] { choose(s); });
    }
    setMenu(menu);
}

void PeriodButton::choose(period::Shortcut s)
{
    const period::Range r = period::rangeFor(s, seams::today());
    m_start->setDate(r.start);
    m_end->setDate(r.end);
    emit periodChosen();
}
