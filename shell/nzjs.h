#pragma once
// Year-end closing (年终结算): the year to close (at most the current one), the summary
// rows of every closed year, the closing itself (shell/yearend.h) and the export.

#include <QDialog>

namespace Ui { class TF_Nzjs; }
class DataGrid;

class TF_Nzjs : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Nzjs(QWidget *parent = nullptr);
    ~TF_Nzjs() override;

    DataGrid *grid() const;

public slots:
    void FormActivate();
    void tyearChange();
    void btn_OKClick();
    void btn_ExportClick();
    void FormClose();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void openSummary();

    Ui::TF_Nzjs *ui;
};
