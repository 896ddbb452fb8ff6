#pragma once
// The stock alarm "库存报警": active goods below their minimum stock, lowest stock first,
// narrowed by a key; "打印" previews kcbjb.fr3 and "导出" writes the grid to a
// spreadsheet file, both also on an empty list. Opened from the main window's button and
// by its start-up timer.

#include "shell/listwindow.h"

namespace Ui { class TF_Kcbj; }
class QLineEdit;

class TF_Kcbj : public ListWindow
{
    Q_OBJECT
public:
    explicit TF_Kcbj(QWidget *parent = nullptr);
    ~TF_Kcbj() override;

    QLineEdit *tkey() const;

public slots:
    void FormActivate() override;
    void btnQueryClick();
    void btnPrintClick();
    void btnExportClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    Ui::TF_Kcbj *ui;
};
