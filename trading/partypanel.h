#pragma once
// The party chooser of the trading windows: a panel over the entry page with a search
// edit, the list of the enabled suppliers (the data module's Q_Ghsxx) or customers
// (Q_Khxx) and its buttons. One panel, configured by the party it lists:
// - typing filters the list on the party's name, short code, code, telephone and address
//   (customers also on the contact), the text anywhere in any of them;
// - "确定(F5)" or a double-click chooses the current row (signal chosen);
// - F2 goes to the search edit with its text selected and filters by it again;
// - "添加…(F8)" opens the master data's new-party dialog and reopens the list (a new
//   customer is added from a sale: retValue "xs" tells the dialog so);
// - "修改(F9)" opens the modify dialog on the current row. That dialog edits the party
//   named in curGhsSn / curKhSn (the list keeps no current record of its own), so the
//   panel hands the row's code over and gives the document its own party back after.

#include <QFrame>
#include <QStringList>

namespace Ui { class PartyPanel; }
class DataGrid;
class ListQuery;
class QLineEdit;
class QPushButton;

class PartyPanel : public QFrame
{
    Q_OBJECT
public:
    enum class Kind { Suppliers, Customers };

    explicit PartyPanel(Kind kind, QWidget *parent = nullptr);
    ~PartyPanel() override;

    Kind kind() const { return m_kind; }
    // The select of the list: enabled parties in entry order (customers with their type's name).
    QString listSql() const;
    ListQuery *query() const;
    DataGrid *grid() const;
    QLineEdit *tkey() const;
    QPushButton *btnAdd() const;
    QPushButton *btnModi() const;
    QPushButton *btnOK() const;
    QPushButton *btnExit() const;

    // Opens the list of enabled parties.
    void openList();
    // Shows the panel filtered by the key (trimmed; empty shows all).
    void showFiltered(const QString &key);
    void filter(const QString &key);

    // The document's party edit and its chosen code: a chosen row puts its name into the
    // edit and its code into chosenSn; typing in the edit shows the panel filtered by the
    // typed text, which the search edit takes over. The panel lies over its parent (the
    // entry page).
    void bindEntry(QLineEdit *edit, QString *chosenSn);
    // The chooser button: the whole list, standing on the party the bound edit names, and
    // an empty search edit focused. A search left from an earlier opening would show a
    // list narrowed to nothing, and new typing would be appended to it.
    void showForEntry();
    // The search edit focused with its text selected, so typing replaces it (F2).
    void focusSearch();
    // Lays the panel over the middle of its parent.
    void place();
    // The keys of the shown panel: F5 chooses, F9 modifies, F8 adds (when the add button
    // is shown), F2 goes to the search edit, Esc hides; true when taken.
    bool windowKey(int key);

public slots:
    void btnOKClick();
    void btnAddClick();
    void btnModiClick();
    void btnExitClick();

signals:
    void chosen(const QString &sn, const QString &name);

protected:
    // Down from the search edit goes on into the list.
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QString column(const char *suffix) const;

    Ui::PartyPanel *ui;
    QLineEdit *m_entry = nullptr;
    Kind m_kind;
    QStringList m_searchFields;
};
