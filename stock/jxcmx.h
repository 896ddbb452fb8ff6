#pragma once
// The ledger detail "进销存明细表": the ledger rows of a period as incoming and outgoing
// movements with the balance after each, by class (alone) and key; without "统计本期"
// every goods of the class and key with the balance it carried in. "取消审核" cancels the
// audit of the document behind the current row through the routine of its kind, which
// checks its own right and asks its own question; the list reopens when it was cancelled.
// A right-click on the rows offers "复制单据号(&Z)". "打印" previews jxcmxb.fr3 (with the
// right to see both cost and sale prices), "导出" writes the grid to an .xls file.

#include "stock/ledgerwindow.h"

namespace Ui { class TF_Jxcmx; }
class QMenu;
class QPushButton;

class TF_Jxcmx : public LedgerWindow
{
    Q_OBJECT
public:
    explicit TF_Jxcmx(QWidget *parent = nullptr);
    ~TF_Jxcmx() override;

    QPushButton *btnPrint() const;
    // The grid's right-click menu, offered only over rows.
    QMenu *rowMenu() const { return m_rowMenu; }

public slots:
    void btnQueryClick() override;
    void btnUnauditClick();
    void copyNumberClick();
    void btnPrintClick();
    void btnExportClick();

protected:
    void showColumns() override;

private:
    Ui::TF_Jxcmx *ui;
    QMenu *m_rowMenu;
};
