#pragma once
// The kit-selection dialog (商品套料选择): one kit goods (g_tssp set, components in
// jxc_plxx) and a number of sets, for the sale window (seleMode "spxs") and the
// department issue window ("bmly"). It writes nothing: a confirmed choice sets retValue
// "ok" and leaves the kit in gsn/gname and the sets in tsl for the opener
// (docframe/kitissue.h turns them into lines).
//
// The chosen kit follows the focused row of the kit list, by mouse or keyboard (and the
// first row at opening), so the kit whose own stock "确定(F5)" tests is always the kit
// handed back. The search box filters the list as typed; the filter stays on for the
// next opening, as the text does.

#include <QDialog>

namespace Ui { class TF_Spxs_Clsele; }
class CurrencyEdit;
class DataGrid;
class ListQuery;
class QLabel;
class QLineEdit;
class QPushButton;

class TF_Spxs_Clsele : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Spxs_Clsele(QWidget *parent = nullptr);
    ~TF_Spxs_Clsele() override;

    QLabel *gsn() const;
    QLabel *gname() const;
    CurrencyEdit *tsl() const;
    QLineEdit *tkey() const;
    DataGrid *cxGrid() const;
    DataGrid *cxGrid1() const;
    QPushButton *btnOK() const;
    QPushButton *btnCancel() const;

public slots:
    void FormActivate();
    void setPlxx();
    void tkeyChange();
    void btnOKClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void done(int r) override;

private:
    Ui::TF_Spxs_Clsele *ui;
    ListQuery *m_kits, *m_parts;
};

extern TF_Spxs_Clsele *F_Spxs_Clsele;
