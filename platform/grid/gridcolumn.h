#pragma once
// A column of the shared data grid: the field it shows, caption, width, display format,
// the band it sits under, and its footer summary.

#include <QHash>
#include <QIcon>
#include <QString>

// What the footer shows under a column: nothing, the row count, or the sum of the column
// over the rows as currently filtered (red, in the summary format).
class GridSummary
{
public:
    enum class Kind { None, Count, Sum };

    Kind kind() const { return m_kind; }
    void setKind(Kind k) { m_kind = k; }
    // A display pattern (platform/data/displayformat.h) for the sum; empty: plain number text.
    const QString &summaryFormat() const { return m_format; }
    void setSummaryFormat(const QString &pattern) { m_format = pattern; }

private:
    Kind m_kind = Kind::None;
    QString m_format;
};

class GridColumn
{
public:
    GridColumn(const QString &field, const QString &caption, int width)
        : m_field(field), m_caption(caption), m_width(width) {}

    const QString &field() const { return m_field; }
    const QString &caption() const { return m_caption; }
    void setCaption(const QString &c) { m_caption = c; }
    int width() const { return m_width; }
    void setWidth(int w) { m_width = w; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    // A display pattern for numbers ("￥,0.00;-￥,0.00", "#0.00;-#.00"); empty shows the
    // value's plain text.
    const QString &displayFormat() const { return m_format; }
    void setDisplayFormat(const QString &pattern) { m_format = pattern; }
    // Caption of the band over this column; neighbours with the same band share one.
    const QString &band() const { return m_band; }
    void setBand(const QString &band) { m_band = band; }
    // Marks drawn for the column's values in place of their text (an import's row status
    // as the legend's icons); a value without a mark shows its text. The text stays what
    // filters, sorting and exports read.
    const QHash<QString, QIcon> &marks() const { return m_marks; }
    void setMarks(const QHash<QString, QIcon> &marks) { m_marks = marks; }

    GridSummary &summary() { return m_summary; }
    const GridSummary &summary() const { return m_summary; }

private:
    QString m_field;
    QString m_caption;
    int m_width;
    bool m_visible = true;
    QString m_format;
    QString m_band;
    QHash<QString, QIcon> m_marks;
    GridSummary m_summary;
};
