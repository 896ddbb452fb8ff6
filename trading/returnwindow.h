#pragma once
// What the two return windows (purchase return TF_Cgth, customer return TF_Xsth) share
// on the document window frame: the entry grid of the return's lines, the pending and
// query pages, and the goods reaching the return only through the kind's picker and line
// dialog, opened by name with the kind's hand-over strings: addMode `entry` on the entry
// page and `pending` on the pending page's selected return, seleMode `entry` or
// `modifyPending` for the line dialog.

#include "docframe/docwindow.h"

class DocPending;
class DocQuery;
class QLabel;

class ReturnWindow : public DocWindow
{
    Q_OBJECT
public:
    struct Modes {
        QString entry;           // "cgth", "xsth"
        QString pending;         // "cgth_wsh", "xsth_wsh"
        QString modifyPending;   // "cgth_modish", "xsth_modish"
        QString picker;          // "TF_Cgth_Add", "TF_Xsth_Add"
        QString lineDialog;      // "TF_Cgth_Sele", "TF_Xsth_Sele"
    };

    DocPending *pending() const { return m_pending; }
    DocQuery *query() const { return m_query; }

protected:
    // lineTotals: the recompute of a pending return after its lines changed.
    ReturnWindow(const QString &prefix, const QString &linesQuery, const Modes &modes,
                 void (*lineTotals)(const QString &number), QWidget *parent = nullptr);

    // The picker on the return being entered; refused without a party.
    void openPicker() override;
    void openLineDialog() override;

    // The amount due back, kept as a number and shown in its label in the format of the
    // grid's amounts and the received amount beside it ("￥15.00"), which carries the sign
    // the separate "￥" label stood for.
    void showDue(QLabel *label, double due);
    double due() const { return m_due; }

    const Modes m_modes;
    DocPending *m_pending = nullptr;
    DocQuery *m_query = nullptr;

private:
    double m_due = 0;
};
