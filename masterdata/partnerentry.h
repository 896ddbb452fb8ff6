#pragma once
// The add and modify dialogs of customers and suppliers (TF_Khgl_Add, TF_Khgl_Modi,
// TF_Ghsgl_Add, TF_Ghsgl_Modi in partnerwindows.h). They work on the data module's
// shared partner query (Q_Khxx / Q_Ghsxx): the modify dialog edits the partner whose code
// the opener put into curKhSn / curGhsSn, the add dialog refreshes the query after its
// save when it is open. The zone panel picks a zone from Q_Zone; "添加(F8)" opens the
// zone list.

#include "masterdata/partners.h"

#include <QDialog>

namespace Ui { class PartnerEntryDialog; }
class CurrencyEdit;
class DataGrid;
class ListQuery;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

class PartnerEntryDialog : public QDialog
{
    Q_OBJECT
public:
    PartnerEntryDialog(partners::Kind kind, bool modifying, QWidget *parent = nullptr);
    ~PartnerEntryDialog() override;

    partners::Kind kind() const { return m_kind; }
    bool modifying() const { return m_modifying; }
    // The code being modified (from its activation to its save).
    const QString &partnerSn() const { return m_sn; }

    QLineEdit *tname() const;
    QLineEdit *tlxr() const;
    QLineEdit *ttele() const;
    QLineEdit *taddress() const;
    QLineEdit *tnote() const;
    QLineEdit *tZone() const;
    QComboBox *comType() const;
    CurrencyEdit *tje() const;
    QCheckBox *chkDefault() const;
    QCheckBox *chkForbid() const;
    QWidget *pnlZone() const;
    DataGrid *zoneGrid() const;

    // The type list's write-back: refills the type combo as at activation and selects
    // that name (no selection when the list does not hold it).
    void refillTypes(const QString &selectName);

public slots:
    void FormActivate();
    void btnOKClick();
    void btnTypeClick();
    void btnZoneClick();
    void tZoneChange();
    void btnZoneOKClick();
    void btnZoneAddClick();
    void btnZoneExitClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void done(int r) override;

private:
    ListQuery *zoneQuery() const;
    void loadPartner();
    partners::Entry entry() const;

    Ui::PartnerEntryDialog *ui;
    partners::Kind m_kind;
    bool m_modifying;
    QString m_sn;
    qint64 m_id = 0;   // the row loaded (0: it was gone already)
};
