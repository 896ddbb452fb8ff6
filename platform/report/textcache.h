#pragma once
// A band cell's text laid out for one place of a row's shape is the same on every row that
// shows the same text there (a unit, a type, a clerk's name): the direct drawing lays it
// out once for the rows of a whole print, and draws that layout wherever the text recurs.

#include <QHash>
#include <QString>

#include <memory>
#include <utility>

class QTextLayout;

namespace report {

// The texts laid out so far, by what they were laid out for (a cell of a row's shape) and
// their text. Holds a bounded number: a list of many different texts starts again.
class TextCache
{
public:
    std::shared_ptr<const QTextLayout> find(const void *place, const QString &text) const
    {
        return m_texts.value({place, text});
    }
    void insert(const void *place, const QString &text, std::shared_ptr<const QTextLayout> layout);
    void clear() { m_texts.clear(); }

private:
    QHash<std::pair<const void *, QString>, std::shared_ptr<const QTextLayout>> m_texts;
};

} // namespace report
