#pragma once
// The two-step spreadsheet import window shared by the kit component import and the
// document line imports. Step 1 explains the layout, links the template and reads a file
// into the operator's basket (jxc_tempspxf) with a status per row; step 2 lists the basket
// with the statuses; "导入(F5)" copies the good rows and closes. F2 opens a file, F5 imports
// and Esc closes at either step; a window may also take N and P to change steps.
//
// A subclass names its caption and notes, sets the grid's columns and does the database
// work:
//   readFile(path)   reads the sheet into the basket; throws DbError with the operator's
//                    message when the file cannot be read (basket left as it was), or
//                    stepimport::LoadStopped when it stopped part way (basket emptied)
//   importRows()     copies the good rows; returns the text to show
//   basketSql()      the step-2 select (one "?": the operator)
//   templatePath()   the template the link opens

#include "core/database/dberror.h"

#include <QDialog>
#include <QIcon>

namespace Ui { class StepImportWindow; }
class DataGrid;
class ListQuery;
class QLabel;
class QPushButton;
class QWidget;

namespace stepimport {

// The rows the last read took from the sheet and those of them that cannot be imported.
struct Counts {
    int rows = 0;
    int failed = 0;
};

// "导入完毕\r\n\r\n共n条记录\r\n\r\n成功导入n条\r\n\r\n失败n条" (+ the tail, e.g. the line
// imports' "\r\n\r\n重复的商品不能导入！").
QString summary(const Counts &c, const QString &tail = QString());
// "模板中没有数据，不能进行导入操作！"
QString noDataText();
// The mark of a row's status: 0 the data is right, 1 it has a fault but can be imported,
// 2 it cannot be imported. The legend and the grid show the same marks.
QIcon statusMark(int status);

// A load that stopped part way (a cell that is no number): the basket was emptied, so
// the window forgets the rows counted before and needs a new file.
class LoadStopped : public DbError
{
public:
    using DbError::DbError;
};

} // namespace stepimport

class StepImportWindow : public QDialog
{
    Q_OBJECT
public:
    explicit StepImportWindow(QWidget *parent = nullptr);
    ~StepImportWindow() override;

    QWidget *step1() const;
    QWidget *step2() const;
    QPushButton *nextButton() const;
    DataGrid *grid() const;
    const stepimport::Counts &counts() const { return m_counts; }

public slots:
    void FormActivate();
    void btnOpenClick();
    void btnNextClick();
    void btnImportClick();
    void urlExcelClick();

protected:
    virtual stepimport::Counts readFile(const QString &path) = 0;
    // Copies the good rows (called only after rows were read); the text to show. A null
    // text: the copy was refused and the operator told; the window stays on the basket
    // (shown again) for another press of "导入".
    virtual QString importRows() = 0;
    virtual QString basketSql() const = 0;
    virtual QString templatePath() const = 0;
    // Runs after a finished import, before the window closes (the opener's refresh).
    virtual void imported() {}
    // The step-2 columns of every import: the row's status (kept in statusField, drawn as
    // the legend's mark), 商品编号, 商品名称, 单位, 规格型号, 单价, 数量, 提示信息. A window
    // may add its own after them, then calls the grid's applyColumns.
    void addRowColumns(const QString &statusField);

    // Rows of the basket found failing after the read.
    void countFailed(int rows) { m_counts.failed += rows; }
    void setNotes(const QString &text);
    void setFileFilter(const QString &filter) { m_filter = filter; }
    void setStepLetters(bool on) { m_letters = on; }
    ListQuery *basket() const;

    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void done(int r) override;

private:
    Ui::StepImportWindow *ui;
    stepimport::Counts m_counts;
    QString m_filter = QStringLiteral("Excel (*.xls)");
    bool m_letters = false;
};
