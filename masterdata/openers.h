#pragma once
// How windows of other folders open the master-data lists and pickers, and how those
// write their choice back.
//
// A list or picker learns who opened it from a hand-over string (callForm for the small
// dictionaries, retValue for the price picker) and writes into that opener's controls.
// The openers live in folders above this one, so rather than naming them here, each
// opener joins a registry with a function that finds its control (nullptr while its
// window is not made). A goods dialog, at its own registration:
//
//   masterdata::registerComboOpener(dictionaries::Kind::Colour, "spxxgl_add",
//                                   [] { return F_Spxxgl_Add ? F_Spxxgl_Add->comColor() : nullptr; });
//
// and when the operator picks "增加新颜色..." in that combo:
//
//   masterdata::openDictionaryList(dictionaries::Kind::Colour, comColor, "spxxgl_add", this);
//
// The sale line dialog registers its labels and price edit under "spxs" (the customer-
// return line dialog under "xsth") and its price button calls openPricePicker.

#include "masterdata/dictionaries.h"

#include <QString>
#include <functional>

class CurrencyEdit;
class QComboBox;
class QDialog;
class QLabel;
class QWidget;

namespace masterdata {

// --- the small dictionaries ---
using ComboFinder = std::function<QComboBox *()>;
// The combo that the list of that kind refills and selects in when callForm names this
// opener. A value no opener registered writes nothing back.
void registerComboOpener(dictionaries::Kind kind, const QString &callFormValue, ComboFinder combo);
QComboBox *openerCombo(dictionaries::Kind kind, const QString &callFormValue);
// Writes a name back to the opener that callForm names: refills its combo and selects
// the name there. Nothing when callForm names no registered opener.
void writeBack(dictionaries::Kind kind, const QString &name);

// The opener's side: empties the combo's text, sets callForm, shows the kept list
// modally and clears callForm again.
void openDictionaryList(dictionaries::Kind kind, QComboBox *combo, const QString &callFormValue,
                        QWidget *owner);
// The kept list window of that kind (made on first use).
QDialog *dictionaryList(dictionaries::Kind kind, QWidget *owner);

// --- the price-level picker ---
struct PriceCaller {
    QLabel *gsn = nullptr;       // goods number (read)
    QLabel *gname = nullptr;     // goods name (read)
    CurrencyEdit *tgsj = nullptr;   // unit price (written)
};
using PriceCallerFinder = std::function<PriceCaller()>;
// The sale line dialog registers under "spxs", the customer-return line dialog under
// "xsth".
void registerPriceCaller(const QString &key, PriceCallerFinder finder);
// The caller retValue names: "spxs" the sale line dialog, any other value the
// customer-return line dialog. All fields null when it is not registered or not made.
PriceCaller priceCaller(const QString &retValueText);
// The opener's side: focus into its price edit, retValue := key, show the picker
// modally, clear retValue.
void openPricePicker(const QString &key, CurrencyEdit *tgsj, QWidget *owner);

// --- zones ---
// Shows the kept zone list modally; the opener reopens Q_Zone afterwards.
void showZoneList(QWidget *owner);

// Forgets every registered opener (tests).
void resetOpeners();

} // namespace masterdata
