/*
 * Kit component import window. StepImportWindow runs the steps and calls the four overrides. Each
 * override forwards to plimport with the kit number in retValue and the operator curAdmin.
 */
#include "masterdata/spxxgl_plimport.h"

#include "core/session/session.h"
#include "platform/grid/datagrid.h"

TF_Spxxgl_PlImport::TF_Spxxgl_PlImport(QWidget *parent) : StepImportWindow(parent)
{
    setWindowTitle(QStringLiteral("采购单据导入"));
    setNotes(QStringLiteral("1. 请按照软件提供的Excel模板准备数据：第一列为配料的商品编号，第二列为每套的数量。\n"
                            "2. 点击“打开文件(F2)”选择准备好的Excel文件，然后点击“下一步”查看每一行能否导入。"));
    // The extra column is added before applyColumns so the grid builds it with the others.
    addRowColumns(QStringLiteral("ts_dzl"));
    grid()->applyColumns();
}

stepimport::Counts TF_Spxxgl_PlImport::readFile(const QString &path) { return plimport::readSheet(path, retValue, curAdmin); }

QString TF_Spxxgl_PlImport::importRows() { return plimport::importRows(counts(), retValue, curAdmin); }

QString TF_Spxxgl_PlImport::basketSql() const { return plimport::basketSql(); }

QString TF_Spxxgl_PlImport::templatePath() const { return plimport::templatePath(); }
