#include "platform/grid/gridexport.h"

#include "platform/grid/datagrid.h"
#include "platform/spreadsheet/xlswriter.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"

#include "platform/data/displayformat.h"

#include <QFileInfo>
#include <cmath>
#include <stdexcept>

namespace gridexport {

QString withXlsExtension(const QString &path)
{
    const QFileInfo fi(path);
    const QString suffix = fi.suffix();
    const QString stem = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return stem + QStringLiteral(".xls");
}

QString cutTextsNotice(int cutTexts)
{
    return QStringLiteral("有 %1 个单元格的文字超过 %2 个字符，导出的文件中只保留了前 %2 个字符。")
        .arg(cutTexts)
        .arg(xlswriter::maxCellText);
}

bool writeGrid(const DataGrid &grid, const QString &path, QString *error, int *cutTexts)
{
    const QList<int> cols = grid.visibleColumns();
    GridModel *model = grid.model();
    xlswriter::Table t;
    for (int c : cols)
        t.header << model->gridColumn(c).caption();
    // A figure goes out as the screen shows it: rounded to its column's decimals (half
    // away from zero on the decimal value), in the column's format; one the screen shows
    // without a format, as the number its text reads; a value that is no figure (NaN, an
    // infinity) as its text.
    QList<int> decimals;
    QList<bool> flags;
    for (int c : cols) {
        flags << model->isFlagColumn(c);
        const QString format = model->gridColumn(c).displayFormat();
        t.numberFormats << (format.isEmpty() ? QString() : displayformat::spreadsheetFormat(format));
        decimals << (format.isEmpty() ? -1 : displayformat::decimalsOf(format));
    }
    t.rowCount = grid.rowCount();
    t.cell = [&](int r, int c) -> QVariant {
        // A flag shows as a check box: it goes out as the flag's text, the word the check
        // stands for ("True" ticked, "False" not; an empty value shows no tick), never as
        // the 1 or 0 the books store.
        if (flags[c])
            return model->displayText(r, cols[c]) == QLatin1String("True") ? QStringLiteral("True")
                                                                            : QStringLiteral("False");
        const QVariant v = model->value(r, cols[c]);
        if (v.isNull())
            return v;
        if (!RowSet::isNumericType(v.typeId()))
            return model->displayText(r, cols[c]);
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return model->displayText(r, cols[c]);
        if (decimals[c] >= 0)
            return displayformat::roundHalfAway(d, decimals[c]);
        bool ok = false;
        const double shown = model->displayText(r, cols[c]).toDouble(&ok);
        return ok ? QVariant(shown) : v;
    };
    return xlswriter::write(path, t, error, QStringLiteral("Sheet1"), cutTexts);
}

QString exportGrid(DataGrid *grid, QWidget *parent, bool evenWhenEmpty)
{
    if (grid->rowCount() == 0 && !evenWhenEmpty)
        return QString();
    const QString chosen = seams::getSaveFileName(parent, QString(), QString(), QStringLiteral("(*.xls)"));
    if (chosen.isEmpty())
        return QString();
    const QString path = withXlsExtension(chosen);
    QString error;
    int cutTexts = 0;
    if (!writeGrid(*grid, path, &error, &cutTexts))
        throw std::runtime_error((QStringLiteral("文件无法写入：") + path + QStringLiteral("\r\n") + error).toStdString());
    // The file holds less than the list: the one case an export speaks after success.
    if (cutTexts > 0)
        msg::showInfo(cutTextsNotice(cutTexts), parent);
    return path;
}

} // namespace gridexport
