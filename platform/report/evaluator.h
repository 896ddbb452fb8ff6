#pragma once
// The [ ] expressions of a template worked out against a report's input: variables, a
// band row's fields through their formats, sums, counts, the date and time. Used by the
// filling-in (reportrender) and, row by row while pages are drawn, by a band kept as rows.

#include "platform/report/reportrender.h"

#include <list>

namespace report {

struct RowContext {
    const DataView *view = nullptr;
    int row = -1;    // index into view->rows
    int line = 0;    // 1-based position in the band
};

// Works out the [ ] expressions for a report's input. A table band's rows are worked out
// again whenever a page needs them (see BandRows), so the band keeps one of its own, with
// its own copies of the rows (a copy of a RowSet shares its cells until either changes):
// a window may query again while its preview is open.
class Evaluator
{
public:
    Evaluator(const RenderInput &in, bool ownRows) : m_in(in)
    {
        m_in.tpl = nullptr;
        m_placeholder.selected = {0};
        if (ownRows)
            for (DataView &v : m_in.dataSets)
                if (v.rows) {
                    m_rows.push_back(*v.rows);
                    v.rows = &m_rows.back();
                }
    }
    Evaluator(const Evaluator &) = delete;
    Evaluator &operator=(const Evaluator &) = delete;

    const DataView *view(const QString &name) const;
    // The data set at that place of the input (-1: the design mode's placeholder).
    const DataView *viewAt(int index) const { return index < 0 ? &m_placeholder : &m_in.dataSets[index]; }
    QString evaluate(const Expression &e, const RowContext &ctx, bool pageMode) const;
    // A text with its [ ] expressions worked out.
    QString expandText(const QString &s, const RowContext &ctx, bool pageMode) const;
    // The column of the band's rows (band: its data set) that evaluate reads for e in a
    // band row, found once for every row; -1 when e is not such a field.
    int bandColumn(const Expression &e, const DataView *band) const;
    // A field's value in a row as printed, through its format.
    static QString fieldText(const RowSet &rows, int row, int c, const QString &format);

private:
    RenderInput m_in;
    std::list<RowSet> m_rows;   // the owned copies (a list: their addresses stay)
    DataView m_placeholder;
};

} // namespace report
