#pragma once
// The search dialog of the customer and supplier lists (TF_Khgl_Search "客户查找",
// TF_Ghsgl_Search "供货商查找"): six criteria the list turns into one AND filter.

#include "masterdata/partners.h"

#include <QDialog>

namespace Ui { class PartnerSearchDialog; }
class QComboBox;
class QLineEdit;

class PartnerSearchDialog : public QDialog
{
    Q_OBJECT
public:
    PartnerSearchDialog(partners::Kind kind, QWidget *parent = nullptr);
    ~PartnerSearchDialog() override;

    // Name, contact, telephone, address, type, zone: trimmed.
    QStringList texts() const;
    QLineEdit *tname() const;
    QLineEdit *tlxr() const;
    QLineEdit *ttele() const;
    QLineEdit *taddress() const;
    QComboBox *comType() const;
    QComboBox *comZone() const;

public slots:
    void FormActivate();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    Ui::PartnerSearchDialog *ui;
    partners::Kind m_kind;
};
