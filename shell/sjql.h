#pragma once
// Data clearing (软件数据清理): either the set-up wizard, or a clearing of the business data
// (goods, partners and operators stay) or of everything (only admin, without password),
// after the offer of a backup. F5 and F6 work whichever panel is shown.

#include <QDialog>

namespace Ui { class TF_Sjql; }
class TF_Guide;

class TF_Sjql : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Sjql(QWidget *parent = nullptr);
    ~TF_Sjql() override;

    // The wizard, made on first use and kept for the run.
    TF_Guide *guide();

public slots:
    void FormActivate();
    void btnOkClick();    // F5
    void btnOK2Click();   // F6
    void btnExitClick();  // Esc
    // A backup of the database in use into the program folder; false (and said) when it
    // could not be written.
    bool backup();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    Ui::TF_Sjql *ui;
    TF_Guide *m_guide = nullptr;
};
