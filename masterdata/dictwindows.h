/*
 * Binds each Kind to a named dialog class. Four entry dialogs pass their Kind to DictEntryDialog,
 * and four list windows pass theirs to DictListWindow and create the matching entry dialog in
 * makeEntryDialog. Each class name equals the listClass or entryClass its Spec sets as objectName,
 * so the C++ type and the object name agree.
 */
#pragma once
// The list windows and entry dialogs of the four small dictionaries under their own
// class names. All behaviour is in DictListWindow and DictEntryDialog, driven by the
// dictionary's row in masterdata/dictionaries.cpp.

#include "masterdata/dictentry.h"
#include "masterdata/dictlist.h"

class TF_Color_Add : public DictEntryDialog
{
    Q_OBJECT
public:
    explicit TF_Color_Add(QWidget *parent = nullptr) : DictEntryDialog(dictionaries::Kind::Colour, parent) {}
};

class TF_Dwgl_Add : public DictEntryDialog
{
    Q_OBJECT
public:
    explicit TF_Dwgl_Add(QWidget *parent = nullptr) : DictEntryDialog(dictionaries::Kind::Unit, parent) {}
};

class TF_Hjxx_Add : public DictEntryDialog
{
    Q_OBJECT
public:
    explicit TF_Hjxx_Add(QWidget *parent = nullptr) : DictEntryDialog(dictionaries::Kind::Shelf, parent) {}
};

// The department's entry dialog, the only one whose list shows a modify button.
class TF_Dept_Sele : public DictEntryDialog
{
    Q_OBJECT
public:
    explicit TF_Dept_Sele(QWidget *parent = nullptr) : DictEntryDialog(dictionaries::Kind::Department, parent) {}
};

class TF_Color : public DictListWindow
{
    Q_OBJECT
public:
    explicit TF_Color(QWidget *parent = nullptr) : DictListWindow(dictionaries::Kind::Colour, parent) {}

protected:
    // Parented to the list window, so Qt deletes the entry dialog along with it, and the list
    // keeps the pointer in m_entry.
    DictEntryDialog *makeEntryDialog() override { return new TF_Color_Add(this); }
};

class TF_Dwgl : public DictListWindow
{
    Q_OBJECT
public:
    explicit TF_Dwgl(QWidget *parent = nullptr) : DictListWindow(dictionaries::Kind::Unit, parent) {}

protected:
    DictEntryDialog *makeEntryDialog() override { return new TF_Dwgl_Add(this); }
};

class TF_HJxx : public DictListWindow
{
    Q_OBJECT
public:
    explicit TF_HJxx(QWidget *parent = nullptr) : DictListWindow(dictionaries::Kind::Shelf, parent) {}

protected:
    DictEntryDialog *makeEntryDialog() override { return new TF_Hjxx_Add(this); }
};

class TF_Dept : public DictListWindow
{
    Q_OBJECT
public:
    explicit TF_Dept(QWidget *parent = nullptr) : DictListWindow(dictionaries::Kind::Department, parent) {}

protected:
    DictEntryDialog *makeEntryDialog() override { return new TF_Dept_Sele(this); }
};
