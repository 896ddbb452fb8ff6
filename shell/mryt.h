/*
 * Declares the daily tip dialog, its global instance F_Mryt, and the current tip id that Prev and
 * Next step from, starting at "0". lMsg and chkDisp expose the tip label and the show-at-start
 * box.
 */
#pragma once
// The daily tip window, shown after each login and from the help centre.

#include "shell/dailytips.h"

#include <QDialog>

namespace Ui { class TF_Mryt; }
class QCheckBox;
class QLabel;

class TF_Mryt : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Mryt(QWidget *parent = nullptr);
    ~TF_Mryt() override;

    QString currentId() const { return m_current; }
    QLabel *lMsg() const;
    QCheckBox *chkDisp() const;

public slots:
    void FormActivate();
    void btnPrevClick();
    void btnNextClick();
    void btnExitClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void showTip(const dailytips::Tip &tip);
    Ui::TF_Mryt *ui;
    QString m_current = QStringLiteral("0");
};

extern TF_Mryt *F_Mryt;
