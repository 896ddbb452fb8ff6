#pragma once
// The customer list TF_Khgl ("客户信息") and the supplier list TF_Ghsgl ("供货商信息"),
// thin subclasses of this window (partnerwindows.h). The grid shows the data module's
// partner query; add, modify, delete, disable, the short code, quick search and the
// search dialog, print, export and import; the customer list also opens the quotes.

#include "masterdata/partners.h"

#include <QDialog>

namespace Ui { class PartnerListWindow; }
class DataGrid;
class ListQuery;
class PartnerSearchDialog;
class QAction;
class QLineEdit;
class QMenu;

class PartnerListWindow : public QDialog
{
    Q_OBJECT
public:
    PartnerListWindow(partners::Kind kind, QWidget *parent = nullptr);
    ~PartnerListWindow() override;

    partners::Kind kind() const { return m_kind; }
    DataGrid *grid() const;
    ListQuery *query() const;
    QLineEdit *tkey() const;
    QMenu *popupMenu() const { return m_menu; }
    QAction *forbidAction() const { return m_forbid; }
    // The search dialog's criteria: name, contact, telephone, address, type, zone.
    const QStringList &searchTexts() const { return m_searchTexts; }
    void setSearchTexts(const QStringList &texts) { m_searchTexts = texts; }
    // A field of the current row ("" without one).
    QString currentText(const QString &field) const;
    // The dialog the list opens (made on first use).
    PartnerSearchDialog *searchDialog();

public slots:
    void FormActivate();
    void btn_AddClick();
    void btn_ModiClick();
    void btn_DeleClick();
    void btnBjClick();
    void btn_SearchClick();
    void btn_ImportClick();
    void btn_PrinClick();
    void btn_ExportClick();
    void searchKeys();
    void filterData();
    void allClick();
    void forbidClick(bool checked);
    void jmClick();
    // Sets the check of "禁用(&V)" from the current row, as the popup does before it opens.
    void preparePopup();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void done(int r) override;

private:
    QString cls(const char *suffix) const;
    bool hasRow() const;
    // Reopens the query; the row of that id stays current when it is still listed.
    void reopen(qint64 id);

    Ui::PartnerListWindow *ui;
    partners::Kind m_kind;
    QStringList m_searchTexts;
    QMenu *m_menu;
    QAction *m_forbid;
    PartnerSearchDialog *m_search = nullptr;
};
