#pragma once
// "修改简码": the short code of a customer or supplier. The opener hands over the save;
// a refused save shows its refusal and keeps the dialog open. A save that went through
// reports back through curGoodsSn "1" (the opener empties it before and reloads its list
// when it is set).

#include <QDialog>
#include <functional>

namespace Ui { class TF_Ghsgl_Jm; }
class QLabel;
class QLineEdit;

class TF_Ghsgl_Jm : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Ghsgl_Jm(QWidget *parent = nullptr);
    ~TF_Ghsgl_Jm() override;

    // save stores the typed code and returns its refusal, or "".
    using Save = std::function<QString(const QString &typed)>;
    void setPartner(const QString &name, const QString &shortCode, Save save);
    QLabel *lName() const;
    QLineEdit *tjm() const;

public slots:
    void btnSaveClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    Ui::TF_Ghsgl_Jm *ui;
    Save m_save;
};
