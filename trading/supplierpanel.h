#pragma once
// The supplier chooser of the purchase windows: a panel over the entry page with a search
// edit, the list of enabled suppliers (the data module's Q_Ghsxx) and its buttons. Typing
// filters the list on name, short code, code, telephone and address; "确定(F5)" or a
// double-click chooses the current row. "添加供货商(F8)" and "修改(F9)" open the supplier
// dialogs of the master data and reopen the list.

#include <QFrame>

namespace Ui { class SupplierPanel; }
class DataGrid;
class ListQuery;
class QLineEdit;
class QPushButton;

class SupplierPanel : public QFrame
{
    Q_OBJECT
public:
    explicit SupplierPanel(QWidget *parent = nullptr);
    ~SupplierPanel() override;

    static const QString &listSql();
    ListQuery *query() const;
    DataGrid *grid() const;
    QLineEdit *tkey() const;
    QPushButton *btnGhsAdd() const;

    // Opens the list of enabled suppliers.
    void openList();
    // Shows the panel filtered by the key (trimmed; empty shows all).
    void showFiltered(const QString &key);
    void ghsFilter(const QString &key);

public slots:
    void btnGhsOKClick();
    void btnGhsAddClick();
    void btnGhsModiClick();
    void btnGhsExitClick();

signals:
    void chosen(const QString &sn, const QString &name);

private:
    Ui::SupplierPanel *ui;
};
