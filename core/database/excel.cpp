// The spreadsheet connection XLSConn: the file an import reads, and its first sheet read
// once, into memory or into an in-memory table.

#include "core/database/db.h"

#include "platform/spreadsheet/spreadsheet.h"

#include <QFileInfo>

namespace db {

namespace {

QString g_excelPath;
ExcelKind g_excelKind = ExcelKind::None;

} // namespace

void connectExcel(const QString &path)
{
    closeExcel(path);
    g_excelPath = path;
    g_excelKind = QFileInfo(path).suffix().toLower() == QLatin1String("xls") ? ExcelKind::Xls
                                                                                : ExcelKind::Xlsx;
}

void closeExcel(const QString &)
{
    if (QSqlDatabase::contains(XLSConn)) {
        {
            QSqlDatabase d = QSqlDatabase::database(XLSConn, false);
            d.close();
        }
        QSqlDatabase::removeDatabase(XLSConn);
    }
}

ExcelKind excelKind() { return g_excelKind; }
QString excelPath() { return g_excelPath; }

namespace {

const QString &notExcelText()
{
    static const QString notExcel = QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！");
    return notExcel;
}

// Runs a read of the remembered file; a reader's failure becomes the importers' DbError.
template<typename F>
auto readingExcel(F read) -> decltype(read())
{
    if (g_excelKind == ExcelKind::None)
        throw DbError(notExcelText());
    try {
        return read();
    } catch (const spreadsheet::SheetError &e) {
        // A workbook too large to import says which limit it passed, and a pipe or device
        // chosen in a file's place says so; whatever else the reader refused, the
        // importers tell the operator one thing.
        throw DbError(e.saysWhy() ? e.message() : notExcelText());
    }
}

} // namespace

QString openExcelSheet()
{
    closeExcel();
    try {
        return readingExcel([] {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), XLSConn);
            d.setDatabaseName(QStringLiteral(":memory:"));
            if (!d.open())
                throw DbError(notExcelText());
            return spreadsheet::loadFirstSheet(g_excelPath, d);
        });
    } catch (...) {
        closeExcel();
        throw;
    }
}

RowSet readExcelSheet(const QString &path)
{
    connectExcel(path);
    return readingExcel([] { return spreadsheet::readFirstSheet(g_excelPath).rows; });
}

QStringList readExcelCaptions(const QString &path)
{
    connectExcel(path);
    return readingExcel([] { return spreadsheet::readCaptions(g_excelPath); });
}

} // namespace db
