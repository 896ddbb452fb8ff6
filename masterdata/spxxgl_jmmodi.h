#pragma once
// The short code of the catalogue's current goods (caption "简码修改"): stored trimmed,
// upper-cased and sanitised; the catalogue's list is read again. A goods deleted or
// renumbered on another workstation since the list was read is refused, the dialog open.

#include <QDialog>

namespace Ui { class TF_Spxxgl_JmModi; }
class QLabel;
class QLineEdit;

class TF_Spxxgl_JmModi : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_JmModi(QWidget *parent = nullptr);
    ~TF_Spxxgl_JmModi() override;

    QLabel *lName() const;
    QLineEdit *tjm() const;

public slots:
    void FormActivate();
    void btnSaveClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    Ui::TF_Spxxgl_JmModi *ui;
    qint64 m_id = 0;   // the goods row the catalogue listed, and its number then
    QString m_sn;
};
