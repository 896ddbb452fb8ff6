#pragma once
// "导出": the grid to an .xls file. Only with at least one row (unless the window says
// otherwise); a save dialog with an empty name and the filter "(*.xls)"; the chosen name
// gets the extension "xls"; the visible columns in their shown order with their captions,
// then every row as currently filtered and sorted, numbers as numbers, a check box
// as its flag's word ("True"/"False"). Cancelling does
// nothing and no message follows a successful export, unless a text longer than a cell
// holds had to be cut: then a notice says how many.

#include <QString>

class DataGrid;
class QWidget;

namespace gridexport {

// Returns the file written, or "" when nothing was (no rows, or cancelled). A file that
// cannot be written throws std::runtime_error for the application-wide handler, so a
// failed export is never taken for a done one.
QString exportGrid(DataGrid *grid, QWidget *parent = nullptr, bool evenWhenEmpty = false);
// Writes the grid to the file as it stands; false with a reason when it cannot.
// `cutTexts`, when given, receives how many texts were cut to what a cell holds.
bool writeGrid(const DataGrid &grid, const QString &path, QString *error = nullptr, int *cutTexts = nullptr);
// The notice after an export that cut texts.
QString cutTextsNotice(int cutTexts);
// The chosen name with its extension changed to "xls" ("a" -> "a.xls", "a.txt" -> "a.xls").
QString withXlsExtension(const QString &path);

} // namespace gridexport
