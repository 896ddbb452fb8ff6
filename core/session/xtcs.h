#pragma once
// The system settings window (系统设置): company data, parameters, restore defaults and,
// for the administrator role, the payment settings. The reading and writing is in
// core/session/systemsettings.h; this window fills its controls and hands them over.

#include "core/session/systemsettings.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TF_Xtcs;
}

class TF_Xtcs : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Xtcs(QWidget *parent = nullptr);
    ~TF_Xtcs() override;

    // The merchant application form that the link opens.
    static QString merchantFormPath();

public slots:
    void FormActivate();
    void btnOKClick();
    void btnCancelClick();
    void btnDefaultClick();
    void lSqbClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;   // FormKeyDown: F5 saves, Esc closes

private:
    void fillValues(const settings::Values &values);
    settings::Values readValues() const;
    bool isAdministrator() const;

    std::unique_ptr<Ui::TF_Xtcs> ui;
};

extern TF_Xtcs *F_Xtcs;
