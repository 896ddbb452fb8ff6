#pragma once
// The memo pad: a rich-text note kept in note.rtf beside the program, saved whenever the
// pad closes. A note.rtf that holds plain text is shown as that text; it, and a file whose
// content the pad cannot make sense of, is rewritten only when something was changed in
// the pad. A note.rtf that is no regular file (a folder, a pipe, a link to a device, a
// link to no file), is larger than the pad reads or may not be read is told, not read, and
// never written: the pad then takes no notes; so is a note, of RTF or plain text, beyond
// the runs and paragraphs the pad reads (rtf.h). A note that has grown beyond what the pad
// reads is not written either (the pad writes nothing it would refuse to open); the pad
// says so and closes only when told to, keeping note.rtf as it was.

#include <QDialog>

namespace Ui { class TF_Bqjl; }
class QTextEdit;
class QLineEdit;

class TF_Bqjl : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Bqjl(QWidget *parent = nullptr);
    ~TF_Bqjl() override;

    static QString notePath();
    QTextEdit *bqNote() const;
    QLineEdit *tword() const;

public slots:
    void FormActivate();
    void btnTimeClick();
    void btnFindClick();
    void fontNameChange();
    void fontSizeChange();
    void fontColorChange();
    void btnBoldClick();
    void btnItalicClick();
    void btnUnderlineClick();
    void done(int r) override;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void mergeFormat(const class QTextCharFormat &f);
    void showFormatOf(const class QTextCharFormat &f);
    Ui::TF_Bqjl *ui;
    bool m_updating = false;
    // What note.rtf held at the activation: an RTF note (or none) is saved on every close;
    // a file refused unread is never written.
    enum class Source { Rtf, PlainText, Unreadable, Refused };
    Source m_source = Source::Rtf;
};

extern TF_Bqjl *F_Bqjl;
