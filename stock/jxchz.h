#pragma once
// The ledger summary "进销存汇总表": one row per goods with the balance carried in, the
// period's incoming and outgoing quantities and amounts and the closing balance, by class
// (alone) and key; built in the operator's rows of the scratch table jxc_jxchz. "打印"
// previews jxchzb.fr3 (with the right to see cost prices), "导出" writes the grid to an
// .xls file.

#include "stock/ledgerwindow.h"

namespace Ui { class TF_Jxchz; }
class QPushButton;

class TF_Jxchz : public LedgerWindow
{
    Q_OBJECT
public:
    explicit TF_Jxchz(QWidget *parent = nullptr);
    ~TF_Jxchz() override;

    QPushButton *btnPrint() const;

public slots:
    void btnQueryClick() override;
    void btnPrintClick();
    void btnExportClick();

protected:
    void openQuery() override;
    void showColumns() override;

private:
    Ui::TF_Jxchz *ui;
};
