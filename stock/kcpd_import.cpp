/*
 * Opens the count import on the stocktaking line-import kind, with its steps shown as letters.
 */
#include "stock/kcpd_import.h"

TF_Kcpd_Import::TF_Kcpd_Import(QWidget *parent) : LineImportWindow(lineimport::stocktaking(), parent)
{
    setObjectName(QStringLiteral("TF_Kcpd_Import"));
    setWindowTitle(QStringLiteral("盘点数据导入"));
    setStepLetters(true);
}
