#pragma once
// The list window of a small dictionary: a grid of code and name on the data module's
// query, "增加", "删除", "确定", "退出" (the department list also "修改"). Opened from
// another window's combo, its "确定" writes the current name back to that window (see
// masterdata/openers.h) and closes. The four lists are thin subclasses of this one
// (masterdata/dictwindows.h), each naming its entry dialog.

#include "masterdata/dictionaries.h"

#include <QDialog>

namespace Ui { class DictListWindow; }
class DataGrid;
class DictEntryDialog;
class ListQuery;

class DictListWindow : public QDialog
{
    Q_OBJECT
public:
    DictListWindow(dictionaries::Kind kind, QWidget *parent = nullptr);
    ~DictListWindow() override;

    dictionaries::Kind kind() const { return m_kind; }
    DataGrid *grid() const;
    ListQuery *query() const;
    // The entry dialog, made on first use and kept.
    DictEntryDialog *entryDialog();
    // The current row's name ("" without rows).
    QString currentName() const;

public slots:
    void FormActivate();
    void btnAddClick();
    void btnModiClick();
    void btnDelClick();
    void btnOKClick();
    void btnExitClick();

protected:
    virtual DictEntryDialog *makeEntryDialog() = 0;
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void openEntry(const QString &mode);
    // Reopens the query; the current row becomes the row of that id, else the row at
    // that position (clamped to the last).
    void reopen(qint64 currentId, int fallbackRow = 0);
    qint64 currentId() const;
    QString currentText(const QString &field) const;

    Ui::DictListWindow *ui;
    dictionaries::Kind m_kind;
    DictEntryDialog *m_entry = nullptr;
};
