#pragma once
// The main window: the login at its first showing, six menu panels of module buttons
// behind the rights gate, the status panes, the start-up tip and stock alarm, the keys
// F1 (help), F2 (screen lock) and Esc (exit question).

#include <QMainWindow>

namespace Ui { class TF_MainForm; }
class QDialog;
class QLabel;
class QTimer;
class QToolButton;
class TF_Xtcs;
struct ModuleButton;
namespace paylogqueue { struct Result; }

class TF_MainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TF_MainForm(QWidget *parent = nullptr);
    ~TF_MainForm() override;

    // The first showing: caption, skin, login. False when the login ended the program;
    // otherwise the activation has run and the window is shown.
    bool start();

    // Refusal "您没有权限进行" + text, under "系统提示".
    static void dispMsg(const QString &text);
    // The settings window of the run (F_Xtcs), made on first use with this owner.
    static TF_Xtcs *settingsWindow(QWidget *owner);

    QTimer *timer1() const { return m_timer1; }
    QTimer *timerBackUp() const { return m_timerBackUp; }
    // The timed backup every `hours` hours from now (the backup window's save).
    void startBackupTimer(int hours);
    QLabel *statusPane(const QString &name) const;
    // True once the window has asked the program to end (login closed, exit confirmed).
    bool programEnded() const { return m_ended; }

public slots:
    void FormShow();
    void FormActivate();
    void Timer1Timer();
    void TimerBackUpTimer();
    void btn_LoginClick();
    void menuClick(int panel);
    void showHelpFile();      // F1
    void showScreenLock();    // F2
    void showSkinWindow();
    void showMemoPad();
    void showHelpCentre();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    // Enter on a focused button clicks it, as Space does.
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildPanels();
    QToolButton *tile(QWidget *page, const QString &name, const QString &caption);
    void moduleClick(const ModuleButton &b);
    bool stockQueryGate();
    void openModule(const QString &windowClass, const QString &caption, bool resetMenuOpen = false);
    void openSettingsWindow();
    void showSessionPanes();
    // The caption with the company of the books open now.
    void showCaption();
    // A window shown modally over this one; when it closes, the caption follows the books
    // (a restore or the settings may have changed the company) and the focus rests where
    // Enter opens nothing: on the first button, Enter would open the memo pad.
    void execOver(QDialog *w);
    void restFocus();
    void onLoggedIn();
    // What a login brings up, in this order: the charges still missing from the payment
    // log (read and closed first: a notice of money taken is never covered), then the
    // daily tip and the stock alarm (Timer1), when the login was a new one.
    void afterLogin();
    void writeWaitingPayments();
    void tellWaitingPayments(const paylogqueue::Result &r);
    void endProgram();
    void tickClock();

    Ui::TF_MainForm *ui;
    QTimer *m_timer1;
    QTimer *m_timerBackUp;
    QTimer *m_clock;
    bool m_ended = false;
    bool m_closing = false;
    bool m_loginTipsDue = false;   // a login went through; its tip and alarm are still to come
};

extern TF_MainForm *F_MainForm;
