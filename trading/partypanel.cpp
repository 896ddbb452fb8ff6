/*
 * Lists the enabled customers or suppliers in a grid over the entry page and lets the user pick
 * one, with every column name built from the kind's prefix ("kh_" or "ghs_"). The grid is bound to
 * the data module's shared named query, which is opened only the first time the panel is shown and
 * reopened after the add or modify dialog closes. Typing, F2 and each reopen run filter(), which
 * narrows the grid and puts the current row on the first match. A choice hides the panel and emits
 * chosen, which bindEntry turns into the bound edit's text and code.
 */
#include "trading/partypanel.h"
#include "ui_partypanel.h"

#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "platform/grid/datagrid.h"
#include "shell/modules.h"

#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTableView>

namespace {
// True only for Kind::Customers, so every test of this kind treats Suppliers as the other case.
bool customers(PartyPanel::Kind k) { return k == PartyPanel::Kind::Customers; }
} // namespace

PartyPanel::PartyPanel(Kind kind, QWidget *parent) : QFrame(parent), ui(new Ui::PartyPanel), m_kind(kind)
{
    ui->setupUi(this);
    const bool kh = customers(kind);
    setObjectName(kh ? QStringLiteral("RzPanelKh") : QStringLiteral("RzPanelGhs"));
    ui->lKey->setText(kh ? QStringLiteral("查找客户(F2)：") : QStringLiteral("查找供货商(F2)："));
    ui->btnAdd->setText(kh ? QStringLiteral("添加客户(F8)") : QStringLiteral("添加供货商(F8)"));
    DataGrid *g = ui->cxGridParty;
    // The grid shows the data module's shared query, so rows loaded by openList() or reopen()
    // appear here without a reload of its own.
    g->setDataSet(query());
    // The name column's footer counts the rows, so it shows how many parties the filter leaves.
    g->addColumn(column("name"), kh ? QStringLiteral("客户名称") : QStringLiteral("供货商名称"), 180)
        .summary()
        .setKind(GridSummary::Kind::Count);
    g->addColumn(column("lxr"), QStringLiteral("联系人"), 80);
    g->addColumn(column("tele"), QStringLiteral("联系电话"), 110);
    g->addColumn(column("address"), QStringLiteral("联系地址"), 200);
    if (kh) {
        g->addColumn(QStringLiteral("ktname"), QStringLiteral("客户类型"), 90);
        g->addColumn(QStringLiteral("z_name"), QStringLiteral("所属地区"), 90);
    } else {
        g->addColumn(QStringLiteral("gt_name"), QStringLiteral("供货商类型"), 90);
    }
    // These columns stay hidden, but adding them keeps their values readable by column name.
    QStringList hidden{QStringLiteral("id"), column("sn"), column("jm"), column("note"), column("default"),
                       column("forbid"), column("pl")};
    if (!kh)
        hidden << QStringLiteral("z_name") << QStringLiteral("ghs_lwje2");
    for (const QString &h : hidden)
        g->addColumn(h, h).setVisible(false);
    g->setHeaderFiltersEnabled(false);
    g->applyColumns();
    // Fields in which filter() looks for the key; customers also search the contact (lxr), which
    // sits before the address.
    m_searchFields = {column("name"), column("jm"), column("sn"), column("tele")};
    if (kh)
        m_searchFields << column("lxr");
    m_searchFields << column("address");

    // The hint names the fields the search looks in: it is shown whole. The edit's own
    // frame and margins are what its size hint adds to the 17 characters it is made for.
    const QFontMetrics fm(ui->tkey->font());
    // Worked example: a size hint of 150 px with an 'x' 7 px wide gives frame = 150 − 119 = 31,
    // the part of the width that is not text.
    const int frame = ui->tkey->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
    // Negative bearings are glyphs reaching past their advance, so their room is added on each
    // side; positive ones add nothing.
    const int bearings = std::max(0, -fm.minLeftBearing()) + std::max(0, -fm.minRightBearing());
    ui->tkey->setMinimumWidth(fm.horizontalAdvance(ui->tkey->placeholderText()) + frame + bearings + 2);

    // textEdited fires only on the user's edits, so the setText in bindEntry's handler does not
    // filter a second time.
    connect(ui->tkey, &QLineEdit::textEdited, this, [this](const QString &t) { filter(t.trimmed()); });
    // Lets eventFilter take the Down key from the search edit.
    ui->tkey->installEventFilter(this);
    connect(ui->btnOK, &QPushButton::clicked, this, &PartyPanel::btnOKClick);
    connect(ui->btnAdd, &QPushButton::clicked, this, &PartyPanel::btnAddClick);
    connect(ui->btnModi, &QPushButton::clicked, this, &PartyPanel::btnModiClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &PartyPanel::btnExitClick);
    connect(g, &DataGrid::rowDoubleClicked, this, &PartyPanel::btnOKClick);
    // The panel starts hidden and appears only through showFiltered().
    hide();
}

PartyPanel::~PartyPanel() { delete ui; }

bool PartyPanel::eventFilter(QObject *watched, QEvent *e)
{
    // Down in the search edit selects the first row when none is current, then moves focus to the
    // list. The key is taken even when the list is empty.
    if (watched == ui->tkey && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Down) {
        DataGrid *g = grid();
        if (g->rowCount() > 0 && g->currentRow() < 0)
            g->setCurrentRow(0);
        g->view()->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QFrame::eventFilter(watched, e);
}

QString PartyPanel::column(const char *suffix) const
{
    // Example: column("name") gives "kh_name" for customers and "ghs_name" for suppliers.
    return (customers(m_kind) ? QStringLiteral("kh_") : QStringLiteral("ghs_")) + QString::fromLatin1(suffix);
}

QString PartyPanel::listSql() const
{
    if (customers(m_kind))
        return QStringLiteral("select a.*,b.kt_name as ktname from jxc_khxx a,jxc_khtype b "
                              "where a.kt_sn=b.kt_sn and a.kh_forbid=0 order by a.id");
    return QStringLiteral("select * from jxc_ghsxx where ghs_forbid=0 order by id");
}

ListQuery *PartyPanel::query() const
{
    // Looks the named query up in the data module on every call, so all callers share one query.
    return TF_DataModule::instance()->query(customers(m_kind) ? QStringLiteral("Q_Khxx") : QStringLiteral("Q_Ghsxx"));
}

DataGrid *PartyPanel::grid() const { return ui->cxGridParty; }
QLineEdit *PartyPanel::tkey() const { return ui->tkey; }
QPushButton *PartyPanel::btnAdd() const { return ui->btnAdd; }
QPushButton *PartyPanel::btnModi() const { return ui->btnModi; }
QPushButton *PartyPanel::btnOK() const { return ui->btnOK; }
QPushButton *PartyPanel::btnExit() const { return ui->btnExit; }

void PartyPanel::openList() { query()->open(listSql()); }

void PartyPanel::showFiltered(const QString &key)
{
    // The list is opened only once; later showings keep the loaded rows until btnAddClick or
    // btnModiClick reopens them.
    if (!query()->isOpen())
        openList();
    show();
    raise();
    filter(key);
}

void PartyPanel::filter(const QString &key)
{
    // Party names are stored through safeText2, addresses as typed: look for each form.
    RowFilter f;
    // The row passes when any search field contains any of the forms textutil::storedForms gives
    // for the key.
    f.addAnyContains(m_searchFields, textutil::storedForms(key));
    ui->cxGridParty->setFilter(f);
    // After filtering, the first remaining row becomes current; with no rows left, the current row
    // is not set.
    if (ui->cxGridParty->rowCount() > 0)
        ui->cxGridParty->setCurrentRow(0);
}

void PartyPanel::btnOKClick()
{
    DataGrid *g = ui->cxGridParty;
    const int r = g->currentRow();
    // With no current row there is nothing to choose, and the panel stays open.
    if (r < 0)
        return;
    const RowSet &rows = query()->rows();
    // The panel is hidden before chosen is emitted, so receivers of the signal act with it already
    // gone.
    hide();
    emit chosen(rows.text(r, column("sn")), rows.text(r, column("name")));
}

void PartyPanel::btnAddClick()
{
    const bool kh = customers(m_kind);
    if (QDialog *d = modules::window(kh ? QStringLiteral("TF_Khgl_Add") : QStringLiteral("TF_Ghsgl_Add"), window())) {
        // retValue holds "xs" only while the customer dialog runs, and it is cleared once exec()
        // returns.
        if (kh)
            retValue = QStringLiteral("xs");
        d->exec();
        if (kh)
            retValue.clear();
    }
    // The list is reopened and filtered again even when no dialog was found.
    query()->reopen();
    filter(ui->tkey->text().trimmed());
}

void PartyPanel::btnModiClick()
{
    const int r = ui->cxGridParty->currentRow();
    if (r < 0)
        return;
    const bool kh = customers(m_kind);
    QDialog *d = modules::window(kh ? QStringLiteral("TF_Khgl_Modi") : QStringLiteral("TF_Ghsgl_Modi"), window());
    if (!d)
        return;
    // A reference to the global code the modify dialog reads. It is saved, set to the row's code
    // for the dialog, then given back so the document keeps its own party.
    QString &handOver = kh ? curKhSn : curGhsSn;
    const QString kept = handOver;
    handOver = query()->rows().text(r, column("sn"));
    d->exec();
    handOver = kept;
    query()->reopen();
    filter(ui->tkey->text().trimmed());
}

void PartyPanel::btnExitClick() { hide(); }

void PartyPanel::bindEntry(QLineEdit *edit, QString *chosenSn)
{
    m_entry = edit;
    // The lambda keeps the chosenSn pointer, so the string it points to must stay alive as long as
    // the edit does.
    connect(this, &PartyPanel::chosen, edit, [edit, chosenSn](const QString &sn, const QString &name) {
        edit->setText(name);
        *chosenSn = sn;
    });
    connect(edit, &QLineEdit::textEdited, this, [this](const QString &t) {
        // The typed text becomes the search text, so further searches in the panel continue from
        // it.
        ui->tkey->setText(t.trimmed());
        showFiltered(t.trimmed());
        place();
    });
}

void PartyPanel::showForEntry()
{
    ui->tkey->clear();
    showFiltered(QString());
    const QString name = m_entry ? m_entry->text().trimmed() : QString();
    DataGrid *g = ui->cxGridParty;
    // An empty name skips the search. Otherwise the first row whose name is exactly equal becomes
    // current, and later duplicates are ignored.
    for (int r = 0; !name.isEmpty() && r < g->rowCount(); ++r)
        if (g->text(r, column("name")) == name) {
            g->setCurrentRow(r);
            break;
        }
    place();
    focusSearch();
}

void PartyPanel::focusSearch()
{
    ui->tkey->setFocus();
    ui->tkey->selectAll();
}

void PartyPanel::place()
{
    // Without a parent widget there is nothing to lie over, and the geometry is left unchanged.
    const QWidget *page = parentWidget();
    if (!page)
        return;
    // Two thirds of the page, wider where its search row needs more room (a small screen).
    const int w = qMin(page->width(), qMax(page->width() * 2 / 3, minimumSizeHint().width()));
    // The panel sits 40 px from the top and keeps 120 px of the page's height free, but is never
    // lower than 200 px; a 250 px page still gets 200 px.
    setGeometry((page->width() - w) / 2, 40, w, qMax(200, page->height() - 120));
}

bool PartyPanel::windowKey(int key)
{
    // A hidden panel takes no keys, so the window handles them itself.
    if (!isVisible())
        return false;
    switch (key) {
    case Qt::Key_F5:
        btnOKClick();
        return true;
    case Qt::Key_F9:
        btnModiClick();
        return true;
    case Qt::Key_F8:
        // With the add button hidden, F8 is left to the window.
        if (ui->btnAdd->isHidden())
            return false;
        btnAddClick();
        return true;
    case Qt::Key_F2:
        filter(ui->tkey->text().trimmed());
        focusSearch();
        return true;
    case Qt::Key_Escape:
        hide();
        return true;
    default:
        return false;
    }
}
