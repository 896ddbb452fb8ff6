#pragma once
// The count import (盘点数据导入): counted quantities from a spreadsheet (column 1 the
// count, 2 the goods number) as lines of the stocktaking being entered in its window, on
// the line imports' two-step window. The book quantity of a line is the goods' stock when
// the file was loaded; a goods already on the stocktaking or earlier in the sheet is not
// imported again.

#include "docframe/lineimportwindow.h"

class TF_Kcpd_Import : public LineImportWindow
{
    Q_OBJECT
public:
    explicit TF_Kcpd_Import(QWidget *parent = nullptr);
};
