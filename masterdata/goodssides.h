#pragma once
// The side rows of one goods, as plain functions: auxiliary units (with their own barcode,
// conversion factor and prices), extra barcodes of the base unit, and kit component lines.
// The dialogs TF_Spxxgl_Dw, TF_Spxxgl_Tm and TF_Spxxgl_Sele read their fields and call
// these; each save returns the refusal to show, or empty text once the row is written.
//
// The dialogs serve two owners, told apart by seleMode:
//   "spxxgl_add" / "spxxgl_modi"    the goods entry window: rows of the operator's editing
//                                   copies (jxc_goodsdwtmp, jxc_goodstmp) under "-1";
//   "spxxgl_add2" / "spxxgl_modi2"  the goods modification window: rows of the goods
//                                   itself (jxc_goodsdw, jxc_goodstm).
// Each owner window registers an OwnerFinder telling the dialogs what they need of it.

#include <QString>
#include <array>
#include <functional>

namespace goodssides {

enum class Mode { None, Add, Modify, Add2, Modify2 };
Mode modeOf(const QString &seleMode);
bool isModify(Mode m);

// What the dialogs read from the window that opened them.
struct Owner {
    QString goodsSn;        // "-1" for a goods being entered; the goods being modified
    QString baseUnit;       // the base-unit combo's text (the modification window trims it)
    QString mainBarcode;    // the goods' own barcode, trimmed
    // The goods' preset purchase and sale prices and price levels one to five (g_jj,
    // g_sj, g_sj1 … g_sj5): a new unit of a goods being entered derives its prices.
    std::array<double, 7> prices{};
    qint64 unitRowId = 0;     // the auxiliary unit under the grid's cursor (0: none)
    qint64 barcodeRowId = 0;  // the extra barcode under the grid's cursor (0: none)
    qint64 goodsId = 0;       // the modified goods' row id (0: known by its number only)
};
using OwnerFinder = std::function<Owner()>;
// The goods entry window registers for the first two modes, the modification window
// (modification = true) for the "…2" modes.
void registerOwner(bool modification, OwnerFinder finder);
// The owner that serves this mode; an owner with empty fields when none registered.
Owner owner(Mode mode);
void resetOwners();

// --- auxiliary units ---
struct Unit {
    QString name;
    QString barcode;
    double factor = 1;
    // g_jj, g_sj, g_sj1 … g_sj5; g_jj also goes into g_cbj, g_scjj and g_pjjj.
    std::array<double, 7> prices{};
};
// The unit row of jxc_goodsdwtmp (editingCopy) or jxc_goodsdw with that id.
Unit readUnit(bool editingCopy, qint64 id);
// Saves a new unit (Add, Add2) or the unit row `rowId` (Modify, Modify2). In the "…2"
// modes the goods is re-checked under its row's lock (checkOwnerGoods) before anything is
// written, and a modified row under its own: changedText() when another workstation has
// deleted it since the window listed it.
QString saveUnit(Mode mode, const Unit &unit, const Owner &owner, qint64 rowId, const QString &operatorName);

// The stored goods a "…2" dialog writes to, locked: "该商品已被删除！" when it is gone,
// recordguard::changedText() when its row (owner.goodsId) now bears another number. The
// caller's transaction holds the lock.
QString checkOwnerGoods(const Owner &owner);

// --- extra barcodes ---
QString readBarcode(bool editingCopy, qint64 id);
QString saveBarcode(Mode mode, const QString &barcode, const Owner &owner, qint64 rowId,
                    const QString &operatorName);

// --- component lines ---
// Adds a line of component to kit ("-1" for the goods being entered: then only the
// operator's own lines count as listed). One transaction; a component or kit deleted on
// another workstation since the chooser read it: "该商品已被删除！" and nothing written.
QString addComponent(const QString &kit, const QString &component, double qty, const QString &operatorName);
// A component line as the kit's window listed it.
struct ComponentLine {
    qint64 id = 0;
    QString kit;          // "-1" for the goods being entered
    qint64 kitId = 0;     // the stored kit's row the modification window opened (0: known by number)
    QString component;
};
// Changes the line's quantity, or deletes the line, in one transaction under the kit's
// lock and the line's: a stored kit deleted or renumbered on another workstation since the
// window read it refuses as checkOwnerGoods does; the line gone, or now naming another kit
// or component, refuses with recordguard::changedText(). Nothing is written on a refusal.
QString setComponentQty(const ComponentLine &line, double qty);
QString deleteComponent(const ComponentLine &line);

// Deletes the auxiliary unit (deleteUnit) or extra barcode (deleteBarcode) row `rowId` of
// the goods' editing copies (Add, Modify) or of the stored goods (Add2, Modify2). The
// stored goods' rows are checked as the "…2" saves check them (checkOwnerGoods), and the
// row under its own lock: changedText() when it is gone or belongs to another number (an
// editing copy's row: when it is gone). A modified row is checked the same way.
QString deleteUnit(Mode mode, const Owner &owner, qint64 rowId);
QString deleteBarcode(Mode mode, const Owner &owner, qint64 rowId);

} // namespace goodssides
