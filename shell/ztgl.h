#pragma once
// The account-set manager: the catalogue's sets in a grid, with create, modify, delete
// and the backup and restore of a set that is not in use. While it is open the business
// connection is closed; it is reopened when the manager closes. When it opens, books that
// no set lists (left by a delete or an add cut off half-way) are offered for removal.

#include "shell/accountsets.h"

#include <QDialog>

namespace Ui { class TF_Ztgl; }
class DataGrid;

class TF_Ztgl : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Ztgl(QWidget *parent = nullptr);
    ~TF_Ztgl() override;

    DataGrid *grid() const;
    // The current row of the list (id 0 when the list is empty).
    accountsets::ZtRow currentRow() const;

public slots:
    void FormActivate();
    void FormClose();
    void btn_AddClick();
    void btn_ModiClick();
    void btn_DeleClick();
    void btn_BackUpClick();
    void btn_RestoreClick();
    void btn_ExitClick();
    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void reopen();
    // Books on the server (or files in the data folder) that no set lists: shown, and
    // dropped when the operator agrees.
    void offerLeftoverBooks();
    bool hasRows() const;

    Ui::TF_Ztgl *ui;
    bool m_open = false;
};
