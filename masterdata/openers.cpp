/*
 * Keeps two registries of finder functions, one for dictionary combos and one for price callers,
 * plus the openers' side of each hand-over. The opener sets the global callForm or retValue only
 * for the length of a modal exec and clears it afterwards. During that time the list or picker
 * looks up its opener by that string and calls the finder to reach the opener's controls.
 */
#include "masterdata/openers.h"

#include "core/session/session.h"
#include "platform/widgets/currencyedit.h"
#include "shell/modules.h"

#include <QComboBox>
#include <QDialog>
#include <QHash>

namespace masterdata {

namespace {

// A function-local static, so the registry exists on first use whatever the order of static
// initialisation.
QHash<QString, ComboFinder> &comboOpeners()
{
    static QHash<QString, ComboFinder> h;
    return h;
}

QHash<QString, PriceCallerFinder> &priceCallers()
{
    static QHash<QString, PriceCallerFinder> h;
    return h;
}

// The key joins the list class and the callForm value, as "<listClass>/spxxgl_add". The same
// callForm value under two kinds is therefore two entries.
QString comboKey(dictionaries::Kind kind, const QString &callFormValue)
{
    return dictionaries::spec(kind).listClass + QLatin1Char('/') + callFormValue;
}

const QString salePriceKey = QStringLiteral("spxs");
const QString returnPriceKey = QStringLiteral("xsth");

} // namespace

void registerComboOpener(dictionaries::Kind kind, const QString &callFormValue, ComboFinder combo)
{
    // Registering the same key again replaces the earlier finder.
    comboOpeners().insert(comboKey(kind, callFormValue), std::move(combo));
}

QComboBox *openerCombo(dictionaries::Kind kind, const QString &callFormValue)
{
    if (callFormValue.isEmpty())
        return nullptr;
    const auto it = comboOpeners().constFind(comboKey(kind, callFormValue));
    // The finder runs at lookup time, so a window made after registration is found, and one not
    // yet made yields null.
    return it == comboOpeners().constEnd() ? nullptr : it.value()();
}

void writeBack(dictionaries::Kind kind, const QString &name)
{
    if (QComboBox *combo = openerCombo(kind, callForm))
        dictionaries::refillAndSelect(kind, combo, name);
}

QDialog *dictionaryList(dictionaries::Kind kind, QWidget *owner)
{
    return modules::window(dictionaries::spec(kind).listClass, owner);
}

void openDictionaryList(dictionaries::Kind kind, QComboBox *combo, const QString &callFormValue, QWidget *owner)
{
    if (combo) {
        // The combo shows no choice while the list is up, and none afterwards if the list writes
        // nothing back.
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->clearEditText();
    }
    QDialog *list = dictionaryList(kind, owner);
    if (!list)
        return;
    // callForm holds the value only while the list runs modally, so writeBack from a list opened
    // any other way finds no opener.
    callForm = callFormValue;
    list->exec();
    callForm.clear();
}

void registerPriceCaller(const QString &key, PriceCallerFinder finder)
{
    priceCallers().insert(key, std::move(finder));
}

PriceCaller priceCaller(const QString &retValueText)
{
    // Any text other than "spxs", an empty one included, selects the "xsth" caller.
    const QString key = retValueText == salePriceKey ? salePriceKey : returnPriceKey;
    const auto it = priceCallers().constFind(key);
    return it == priceCallers().constEnd() ? PriceCaller{} : it.value()();
}

void openPricePicker(const QString &key, CurrencyEdit *tgsj, QWidget *owner)
{
    if (tgsj)
        tgsj->setFocus();
    QDialog *picker = modules::window(QStringLiteral("TF_Price"), owner);
    if (!picker)
        return;
    retValue = key;
    picker->exec();
    retValue.clear();
}

void showZoneList(QWidget *owner)
{
    if (QDialog *zones = modules::window(QStringLiteral("TF_Zone"), owner))
        zones->exec();
}

void resetOpeners()
{
    comboOpeners().clear();
    priceCallers().clear();
}

} // namespace masterdata
