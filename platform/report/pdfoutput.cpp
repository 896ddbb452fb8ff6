// Painting pages on a printer or PDF writer, the PDF export with its text layer, and a
// page as a picture.

#include "platform/report/reportdocument.h"

#include "platform/report/barcode.h"
#include "platform/report/pagefills.h"
#include "platform/report/pdftext.h"
#include "platform/report/tablecells.h"
#include "platform/report/textfit.h"
#include "platform/data/durablefile.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextFrame>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <tuple>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace report {

namespace {

// Qt's PDF writer (which also feeds the printer) takes two buffers of 10 MB for each page
// it finishes. With the C library's usual settings that memory goes back to the system
// after every page and is faulted in again on the next, which took a third of a long
// export. While a job runs it is kept; afterwards the usual settings return.
class KeepPageBuffers
{
public:
    KeepPageBuffers()
    {
#ifdef __GLIBC__
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    }
    ~KeepPageBuffers()
    {
#ifdef __GLIBC__
        mallopt(M_MMAP_THRESHOLD, 128 << 10);
        mallopt(M_TRIM_THRESHOLD, 128 << 10);
        malloc_trim(0);
#endif
    }
    KeepPageBuffers(const KeepPageBuffers &) = delete;
    KeepPageBuffers &operator=(const KeepPageBuffers &) = delete;
};

} // namespace

bool ReportDocument::paint(QPagedPaintDevice &device, int from, int to, const Progress &progress) const
{
    if (isEmpty())
        return false;
    if (to <= 0 || to > m_pages)
        to = m_pages;
    from = qBound(1, from, to);
    const KeepPageBuffers buffers;
    QPainter p;
    if (!p.begin(&device))
        return false;
    // The device may print from its printable area; our margins are measured from the
    // paper's edge, so move back to it.
    const QRectF paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const double scale = device.logicalDpiX() / kLayoutDpi;
    for (int page = from; page <= to; ++page) {
        if (page > from)
            device.newPage();
        p.save();
        p.translate(-paint.left(), -paint.top());
        p.scale(scale, device.logicalDpiY() / kLayoutDpi);
        paintPage(p, page);
        p.restore();
        if (progress && !progress(page - from + 1, to - from + 1)) {
            p.end();
            return false;
        }
    }
    return p.end();
}

bool ReportDocument::exportPdf(const QString &path, const QString &title, const Progress &progress,
                               QString *error, int from, int to) const
{
    return writePdf(path, title, QPageLayout(m_layout.pageSize(), m_layout.orientation(), QMarginsF()), from, to,
                    progress, error);
}

bool ReportDocument::writePdf(const QString &path, const QString &title, const QPageLayout &paper, int from, int to,
                              const Progress &progress, QString *error) const
{
    if (isEmpty())
        return false;
    // Qt's PDF goes to a file beside the target first, and its text layer is repaired as it
    // is copied into place: a long list's PDF is never held in memory.
    const QFileInfo target(path);
    QTemporaryFile written(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    const auto failed = [&] {
        if (error)
            *error = durablefile::isDiskFull(written) ? durablefile::diskFullText() : written.errorString();
        return false;
    };
    if (!written.open())
        return failed();
    bool ok = false;
    {
        QPdfWriter pdf(&written);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("jxc"));
        pdf.setResolution(600);
        pdf.setPageLayout(paper);
        ok = paint(pdf, from, to, progress);
    }
    if (!ok)
        return false;
    if (!written.flush() || written.error() != QFileDevice::NoError)
        return failed();
    const QFont font = defaultFont();
    if (durablefile::replaceWith(path, [&](const durablefile::Put &put) {
            return pdftext::repairToUnicode(written, font, put);
        }, error))
        return true;
    if (error && error->isEmpty())
        *error = written.errorString();
    return false;
}

bool ReportDocument::print(QPrinter &printer, int from, int to, const Progress &progress, QString *error) const
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const QPageLayout chosen = printer.pageLayout();
        return writePdf(printer.outputFileName(), printer.docName(),
                        QPageLayout(chosen.pageSize(), chosen.orientation(), QMarginsF()), from, to, progress,
                        error);
    }
    if (paint(printer, from, to, progress))
        return true;
    printer.abort();   // a stopped job is not sent half
    return false;
}

QImage ReportDocument::pageImage(int page, int dpi) const
{
    const QSizeF paper = m_layout.fullRect(QPageLayout::Inch).size();
    QImage img(qRound(paper.width() * dpi), qRound(paper.height() * dpi), QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(dpi / kLayoutDpi, dpi / kLayoutDpi);
    paintPage(p, page);
    return img;
}

} // namespace report
