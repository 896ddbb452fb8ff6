#pragma once
// The screen lock (F2 in the main window): only the current operator's password opens it.

#include <QDialog>

namespace Ui { class TF_Xtsd; }
class QLineEdit;
class QLabel;

class TF_Xtsd : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Xtsd(QWidget *parent = nullptr);
    ~TF_Xtsd() override;

    QLineEdit *tpwd() const;
    QLabel *lAdmin() const;

public slots:
    void FormActivate();
    void btnOKClick();
    // Esc and the window manager's close do nothing: the lock opens by password only.
    void reject() override {}

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    Ui::TF_Xtsd *ui;
    bool m_unlocked = false;
};

extern TF_Xtsd *F_Xtsd;
