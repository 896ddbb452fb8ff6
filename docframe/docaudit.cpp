/*
 * Runs the audit dialog of a pending trading document. The constructor adapts the labels and the
 * settlement control to the kind, and setDocument loads the header into the controls. OK or F5
 * collects the values and passes them with the kind's prefix and the number to auditDocument, then
 * keeps its outcome for result(). auditWithDialog makes the dialog for the prefix, loads the
 * header, runs it modally and returns that outcome. setDocument must succeed before OK can audit
 * anything, because until then m_headerId stays -1.
 */
#include "docframe/docaudit.h"

#include "ui_docaudit.h"

#include "core/database/db.h"
#include "core/session/combos.h"
#include "core/session/session.h"
#include "core/text/formats.h"
#include "core/text/textutil.h"

#include <QKeyEvent>
#include <QLabel>

using namespace docframe;

namespace docframe::docaudit {

// Trimming and cutting come first; each replacement keeps or drops a single character, so the note
// stays within 100 characters. For example, a 120-character note padded with blanks is trimmed,
// cut to 100 characters and then sanitised.
QString auditNote(const QString &text, bool keepSigns)
{
    const QString cut = textutil::trimmedLeft(text, 100);
    return keepSigns ? textutil::safeText2(cut) : textutil::safeText(cut);
}

} // namespace docframe::docaudit

// m_kind holds a reference, so the kind passed in must outlive the dialog.
DocAuditDialog::DocAuditDialog(const DocWindowKind &kind, QWidget *parent)
    : QDialog(parent), m_kind(kind), ui(std::make_unique<Ui::DocAuditDialog>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (kind.party == Party::Customer) {
        ui->lblParty->setText(QStringLiteral("客户名称："));
        ui->lblDue->setText(QStringLiteral("应收金额："));
        ui->lblPaid->setText(QStringLiteral("实收金额："));
        // The amount edit's object name follows the customer wording.
        ui->tsfje->setObjectName(QStringLiteral("tssje"));
    }
    ui->comJsfs->setVisible(kind.settlement);
    // The returns always settle by remainder: the mode is shown as text.
    ui->lblJsfs->setVisible(kind.settlement || kind.negativeHeaderAmounts);
    // A return without a settlement choice shows its fixed mode as a label in the combo's place in
    // the layout.
    if (!kind.settlement && kind.negativeHeaderAmounts) {
        auto *fixed = new QLabel(kind.party == Party::Customer ? QStringLiteral("余款记入应收帐款")
                                                               : QStringLiteral("余款记入应付帐款"),
                                 this);
        fixed->setObjectName(QStringLiteral("lJsfsText"));
        ui->fields->replaceWidget(ui->comJsfs, fixed);
    }
    connect(ui->btnOK, &QPushButton::clicked, this, &DocAuditDialog::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &DocAuditDialog::btnCancelClick);
}

DocAuditDialog::~DocAuditDialog() = default;

// The header must still have status 0. The left join keeps a header whose party row is missing;
// its party name is then simply empty.
bool DocAuditDialog::setDocument(qint64 headerId)
{
    const StockDocKind &d = *m_kind.doc;
    const bool supplier = m_kind.party == Party::Supplier;
    const QString partyTable = supplier ? QStringLiteral("jxc_ghsxx") : QStringLiteral("jxc_khxx");
    const QString partyCode = supplier ? QStringLiteral("ghs_sn") : QStringLiteral("kh_sn");
    const QString partyName = supplier ? QStringLiteral("ghs_name") : QStringLiteral("kh_name");
    const RowSet h = db::readRows(QStringLiteral("select a.*,b.%1 as party_name from %2 a left join %3 b on a.%4=b.%5"
                                                 " where a.id=? and a.%6=0")
                                      .arg(partyName, d.header, partyTable, d.party, partyCode, d.status),
                                  {headerId});
    ui->tnote->clear();
    // The combo is filled and the note cleared before the empty check, so both are reset even when
    // the header is gone.
    if (m_kind.settlement)
        fillJsfsCombo(ui->comJsfs, supplier ? QStringLiteral("cg") : QStringLiteral("xs"));
    // On failure m_headerId keeps its previous value, so a first call that fails leaves OK without
    // a document.
    if (h.rowCount() == 0)
        return false;
    m_headerId = headerId;
    m_number = h.text(0, QStringLiteral("gl_djh"));
    // The returns store their amounts negative; the operator sees and types them positive.
    const double sign = m_kind.negativeHeaderAmounts ? -1 : 1;
    ui->gl_djh->setText(m_number);
    ui->sh_rq->setText(h.text(0, d.date).left(10));
    ui->ghs_name->setText(h.text(0, QStringLiteral("party_name")));
    ui->a_name->setText(h.text(0, QStringLiteral("a_name")));
    // The amount due in the format of the amount paid beside it.
    ui->sh_yfje->setText(formats::moneyText(sign * h.number(0, d.due), amountDecimals));
    ui->tsfje->setValue(sign * h.number(0, d.paid));
    if (m_kind.settlement)
        ui->comJsfs->setCurrentIndex(h.text(0, d.jsfs).toInt());
    ui->tnote->setPlainText(h.text(0, d.note));
    formats::setMoneyEditFormat(ui->tsfje, amountDecimals);
    // The sale kinds show their amounts only with the sale-price right.
    if (m_kind.priceRight == PriceRight::Sale)
        for (QWidget *w : {static_cast<QWidget *>(ui->lblDue), static_cast<QWidget *>(ui->sh_yfje),
                           static_cast<QWidget *>(ui->lblPaid), static_cast<QWidget *>(ui->tsfje),
                           static_cast<QWidget *>(ui->lblYuan)})
            w->setVisible(showSalePrice);
    return true;
}

// The amount paid is read exactly as the edit shows it. jsfs is set only for kinds with a
// settlement choice.
AuditValues DocAuditDialog::values() const
{
    AuditValues v;
    v.paid = ui->tsfje->value();
    if (m_kind.settlement)
        v.jsfs = ui->comJsfs->currentIndex();
    v.note = docframe::docaudit::auditNote(ui->tnote->toPlainText(), m_kind.auditNoteKeepsSigns);
    v.headerId = m_headerId;
    return v;
}

void DocAuditDialog::saveCheckedValueTab2()
{
    // With no document loaded, the result stays Declined.
    if (m_headerId < 0)
        return;
    m_result = auditDocument(m_kind.prefix, m_number, values());
}

void DocAuditDialog::btnOKClick()
{
    saveCheckedValueTab2();
    accept();   // also after a refusal, which the audit has shown
}

void DocAuditDialog::btnCancelClick() { reject(); }

// Any other key goes to QDialog, so its default key handling still applies.
void DocAuditDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5)
        btnOKClick();
    else if (event->key() == Qt::Key_Escape)
        btnCancelClick();
    else
        QDialog::keyPressEvent(event);
}

// Each subclass looks up its kind by its own prefix rather than taking the caller's kind.
TF_Cgjh_Check::TF_Cgjh_Check(QWidget *parent) : DocAuditDialog(docWindowKind(QStringLiteral("CJ")), parent)
{
    setObjectName(QStringLiteral("TF_Cgjh_Check"));
}

TF_Cgth_Check::TF_Cgth_Check(QWidget *parent) : DocAuditDialog(docWindowKind(QStringLiteral("CT")), parent)
{
    setObjectName(QStringLiteral("TF_Cgth_Check"));
}

TF_Xsth_Check::TF_Xsth_Check(QWidget *parent) : DocAuditDialog(docWindowKind(QStringLiteral("XT")), parent)
{
    setObjectName(QStringLiteral("TF_Xsth_Check"));
}

TF_Spxs_Check::TF_Spxs_Check(QWidget *parent) : DocAuditDialog(docWindowKind(QStringLiteral("XS")), parent)
{
    setObjectName(QStringLiteral("TF_Spxs_Check"));
}

// Only the four prefixes get their subclass; any other kind gets the base dialog with the kind
// passed in. The unique_ptr deletes the dialog when the function returns. After exec, a cancelled
// dialog still reports Declined, because m_result is only set by an audit.
AuditResult auditWithDialog(const DocWindowKind &kind, qint64 headerId, QWidget *parent)
{
    std::unique_ptr<DocAuditDialog> d;
    if (kind.prefix == QLatin1String("CJ"))
        d = std::make_unique<TF_Cgjh_Check>(parent);
    else if (kind.prefix == QLatin1String("CT"))
        d = std::make_unique<TF_Cgth_Check>(parent);
    else if (kind.prefix == QLatin1String("XS"))
        d = std::make_unique<TF_Spxs_Check>(parent);
    else if (kind.prefix == QLatin1String("XT"))
        d = std::make_unique<TF_Xsth_Check>(parent);
    else
        d = std::make_unique<DocAuditDialog>(kind, parent);
    if (!d->setDocument(headerId))
        return AuditResult::Declined;
    d->exec();
    return d->result();
}
