#pragma once
// The line imports of the document windows on the shared two-step import window:
// TF_Cgjh_Import ("采购单据导入") for the purchase receipt and TF_Spxs_Import
// ("销售单数据导入") for the sale. The opener is the document window (a DocWindow), whose
// entry number they import under, through its number check, and whose lines they reopen.
// The database work is lineimport's (docframe/lineimport.h).

#include "docframe/lineimport.h"
#include "shell/stepimport.h"

class DocWindow;

class LineImportWindow : public StepImportWindow
{
    Q_OBJECT
public:
    LineImportWindow(const lineimport::Kind &kind, QWidget *parent);

protected:
    stepimport::Counts readFile(const QString &path) override;
    QString importRows() override;
    QString basketSql() const override;
    QString templatePath() const override;

private:
    DocWindow *document() const;
    const lineimport::Kind &m_kind;
};

class TF_Cgjh_Import : public LineImportWindow
{
    Q_OBJECT
public:
    explicit TF_Cgjh_Import(QWidget *parent = nullptr);
};

class TF_Spxs_Import : public LineImportWindow
{
    Q_OBJECT
public:
    explicit TF_Spxs_Import(QWidget *parent = nullptr);
};
