#pragma once
// The read-only goods panel of the line dialogs (a component line, a customer quote ...):
// labels named gsn, gname, ggname, dwname, gsccs, colorname, gkc and gbz show the goods'
// number, name, size, unit, maker, colour, stock and note.

#include <QString>

class QWidget;

// Fills the labels found below `dialog` from the goods of that number (all empty when
// there is none).
void showGoodsInfo(QWidget *dialog, const QString &goodsSn);
