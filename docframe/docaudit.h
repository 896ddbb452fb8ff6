#pragma once
// The audit dialog of a pending trading document (单据审核确认): it shows the header the
// operator chose on the pending page and lets the amount paid, the settlement mode and
// the note be changed before the one audit (auditDocument) runs with them. One dialog for
// the trading kinds; TF_Cgjh_Check is the purchase receipt's, TF_Spxs_Check the sale's,
// TF_Cgth_Check and TF_Xsth_Check the returns'. It is made for one use and thrown away by
// its opener.

#include "core/posting/audit.h"
#include "docframe/dockinds.h"

#include <QDialog>
#include <memory>

namespace Ui {
class DocAuditDialog;
}

namespace docframe::docaudit {

// The note the audit stores: the first 100 characters of the trimmed text, sanitised
// (safeText, or safeText2 where the kind keeps signs in its notes).
QString auditNote(const QString &text, bool keepSigns = false);

} // namespace docframe::docaudit

class DocAuditDialog : public QDialog
{
    Q_OBJECT
public:
    DocAuditDialog(const docframe::DocWindowKind &kind, QWidget *parent = nullptr);
    ~DocAuditDialog() override;

    // FormActivate: the pending header with that id (and its party's name) into the
    // controls. False when it is no longer pending.
    bool setDocument(qint64 headerId);

    // What the audit is given from the controls.
    AuditValues values() const;
    // The outcome of the last "审核通过(F5)"; Declined before any.
    AuditResult result() const { return m_result; }

public slots:
    void btnOKClick();
    void btnCancelClick();
    void saveCheckedValueTab2();

protected:
    void keyPressEvent(QKeyEvent *event) override;   // F5 audits, Esc closes

private:
    const docframe::DocWindowKind &m_kind;
    std::unique_ptr<Ui::DocAuditDialog> ui;
    qint64 m_headerId = -1;
    QString m_number;
    AuditResult m_result = AuditResult::Declined;
};

// The purchase receipt's audit dialog.
class TF_Cgjh_Check : public DocAuditDialog
{
    Q_OBJECT
public:
    explicit TF_Cgjh_Check(QWidget *parent = nullptr);
};

// The purchase return's audit dialog: the amounts shown positive, the mode fixed to
// "余款记入应付帐款", the note kept with its signs (safeText2).
class TF_Cgth_Check : public DocAuditDialog
{
    Q_OBJECT
public:
    explicit TF_Cgth_Check(QWidget *parent = nullptr);
};

// The customer return's audit dialog: the amounts shown positive, the mode fixed to
// "余款记入应收帐款", the note kept with its signs (safeText2), the amounts hidden
// without the sale-price right.
class TF_Xsth_Check : public DocAuditDialog
{
    Q_OBJECT
public:
    explicit TF_Xsth_Check(QWidget *parent = nullptr);
};

// The sale's audit dialog.
class TF_Spxs_Check : public DocAuditDialog
{
    Q_OBJECT
public:
    explicit TF_Spxs_Check(QWidget *parent = nullptr);
};

// Opens a kind's audit dialog on the pending header for this one use; returns the outcome
// (Declined when it was closed without an audit or the header is gone).
AuditResult auditWithDialog(const docframe::DocWindowKind &kind, qint64 headerId, QWidget *parent);
