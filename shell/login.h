#pragma once
// The login: account set, operator and password. At start-up cancelling ends the program;
// as the main window's re-login (seleMode "hb") cancelling keeps the current session.

#include <QDialog>

namespace Ui { class TF_Login; }
class QComboBox;
class QLineEdit;
class QLabel;

class TF_Login : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Login(QWidget *parent = nullptr);
    ~TF_Login() override;

    // True after a good login, or after a re-login was cancelled; otherwise the window
    // was closed in a way that ends the program.
    bool accepted() const { return m_accepted == QLatin1String("1"); }

    QComboBox *comZt() const;
    QComboBox *comAdmin() const;
    QLineEdit *tpwd() const;
    QLabel *lMsg() const;

public slots:
    void FormActivate();
    void comZtPropertiesChange();
    void comAdminPropertiesChange();
    void setAdminValue();
    void setPwd();
    void btnOKClick();
    void btnCancelClick();

signals:
    // A good login: the main window shows the session in its status panes and starts its
    // start-up timer.
    void loggedIn();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    Ui::TF_Login *ui;
    QString m_filling = QStringLiteral("0");
    QString m_accepted;
};

extern TF_Login *F_Login;

// The machine's address on its active network (the first IPv4 address that is not the
// loopback), "127.0.0.1" when there is none.
QString findLocalIp();
