/*
 * Puts file dialogs, desktop opening, the clock and program exit behind functions that tests
 * redirect through file-level globals. Real dialogs are Qt's non-native QFileDialog with a proxy
 * model that rewrites the size, type and date columns and their headers; each chosen path updates
 * the folder proposedFolder offers next. With a file answer set, runDialog records what would have
 * been shown and returns that answer. resetTestSeams clears every test global except the test-mode
 * flag.
 */
#include "platform/system/seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStandardPaths>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QTreeView>
#include <QUrl>
#include <cstdlib>

namespace seams {

namespace {
// Stays set until resetTestSeams, so one answer serves every later dialog.
bool g_fileAnswerSet = false;
QString g_fileAnswer;
QString g_lastFolder;
QDateTime g_fixedNow;
bool g_testMode = false;
bool g_shellOpenWorks = true;
Recorded g_recorded;

// The file list of Qt's own dialog in the program's words: a folder's type reads
// "文件夹" (Qt's Chinese texts have no word for it), a file's "PDF 文件", sizes in bytes
// or KB, and dates as yyyy-MM-dd like every date of the program, not in the desktop's
// language.
class FileListTexts : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        // Column 0 and every non-display role pass through unchanged, as does any source that is
        // not a file system model.
        if (role != Qt::DisplayRole || !files || index.column() == 0)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        switch (index.column()) {
        case 1:
            if (info.isDir())
                return QString();
            // Below 1024 bytes the exact count is shown; from there the C locale formats with one
            // decimal in 1024-based units, e.g. 1536 bytes becomes 1.5 KB.
            return info.size() < 1024 ? QStringLiteral("%1 字节").arg(info.size())
                                      : QLocale::c().formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat);
        case 2:
            if (info.isDir())
                return QStringLiteral("文件夹");
            // A file without a suffix gets a plain label; otherwise the upper-cased suffix leads,
            // e.g. a.pdf reads PDF followed by the word for file.
            return info.suffix().isEmpty() ? QStringLiteral("文件") : info.suffix().toUpper() + QStringLiteral(" 文件");
        case 3:
            return files->lastModified(source).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char *const captions[] = {"名称", "大小", "类型", "修改日期"};
        // Only the four horizontal captions are replaced; any other section or role comes from the
        // source.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return QString::fromUtf8(captions[section]);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

// The detail list: size, type and date as wide as their texts (a date reads whole as
// "yyyy-MM-dd HH:mm", whatever width the dialog or a saved header state had), the name
// taking the room left.
void showColumnsWhole(QFileDialog &d)
{
    // Looks the detail view up by its object name; when it is not found the columns keep their
    // default sizing.
    auto *view = d.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view)
        return;
    QHeaderView *h = view->header();
    h->setStretchLastSection(false);
    h->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < h->count(); ++c)
        h->setSectionResizeMode(c, QHeaderView::ResizeToContents);
}

// `dir` as the dialog opens it: a bare file name or nothing goes into the proposed folder.
QString resolved(const QString &dir)
{
    if (dir.isEmpty())
        return proposedFolder();
    // Only a bare relative name without a slash goes into the proposed folder: out.csv becomes
    // <proposed>/out.csv, while sub/out.csv is returned as is.
    if (QDir::isRelativePath(dir) && !dir.contains(QLatin1Char('/')))
        return QDir(proposedFolder()).filePath(dir);
    return dir;
}

void remember(const QString &chosen, bool isFolder)
{
    // For a file the remembered folder is its parent, for a folder choice the folder itself; an
    // empty result keeps the previous one.
    if (!chosen.isEmpty())
        g_lastFolder = isFolder ? QDir::cleanPath(chosen) : QFileInfo(chosen).absolutePath();
}

QString runDialog(QWidget *parent, const QString &caption, const QString &path, const QString &filter,
                  QFileDialog::AcceptMode accept, QFileDialog::FileMode mode)
{
    const QFileInfo at(path);
    // A path that is an existing folder opens the dialog in that folder with no file preselected,
    // even for a file dialog.
    const bool folderOnly = mode == QFileDialog::Directory || at.isDir();
    if (g_fileAnswerSet) {
        // Records the folder the real dialog would open in, then answers as if the user chose the
        // set path.
        g_recorded.foldersProposed << (folderOnly ? path : at.absolutePath());
        g_recorded.dialogsShown << caption;
        if (accept == QFileDialog::AcceptSave)
            g_recorded.savePathsProposed << path;
        remember(g_fileAnswer, mode == QFileDialog::Directory);
        return g_fileAnswer;
    }
    // Qt's own dialog, not the desktop's: it speaks the program's language whatever the
    // desktop's is.
    QFileDialog d(parent, caption, folderOnly ? path : at.absolutePath(), filter);
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(accept);
    d.setFileMode(mode);
    if (mode == QFileDialog::Directory)
        d.setOption(QFileDialog::ShowDirsOnly);
    d.setProxyModel(new FileListTexts(&d));
    showColumnsWhole(d);
    if (!folderOnly)
        d.selectFile(at.fileName());
    // A rejected dialog or an empty selection returns an empty string, which callers read as
    // cancel.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return QString();
    const QString chosen = d.selectedFiles().constFirst();
    remember(chosen, mode == QFileDialog::Directory);
    return chosen;
}

} // namespace

QString proposedFolder()
{
    if (!g_lastFolder.isEmpty() && QFileInfo(g_lastFolder).isDir())
        return g_lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter)
{
    return runDialog(parent, caption, resolved(dir), filter, QFileDialog::AcceptSave, QFileDialog::AnyFile);
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                        const QString &filter)
{
    return runDialog(parent, caption, resolved(dir), filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    return runDialog(parent, caption, resolved(dir), QString(), QFileDialog::AcceptOpen, QFileDialog::Directory);
}

bool openWithShell(const QString &pathOrUrl)
{
    g_recorded.shellOpened << pathOrUrl;
    if (g_testMode)
        return g_shellOpenWorks;
    // Anything with a scheme separator goes as a URL; other text is treated as a local path.
    const bool isUrl = pathOrUrl.contains(QLatin1String("://"));
    return QDesktopServices::openUrl(isUrl ? QUrl(pathOrUrl) : QUrl::fromLocalFile(pathOrUrl));
}

QDateTime now() { return g_fixedNow.isValid() ? g_fixedNow : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }

void exitProgram(int code)
{
    g_recorded.exitCodes << code;
    // In test mode the exception replaces the exit; event delivery lets it through, so a test can
    // catch it and read the code.
    if (g_testMode)
        throw ExitRequested{code};
    std::exit(code);
}

void setFileAnswer(const QString &path)
{
    g_fileAnswerSet = true;
    g_fileAnswer = path;
}

void setFixedNow(const QDateTime &dt) { g_fixedNow = dt; }
void setShellOpenWorks(bool works) { g_shellOpenWorks = works; }
void setTestMode(bool on) { g_testMode = on; }
bool isTestMode() { return g_testMode; }
Recorded &recorded() { return g_recorded; }

void resetTestSeams()
{
    g_fileAnswerSet = false;
    g_fileAnswer.clear();
    g_lastFolder.clear();
    g_fixedNow = QDateTime();
    g_shellOpenWorks = true;
    g_recorded = Recorded();
}

} // namespace seams
