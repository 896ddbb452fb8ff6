#pragma once
// Changing a pending document from a screen that may be stale. A pending page, its
// pickers and its line dialogs show a document as it was when the list was read; another
// workstation may have audited, deleted, re-dated or renumbered it since. Every change of
// such a document's lines or header therefore runs in one transaction under the
// document's posting locks (core/posting/postinglocks.h, the same the audit takes) and first reads
// again, by id, that the header the screen showed is still pending under the number it
// showed. Otherwise nothing changes and the operator reads staleText().
//
// The page's dialogs learn which document they work on through a ShownDocument scope the
// page opens while the picker or line dialog runs (the dialogs are shared by the entry
// page, where no scope is open and nothing is checked).

#include <QString>
#include <functional>

namespace pendingedit {

struct Shown {
    QString kind;          // document kind (CJ, XS, SC ...)
    QString number;        // the number the screen showed
    qint64 headerId = -1;  // the header the screen showed; -1: any pending header of the number
    qint64 lineId = -1;    // the line the screen showed (a line dialog); -1: none
    // The header's totals recomputed from its lines (the window's rule), run in the same
    // transaction after a change of lines, so no audit can post lines and totals that
    // disagree. Unset: none, or the open scope's for the same number.
    std::function<void(const QString &number)> totals;
};

// "该单据已经审核或已被删除，不能修改！"
QString staleText();

// True when the document is still as shown: the header pending under the number, and the
// line (when given) still one of the number's lines. Reads only; call it under the locks.
bool stillShown(const Shown &s);

// Runs change as described above (a deadlock runs it again). Returns true when it ran;
// false when the document is no longer as shown, a line it added names a goods deleted
// meanwhile ("该商品已被删除！", recordguard.h) or its records stayed busy: then nothing
// changed and the message has been shown. Inside a caller's transaction the busy error
// goes on to the caller.
bool change(const Shown &s, const std::function<void()> &change);

// The document a pending page's dialog works on while the scope lives.
class ShownDocument
{
public:
    explicit ShownDocument(const Shown &s);
    ~ShownDocument();
    ShownDocument(const ShownDocument &) = delete;
    ShownDocument &operator=(const ShownDocument &) = delete;

private:
    const Shown *m_previous;
    Shown m_shown;
};
// The innermost open scope's document; nullptr when no pending page's dialog is open.
const Shown *shownDocument();

// A dialog's write: under change() on the shown document when a page opened the dialog,
// else run as it is. Returns false when refused.
bool changeShown(const std::function<void()> &write);

} // namespace pendingedit
