#pragma once
// Creating an account set: name and note; the new set starts as a copy of the default
// database.

#include "shell/tooldialog.h"

namespace Ui { class TF_Ztgl_Add; }
class QLineEdit;

class TF_Ztgl_Add : public ToolDialog
{
    Q_OBJECT
public:
    explicit TF_Ztgl_Add(QWidget *parent = nullptr);
    ~TF_Ztgl_Add() override;

    QLineEdit *tname() const;
    QLineEdit *tnote() const;

public slots:
    void btnOKClick() override;
    void saveValue();

private:
    Ui::TF_Ztgl_Add *ui;
};
