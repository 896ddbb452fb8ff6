#pragma once
// The splash shown while the program starts, and the maker's constants it sets.

#include <QDialog>
#include <QString>

namespace Ui { class TF_Loading; }
class QTimer;

// The maker's constants (set by initPara, kept for the whole run).
extern QString paraWebUrl;
extern QString paraTel;
extern QString paraCompany;
extern QString paraCompanyJc;
extern QString paraBrand;
extern QString paraVersion;
void initPara();

class TF_Loading : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Loading(QWidget *parent = nullptr);
    ~TF_Loading() override;

    // Empty, or why the program cannot open a database (checked during the splash).
    QString driverProblem() const { return m_driverProblem; }
    QString stageText() const;
    QTimer *timer() const { return m_timer; }

public slots:
    void FormActivate();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    Ui::TF_Loading *ui;
    QTimer *m_timer;
    int m_stage = 1;
    bool m_activated = false;
    QString m_driverProblem;
};

extern TF_Loading *F_Loading;
