#pragma once
// Batch price levels (caption "批量定义批发价"): one of the five price levels set to a
// source price times a ratio, for the class of the catalogue's current goods or for all
// goods; the catalogue's list is read again.

#include <QDialog>

namespace Ui { class TF_Spxxgl_Pfj; }
class QComboBox;
class QDoubleSpinBox;
class QLabel;

class TF_Spxxgl_Pfj : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Pfj(QWidget *parent = nullptr);
    ~TF_Spxxgl_Pfj() override;

    QLabel *lbName() const;
    QComboBox *comJb() const;
    QComboBox *comFw() const;
    QComboBox *comJs() const;
    QDoubleSpinBox *tjgbl() const;

public slots:
    void FormActivate();
    void btnSaveClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    Ui::TF_Spxxgl_Pfj *ui;
};
