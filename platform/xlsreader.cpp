// The .xls side of the spreadsheet reader, over FreeXL.

#include "platform/spreadsheet.h"

#include <QFile>
#include <freexl.h>

namespace spreadsheet {

namespace {

// Owns one FreeXL handle. The constructor opens it and the destructor closes it; copying is
// deleted so the handle is closed only once.
class Workbook
{
public:
    explicit Workbook(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        const int rc = freexl_open(name.constData(), &m_handle);
        // FreeXL 1.0.6 may report success without a handle for a file it gave up on.
        if (rc != FREEXL_OK || !m_handle) {
            // A constructor that throws never runs its destructor, so the handle FreeXL may have
            // set is closed here. The error says the file could not be opened only when FreeXL
            // reports it missing; every other failure gets the not-Excel-or-damaged message.
            close();
            throw SheetError(rc == FREEXL_FILE_NOT_FOUND ? QStringLiteral("无法打开文件：") + path
                                                         : QStringLiteral("文件不是Excel文件或已损坏：") + path);
        }
    }
    ~Workbook() { close(); }
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    const void *handle() const { return m_handle; }
    // Throws instead of returning 0 on failure, so a zero the callers compare against is a real
    // count or flag.
    unsigned int info(unsigned short what) const
    {
        unsigned int v = 0;
        if (freexl_get_info(m_handle, what, &v) != FREEXL_OK)
            throw SheetError(QStringLiteral("Excel文件已损坏"));
        return v;
    }

private:
    void close()
    {
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
    }
    const void *m_handle = nullptr;
};

// Integers become qlonglong and doubles stay double. Text and every date or time kind become the
// string FreeXL gives in UTF-8. A missing text pointer or any other cell type gives a null
// QVariant, which readXls treats as an empty cell.
QVariant cellValue(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QVariant(qlonglong(cell.value.int_value));
    case FREEXL_CELL_DOUBLE:
        return QVariant(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? QVariant(QString::fromUtf8(cell.value.text_value)) : QVariant();
    default:
        return QVariant();
    }
}

} // namespace

Sheet readXls(const QString &path)
{
    Workbook book(path);
    // The password test comes before any sheet is selected, so a protected file fails with its own
    // message.
    if (book.info(FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED)
        throw SheetError(QStringLiteral("Excel文件设有密码，不能读取：") + path);
    if (book.info(FREEXL_BIFF_SHEET_COUNT) == 0)
        throw SheetError(QStringLiteral("Excel文件中没有工作表：") + path);

    RawSheet raw;
    // Only the first worksheet, index 0, is read; its name becomes the sheet's name.
    const char *name = nullptr;
    if (freexl_get_worksheet_name(book.handle(), 0, &name) != FREEXL_OK
        || freexl_select_active_worksheet(book.handle(), 0) != FREEXL_OK)
        throw SheetError(QStringLiteral("Excel文件已损坏：") + path);
    raw.name = name ? QString::fromUtf8(name) : QString();

    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(book.handle(), &rows, &cols) != FREEXL_OK)
        throw SheetError(QStringLiteral("Excel文件已损坏：") + path);
    // Every cell inside the claimed dimensions is read. A failure on any one cell fails the whole
    // file. A row left empty after trimming is not kept, so the rows after a blank row move up by
    // one.
    for (unsigned int r = 0; r < rows; ++r) {
        QVariantList row;
        row.reserve(cols);
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(book.handle(), r, c, &cell) != FREEXL_OK)
                throw SheetError(QStringLiteral("Excel文件已损坏：") + path);
            row << cellValue(cell);
        }
        // Keep only what holds values: a sheet claims its size, it need not fill it.
        while (!row.isEmpty() && row.last().isNull())
            row.removeLast();
        if (!row.isEmpty())
            raw.rows << std::move(row);
    }
    return toSheet(std::move(raw));
}

} // namespace spreadsheet
