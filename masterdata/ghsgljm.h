#pragma once
// "修改简码": the short code of a customer or supplier. Saving reports back through
// curGoodsSn "1" (the opener empties it before and applies the code when it is set).

#include <QDialog>

namespace Ui { class TF_Ghsgl_Jm; }
class QLabel;
class QLineEdit;

class TF_Ghsgl_Jm : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Ghsgl_Jm(QWidget *parent = nullptr);
    ~TF_Ghsgl_Jm() override;

    void setPartner(const QString &name, const QString &shortCode);
    QLabel *lName() const;
    QLineEdit *tjm() const;

public slots:
    void btnSaveClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    Ui::TF_Ghsgl_Jm *ui;
};
