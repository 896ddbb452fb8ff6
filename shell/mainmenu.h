#pragma once
// What the main window's panels hold: the menu panels, their module buttons with the right
// that gates each, and the shortcut buttons of their right strips.

#include <QList>
#include <QString>

struct ModuleButton {
    int panel;            // 1..6
    QString name;         // object name, e.g. "btn_Menu1_Btn1"
    QString caption;
    QString column;       // right column: cggl, xsgl, kcgl, tjgl, wlzk, qtcz
    int right1;           // granted by this position ...
    int right2;           // ... or this one (0: none)
    QString window;       // class of the module window, e.g. "TF_Cgjh"
    QString refusal;      // after "您没有权限进行"
    bool resetMenuOpen;   // menuOpen := "0" before showing
    bool stockQuery;      // then also the stock query's own gate (kcgl 3)
};

enum class Shortcut { Goods, Suppliers, Customers, Skin };

struct StripButton {
    int panel;
    QString name;
    QString caption;
    Shortcut action;
};

namespace mainmenu {
// Panel captions, 1..6 (index 0 unused).
const QStringList &panelCaptions();
const QList<ModuleButton> &moduleButtons();
const QList<StripButton> &stripButtons();
// The panel-6 button a shortcut stands for.
const ModuleButton *shortcutTarget(Shortcut s);
} // namespace mainmenu
