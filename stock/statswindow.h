#pragma once
// The frame of the statistics and statement windows (stock/ledgerstats.h holds what each
// one lists): a period with its shortcut menu, the party picker over parties and
// departments, the goods key, and the rows in the data module's shared Q_Rktj.
//
// Activation (the main window showing it, or the report engine's window closing after a
// preview or a printout) starts afresh: this month, no party, no kind filter, the party
// list and the rows reloaded, the columns shown by the price rights. "查看单据" and a
// double-click preview the row's document with its kind's template; the right-click menu
// copies its number; "数据过滤" filters the loaded rows by kind until the next query;
// "打印" prints every row of the query, "导出" the rows the grid shows. Esc closes the
// window, also while the party list is open; F2 queries.
//
// A window with a summary (汇总表) beside its detail rows (单据表) shows one of two grids;
// each view has its own query and template, and only the chosen view's query runs. The
// kind filter and the document preview work on the detail only; the copy menu is offered
// over either grid and copies the detail's current number. Activation chooses the detail.
// A window with a class choice empties it at activation.

#include "shell/listwindow.h"
#include "stock/ledgerstats.h"

namespace Ui { class StatsWindow; }
class ClassPanel;
class DataGrid;
class ListQuery;
class PartyListPanel;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

class StatsWindow : public ListWindow
{
    Q_OBJECT
public:
    ~StatsWindow() override;

    const ledgerstats::Config &config() const { return m_config; }
    QDateEdit *tdate1() const;
    QDateEdit *tdate2() const;
    QLineEdit *tGhsName() const;
    QLineEdit *tKey() const;
    QPushButton *btnPrin() const;
    QToolButton *btnFilter() const;
    QMenu *filterMenu() const { return m_filterMenu; }
    QMenu *rowMenu() const { return m_rowMenu; }
    PartyListPanel *partyPanel() const { return m_party; }
    // The summary view (null without one) and the class choice (null without one).
    DataGrid *summaryGrid() const;
    ListQuery *summaryQuery() const { return m_summary; }
    QRadioButton *rDjb() const;
    QRadioButton *rHzb() const;
    bool summaryChosen() const;
    ClassPanel *classPanel() const { return m_classes; }
    QLineEdit *tsplb() const;

public slots:
    void FormActivate() override;
    void btnSearch2Click();
    void btn_ChaKanClick();
    void btn_ExportClick();
    void btn_PrinClick();
    void btnCopyClick();
    void btnGhsSeleClick();
    // The kind filter of the menu's entry (0: every row).
    void filterPopUpMenu(int entry);
    // The view choice: shows that view's grid and runs its query.
    void rDjbClick();
    void rHzbClick();

protected:
    StatsWindow(const QString &className, QWidget *parent);
    // The statement of a query from the controls: the key already sanitised, the chosen
    // code ("" none, "d…" a department). A window with rows of its own builds its own.
    virtual ledgerstats::Sql statement(const QString &key, const QString &partyCode) const;
    // The same for the summary view.
    virtual ledgerstats::Sql summaryStatement(const QString &key, const QString &partyCode) const;
    // The chosen class's code: "" while the class box is empty or the root is chosen.
    QString classCode() const;
    void keyPressEvent(QKeyEvent *e) override;
    void done(int r) override;

private:
    void showColumns();
    void showView(bool summary);

    const ledgerstats::Config &m_config;
    Ui::StatsWindow *ui;
    PartyListPanel *m_party = nullptr;
    QMenu *m_filterMenu = nullptr;
    QMenu *m_rowMenu = nullptr;
    ListQuery *m_summary = nullptr;
    ClassPanel *m_classes = nullptr;
};
