/*
 * Goods modification window: the goods entry form in its Modification role, working on one stored
 * goods. The constructor publishes the window in F_Spxxgl_Modi and registers it as the opener and
 * as the side-grid owner for the modify modes, so the unit, barcode and component dialogs work on
 * this goods. FormActivate loads the goods whose number is in seleMode and fills the form with its
 * change handlers blocked. It then decides whether the stock fields may be edited, opens the side
 * queries and snapshots the shown values in m_loaded. btnOKClick sends the edited values, that
 * snapshot, the id and the old number to goodsmodify::modifyGoods.
 */
#include "masterdata/spxxgl_modi.h"
#include "ui_spxxgl_add.h"

#include "core/database/db.h"
#include "core/database/listquery.h"
#include "core/session/session.h"
#include "core/text/textutil.h"
#include "masterdata/classtree.h"
#include "masterdata/goodscatalogue.h"
#include "masterdata/goodsmodify.h"
#include "masterdata/goodssides.h"
#include "platform/data/rowset.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/widgets/currencyedit.h"

#include <QFile>

TF_Spxxgl_Modi *F_Spxxgl_Modi = nullptr;

namespace {

// An empty text clears the selection with index -1. A text no longer in the list also gives -1
// through findText, so the combo shows nothing.
void selectText(QComboBox *combo, const QString &text)
{
    combo->setCurrentIndex(text.isEmpty() ? -1 : combo->findText(text, Qt::MatchExactly));
}

} // namespace

TF_Spxxgl_Modi::TF_Spxxgl_Modi(QWidget *parent) : TF_Spxxgl_Add(Role::Modification, parent)
{
    // Both lambdas capture nothing and read F_Spxxgl_Modi when they are called. After the
    // destructor resets the pointer, the opener yields null and the owner yields an empty Owner.
    // sideOwner is keyed by whatever number retValue holds at that moment.
    F_Spxxgl_Modi = this;
    setWindowTitle(QStringLiteral("修改商品"));
    registerOpeners([] { return static_cast<TF_Spxxgl_Add *>(F_Spxxgl_Modi); });
    goodssides::registerOwner(true, [] { return F_Spxxgl_Modi ? F_Spxxgl_Modi->sideOwner(retValue) : goodssides::Owner{}; });
}

TF_Spxxgl_Modi::~TF_Spxxgl_Modi()
{
    // The pointer is cleared only if it still names this instance, so destroying an older window
    // cannot null a newer one.
    if (F_Spxxgl_Modi == this)
        F_Spxxgl_Modi = nullptr;
}

void TF_Spxxgl_Modi::FormActivate()
{
    // Pick mode, page, chooser panels, the special-goods flag and retValue are reset before
    // loading, so nothing from the previous goods stays on screen.
    m_pickMode = QStringLiteral("0");
    ui->PageControl->setCurrentIndex(0);
    callForm = ownCallForm();
    retValue.clear();
    ui->RzPanel_Class->hide();
    ui->RzPanel_Goods->hide();
    ui->tspbh->clear();
    ui->chkTssp->setChecked(false);
    prepareLists();

    // The goods the catalogue handed over.
    const RowSet r = db::readRows(QStringLiteral("select a.*,b.gc_name from jxc_goods a left outer join jxc_goodsclass b "
                                                 "on a.gc_cid=b.gc_cid where a.g_sn=?"),
                                  {seleMode});
    // When no row matches seleMode (for example, the number was deleted meanwhile), every text is
    // empty and every number 0. The form then comes up blank with m_goodsId 0.
    auto text = [&](const char *c) { return r.rowCount() ? r.text(0, QLatin1String(c)) : QString(); };
    auto number = [&](const char *c) { return r.rowCount() ? r.number(0, QLatin1String(c)) : 0.0; };
    m_goodsId = text("id").toLongLong();
    m_classCid = text("gc_cid").toInt();
    m_classSn = text("gc_sn");
    {
        // Blocking these four widgets keeps their change handlers from running while the stored
        // values are put in.
        const QSignalBlocker b1(ui->g_name), b2(ui->g_pjjj), b3(ui->g_kc), b4(ui->tcbze);
        ui->g_sn->setText(text("g_sn"));
        ui->gc_name->setText(text("gc_name"));
        ui->g_name->setText(text("g_name"));
        ui->gg_name->setText(text("gg_name"));
        ui->g_sptm->setText(text("g_sptm"));
        ui->g_sccs->setText(text("g_sccs"));
        ui->g_bz->setText(text("g_bz"));
        // The nine amount fields are looked up by column name through amountEdit, each set from
        // the same-named column.
        for (const char *f : {"g_zdkc", "g_jj", "g_sj", "g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5", "g_pjjj"})
            amountEdit(QLatin1String(f))->setValue(number(f));
        // 期初库存 and 成本总额 are the opening stock's, not today's stock beside a stored
        // total that other postings may have left behind.
        const goodsmodify::Opening opening = goodsmodify::openingOf(text("g_sn"));
        ui->g_kc->setValue(opening.qty);
        ui->tcbze->setValue(opening.cost);
    }
    selectText(ui->ComDw, text("dw_name"));
    selectText(ui->comColor, text("color_name"));
    selectText(ui->comHjxx, text("hj_name"));
    ui->chkTssp->setChecked(textutil::strToBool(text("g_tssp")));
    ui->chkZp->setChecked(textutil::strToBool(text("g_iszp")));

    const QString photo = goodscatalogue::photoPath(text("g_sn"));
    showPhoto(!text("g_sn").isEmpty() && QFile::exists(photo) ? photo : QString());

    // retValue now holds the number as loaded. It keys the side queries below and the side-owner
    // lambda, and btnOKClick passes it as the old number so a renamed goods can be matched.
    retValue = ui->g_sn->text();
    // Stock that documents made (also before a year-end closing) is the ledger's, and so
    // is its average: neither is typed over, nor the cost total that sets the average.
    const bool fromDocuments = goodsmodify::stockFromDocuments(retValue);
    for (QWidget *field : {static_cast<QWidget *>(ui->g_kc), static_cast<QWidget *>(ui->g_pjjj),
                           static_cast<QWidget *>(ui->tcbze)})
        field->setEnabled(!fromDocuments);

    // The side grids are opened by the loaded number, each ordered by row id so lines keep their
    // entry order.
    reopenComponents();
    query(QStringLiteral("Q_GoodsDw"))->open(QStringLiteral("select * from jxc_goodsdw where g_sn=? order by id"), {retValue});
    query(QStringLiteral("Q_GoodsTmp"))->open(QStringLiteral("select * from jxc_goodstm where g_sn=? order by id"), {retValue});
    // The component group shows only while the special-goods box is checked.
    ui->RzGroupBox_Pl->setVisible(ui->chkTssp->isChecked());
    applyVisibility();
    applyFormats();
    // The snapshot is taken only after combos, visibility and formats are applied, so it matches
    // exactly what the operator sees. It goes to modifyGoods as e.loaded.
    m_loaded = editedGoods();
    ui->g_name->setFocus();
}

goodsentry::NewGoods TF_Spxxgl_Modi::editedGoods() const
{
    goodsentry::NewGoods g = readForm();
    g.dwName = ui->ComDw->currentText();
    g.colorName = ui->comColor->currentText();
    g.hjName = ui->comHjxx->currentText();
    return g;
}

void TF_Spxxgl_Modi::btnOKClick()
{
    goodsmodify::GoodsEdit e;
    e.goods = editedGoods();
    e.id = m_goodsId;
    e.oldSn = retValue;
    // The save learns whether stock was editable from the field's enabled state set in
    // FormActivate.
    e.stockEditable = ui->g_kc->isEnabled();
    e.loaded = m_loaded;
    const QString refusal = goodsmodify::modifyGoods(e, curAdmin, amountDecimals);
    // A refusal keeps the window open with the edits intact.
    if (!refusal.isEmpty()) {
        msg::showInfo(refusal, this);
        return;
    }
    seleMode = e.goods.sn.trimmed();
    ListQuery *catalogue = query(QStringLiteral("Q_Goods"));
    // The catalogue query is reopened only if it is open and has SQL, so a list never opened is
    // not run here.
    if (catalogue->isOpen() && !catalogue->sql().isEmpty())
        catalogue->reopen();
    accept();
}
