#pragma once
// Reading a kit's component list from a spreadsheet (TF_Spxxgl_PlImport), as plain
// functions. Step 1 reads every row of the first sheet into the operator's basket
// jxc_tempspxf with a status; step 2 copies the rows of status 0 into jxc_plxx under the
// kit. The sheet's first column holds the component's goods number, the second its
// quantity per set; further columns are not read.
//
//   const plimport::Counts c = plimport::readSheet(path, retValue, curAdmin);   // DbError: not a spreadsheet
//   ... the grid shows plimport::basketSql() ...
//   msg::showInfo(plimport::importRows(c, retValue, curAdmin));

#include "shell/stepimport.h"

#include <QString>

namespace plimport {

// The rows read and the rows that cannot be imported.
using Counts = stepimport::Counts;

// The status of one row (the last failed check wins) and its text: 0 "可顺利导入";
// 2 "该配料已存在", "商品不存在", "该配料是商品本身" (the kit itself), "数量不能为空",
// "数量必须是数字", "数量不能为零或负数".
struct Status {
    int code = 0;
    QString note;
};
// Under the placeholder kit "-1" only operatorName's own unsaved lines count as listed.
Status checkRow(const QString &kit, const QString &goodsSn, const QString &qty, const QString &operatorName);

// Reads the file's first sheet into the operator's basket (emptied first), in one
// transaction; what the checks look up (the kit's components, which numbers a goods has)
// is read once for the sheet, not once a row. A file that is no spreadsheet throws
// DbError with the message for the operator and leaves the basket as it was.
Counts readSheet(const QString &path, const QString &kit, const QString &operatorName);

// The basket as the step-2 grid shows it (one "?": the operator).
QString basketSql();

// Copies the operator's rows of status 0 under the kit, in basket order, and empties the
// basket, in one transaction. Returns the text to show: "模板中没有数据，不能进行导入操作！"
// when no rows were read (nothing done), "该商品已被删除！" when the kit or a component of
// those rows was deleted on another workstation since (nothing imported; the rows of a
// deleted component turn to status 2 "商品不存在", the rest stay for an import again),
// else the summary "导入完毕 … 失败n条".
QString importRows(const Counts &counts, const QString &kit, const QString &operatorName);

// The template beside the program: 模板文件/配料模板.xls.
QString templatePath();

} // namespace plimport
