#pragma once
// The set-up wizard (使用向导), five steps: how the program is to be used, the company
// data, clearing the data at one of three levels (or not at all), shortcuts to the
// operator, supplier, customer, goods and settings windows, and a closing page. "上一步"
// goes back without undoing anything; each showing starts again at step 1. The company
// stored in step 2 survives the clearing of step 3, whatever its level.

#include <QDialog>

namespace Ui { class TF_Guide; }
class QPushButton;
class TF_Backup2;

namespace guide {
// The first row of jxc_company gets the four texts as typed (a missing row is added).
void saveCompany(const QString &name, const QString &shortName, const QString &tele, const QString &address);
// Step 2: saveCompany, and the session's company (what prints show) takes the texts too.
void useCompany(const QString &name, const QString &shortName, const QString &tele, const QString &address);
}

class TF_Guide : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Guide(QWidget *parent = nullptr);
    ~TF_Guide() override;

    // The step shown, 1 to 5.
    int step() const;

public slots:
    void FormActivate();
    void btnOK1Click();
    void btnNext2Click();
    void btnNext3Click();
    void btnNext4Click();
    void btnNext5Click();
    void btnPrev2Click();
    void btnPrev3Click();
    void btnPrev4Click();
    void btnPrev5Click();
    void btnSet1Click();   // operators
    void btnSet2Click();   // suppliers
    void btnSet3Click();   // customers
    void btnSet6Click();   // goods
    void btnSet7Click();   // settings
    void btnUrlClick();    // the backup window
    void setCompanyVaue();
    void rDataClick();
    void rUseClick();
    void btnExit1Click();  // Esc

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showStep(int n);
    // A shortcut opens its window, the main window's own instance, when the role holds
    // the right the main window asks for it; otherwise the main window's refusal.
    void openWindow(const QString &className);
    // A step-4 shortcut: opens its window; once that closes, the focus goes on to the
    // next shortcut.
    void openShortcut(const QString &className, QPushButton *shortcut);
    void keyboardFocus(QWidget *w);

    Ui::TF_Guide *ui;
    TF_Backup2 *m_backup = nullptr;
};
