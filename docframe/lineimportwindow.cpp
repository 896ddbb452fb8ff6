#include "docframe/lineimportwindow.h"

#include "core/session/session.h"
#include "docframe/docwindow.h"
#include "platform/grid/datagrid.h"

LineImportWindow::LineImportWindow(const lineimport::Kind &kind, QWidget *parent)
    : StepImportWindow(parent), m_kind(kind)
{
    setFileFilter(QStringLiteral("(*.xls);;(*.xlsx)"));
    if (kind.counts) {
        setNotes(QStringLiteral("1、编辑处理您要导入的Excel文件。格式必须和“软件提供的Excel模板”\n中的数据格式一致。\n"
                                "否则，会导致导入操作失败。\n\n注：只能导入商品编号准确的信息"));
    } else {
        const QString columns = kind.sale ? QStringLiteral("第一列为商品编号，第二列为商品名称，第六列为单价，第七列为折扣率，第八列为数量")
                                          : QStringLiteral("第一列为商品编号，第二列为商品名称，第六列为单价，第七列为数量");
        setNotes(QStringLiteral("1. 请按照软件提供的Excel模板准备数据，模板中标题为红色的列必须输入。\n2. ") + columns +
                 QStringLiteral("，其他列不读取。\n"
                                "3. 点击“打开文件(F2)”选择准备好的Excel文件，然后点击“下一步”查看每一行能否导入。\n"
                                "4. 只有符号表示数据正确的商品导入到当前单据中，重复的商品不能导入。"));
    }
    // The purchase keeps the status in ts_dzl, the sale and the counts in ghs_sn.
    addRowColumns(kind.sale || kind.counts ? QStringLiteral("ghs_sn") : QStringLiteral("ts_dzl"));
    DataGrid *g = grid();
    if (kind.sale) {
        g->addColumn(QStringLiteral("ts_dzl"), QStringLiteral("折扣")).setVisible(false);
        g->addColumn(QStringLiteral("ts_zje"), QStringLiteral("金额")).setVisible(false);
    }
    g->setSortingEnabled(false);
    g->applyColumns();
}

DocWindow *LineImportWindow::document() const { return qobject_cast<DocWindow *>(parentWidget()); }

stepimport::Counts LineImportWindow::readFile(const QString &path)
{
    const DocWindow *doc = document();
    return lineimport::readSheet(m_kind, path, curAdmin, doc ? doc->number() : QString());
}

QString LineImportWindow::importRows()
{
    DocWindow *doc = document();
    if (!doc)
        return QStringLiteral("");
    // Under the entry number as the number check leaves it (another operator's unsaved
    // lines move these to a fresh number, which the window then shows); the window
    // reopens its lines and totals.
    if (doc->writeEntryLines([this](const QString &number) { lineimport::copyRows(m_kind, number, curAdmin); })
            .isEmpty()) {
        // Refused (and told): goods deleted meanwhile leave the basket's importable rows,
        // so pressing "导入" again imports the rest.
        countFailed(lineimport::markGoneRows(m_kind, curAdmin));
        return QString();
    }
    return m_kind.counts ? stepimport::summary(counts()) : lineimport::summary(counts());
}

QString LineImportWindow::basketSql() const { return lineimport::basketSql(); }

QString LineImportWindow::templatePath() const { return lineimport::templatePath(m_kind); }

TF_Cgjh_Import::TF_Cgjh_Import(QWidget *parent) : LineImportWindow(lineimport::purchase(), parent)
{
    setWindowTitle(QStringLiteral("采购单据导入"));
}

TF_Spxs_Import::TF_Spxs_Import(QWidget *parent) : LineImportWindow(lineimport::sale(), parent)
{
    setWindowTitle(QStringLiteral("销售单数据导入"));
    setStepLetters(true);
}
