#pragma once
// The kit component import (caption "采购单据导入"): step 1 reads a spreadsheet into the
// operator's basket, step 2 lists the rows with their status and imports the good ones as
// component lines of the kit in retValue ("-1" while the goods is being entered). The
// work is plimport's (masterdata/plimport.h).

#include "masterdata/plimport.h"

#include <QDialog>

namespace Ui { class TF_Spxxgl_PlImport; }
class DataGrid;
class QPushButton;
class QWidget;

class TF_Spxxgl_PlImport : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_PlImport(QWidget *parent = nullptr);
    ~TF_Spxxgl_PlImport() override;

    QWidget *step1() const;
    QWidget *step2() const;
    QPushButton *nextButton() const;
    DataGrid *grid() const;
    const plimport::Counts &counts() const { return m_counts; }

public slots:
    void FormActivate();
    void btnOpenClick();
    void btnNextClick();
    void btnImportClick();
    void urlExcelClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void done(int r) override;

private:
    Ui::TF_Spxxgl_PlImport *ui;
    plimport::Counts m_counts;
};
