/*
 * Restore dialog for one account set, built on ZtSetFileDialog; OK hands the set's name and
 * database name to restoreAsked and closes with accept only when that returns true.
 */
#include "shell/ztgl_restore.h"
#include "ui_ztgl_restore.h"

#include "shell/backupjobs.h"

TF_Ztgl_Restore::TF_Ztgl_Restore(const accountsets::ZtRow &row, QWidget *parent)
    : ZtSetFileDialog(row, parent), ui(new Ui::TF_Ztgl_Restore)
{
    ui->setupUi(this);
    // This must follow setupUi, because bindControls stores and wires the widgets that setupUi has
    // just created.
    bindControls(ui->tPath, ui->progressBar, ui->ztname, ui->ztnote, ui->btnOK, ui->btnExit, ui->btnPath);
}

TF_Ztgl_Restore::~TF_Ztgl_Restore() { delete ui; }

void TF_Ztgl_Restore::btnPathClick()
{
    chooseRestoreFile(ui->tPath);
}

void TF_Ztgl_Restore::btnOKClick()
{
    if (restoreAsked(
            ui->tPath, ui->progressBar, m_row.name, m_row.dbName,
            [this](const QString &path) { restoreAccountSet(path, m_row); },
            [this] { return accountsets::listedRowChange(m_row); }))
        accept();
}
