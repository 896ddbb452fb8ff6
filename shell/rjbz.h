#pragma once
// The help centre: the local help page, technical support, the daily tip and the about box.

#include <QDialog>

namespace Ui { class TF_Rjbz; }
class QTextBrowser;

class TF_Rjbz : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Rjbz(QWidget *parent = nullptr);
    ~TF_Rjbz() override;

    QTextBrowser *browser() const;

public slots:
    void FormActivate();
    void btnSupportClick();
    void btnTipClick();
    void btnAboutClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    Ui::TF_Rjbz *ui;
};

// The about box: the maker and the program's version; a click on it closes it.
class TF_About : public QDialog
{
    Q_OBJECT
public:
    explicit TF_About(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    class UrlLabel *m_homeUrl;
    class QLabel *m_text;
};

extern TF_Rjbz *F_Rjbz;
extern TF_About *F_About;
