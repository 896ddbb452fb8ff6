#pragma once
// The goods photo (caption "采集照片"): shows picture/<picGoodsSn>.jpg, lets the operator
// choose a BMP, JPEG or GIF file and stores it there as JPEG on "保存"; "清除照片"
// deletes the file at once. payValue hands the photo's path back to the opener (empty
// once the photo is removed).

#include "masterdata/goodscatalogue.h"

#include <QDialog>

namespace Ui { class TF_Spxxgl_Pic; }
class QCheckBox;
class QLabel;

class TF_Spxxgl_Pic : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Pic(QWidget *parent = nullptr);
    ~TF_Spxxgl_Pic() override;

    QLabel *image() const;
    QCheckBox *chkStretch() const;
    const QString &chosenFile() const { return m_chosen; }

public slots:
    void FormActivate();
    void btnSeleClick();
    void btnSaveClick();
    void clearPhoto();
    void stretchClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showPicture(const QString &file);

    Ui::TF_Spxxgl_Pic *ui;
    QString m_chosen;
    goodscatalogue::Picture m_picture;   // the chosen file as read when it was chosen
};
