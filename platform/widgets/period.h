#pragma once
// Period shortcuts of the query pages and report windows, and how a period enters SQL.
// The small button beside the start and end edits drops a menu; each entry sets both
// edits from today's date (seams::today(), so tests can fix it) and reports periodChosen,
// on which the page runs its query.

#include <QDate>
#include <QList>
#include <QString>
#include <QToolButton>

class QDateEdit;

namespace period {

enum class Shortcut { Today, Yesterday, DayBeforeYesterday, LastSevenDays, LastMonth, ThisMonth,
                      PreviousMonth, AllTime };

struct Range {
    QDate start;
    QDate end;
};

Range rangeFor(Shortcut s, const QDate &today);
// The menu entries in order; an entry with empty text is a separator.
struct Entry {
    QString text;   // "" for a separator
    Shortcut shortcut;
};
QList<Entry> menuEntries();

// The period as bound SQL values, compared as text with the stored date text:
// start >= 'yyyy-MM-dd', end <= 'yyyy-MM-dd 23:59:59' (the whole end day included).
QString startValue(const QDate &d);
QString endValue(const QDate &d);
// Shows a date edit as yyyy-MM-dd with a calendar drop-down.
void setupDateEdit(QDateEdit *edit);

} // namespace period

class PeriodButton : public QToolButton
{
    Q_OBJECT
public:
    PeriodButton(QDateEdit *start, QDateEdit *end, QWidget *parent = nullptr);
    // What a menu entry does: both edits set, then periodChosen.
    void choose(period::Shortcut s);

signals:
    void periodChosen();

private:
    QDateEdit *m_start;
    QDateEdit *m_end;
};
