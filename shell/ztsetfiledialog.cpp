/*
 * Implements the shared base. The constructor copies the account-set row. bindControls stores the
 * derived form's widgets and connects OK, exit and path to the slots. Each show event then resets
 * the path, the progress bar and the labels.
 */
#include "shell/ztsetfiledialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

ZtSetFileDialog::ZtSetFileDialog(const accountsets::ZtRow &row, QWidget *parent) : ToolDialog(parent), m_row(row) {}

void ZtSetFileDialog::bindControls(QLineEdit *path, QProgressBar *bar, QLabel *name, QLabel *note,
                                   QAbstractButton *ok, QAbstractButton *exit, QAbstractButton *pathButton)
{
    m_path = path;
    m_bar = bar;
    m_name = name;
    m_note = note;
    connect(ok, &QAbstractButton::clicked, this, &ZtSetFileDialog::btnOKClick);
    connect(exit, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(pathButton, &QAbstractButton::clicked, this, &ZtSetFileDialog::btnPathClick);
}

void ZtSetFileDialog::showEvent(QShowEvent *e)
{
    ToolDialog::showEvent(e);
    // FormActivate runs after the base handling, so every showing starts from an empty path and a
    // reset bar.
    FormActivate();
}

void ZtSetFileDialog::FormActivate()
{
    // These pointers stay null until bindControls runs, so a derived constructor must bind before
    // the dialog is first shown.
    m_path->clear();
    resetProgress(m_bar);
    m_name->setText(m_row.name);
    m_note->setText(m_row.note);
}
