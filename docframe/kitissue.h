#pragma once
// A kit goes out as its components: the operator picks a kit and a number of sets in the
// kit-selection dialog (TF_Spxs_Clsele), is asked before lines already entered give way
// and when a component's stock will not cover the sets, and the operator's lines of the
// document being entered are replaced by one line per component (quantity per set ×
// sets) under the document's checked number, in one transaction, with the note naming
// the kit and the sets. The sale's kit sale and the department issue's kit issue are
// this one routine with their own texts and line values.

#include "core/database/db.h"

#include <QString>
#include <functional>

class DocWindow;

namespace kitissue {

// One component of a kit, with what its goods record says now.
struct Component {
    QString goodsSn;
    double perSet = 0;
    double qty = 0;       // perSet × sets
    QString unit;         // the goods' base unit
    QString barcode;      // the goods' barcode
    double salePrice = 0; // g_sj
    double avgCost = 0;   // g_pjjj
};

// The components of the kit for n sets, in the kit's own order.
QList<Component> components(const QString &kitSn, double sets);
// Some component's stock is below what n sets take (all its lines in the kit together).
bool componentsShort(const QString &kitSn, double sets);
// The note: kit name + "：【数量：" + n + "】" + tail.
QString note(const QString &kitName, double sets, const QString &tail);

// Asked before the components replace lines the operator has already entered.
QString replaceQuestion();
// Whether the operator has lines under the number (the ones a kit would replace).
bool hasOperatorLines(const QString &lineTable, const QString &number);

// The line values of a component under a number (the document kind's own columns).
using LineValues = std::function<db::Fields(const QString &number, const Component &c)>;
// Deletes the operator's lines of the number and writes a line per component into the
// line table; nothing when the kit has no components (the lines stay). Returns the number
// of lines written. Run it inside the number check (DocWindow::writeEntryLines).
int replaceLines(const QString &lineTable, const QString &number, const QList<Component> &parts,
                 const LineValues &line);

// What a window's kit button differs in.
struct Use {
    QString seleMode;        // "spxs", "bmly"
    QString lineTable;       // jxc_lsxssp
    QString shortQuestion;   // asked when a component runs short
    QString noteTail;        // "】 配料出库。"
    LineValues line;
};
// The kit button: the dialog, the questions, the note and the lines. False when nothing
// changed (cancelled, declined, or a kit without components).
bool run(DocWindow *w, const Use &use);

// Registers the kit-selection dialog (TF_Spxs_Clsele) with the module registry. Each
// subsystem with a kit button (the sale, the department issue) calls it when it
// registers its windows.
void registerDialog();

} // namespace kitissue
