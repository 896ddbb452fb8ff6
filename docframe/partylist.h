#pragma once
// The party list of a query bar: a panel over the window that lists the active suppliers or
// customers and narrows them to the text typed in a party-name field. Releasing a key in an
// attached field (or a chooser button calling showFor) shows the list filtered by the
// trimmed text; "确定(F5)", F5 or a double-click takes the current party: its name goes into
// the field, its code into the configured hand-over global (curGhsSn / curKhSn), the panel
// hides and `chosen` fires so the window runs its query. "退出(Esc)" or Esc hides it. While
// the panel is shown, F5 and Esc act on it only: the window's key handler asks windowKey()
// first.
//
// The purchase and sale windows' choosers also offer the two check boxes that write
// "全部供货商"/"当前供货商" (or the customer words) into the field; those words read as
// no party (nameKey).
//
//   m_party = new PartyListPanel(partylist::customerQueryBar(), this);
//   m_party->attach(ui->tKhName1);
//   connect(m_party, &PartyListPanel::chosen, this, &TF_Yskdj::query);
//   ...
//   const QString kh = m_party->codeFilter(ui->tKhName1);   // "" = every customer

#include <QFrame>
#include <QStringList>

class DataGrid;
class ListQuery;
class QCheckBox;
class QLineEdit;
class QPushButton;

struct PartyListConfig {
    QString prefix;               // column prefix: "ghs" or "kh"
    QString queryName;            // the data-module query that holds the list
    QString sql;                  // its statement
    QStringList searchColumns;    // the columns the typed text is looked for in
    QStringList emptyWords;       // field texts that mean "no party"
    QString allWord, currentWord; // with the check boxes: the words they write (empty: no boxes)
    QString allCaption, currentCaption;
    QString nameCaption;          // caption of the name column
    QString *chosenSn = nullptr;  // hand-over global that receives the chosen code
};

namespace partylist {

// Query bars of the ledger and statistics windows: name or pinyin code (suppliers: also
// the code), code into curGhsSn / curKhSn.
PartyListConfig supplierQueryBar();
PartyListConfig customerQueryBar();
// The choosers of the purchase and sale pending/query pages: name, pinyin code, code,
// telephone and address, with the "all" / "current" check boxes.
PartyListConfig supplierChooser();
PartyListConfig customerChooser();

// The trimmed field text, empty when it is one of the config's "no party" words.
QString nameKey(const PartyListConfig &c, const QString &text);

} // namespace partylist

class PartyListPanel : public QFrame
{
    Q_OBJECT
public:
    explicit PartyListPanel(const PartyListConfig &config, QWidget *parent);

    const PartyListConfig &config() const { return m_config; }
    ListQuery *query() const;
    DataGrid *grid() const { return m_grid; }
    QPushButton *btnOK() const { return m_ok; }
    QPushButton *btnExit() const { return m_exit; }
    QCheckBox *chkAll() const { return m_all; }       // null without the boxes
    QCheckBox *chkCurrent() const { return m_current; }
    QLineEdit *field() const { return m_field; }     // the field the list was last shown for

    // Watches a party-name field: a released key shows the list for it.
    void attach(QLineEdit *field);
    // (Re)opens the list query, as a window does on activation.
    void openList();
    // Shows the list under the field, filtered by its text (a chooser button).
    void showFor(QLineEdit *field);
    // F5 and Esc while the list is shown; true when the key was taken.
    bool windowKey(int key);

    // The chosen code, or "" when the field is blank (a blank field queries every party).
    QString codeFilter(const QLineEdit *field) const;
    void clearChoice();

public slots:
    void choose();
    void hideList();

signals:
    // After a party (sn and name) or a check-box word (sn empty) went into the field.
    void chosen(QLineEdit *field, const QString &sn, const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void filter(const QString &text);
    void place();
    void takeWord(const QString &word);

    PartyListConfig m_config;
    DataGrid *m_grid = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_exit = nullptr;
    QCheckBox *m_all = nullptr;
    QCheckBox *m_current = nullptr;
    QLineEdit *m_field = nullptr;
};
