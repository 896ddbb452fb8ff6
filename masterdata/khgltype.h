#pragma once
// The customer types (price levels): six fixed rows, renamed through TF_Khgl_Type_Sele.
// "确定" writes the current type back to the add or modify dialog that callForm names.

#include <QDialog>

namespace Ui { class TF_Khgl_Type; }
namespace Ui { class TF_Khgl_Type_Sele; }
class DataGrid;
class ListQuery;
class QLineEdit;

class TF_Khgl_Type : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Khgl_Type(QWidget *parent = nullptr);
    ~TF_Khgl_Type() override;

    DataGrid *grid() const;
    QString currentText(const QString &field) const;

public slots:
    void FormActivate();
    void btnModiClick();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void done(int r) override;

private:
    ListQuery *query() const;
    Ui::TF_Khgl_Type *ui;
};

class TF_Khgl_Type_Sele : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Khgl_Type_Sele(QWidget *parent = nullptr);
    ~TF_Khgl_Type_Sele() override;

    // The type renamed: its code and its name at activation.
    void setType(const QString &ktSn, const QString &name);
    QLineEdit *tname() const;

public slots:
    void btnSaveClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    Ui::TF_Khgl_Type_Sele *ui;
    QString m_ktSn;
};
