#include "platform/grid/datagrid.h"

#include "platform/data/displayformat.h"
#include "platform/data/valuetext.h"

#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QAbstractItemDelegate>
#include <QFontMetricsF>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <bit>
#include <map>
#include <optional>

namespace {
const QString countCaption = QStringLiteral("记录数：");
constexpr int maxHeaderFilterValues = 500;
} // namespace

// Texts that differ only in their digits (document numbers, dates, amounts) are equally
// wide in a font whose digits share one advance and kern with nothing beside them: one of
// them measured stands for all. Whether the font does so is found by shaping each digit
// beside each neighbour met, once per font; where it does not, each text is its own key.
class DigitWidths
{
public:
    explicit DigitWidths(const QFont &font) : m_fm(font), m_facts(factsOf(font)) {}

    // The text with every digit as '0' where one digit may stand for another, written into
    // the buffer given (no new string a text); else the text itself.
    const QString &key(const QString &text, QString &buffer)
    {
        bool copied = false;
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (!isDigit(text[i]))
                continue;
            if (!digitsAlike())
                return text;
            const qsizetype start = i;
            while (i + 1 < n && isDigit(text[i + 1]))
                ++i;
            if ((i > start && !digitPairsPlain()) || (start > 0 && !plainBeside(text[start - 1], true)) ||
                (i + 1 < n && !plainBeside(text[i + 1], false)))
                return text;
            if (!copied) {
                buffer.resize(n);
                std::copy(text.cbegin(), text.cend(), buffer.begin());
                copied = true;
            }
            std::fill(buffer.begin() + start, buffer.begin() + i + 1, QLatin1Char('0'));
        }
        return copied ? buffer : text;
    }

private:
    struct Facts {
        int alike = -1;       // every digit one advance (-1 not known yet)
        int pairsPlain = -1;  // no two digits kerned together
        qreal advance = 0;
        QHash<char16_t, bool> before, after;   // a neighbour kerned with no digit
    };
    static Facts &factsOf(const QFont &font)
    {
        // Node-based: a font's facts stay where they are as others are added. Every
        // column of a fit asks for the same font: it is looked up once.
        static std::map<QString, Facts> fonts;
        static QFont last;
        static Facts *lastFacts = nullptr;
        if (!lastFacts || !(font == last)) {
            lastFacts = &fonts[font.key()];
            last = font;
        }
        return *lastFacts;
    }
    static bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
    qreal width(const QString &t) const { return m_fm.horizontalAdvance(t); }

    bool digitsAlike()
    {
        if (m_facts.alike < 0) {
            m_facts.advance = width(QStringLiteral("0"));
            m_facts.alike = 1;
            for (char d = '1'; d <= '9'; ++d)
                if (width(QString(QLatin1Char(d))) != m_facts.advance)
                    m_facts.alike = 0;
        }
        return m_facts.alike == 1;
    }
    bool digitPairsPlain()
    {
        if (m_facts.pairsPlain < 0) {
            m_facts.pairsPlain = 1;
            for (char a = '0'; a <= '9' && m_facts.pairsPlain; ++a)
                for (char b = '0'; b <= '9'; ++b)
                    if (width(QString(QLatin1Char(a)) + QLatin1Char(b)) != 2 * m_facts.advance) {
                        m_facts.pairsPlain = 0;
                        break;
                    }
        }
        return m_facts.pairsPlain == 1;
    }
    // Whether c before (or after) any digit is as wide as the two apart.
    bool plainBeside(QChar c, bool before)
    {
        // A column's texts put the same few characters beside their digits ("CJ…", "-"):
        // the last answer each side is kept at hand.
        Last &last = before ? m_lastBefore : m_lastAfter;
        if (last.known && last.c == c.unicode())
            return last.plain;
        QHash<char16_t, bool> &known = before ? m_facts.before : m_facts.after;
        const auto found = known.constFind(c.unicode());
        if (found != known.constEnd()) {
            last = {true, c.unicode(), *found};
            return *found;
        }
        bool plain = !c.isSurrogate() && c.isPrint();
        const qreal alone = plain ? width(QString(c)) : 0;
        for (char d = '0'; d <= '9' && plain; ++d) {
            const QString digit = QString(QLatin1Char(d));
            plain = width(before ? QString(c) + digit : digit + c) == alone + m_facts.advance;
        }
        known.insert(c.unicode(), plain);
        last = {true, c.unicode(), plain};
        return plain;
    }

    struct Last {
        bool known = false;
        char16_t c = 0;
        bool plain = false;
    };
    QFontMetricsF m_fm;
    Facts &m_facts;
    Last m_lastBefore, m_lastAfter;
};

// The grid's column headers, keeping each caption's measured size: a header measures
// every caption again after each reset of its rows (every search) and each change of its
// columns, though its captions, font and style seldom change. A section with a size,
// font or icon of its own is measured as Qt does, every time.
class GridHeader : public QHeaderView
{
public:
    explicit GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    QSize sectionSizeFromContents(int logical) const override
    {
        const QAbstractItemModel *m = model();
        if (!m)
            return QHeaderView::sectionSizeFromContents(logical);
        for (int role : {int(Qt::SizeHintRole), int(Qt::FontRole), int(Qt::DecorationRole)})
            if (m->headerData(logical, orientation(), role).isValid())
                return QHeaderView::sectionSizeFromContents(logical);
        // The style's measure hangs on the caption, the font and whether a sort arrow is
        // shown. The font is part of the key, not only a reason to forget: Qt measures the
        // header again as its viewport hears of a new font, before the header itself does.
        const Key key{m->headerData(logical, orientation(), Qt::DisplayRole).toString(), fontKey(),
                      isSortIndicatorShown()};
        const auto known = m_sizes.constFind(key);
        if (known != m_sizes.constEnd())
            return *known;
        const QSize size = QHeaderView::sectionSizeFromContents(logical);
        m_sizes.insert(key, size);
        return size;
    }
    void changeEvent(QEvent *e) override
    {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            m_sizes.clear();
        QHeaderView::changeEvent(e);
    }

private:
    // The font's key, made again only when the font differs from the one it was made for
    // (a key is a long text built anew at each call; a header asks for it per section).
    const QString &fontKey() const
    {
        const QFont f = font();
        if (!m_keyFont || !(f == *m_keyFont)) {
            m_keyFont = f;
            m_fontKey = f.key();
        }
        return m_fontKey;
    }

    struct Key {
        QString caption, font;
        bool arrow;
        bool operator==(const Key &o) const { return arrow == o.arrow && caption == o.caption && font == o.font; }
        friend size_t qHash(const Key &k, size_t seed = 0) { return qHashMulti(seed, k.caption, k.font, k.arrow); }
    };
    mutable QHash<Key, QSize> m_sizes;
    mutable std::optional<QFont> m_keyFont;
    mutable QString m_fontKey;
};

// The table view, with the cell options it gives its delegate open to the grid's own
// measure of its columns.
class GridView : public QTableView
{
public:
    using QTableView::QTableView;
    void cellOptions(QStyleOptionViewItem *option) const { initViewItemOption(option); }
};

DataGrid::DataGrid(QWidget *parent)
    : QWidget(parent), m_model(new GridModel(this)), m_view(new GridView(this))
{
    m_view->setHorizontalHeader(new GridHeader(m_view));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are chosen whole and never edited in place: Tab has nothing to walk inside the
    // grid and moves on to the window's next field, Shift+Tab to the one before; so do
    // Ctrl+Tab and Shift+Ctrl+Tab, which leave any widget that keeps Tab for itself.
    m_view->setTabKeyNavigation(false);
    m_view->installEventFilter(this);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->horizontalHeader()->setSectionsMovable(true);
    m_view->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Rows keep the query's order until a header is clicked.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    m_view->horizontalHeader()->setSortIndicatorShown(false);
    connect(m_view->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this] { m_view->horizontalHeader()->setSortIndicatorShown(true); });
    // The bands' strip is made when a column first has a band (few grids have any).
    m_footer = new ColumnStrip(m_view, false, this);
    // The rows give way when the grid is short, never the bands or the footer's count and
    // sums.
    m_footer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);

    connect(m_model, &GridModel::summariesChanged, this, &DataGrid::updateFooter);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { emit currentRowChanged(currentRow()); });
    connect(m_view, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { emit rowDoubleClicked(sourceRow(i.row())); });
    connect(m_view->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            &DataGrid::showHeaderFilterMenu);
    const auto forget = [this] { m_measured.clear(); };
    connect(m_model, &QAbstractItemModel::modelReset, this, forget);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, forget);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, forget);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, forget);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, forget);
    connect(m_model, &QAbstractItemModel::dataChanged, this, forget);
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, forget);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::scheduleFitColumns);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DataGrid::scheduleFitColumns);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &DataGrid::scheduleFitColumns);
}

QSize DataGrid::minimumSizeHint() const
{
    QSize s = QWidget::minimumSizeHint();
    int h = m_view->horizontalHeader()->sizeHint().height() + 2 * m_view->verticalHeader()->defaultSectionSize() +
            2 * m_view->frameWidth() + m_view->horizontalScrollBar()->sizeHint().height();
    if (m_bands && m_bands->isVisibleTo(this))
        h += m_bands->sizeHint().height();
    if (m_footer->isVisibleTo(this))
        h += m_footer->sizeHint().height();
    return s.expandedTo(QSize(s.width(), h));
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && (k->modifiers() & Qt::ControlModifier)) {
            // Taken here, or a tab widget holding the grid would turn its page.
            focusNextPrevChild(k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    scheduleFitColumns();
}

void DataGrid::scheduleFitColumns()
{
    // Rows arrive in bursts (a reopen, a filter): measure once when they have settled.
    if (m_fitPending)
        return;
    m_fitPending = true;
    QTimer::singleShot(0, this, [this] {
        m_fitPending = false;
        fitColumns();
    });
}

void DataGrid::fitColumns()
{
    if (!isVisible())
        return;
    QHeaderView *h = m_view->horizontalHeader();
    const QList<int> shown = visibleColumns();
    // Row numbers that widened with the rows just read take their room from the viewport
    // only at the view's next layout; measure as it will be then.
    const QHeaderView *numbers = m_view->verticalHeader();
    const int numbersToCome = numbers->isVisible() ? std::max(0, numbers->sizeHint().width() - numbers->width()) : 0;
    const int viewport = m_view->viewport()->width() - numbersToCome;
    // A long text (a note) widens its column to half the grid (or 320 pixels) at most;
    // the rest of it still shows when the column is dragged wider.
    const int widest = std::max(320, viewport / 2);
    const QFontMetrics fm(m_footer->font());
    QHash<int, int> need;
    int free = viewport, deficit = 0, slack = 0;
    const int cut = m_cutField.isEmpty() ? -1 : m_model->columnOf(m_cutField);
    int cutNeed = 0;
    for (int c : shown) {
        int n = std::max(contentWidth(c), h->sectionSizeHint(c));
        if (m_footer->isVisible())
            n = std::max(n, fm.horizontalAdvance(footerText(c)) + 8);
        const int now = h->sectionSize(c);
        need[c] = n > now ? std::max(now, std::min(n, widest)) : n;
        // The cut column asks for no more than its set width (what it took beyond that is
        // room the others may have back); it takes what is left free at the end.
        if (c == cut) {
            cutNeed = need[c];
            need[c] = std::min(need[c], m_model->gridColumn(c).width());
        }
        free -= now;
        deficit += std::max(0, need[c] - now);
        slack += std::max(0, now - need[c]);
    }
    if (deficit > 0) {
        // Room for the cut columns: first what lies free right of the last column, then
        // what the columns wider than their texts can spare (never below their own texts),
        // and only then beyond the grid's right edge, where the grid scrolls sideways. A
        // cut model number or name helps no one; a scroll bar does.
        int fromSlack = std::max(0, std::min(deficit - std::max(0, free), slack));
        for (auto it = shown.crbegin(); it != shown.crend() && fromSlack > 0; ++it) {
            const int now = h->sectionSize(*it);
            const int give = std::min(std::max(0, now - need[*it]), fromSlack);
            if (give > 0) {
                m_view->setColumnWidth(*it, now - give);
                fromSlack -= give;
            }
        }
        for (int c : shown) {
            const int now = h->sectionSize(c);
            if (need[c] > now)
                m_view->setColumnWidth(c, need[c]);
        }
    }
    // The column set to be cut fills the room the others leave, up to its text, and gives
    // back down to its set width what the others now need.
    if (cut >= 0 && shown.contains(cut)) {
        int used = 0;
        for (int c : shown)
            used += h->sectionSize(c);
        const int now = h->sectionSize(cut);
        const int least = m_model->gridColumn(cut).width();
        const int width = std::clamp(now + viewport - used, least, std::max(least, cutNeed));
        if (width != now)
            m_view->setColumnWidth(cut, width);
    }
}

int DataGrid::contentWidth(int col) const
{
    // The view's own measure of a column (QTableView::sizeHintForColumn) asks the delegate
    // for every cell's size: the rows in sight, then those above and below them in turn,
    // up to the header's precision. The same rows are measured here, a text that a column
    // shows again (a date, a name, an amount) only once.
    const int rows = m_model->rowCount();
    QStyleOptionViewItem option;
    static_cast<GridView *>(m_view)->cellOptions(&option);
    const QHeaderView *vh = m_view->verticalHeader();
    const int precision = vh->resizeContentsPrecision();
    const int limit = precision <= 0 ? rows : std::min(rows, precision);
    const int top = std::max(0, vh->visualIndexAt(0));
    int bottom = vh->visualIndexAt(m_view->viewport()->height());
    if (!m_view->isVisible() || bottom == -1)
        bottom = rows - 1;
    if (!(option.font == m_measuredFont)) {
        m_measured.clear();
        m_measuredFont = option.font;
    }
    // All rows measured, the rows in sight do not matter. A text wider than the cell
    // the delegate is given wraps: a measure stands for that width only.
    const bool allRows = limit == rows;
    const int keyTop = allRows ? -1 : top, keyBottom = allRows ? -1 : bottom;
    const int cellWidth = option.rect.isValid() ? option.rect.width() : INT_MAX;
    const auto known = m_measured.constFind(col);
    if (known != m_measured.constEnd() && known->top == keyTop && known->bottom == keyBottom &&
        known->cellWidth == cellWidth)
        return m_view->showGrid() ? known->width + 1 : known->width;
    // A cell's size hangs on its text and its check box alone (one font, one alignment a
    // column): each is measured once. A cell with a mark is measured on its own.
    const bool marks = !m_model->gridColumn(col).marks().isEmpty();
    const bool checks = m_model->isFlagColumn(col);
    const QAbstractItemDelegate *delegate = m_view->itemDelegate();
    // Texts alike but for their digits measure once, where the cells are drawn by the
    // plain delegate in the view's one font.
    std::optional<DigitWidths> digits;
    if (delegate->metaObject() == &QStyledItemDelegate::staticMetaObject)
        digits.emplace(option.font);
    QSet<QString> measured;
    QString buffer;
    // A figure met before is not made into text again: the same value shows the same text.
    const RowSet &rs = m_model->rows();
    const int field = rs.column(m_model->gridColumn(col).field());
    const bool figuresToo = field >= 0 && rs.isNumeric(field) && !marks && !checks;
    QSet<std::pair<int, quint64>> figures;
    int hint = 0, done = 0;
    const auto measure = [&](int row) {
        const int shown = vh->logicalIndex(row);
        if (figuresToo) {
            const QVariant v = rs.value(m_model->sourceRow(shown), field);
            if (!v.isNull() && RowSet::isNumericType(v.typeId())) {
                const bool real = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
                const std::pair<int, quint64> figure{
                    v.typeId(), real ? std::bit_cast<quint64>(v.toDouble()) : quint64(v.toLongLong())};
                if (figures.contains(figure))
                    return;
                figures.insert(figure);
            }
        }
        // The cell's index is made only where it is asked for (a mark, a check box, a measure).
        const auto index = [&] { return m_model->index(shown, col); };
        if (!marks || !index().data(Qt::DecorationRole).isValid()) {
            const QString text = m_model->displayText(shown, col);
            const QString &alike = digits ? digits->key(text, buffer) : text;
            if (checks) {
                const QString key = alike + QLatin1Char('\0') + QString::number(index().data(Qt::CheckStateRole).toInt());
                if (measured.contains(key))
                    return;
                measured.insert(key);
            } else {
                if (measured.contains(alike))
                    return;
                measured.insert(alike);
            }
        }
        hint = std::max(hint, delegate->sizeHint(option, index()).width());
    };
    int row = top;
    for (; row <= bottom && done < limit; ++row, ++done)
        measure(row);
    for (int up = top - 1, down = row; done < limit && (up >= 0 || down < rows);) {
        if (up >= 0) {
            measure(up--);
            ++done;
        }
        if (done < limit && down < rows) {
            measure(down++);
            ++done;
        }
    }
    m_measured.insert(col, {keyTop, keyBottom, hint, cellWidth});
    return m_view->showGrid() ? hint + 1 : hint;
}

void DataGrid::setDataSet(DataSet *ds) { m_model->setDataSet(ds); }

GridColumn &DataGrid::addColumn(const QString &field, const QString &caption, int width)
{
    if (m_batches > 0)
        m_model->holdColumns();
    GridColumn &c = m_model->addColumn(field, caption, width);
    if (m_batches == 0) {
        m_view->setColumnWidth(m_model->gridColumnCount() - 1, width);
        updateFooter();
    }
    return c;
}

DataGrid::ColumnBatch::ColumnBatch(DataGrid *grid) : m_grid(grid) { ++m_grid->m_batches; }

DataGrid::ColumnBatch::~ColumnBatch()
{
    if (--m_grid->m_batches == 0)
        m_grid->showHeldColumns();
}

void DataGrid::showHeldColumns()
{
    const int first = m_model->columnCount();
    if (!m_model->releaseColumns())
        return;
    // Each at its set width, as an unbatched column is when added.
    for (int i = first; i < m_model->gridColumnCount(); ++i)
        m_view->setColumnWidth(i, m_model->gridColumn(i).width());
    updateFooter();
}

void DataGrid::clearColumns()
{
    m_model->clearColumns();
    updateFooter();
}

GridColumn *DataGrid::column(const QString &field)
{
    const int i = m_model->columnOf(field);
    return i < 0 ? nullptr : &m_model->gridColumn(i);
}

void DataGrid::applyColumns()
{
    showHeldColumns();
    bool bands = false;
    for (int i = 0; i < columnCount(); ++i) {
        const GridColumn &c = m_model->gridColumn(i);
        m_view->setColumnHidden(i, !c.isVisible());
        m_view->setColumnWidth(i, c.width());
        bands = bands || !c.band().isEmpty();
    }
    emit m_model->headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
    if (bands && !m_bands) {
        m_bands = new ColumnStrip(m_view, true, this);
        m_bands->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_bands);
    }
    if (m_bands) {
        QStringList bandTexts;
        for (int i = 0; i < columnCount(); ++i)
            bandTexts << m_model->gridColumn(i).band();
        m_bands->setTexts(bandTexts, palette().color(QPalette::WindowText));
        m_bands->setVisible(bands);
    }
    // New column settings re-read the rows; the row the operator stands on stays current
    // (a list loaded and then formatted would otherwise start with nothing to act on).
    const QModelIndex current = m_view->currentIndex();
    m_model->refresh();
    if (current.isValid() && current.row() < m_model->rowCount()) {
        const QSignalBlocker block(m_view->selectionModel());
        m_view->selectionModel()->setCurrentIndex(m_model->index(current.row(), current.column()),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

QList<int> DataGrid::visibleColumns() const
{
    QList<int> out;
    const QHeaderView *h = m_view->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!m_view->isColumnHidden(logical))
            out << logical;
    }
    return out;
}

QStringList DataGrid::hiddenFields() const
{
    const QList<int> shown = visibleColumns();
    QStringList out;
    for (int c = 0; c < m_model->gridColumnCount(); ++c)
        if (!shown.contains(c))
            out << m_model->gridColumn(c).field();
    return out;
}

void DataGrid::setCountPlace(CountPlace p)
{
    m_countPlace = p;
    updateFooter();
}

void DataGrid::setCountCaption(const QString &caption)
{
    m_countCaption = caption;
    updateFooter();
}

void DataGrid::setFooterVisible(bool on) { m_footer->setVisible(on); }

QString DataGrid::footerText(int col) const
{
    const QList<int> shown = visibleColumns();
    const int pos = int(shown.indexOf(col));
    const QString count = QString::number(rowCount());
    if (pos == 0) {
        const QString caption = m_countCaption.isNull() ? countCaption : m_countCaption;
        return m_countPlace == CountPlace::FirstColumn ? caption + count : caption;
    }
    if (pos == 1 && m_countPlace == CountPlace::NextColumn)
        return count;
    if (col < 0 || col >= columnCount())
        return QString();
    const GridSummary &s = m_model->gridColumn(col).summary();
    switch (s.kind()) {
    case GridSummary::Kind::Count:
        return count;
    case GridSummary::Kind::Sum:
        return s.summaryFormat().isEmpty() ? valuetext::numberText(m_model->sum(col))
                                           : displayformat::formatNumber(m_model->sum(col), s.summaryFormat());
    default:
        return QString();
    }
}

QString DataGrid::footerText(const QString &field) const { return footerText(m_model->columnOf(field)); }

void DataGrid::updateFooter()
{
    // A batch sets the footer once, as it ends.
    if (m_model->gridColumnCount() != m_model->columnCount())
        return;
    QStringList texts;
    for (int i = 0; i < columnCount(); ++i)
        texts << footerText(i);
    m_footer->setTexts(texts, Qt::red);
    scheduleFitColumns();
}

void DataGrid::setFilter(const RowFilter &f)
{
    // Clearing a filter that is not there changes no row: the view is not reset for it
    // (a list cleared of its filter before each search would be laid out twice).
    if (f.isEmpty() && m_filter.isEmpty())
        return;
    m_filter = f;
    refilter();
}

void DataGrid::setSearch(const QStringList &columns, const QString &key)
{
    RowFilter f;
    f.addAnyContains(columns, key);
    setFilter(f);
}

void DataGrid::setHeaderFilter(const QString &field, const QString &value)
{
    if (value.isEmpty())
        m_headerFilters.remove(field);
    else
        m_headerFilters.insert(field, value);
    refilter();
}

void DataGrid::setHeaderFiltersEnabled(bool on)
{
    m_headerFiltersOn = on;
    if (!on)
        m_headerFilters.clear();
    refilter();
}

RowFilter DataGrid::currentFilter() const
{
    RowFilter f = m_filter;
    for (auto it = m_headerFilters.constBegin(); it != m_headerFilters.constEnd(); ++it)
        f.addEquals(it.key(), it.value());
    return f;
}

void DataGrid::refilter() { m_model->setFilter(currentFilter()); }

void DataGrid::showHeaderFilterMenu(const QPoint &pos)
{
    const int col = m_view->horizontalHeader()->logicalIndexAt(pos);
    if (!m_headerFiltersOn || col < 0)
        return;
    const QString field = m_model->gridColumn(col).field();
    const RowSet &rs = m_model->rows();
    const int c = rs.column(field);
    QStringList values;
    QSet<QString> seen;
    for (int r = 0; r < rs.rowCount() && c >= 0 && values.size() < maxHeaderFilterValues; ++r) {
        const QString t = rs.text(r, c);
        if (!seen.contains(t)) {
            seen.insert(t);
            values << t;
        }
    }
    values.sort();
    QMenu menu(this);
    menu.addAction(QStringLiteral("(全部)"), this, [this, field] { setHeaderFilter(field, QString()); });
    for (const QString &v : std::as_const(values))
        if (!v.isEmpty())
            menu.addAction(v, this, [this, field, v] { setHeaderFilter(field, v); });
    menu.exec(m_view->horizontalHeader()->mapToGlobal(pos));
}

int DataGrid::columnsWidth() const
{
    int w = 2 * m_view->frameWidth() + m_view->verticalScrollBar()->sizeHint().width();
    if (m_view->verticalHeader()->isVisible())
        w += m_view->verticalHeader()->sizeHint().width();
    for (int i = 0; i < columnCount(); ++i)
        if (!m_view->isColumnHidden(i))
            w += m_model->gridColumn(i).width();
    return w;
}

void DataGrid::setRowNumbersVisible(bool on)
{
    m_view->verticalHeader()->setVisible(on);
    m_view->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void DataGrid::setSortingEnabled(bool on) { m_view->setSortingEnabled(on); }

void DataGrid::sortBy(const QString &field, Qt::SortOrder order)
{
    showHeldColumns();
    const int c = m_model->columnOf(field);
    if (c >= 0)
        m_view->sortByColumn(c, order);
}

void DataGrid::setRedRow(std::function<bool(const RowSet &, int)> isRed)
{
    m_model->setRedRow(std::move(isRed));
    m_view->viewport()->update();
}

QString DataGrid::text(int shownRow, const QString &field) const
{
    return m_model->displayText(shownRow, m_model->columnOf(field));
}

double DataGrid::sum(const QString &field) const { return m_model->sum(m_model->columnOf(field)); }

int DataGrid::currentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? sourceRow(i.row()) : -1;
}

bool DataGrid::setCurrentRow(int shownRow)
{
    const QModelIndex before = m_view->currentIndex();
    m_view->setCurrentIndex(m_model->index(shownRow, 0));
    const QModelIndex now = m_view->currentIndex();
    return now.isValid() && (!before.isValid() || before.row() != now.row());
}

QList<int> DataGrid::selectedRows() const
{
    QList<int> out;
    for (const QModelIndex &i : m_view->selectionModel()->selectedRows())
        out << sourceRow(i.row());
    std::sort(out.begin(), out.end());
    return out;
}

// --- ColumnStrip ---

ColumnStrip::ColumnStrip(QTableView *view, bool merge, QWidget *parent)
    : QWidget(parent), m_view(view), m_merge(merge)
{
    QHeaderView *h = view->horizontalHeader();
    auto repaint = [this] { update(); };
    connect(h, &QHeaderView::sectionResized, this, repaint);
    connect(h, &QHeaderView::sectionMoved, this, repaint);
    connect(h, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void ColumnStrip::setTexts(const QStringList &texts, const QColor &color)
{
    m_texts = texts;
    m_color = color;
    update();
}

QSize ColumnStrip::sizeHint() const { return QSize(100, fontMetrics().height() + 8); }

void ColumnStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    const QHeaderView *h = m_view->horizontalHeader();
    // The strip is the view's sibling, not its ancestor: map through the grid they share.
    const int x0 = m_view->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
    for (int v = 0; v < h->count();) {
        const int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical)) {
            ++v;
            continue;
        }
        const QString t = m_texts.value(logical);
        int width = h->sectionSize(logical);
        int next = v + 1;
        while (m_merge && next < h->count()) {
            const int l = h->logicalIndex(next);
            if (!h->isSectionHidden(l) && m_texts.value(l) != t)
                break;
            width += h->isSectionHidden(l) ? 0 : h->sectionSize(l);
            ++next;
        }
        const QRect r(x0 + h->sectionViewportPosition(logical), 0, width, height());
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(m_color);
        p.drawText(r.adjusted(3, 0, -3, 0), (m_merge ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter), t);
        v = next;
    }
}
