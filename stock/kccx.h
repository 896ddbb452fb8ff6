#pragma once
// The stock query "库存查询": active goods with their stock, cost and stock value, narrowed
// by goods class (with its sub-classes), a key and an optional stock range; goods below
// their minimum stock in red. Typing in the key box filters the loaded rows at once;
// "查询(F2)" reloads and drops that filter. "查看明细" opens the goods' ledger
// (TF_Kccx_Mx), "打印" previews kccx.fr3 over the rows the grid shows (only with the
// right to see both cost and sale prices), "导出" writes the grid to an .xls file.

#include "shell/listwindow.h"
#include "stock/stockquery.h"

namespace Ui { class TF_Kccx; }
class ClassPanel;
class QCheckBox;
class QLineEdit;
class QPushButton;

class TF_Kccx : public ListWindow
{
    Q_OBJECT
public:
    explicit TF_Kccx(QWidget *parent = nullptr);
    ~TF_Kccx() override;

    ClassPanel *classPanel() const { return m_classes; }
    QLineEdit *tkey() const;
    QCheckBox *chkKc() const;
    QLineEdit *tkc1() const;
    QLineEdit *tkc2() const;
    QPushButton *btnPrint() const;
    // The filter the next query runs with, read from the controls.
    stockquery::StockFilter currentFilter() const;

public slots:
    void FormActivate() override;
    void btnQueryClick();
    void tkeyKeyUp();
    void btnMxClick();
    void btnPrintClick();
    void btnExportClick();

protected:
    void openQuery() override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void showColumns();

    Ui::TF_Kccx *ui;
    ClassPanel *m_classes;
};
