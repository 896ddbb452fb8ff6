/*
 * Shows the data module's shared customer or supplier query in a grid, with columns built from the
 * kind's column prefix. Each action reads the current row through the codelist helpers, then
 * either calls a partners function or opens a window registered under a class name, and afterwards
 * reopens the query so the edited row stays current. The modify and quote windows get the partner
 * code through the global curKhSn / curGhsSn, which is set just before exec and cleared after it.
 * The query is opened on every show and closed when the dialog finishes.
 */
#include "masterdata/partnerlist.h"
#include "ui_partnerlist.h"

#include "core/database/apppaths.h"
#include "core/database/datamodule.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "masterdata/codelist.h"
#include "masterdata/ghsgljm.h"
#include "masterdata/partnersearch.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridexport.h"
#include "platform/report/report.h"
#include "platform/system/messages.h"
#include "platform/widgets/charlimit.h"
#include "shell/modules.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTableView>

using partners::Kind;

PartnerListWindow::PartnerListWindow(Kind kind, QWidget *parent)
    : QDialog(parent), ui(new Ui::PartnerListWindow), m_kind(kind), m_menu(new QMenu(this))
{
    ui->setupUi(this);
    charlimit::countCharacters(this);
    const bool kh = kind == Kind::Customer;
    setWindowTitle(kh ? QStringLiteral("客户信息") : QStringLiteral("供货商信息"));
    DataGrid *g = ui->cxGrid;
    // The data set is attached before the columns are added, because each column names one of its
    // fields.
    g->setDataSet(query());
    const QString p = partners::spec(kind).prefix;
    // Adds a column named by the kind's prefix: "_name" becomes "kh_name" for customers and
    // "ghs_name" for suppliers.
    auto c = [&](const QString &suffix, const QString &caption, int width) -> GridColumn & {
        return g->addColumn(p + suffix, caption, width);
    };
    // The balance is a currency column: the customers' names its format, the suppliers'
    // has none of its own and shows the currency format, which is the same yuan, thousands
    // and two places (a bare "200" would read as a count).
    const QString currency = QStringLiteral("￥,0.00;-￥,0.00");
    if (kh) {
        c("_name", "客户名称", 160);
        c("_lxr", "联系人", 80);
        c("_tele", "联系电话", 100);
        g->addColumn("ktname", "客户类型", 80);
        g->addColumn("z_name", "所属地区", 80);
        c("_lwje", "我方应收金额", 100).setDisplayFormat(currency);
    } else {
        ui->lKey->setText(QStringLiteral("请输入供货商的相关信息进行查询："));
        ui->lNote->setText(QStringLiteral("(被“禁用”的供货商，做采购操作时将不再显示)"));
        ui->btnBj->hide();
        c("_name", "供货商名称", 160);
        c("_lxr", "联系人", 80);
        c("_tele", "联系电话", 100);
        g->addColumn("gt_name", "供货商类型", 90);
        g->addColumn("z_name", "所属地区", 80);
        c("_lwje", "我方应付金额", 100).setDisplayFormat(currency);
        g->setCountCaption(QStringLiteral("合计：  "));
    }
    c("_address", "联系地址", 160);
    c("_default", kh ? "默认客户" : "默认供货商", 70);
    c("_forbid", "禁用", 50);
    c("_jm", "简码", 80);
    c("_note", "备注", 160);
    // These fields are added to the grid but hidden; the print later leaves out whatever the grid
    // hides.
    QStringList hidden{"id", p + "_sn", p + "_pl"};
    if (kh)
        hidden << "kt_sn" << "kt_name";
    for (const QString &h : hidden)
        g->addColumn(h, h).setVisible(false);
    g->applyColumns();

    m_menu->addAction(QStringLiteral("增加(&S)"), this, &PartnerListWindow::btn_AddClick);
    m_menu->addAction(QStringLiteral("修改(&T)"), this, &PartnerListWindow::btn_ModiClick);
    m_menu->addAction(QStringLiteral("删除(&U)"), this, &PartnerListWindow::btn_DeleClick);
    m_forbid = m_menu->addAction(QStringLiteral("禁用(&V)"));
    m_forbid->setCheckable(true);
    connect(m_forbid, &QAction::triggered, this, &PartnerListWindow::forbidClick);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("修改简码(&W)"), this, &PartnerListWindow::jmClick);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("查找(&X)"), this, &PartnerListWindow::btn_SearchClick);
    m_menu->addAction(QStringLiteral("全部(&Y)"), this, &PartnerListWindow::allClick);
    m_menu->addAction(QStringLiteral("打印(&Z)"), this, &PartnerListWindow::btn_PrinClick);
    // Before the menu opens, preparePopup sets the check on "禁用(&V)" from the row under the
    // cursor.
    g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        preparePopup();
        m_menu->exec(ui->cxGrid->view()->viewport()->mapToGlobal(pos));
    });

    connect(ui->btn_Add, &QPushButton::clicked, this, &PartnerListWindow::btn_AddClick);
    connect(ui->btn_Modi, &QPushButton::clicked, this, &PartnerListWindow::btn_ModiClick);
    connect(g, &DataGrid::rowDoubleClicked, this, &PartnerListWindow::btn_ModiClick);
    connect(ui->btn_Dele, &QPushButton::clicked, this, &PartnerListWindow::btn_DeleClick);
    connect(ui->btnBj, &QPushButton::clicked, this, &PartnerListWindow::btnBjClick);
    connect(ui->btn_Search, &QPushButton::clicked, this, &PartnerListWindow::btn_SearchClick);
    connect(ui->btn_Import, &QPushButton::clicked, this, &PartnerListWindow::btn_ImportClick);
    connect(ui->btn_Prin, &QPushButton::clicked, this, &PartnerListWindow::btn_PrinClick);
    connect(ui->btn_Export, &QPushButton::clicked, this, &PartnerListWindow::btn_ExportClick);
    connect(ui->btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnSearch2, &QPushButton::clicked, this, &PartnerListWindow::searchKeys);
}

PartnerListWindow::~PartnerListWindow() { delete ui; }

DataGrid *PartnerListWindow::grid() const { return ui->cxGrid; }
QLineEdit *PartnerListWindow::tkey() const { return ui->tkey; }
ListQuery *PartnerListWindow::query() const
{
    return TF_DataModule::instance()->query(partners::spec(m_kind).queryName);
}

QString PartnerListWindow::cls(const char *suffix) const
{
    return (m_kind == Kind::Customer ? QStringLiteral("TF_Khgl") : QStringLiteral("TF_Ghsgl")) + QLatin1String(suffix);
}

// A filter can leave no rows, and the grid can have rows with none current, so both conditions are
// tested.
bool PartnerListWindow::hasRow() const { return ui->cxGrid->rowCount() > 0 && ui->cxGrid->currentRow() >= 0; }

QString PartnerListWindow::currentText(const QString &field) const
{
    return codelist::currentText(ui->cxGrid, query(), field);
}

void PartnerListWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Runs on every show, so a reshown list re-reads the table and applies the key still typed.
    FormActivate();
}

void PartnerListWindow::FormActivate()
{
    query()->open(partners::spec(m_kind).listSql);
    searchKeys();
}

void PartnerListWindow::done(int r)
{
    // Closes the shared query whatever the result, so it stays open only while this window is.
    query()->close();
    QDialog::done(r);
}

void PartnerListWindow::reopen(qint64 id)
{
    // With no current row, row 0 is passed as the fallback position.
    codelist::reopen(ui->cxGrid, query(), partners::spec(m_kind).listSql, id, qMax(0, ui->cxGrid->currentRow()));
}

void PartnerListWindow::searchKeys()
{
    ui->cxGrid->setFilter(partners::quickSearchFilter(m_kind, ui->tkey->text()));
    // Row 0 is chosen only when nothing is current, so a row that still matches keeps the
    // selection.
    if (ui->cxGrid->currentRow() < 0 && ui->cxGrid->rowCount() > 0)
        ui->cxGrid->setCurrentRow(0);
}

void PartnerListWindow::allClick()
{
    ui->tkey->clear();
    searchKeys();
}

void PartnerListWindow::filterData()
{
    const RowFilter f = partners::searchFilter(m_kind, m_searchTexts);
    // If every search text is blank, the result is the same as "全部": the quick-search key is also
    // cleared.
    if (f.isEmpty()) {
        allClick();
        return;
    }
    ui->cxGrid->setFilter(f);
    if (ui->cxGrid->rowCount() > 0)
        ui->cxGrid->setCurrentRow(0);
}

void PartnerListWindow::btn_AddClick()
{
    // If no window comes back for the class name, nothing happens.
    if (QDialog *d = modules::window(cls("_Add"), this))
        d->exec();
}

void PartnerListWindow::btn_ModiClick()
{
    if (!hasRow())
        return;
    QDialog *d = modules::window(cls("_Modi"), this);
    if (!d)
        return;
    // The id is read before exec so the reopen afterwards can find the same row again, even if it
    // was renamed.
    const qint64 id = codelist::currentId(ui->cxGrid, query());
    QString &handOver = m_kind == Kind::Customer ? curKhSn : curGhsSn;
    handOver = currentText(partners::spec(m_kind).prefix + QStringLiteral("_sn"));
    d->exec();
    // Cleared so a later open of the modify window cannot pick up a stale code.
    handOver.clear();
    reopen(id);
}

void PartnerListWindow::btn_DeleClick()
{
    if (!hasRow())
        return;
    const QString sn = currentText(partners::spec(m_kind).prefix + QStringLiteral("_sn"));
    // The refusal is checked before the question is asked. deletePartner checks again inside its
    // transaction, and its late refusal is shown below.
    const QString refusal = partners::deleteRefusal(m_kind, sn);
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    if (!msg::askYesNo(partners::spec(m_kind).deleteQuestion, this))
        return;
    const QString late = partners::deletePartner(m_kind, sn);
    if (!late.isEmpty())
        msg::showInfo(late, this);
    // The row is gone, so no id is kept; only the row position is used as a fallback.
    reopen(0);
}

void PartnerListWindow::btnBjClick()
{
    // The button is hidden for suppliers, but the slot is public, so the kind is checked here too.
    if (m_kind != Kind::Customer || !hasRow())
        return;
    QDialog *d = modules::window(QStringLiteral("TF_Khbj"), this);
    if (!d)
        return;
    curKhSn = currentText(QStringLiteral("kh_sn"));
    d->setWindowTitle(QStringLiteral("客户报价--") + currentText(QStringLiteral("kh_name")));
    d->exec();
    curKhSn.clear();
}

PartnerSearchDialog *PartnerListWindow::searchDialog()
{
    // The dialog is created once with this window as parent, and later searches reuse the same
    // dialog.
    if (!m_search)
        m_search = new PartnerSearchDialog(m_kind, this);
    return m_search;
}

void PartnerListWindow::btn_SearchClick()
{
    if (searchDialog()->exec() != QDialog::Accepted)
        return;
    m_searchTexts = searchDialog()->texts();
    filterData();
}

void PartnerListWindow::btn_ImportClick()
{
    if (QDialog *d = modules::window(cls("_Import"), this)) {
        d->exec();
        reopen(0);
    }
}

void PartnerListWindow::btn_PrinClick()
{
    if (!hasRow())
        return;
    report::Report r;
    const QString file = m_kind == Kind::Customer ? QStringLiteral("khxx.fr3") : QStringLiteral("ghsxx.fr3");
    if (r.load(apppaths::reportDir() + file) != report::Report::Loaded)
        return;
    r.leaveOutFields(ui->cxGrid->hiddenFields());
    const RowFilter f = ui->cxGrid->currentFilter();
    const DataSet *ds = query();
    // The report prints only the rows that pass the grid's current filter. The filter is captured
    // by value, so the printout matches what was on screen when printing started.
    r.setDataSet(QStringLiteral("frxDBDataset1"), ds, [f, ds](int row) { return f.accepts(ds->rows(), row); });
    r.showPreview(this);
}

void PartnerListWindow::btn_ExportClick() { gridexport::exportGrid(ui->cxGrid, this); }

void PartnerListWindow::preparePopup()
{
    if (hasRow())
        m_forbid->setChecked(textutil::strToBool(currentText(partners::spec(m_kind).prefix + QStringLiteral("_forbid"))));
}

void PartnerListWindow::forbidClick(bool checked)
{
    if (!hasRow())
        return;
    const qint64 id = codelist::currentId(ui->cxGrid, query());
    // checked is the action's new state. setForbidden refuses if the opened row no longer carries
    // this code, and the reopen runs either way so the grid shows what is stored.
    if (const QString refusal =
            partners::setForbidden(m_kind, id, currentText(partners::spec(m_kind).prefix + QStringLiteral("_sn")), checked);
        !refusal.isEmpty())
        msg::showInfo(refusal, this);
    reopen(id);
}

void PartnerListWindow::jmClick()
{
    if (!hasRow())
        return;
    auto *jm = qobject_cast<TF_Ghsgl_Jm *>(modules::window(QStringLiteral("TF_Ghsgl_Jm"), this));
    if (!jm)
        return;
    const QString p = partners::spec(m_kind).prefix;
    const qint64 id = codelist::currentId(ui->cxGrid, query());
    // curGoodsSn is cleared before exec and tested after it: only a non-empty value leads to a
    // reopen, and it is cleared again afterwards.
    curGoodsSn.clear();
    jm->setPartner(currentText(p + QStringLiteral("_name")), currentText(p + QStringLiteral("_jm")),
                   [kind = m_kind, id, sn = currentText(p + QStringLiteral("_sn"))](const QString &typed) {
                       return partners::setShortCode(kind, id, sn, typed);
                   });
    jm->exec();
    if (!curGoodsSn.isEmpty())
        reopen(id);
    curGoodsSn.clear();
}

void PartnerListWindow::keyPressEvent(QKeyEvent *e)
{
    // F2 reapplies the quick search; every other key gets QDialog's default handling.
    if (e->key() == Qt::Key_F2) {
        searchKeys();
        return;
    }
    QDialog::keyPressEvent(e);
}
