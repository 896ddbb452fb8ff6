/*
 * Gives each kind and mode its own class name by fixing the base constructor's arguments. The list
 * windows pass only the kind, while the entry dialogs also pass a flag: false in the _Add classes
 * and true in the _Modi ones. None of these classes adds a member, so any change to behaviour
 * belongs in the base classes.
 */
#pragma once
// The customer and supplier windows under their own class names. All behaviour is in
// PartnerListWindow and PartnerEntryDialog, driven by the kind's row in partners.cpp.

#include "masterdata/partnerentry.h"
#include "masterdata/partnerlist.h"

class TF_Khgl : public PartnerListWindow
{
    Q_OBJECT
public:
    explicit TF_Khgl(QWidget *parent = nullptr) : PartnerListWindow(partners::Kind::Customer, parent) {}
};

class TF_Ghsgl : public PartnerListWindow
{
    Q_OBJECT
public:
    explicit TF_Ghsgl(QWidget *parent = nullptr) : PartnerListWindow(partners::Kind::Supplier, parent) {}
};

// The second argument tells the add dialog (false) from the modify dialog (true).
class TF_Khgl_Add : public PartnerEntryDialog
{
    Q_OBJECT
public:
    explicit TF_Khgl_Add(QWidget *parent = nullptr) : PartnerEntryDialog(partners::Kind::Customer, false, parent) {}
};

class TF_Khgl_Modi : public PartnerEntryDialog
{
    Q_OBJECT
public:
    explicit TF_Khgl_Modi(QWidget *parent = nullptr) : PartnerEntryDialog(partners::Kind::Customer, true, parent) {}
};

class TF_Ghsgl_Add : public PartnerEntryDialog
{
    Q_OBJECT
public:
    explicit TF_Ghsgl_Add(QWidget *parent = nullptr) : PartnerEntryDialog(partners::Kind::Supplier, false, parent) {}
};

class TF_Ghsgl_Modi : public PartnerEntryDialog
{
    Q_OBJECT
public:
    explicit TF_Ghsgl_Modi(QWidget *parent = nullptr) : PartnerEntryDialog(partners::Kind::Supplier, true, parent) {}
};
