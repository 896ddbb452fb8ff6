#include "shell/bqjl.h"
#include "ui_bqjl.h"

#include "core/database/apppaths.h"
#include "platform/data/durablefile.h"
#include "platform/data/regularfile.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "platform/widgets/rtf.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QStringDecoder>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <optional>

TF_Bqjl *F_Bqjl = nullptr;

namespace {

// The colour box: the sixteen basic colours.
const std::pair<const char *, QRgb> colours[] = {
    {"黑色", 0x000000}, {"栗色", 0x800000}, {"绿色", 0x008000}, {"橄榄色", 0x808000},
    {"藏青", 0x000080}, {"紫色", 0x800080}, {"蓝绿", 0x008080}, {"灰色", 0x808080},
    {"银色", 0xc0c0c0}, {"红色", 0xff0000}, {"鲜绿", 0x00ff00}, {"黄色", 0xffff00},
    {"蓝色", 0x0000ff}, {"紫红", 0xff00ff}, {"浅蓝", 0x00ffff}, {"白色", 0xffffff},
};

// A word with Chinese (or other non-Latin) letters has no spaces around it in running
// text, so "whole word" can only mean whole Latin words and numbers.
bool isLatinWord(const QString &w)
{
    for (const QChar c : w)
        if (c.unicode() >= 0x2E80)
            return false;
    return true;
}

// A note saved as plain text (UTF-8, as an editor writes it) rather than RTF; nothing when
// the bytes are no such text (binary, or another code page).
std::optional<QString> plainText(const QByteArray &data)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(data);
    if (utf8.hasError())
        return std::nullopt;
    for (const QChar c : text)
        if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QLatin1Char('\t') &&
            c != QLatin1Char('\f'))
            return std::nullopt;
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The largest note the pad reads: years of daily notes are a few hundred kilobytes, and a
// note of this size still opens at once.
constexpr qint64 noteLimit = 4 << 20;

// Why the pad did not read note.rtf at all; it then neither takes notes nor touches the file.
// A link whose file is not there is no note to read either: saving would make a file
// wherever the link points.
QString refusalText(const regularfile::File &file)
{
    QString why;
    switch (file.fault()) {
    case regularfile::Fault::Missing:
        why = QStringLiteral("：它是一个链接，所指的文件不存在。");
        break;
    case regularfile::Fault::NotRegular:
        why = QStringLiteral("：它不是普通文件（而是文件夹、管道或设备等）。");
        break;
    case regularfile::Fault::TooLarge:
        why = QStringLiteral("：文件有 %1，便签最多读取 %2。")
                  .arg(regularfile::megabytes(file.size()), regularfile::megabytes(noteLimit));
        break;
    default:
        why = QStringLiteral("，请检查它的读取权限。");
        break;
    }
    return QStringLiteral("便签文件 note.rtf 无法读取") + why + QStringLiteral("这次不能记录便签，也不会改动这个文件。");
}

// What in the note is beyond what the pad opens (rtf::Fault), for the refusal at opening
// and for the question before a save that would write such a note.
QString countText(rtf::Fault fault)
{
    return fault == rtf::Fault::TooManyRuns
               ? QStringLiteral("格式不同的文字片段和段落超过 %1 个").arg(rtf::maxRuns)
               : QStringLiteral("有一段超过 %1 个字或 %2 个格式不同的文字片段")
                     .arg(rtf::maxParagraphChars)
                     .arg(rtf::maxParagraphRuns);
}

} // namespace

TF_Bqjl::TF_Bqjl(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Bqjl)
{
    ui->setupUi(this);
    for (const auto &[name, rgb] : colours)
        ui->fontColor->addItem(QString::fromUtf8(name), QColor(rgb));
    for (int i = 0; i < ui->fontColor->count(); ++i) {
        QPixmap swatch(14, 14);
        swatch.fill(ui->fontColor->itemData(i).value<QColor>());
        ui->fontColor->setItemIcon(i, QIcon(swatch));
    }
    connect(ui->btnTime, &QPushButton::clicked, this, &TF_Bqjl::btnTimeClick);
    connect(ui->btnFind, &QPushButton::clicked, this, &TF_Bqjl::btnFindClick);
    connect(ui->fontName, &QFontComboBox::currentFontChanged, this, &TF_Bqjl::fontNameChange);
    connect(ui->fontSize, &QSpinBox::valueChanged, this, &TF_Bqjl::fontSizeChange);
    connect(ui->fontColor, &QComboBox::currentIndexChanged, this, &TF_Bqjl::fontColorChange);
    connect(ui->btnBold, &QToolButton::clicked, this, &TF_Bqjl::btnBoldClick);
    connect(ui->btnItalic, &QToolButton::clicked, this, &TF_Bqjl::btnItalicClick);
    connect(ui->btnUnderline, &QToolButton::clicked, this, &TF_Bqjl::btnUnderlineClick);
    connect(ui->bqNote, &QTextEdit::currentCharFormatChanged, this, &TF_Bqjl::showFormatOf);
}

TF_Bqjl::~TF_Bqjl()
{
    delete ui;
    if (F_Bqjl == this)
        F_Bqjl = nullptr;
}

QString TF_Bqjl::notePath() { return apppaths::programDir() + QStringLiteral("note.rtf"); }
QTextEdit *TF_Bqjl::bqNote() const { return ui->bqNote; }
QLineEdit *TF_Bqjl::tword() const { return ui->tword; }

void TF_Bqjl::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Bqjl::FormActivate()
{
    ui->bqNote->clear();
    // The note's own font also stands for text without a format of its own (typed into a
    // new empty line), so the whole note reads in one size and saves that way.
    QFont noteFont(QStringLiteral("宋体"));
    noteFont.setPointSize(12);
    ui->bqNote->setFont(noteFont);
    QTextCharFormat f;
    f.setFontPointSize(12);
    f.setFontFamilies({QStringLiteral("宋体")});
    f.setForeground(QColor(Qt::black));
    ui->bqNote->setCurrentCharFormat(f);
    m_source = Source::Rtf;
    QString refusal;
    regularfile::File file(notePath(), noteLimit);
    const QByteArray data = file.readAll();
    switch (file.fault()) {
    case regularfile::Fault::Missing:
        if (QFileInfo(notePath()).isSymLink())
            m_source = Source::Refused;
        break;
    case regularfile::Fault::None: {
        // A note of plain text is counted as its RTF would be, so that the pad opens
        // what it may later save.
        rtf::Fault fault = rtf::Fault::None;
        if (!rtf::read(data, ui->bqNote->document(), &fault)) {
            const std::optional<QString> text = plainText(data);
            m_source = text ? Source::PlainText : Source::Unreadable;
            if (text && (fault = rtf::checkPlainText(*text)) == rtf::Fault::None)
                ui->bqNote->setPlainText(*text);
        }
        if (fault != rtf::Fault::None) {
            m_source = Source::Refused;
            refusal = QStringLiteral("便签文件 note.rtf 无法读取：其中") + countText(fault) +
                      QStringLiteral("，打开它会让程序长时间没有响应。这次不能记录便签，也不会改动这个文件。");
        }
        break;
    }
    default:
        m_source = Source::Refused;
        break;
    }
    ui->bqNote->setReadOnly(m_source == Source::Refused);
    ui->btnTime->setEnabled(m_source != Source::Refused);
    if (m_source == Source::Refused)
        msg::showInfo(refusal.isEmpty() ? refusalText(file) : refusal, this);
    else if (m_source == Source::Unreadable)
        msg::showInfo(QStringLiteral("便签文件 note.rtf 无法读取，未能打开；只有在便签中输入了内容，关闭时才会覆盖它。"), this);
    ui->bqNote->document()->setModified(false);
    // Every note opens at its top (an empty one keeps the pad's own format for typing).
    if (!ui->bqNote->document()->isEmpty())
        ui->bqNote->moveCursor(QTextCursor::Start);
    ui->tword->clear();
    showFormatOf(ui->bqNote->currentCharFormat());
    ui->bqNote->setFocus();
}

void TF_Bqjl::done(int r)
{
    // Saved on close when something was changed here. A note nobody changed stays as its
    // program wrote it: written again it would keep only what the pad understands of it
    // (another word processor's styles, tables, pictures). A file the pad did not read at
    // all stays as it is. Written to a temporary file first so that a failed write never
    // leaves half a note behind.
    if (m_source == Source::Refused || !ui->bqNote->document()->isModified()) {
        QDialog::done(r);
        return;
    }
    // A note the pad would not open again is not written: larger than the pad reads, of
    // more runs and paragraphs, or with a paragraph longer than it reads (counted on the
    // very bytes to be written, as the next opening counts them). The operator chooses:
    // close, and what was changed since the pad opened is not kept (note.rtf stays as it
    // was), or stay and shorten the note. A note read within the bounds may still be
    // written beyond them (Chinese text takes several times its bytes as RTF), so the pad
    // never holds anyone until most of a note is deleted.
    const QByteArray note = rtf::write(*ui->bqNote->document());
    const rtf::Fault fault = note.size() > noteLimit ? rtf::Fault::None : rtf::check(note);
    if (note.size() > noteLimit || fault != rtf::Fault::None) {
        const QString why =
            note.size() > noteLimit
                ? QStringLiteral("便签太大（%1，便签最多 %2）")
                      .arg(regularfile::megabytes(note.size()), regularfile::megabytes(noteLimit))
                : fault == rtf::Fault::TooManyRuns ? QStringLiteral("便签太大（") + countText(fault) + QStringLiteral("）")
                                                   : QStringLiteral("便签中") + countText(fault);
        const QString shorten = fault == rtf::Fault::ParagraphTooLong ? QStringLiteral("把太长的一段分成几段或删去一些内容")
                                                                      : QStringLiteral("删去一些内容");
        const bool close = msg::askYesNo(why + QStringLiteral("，不能保存（保存后便签将无法打开）。\r\n关闭便签将不保存这次打开后的改动，"
                                                              "note.rtf 保持原样。要关闭吗？（选“否”回到便签，") +
                                             shorten + QStringLiteral("后再关闭。）"),
                                         this);
        if (close)
            QDialog::done(r);
        return;
    }
    // The old note stays whole unless all of the new one was written.
    QString why;
    if (!durablefile::replace(notePath(), note, &why) &&
        !msg::askYesNo(QStringLiteral("便签保存失败：") + why +
                           QStringLiteral("\r\n关闭便签将不保存这次打开后的改动，note.rtf 保持原样。要关闭吗？"
                                          "（选“否”回到便签，稍后再关闭便签保存。）"),
                       this))
        return;
    QDialog::done(r);
}

void TF_Bqjl::btnTimeClick()
{
    // The time stamp goes in front of the whole note, without a line break; inserting it
    // keeps the note's own formatting.
    QTextCursor c(ui->bqNote->document());
    c.movePosition(QTextCursor::Start);
    c.insertText(seams::now().toString(QStringLiteral("yyyy-MM-dd hh:mm")), ui->bqNote->currentCharFormat());
}

void TF_Bqjl::btnFindClick()
{
    const QString word = ui->tword->text().trimmed();
    if (word.isEmpty())
        return;
    QTextDocument::FindFlags flags;
    if (isLatinWord(word))
        flags |= QTextDocument::FindWholeWords;
    // From the second character on, as the pad always did.
    const QTextCursor found = ui->bqNote->document()->find(word, 1, flags);
    if (!found.isNull()) {
        ui->bqNote->setTextCursor(found);
        ui->bqNote->setFocus();
    }
}

void TF_Bqjl::mergeFormat(const QTextCharFormat &f)
{
    if (m_updating || ui->bqNote->isReadOnly())
        return;
    ui->bqNote->mergeCurrentCharFormat(f);
    ui->bqNote->setFocus();
}

void TF_Bqjl::showFormatOf(const QTextCharFormat &f)
{
    m_updating = true;
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty())
        ui->fontName->setCurrentFont(QFont(families.first()));
    if (f.fontPointSize() > 0)
        ui->fontSize->setValue(qRound(f.fontPointSize()));
    const int colour = ui->fontColor->findData(f.foreground().color());
    if (colour >= 0)
        ui->fontColor->setCurrentIndex(colour);
    ui->btnBold->setChecked(f.fontWeight() >= QFont::Bold);
    ui->btnItalic->setChecked(f.fontItalic());
    ui->btnUnderline->setChecked(f.fontUnderline());
    m_updating = false;
}

void TF_Bqjl::fontNameChange()
{
    QTextCharFormat f;
    f.setFontFamilies({ui->fontName->currentFont().family()});
    mergeFormat(f);
}

void TF_Bqjl::fontSizeChange()
{
    QTextCharFormat f;
    f.setFontPointSize(ui->fontSize->value());
    mergeFormat(f);
}

void TF_Bqjl::fontColorChange()
{
    QTextCharFormat f;
    f.setForeground(ui->fontColor->currentData().value<QColor>());
    mergeFormat(f);
}

void TF_Bqjl::btnBoldClick()
{
    QTextCharFormat f;
    f.setFontWeight(ui->btnBold->isChecked() ? QFont::Bold : QFont::Normal);
    mergeFormat(f);
}

void TF_Bqjl::btnItalicClick()
{
    QTextCharFormat f;
    f.setFontItalic(ui->btnItalic->isChecked());
    mergeFormat(f);
}

void TF_Bqjl::btnUnderlineClick()
{
    QTextCharFormat f;
    f.setFontUnderline(ui->btnUnderline->isChecked());
    mergeFormat(f);
}

void TF_Bqjl::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F5) {
        btnFindClick();
        return;
    }
    QDialog::keyPressEvent(e);   // Esc closes (and saves)
}
