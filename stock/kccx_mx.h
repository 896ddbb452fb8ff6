#pragma once
// The per-goods ledger "商品库存明细表()": the stock-ledger rows of the goods handed over
// in curGoodsSn, in a period (this month on activation), newest first; "单据过滤" keeps
// the loaded rows of one document kind, "所有单据(&Z)" runs the query again; "导出" writes
// the grid to a spreadsheet file, also when it is empty.

#include "shell/listwindow.h"

namespace Ui { class TF_Kccx_Mx; }
class QDateEdit;
class QMenu;

class TF_Kccx_Mx : public ListWindow
{
    Q_OBJECT
public:
    explicit TF_Kccx_Mx(QWidget *parent = nullptr);
    ~TF_Kccx_Mx() override;

    QDateEdit *date1() const;
    QDateEdit *date2() const;
    QMenu *filterMenu() const { return m_filterMenu; }

public slots:
    void FormActivate() override;
    void btnQueryClick();
    // Keeps the rows of one kind ("cj", "ly" ...).
    void filterKind(const QString &flag);
    void btnExportClick();

private:
    Ui::TF_Kccx_Mx *ui;
    QMenu *m_filterMenu;
};
