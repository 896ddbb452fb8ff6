#include "platform/widgets/readonlyfield.h"

#include <QLineEdit>
#include <QStyle>

namespace readonlyfield {

void set(QLineEdit *edit, bool readOnly)
{
    if (!edit)
        return;
    edit->setReadOnly(readOnly);
    edit->setFocusPolicy(readOnly ? Qt::ClickFocus : Qt::StrongFocus);
    // A style sheet picks its rules by the readOnly property when the edit is polished:
    // polish it again so the look follows the change.
    edit->style()->unpolish(edit);
    edit->style()->polish(edit);
    edit->update();
}

} // namespace readonlyfield
