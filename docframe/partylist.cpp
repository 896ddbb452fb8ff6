/*
 * Builds the four list configurations and the panel that lists suppliers or customers for a
 * party-name field. Each configuration starts from one per-side base and adds its search columns
 * and, for the supplier chooser only, the check-box words. The panel sits hidden over its parent
 * until attach()'s event filter, a textEdited signal or a chooser button calls showFor. showFor
 * remembers the field, opens the query if needed, filters, places and shows the list. choose and
 * takeWord write back into that remembered field and emit chosen. The chosen code goes into a
 * global shared by every panel of the same side, and codeFilter reads it from there.
 */
#include "docframe/partylist.h"

#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "platform/grid/datagrid.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace partylist {

namespace {

// Only rows whose forbid flag is 0 are listed, in id order; chosenSn points at the process-wide
// global, so every panel of one side writes the same variable.
PartyListConfig base(bool supplier)
{
    PartyListConfig c;
    c.prefix = supplier ? QStringLiteral("ghs") : QStringLiteral("kh");
    c.queryName = supplier ? QStringLiteral("Q_Ghsxx") : QStringLiteral("Q_Khxx");
    c.sql = supplier ? QStringLiteral("select * from jxc_ghsxx where ghs_forbid=0 order by id")
                     : QStringLiteral("select * from jxc_khxx where kh_forbid=0 order by id");
    c.nameCaption = supplier ? QStringLiteral("供货商名称") : QStringLiteral("客户名称");
    c.chosenSn = supplier ? &curGhsSn : &curKhSn;
    return c;
}

// Joins prefix and name with "_": "ghs" and {"name","jm"} give "ghs_name", "ghs_jm".
QStringList columns(const QString &prefix, std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << prefix + QLatin1Char('_') + QLatin1String(n);
    return out;
}

} // namespace

PartyListConfig supplierQueryBar()
{
    PartyListConfig c = base(true);
    // Unlike the customer bar, the supplier bar also looks in the code.
    c.searchColumns = columns(c.prefix, {"name", "jm", "sn"});
    return c;
}

PartyListConfig customerQueryBar()
{
    PartyListConfig c = base(false);
    c.searchColumns = columns(c.prefix, {"name", "jm"});
    return c;
}

PartyListConfig supplierChooser()
{
    PartyListConfig c = base(true);
    c.searchColumns = columns(c.prefix, {"name", "jm", "sn", "tele", "address"});
    // Only this config sets allWord, so only a supplier chooser panel builds the two check boxes.
    c.allWord = QStringLiteral("全部供货商");
    c.currentWord = QStringLiteral("当前供货商");
    c.allCaption = QStringLiteral("查询全部供货商");
    c.currentCaption = QStringLiteral("查询当前列表中的供货商");
    c.emptyWords = {c.allWord, c.currentWord};
    return c;
}

PartyListConfig customerChooser()
{
    PartyListConfig c = base(false);
    c.searchColumns = columns(c.prefix, {"name", "jm", "sn", "tele", "address"});
    // allWord stays empty here, so this panel builds no check boxes, but the two words still read
    // as no party in nameKey.
    c.emptyWords = {QStringLiteral("全部客户"), QStringLiteral("当前客户")};
    return c;
}

// With customerChooser, " 全部客户 " gives ""; with customerQueryBar, whose emptyWords is empty, it
// gives "全部客户".
QString nameKey(const PartyListConfig &c, const QString &text)
{
    const QString t = text.trimmed();
    return c.emptyWords.contains(t) ? QString() : t;
}

} // namespace partylist

PartyListPanel::PartyListPanel(const PartyListConfig &config, QWidget *parent) : QFrame(parent), m_config(config)
{
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    // The boxes exist only when allWord is set; otherwise m_all and m_current stay null, and every
    // use checks for that.
    if (!m_config.allWord.isEmpty()) {
        m_all = new QCheckBox(m_config.allCaption, this);
        m_current = new QCheckBox(m_config.currentCaption, this);
        // Any prefix other than "ghs" gives the "Kh" name: "chkGhsAll" or "chkKhAll"; the second
        // box's name swaps "All" for "Curr".
        m_all->setObjectName(QStringLiteral("chk") + (m_config.prefix == QLatin1String("ghs") ? QStringLiteral("Ghs")
                                                                                               : QStringLiteral("Kh"))
                             + QStringLiteral("All"));
        m_current->setObjectName(m_all->objectName().replace(QStringLiteral("All"), QStringLiteral("Curr")));
        bar->addWidget(m_all);
        bar->addWidget(m_current);
        // A box acts only when it turns on; showFor unchecks both with signals blocked, so
        // reopening the list writes no word.
        connect(m_all, &QCheckBox::toggled, this, [this](bool on) {
            if (on)
                takeWord(m_config.allWord);
        });
        connect(m_current, &QCheckBox::toggled, this, [this](bool on) {
            if (on)
                takeWord(m_config.currentWord);
        });
    }
    bar->addStretch();
    m_ok = new QPushButton(QStringLiteral("确定(F5)"), this);
    m_exit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    // Without focus or auto-default, the buttons never take the field's focus, and Enter never
    // presses them.
    for (QPushButton *b : {m_ok, m_exit}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
    }
    layout->addLayout(bar);

    m_grid = new DataGrid(this);
    const DataGrid::ColumnBatch columns(m_grid);
    m_grid->setDataSet(query());
    const QString p = m_config.prefix + QLatin1Char('_');
    m_grid->addColumn(p + QStringLiteral("sn"), QStringLiteral("编号"), 70);
    m_grid->addColumn(p + QStringLiteral("name"), m_config.nameCaption, 170);
    m_grid->addColumn(p + QStringLiteral("lxr"), QStringLiteral("联系人"), 70);
    m_grid->addColumn(p + QStringLiteral("tele"), QStringLiteral("联系电话"), 100);
    m_grid->addColumn(p + QStringLiteral("address"), QStringLiteral("联系地址"), 180);
    m_grid->setHeaderFiltersEnabled(false);
    m_grid->setFooterVisible(false);
    m_grid->applyColumns();
    layout->addWidget(m_grid);

    connect(m_ok, &QPushButton::clicked, this, &PartyListPanel::choose);
    connect(m_exit, &QPushButton::clicked, this, &PartyListPanel::hideList);
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &PartyListPanel::choose);
    // The panel starts hidden and shows only through showFor.
    hide();
}

ListQuery *PartyListPanel::query() const { return TF_DataModule::instance()->query(m_config.queryName); }

void PartyListPanel::attach(QLineEdit *field)
{
    // The filter's key-release branch is what shows the list while typing.
    field->installEventFilter(this);
    // Text put in by other means than keys (pasting with the mouse) narrows the list too.
    connect(field, &QLineEdit::textEdited, this, [this, field] { showFor(field); });
}

void PartyListPanel::openList() { query()->open(m_config.sql); }

void PartyListPanel::showFor(QLineEdit *field)
{
    m_field = field;
    for (QCheckBox *b : {m_all, m_current})
        if (b) {
            const QSignalBlocker block(b);
            b->setChecked(false);
        }
    // The query is reopened only when it is closed or holds a different statement; otherwise the
    // rows already read are only filtered again.
    if (!query()->isOpen() || query()->sql() != m_config.sql)
        openList();
    filter(field->text());
    place();
    show();
    raise();
}

void PartyListPanel::filter(const QString &text)
{
    // Party names are stored through safeText2, addresses as typed: look for each form.
    RowFilter f;
    // A "no party" word searches as empty text, the same as a blank field.
    f.addAnyContains(m_config.searchColumns, textutil::storedForms(partylist::nameKey(m_config, text)));
    m_grid->setFilter(f);
    // Making the first match current lets F5 or 确定 take it at once.
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentRow(0);
}

void PartyListPanel::place()
{
    QWidget *host = parentWidget();
    if (!host || !m_field)
        return;
    // below is the point two pixels under the field's bottom-left corner, in the parent's
    // coordinates.
    const QPoint below = host->mapFromGlobal(m_field->mapToGlobal(QPoint(0, m_field->height() + 2)));
    const int w = qMin(620, host->width());
    // Worked case: a 800×600 parent, below at (100, 502): w=620, h=min(300, max(160, 94))=160,
    // x=min(100, 180)=100, y=min(502, 440)=440. The panel moves up to fit, over the field.
    const int h = qMin(300, qMax(160, host->height() - below.y() - 4));
    const int x = qBound(0, below.x(), qMax(0, host->width() - w));
    const int y = qMax(0, qMin(below.y(), host->height() - h));
    setGeometry(x, y, w, h);
}

bool PartyListPanel::windowKey(int key)
{
    // A hidden list leaves F5 and Esc to the window.
    if (!isVisible())
        return false;
    if (key == Qt::Key_F5) {
        choose();
        return true;
    }
    if (key == Qt::Key_Escape) {
        hideList();
        return true;
    }
    return false;
}

void PartyListPanel::choose()
{
    const int r = m_grid->currentRow();
    // Nothing is chosen without a current row or a field the list was shown for.
    if (r < 0 || !m_field)
        return;
    const QString p = m_config.prefix + QLatin1Char('_');
    // The grid's current row index is read against the query's rows.
    const QString sn = query()->rows().text(r, p + QStringLiteral("sn"));
    const QString name = query()->rows().text(r, p + QStringLiteral("name"));
    // The field and global are set before the signal, so a slot on chosen, for example one calling
    // codeFilter, already sees the new code.
    m_field->setText(name);
    if (m_config.chosenSn)
        *m_config.chosenSn = sn;
    hide();
    emit chosen(m_field, sn, name);
}

// The word goes into the field with an empty code, and the global keeps whatever it held.
void PartyListPanel::takeWord(const QString &word)
{
    if (!m_field)
        return;
    m_field->setText(word);
    hide();
    emit chosen(m_field, QString(), word);
}

void PartyListPanel::hideList() { hide(); }

QString PartyListPanel::codeFilter(const QLineEdit *field) const
{
    // A blank field or a "no party" word gives "". Any other text gives the shared global,
    // whichever panel of that side set it last, not a code kept per field.
    if (!m_config.chosenSn || partylist::nameKey(m_config, field->text()).isEmpty())
        return QString();
    return *m_config.chosenSn;
}

void PartyListPanel::clearChoice()
{
    // The global is shared, so this also clears the choice of every other panel of the same side.
    if (m_config.chosenSn)
        m_config.chosenSn->clear();
}

// Down and the key-release rule apply to every watched field. Every event still reaches the base
// filter except a Down taken while the list is shown.
bool PartyListPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Down from the field goes on into the open list.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down && isVisible()) {
        // A list with rows but no current one gets its first row, so Down lands on a row.
        if (m_grid->rowCount() > 0 && m_grid->currentRow() < 0)
            m_grid->setCurrentRow(0);
        m_grid->view()->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (event->type() == QEvent::KeyRelease) {
        auto *field = qobject_cast<QLineEdit *>(watched);
        const auto *k = static_cast<QKeyEvent *>(event);
        const int key = k->key();
        // The keys that act on the window or the list itself do not (re)open it: Esc has
        // just hidden it, F5 has just chosen.
        const bool command = key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter
                             || key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Down
                             || (key >= Qt::Key_F1 && key <= Qt::Key_F35) || key == Qt::Key_Shift
                             || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
        // Auto-repeat releases are skipped, so a held key does not reshow the list at each repeat.
        // A disabled or read-only field never shows it.
        if (field && !command && !k->isAutoRepeat() && field->isEnabled() && !field->isReadOnly())
            showFor(field);
    }
    return QFrame::eventFilter(watched, event);
}
