#include "masterdata/spxxgl_plimport.h"

#include "core/session/session.h"
#include "platform/grid/datagrid.h"

TF_Spxxgl_PlImport::TF_Spxxgl_PlImport(QWidget *parent) : StepImportWindow(parent)
{
    setWindowTitle(QStringLiteral("采购单据导入"));
    setNotes(QStringLiteral("1. 请按照软件提供的Excel模板准备数据：第一列为配料的商品编号，第二列为每套的数量。\n"
                            "2. 点击“打开文件(F2)”选择准备好的Excel文件，然后点击“下一步”查看每一行能否导入。"));
    DataGrid *g = grid();
    g->addColumn(QStringLiteral("ts_dzl"), QStringLiteral("状态"), 40);
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 160);
    g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 60);
    g->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    g->addColumn(QStringLiteral("ts_dj"), QStringLiteral("单价"), 70);
    g->addColumn(QStringLiteral("ts_sl"), QStringLiteral("数量"), 70);
    g->addColumn(QStringLiteral("ts_note"), QStringLiteral("提示信息"), 160);
    g->setHeaderFiltersEnabled(false);
    g->setFooterVisible(false);
    g->applyColumns();
}

stepimport::Counts TF_Spxxgl_PlImport::readFile(const QString &path) { return plimport::readSheet(path, retValue, curAdmin); }

QString TF_Spxxgl_PlImport::importRows() { return plimport::importRows(counts(), retValue, curAdmin); }

QString TF_Spxxgl_PlImport::basketSql() const { return plimport::basketSql(); }

QString TF_Spxxgl_PlImport::templatePath() const { return plimport::templatePath(); }
