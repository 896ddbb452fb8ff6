#pragma once
// The kit component import (caption "采购单据导入"): step 1 reads a spreadsheet into the
// operator's basket, step 2 lists the rows with their status and imports the good ones as
// component lines of the kit in retValue ("-1" while the goods is being entered). The
// work is plimport's (masterdata/plimport.h); the steps are the shared import window's.

#include "masterdata/plimport.h"
#include "shell/stepimport.h"

class TF_Spxxgl_PlImport : public StepImportWindow
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_PlImport(QWidget *parent = nullptr);

protected:
    stepimport::Counts readFile(const QString &path) override;
    QString importRows() override;
    QString basketSql() const override;
    QString templatePath() const override;
};
