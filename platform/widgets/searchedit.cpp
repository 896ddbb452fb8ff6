#include "platform/widgets/searchedit.h"

#include <QValidator>

namespace {

// A validator may rewrite the text it is given; the edit then takes the rewritten text.
// That covers typing and pasting alike.
class RefuseCharacters : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        const QString &refused = SearchEdit::refusedCharacters();
        for (int i = int(input.size()) - 1; i >= 0; --i) {
            if (refused.contains(input.at(i))) {
                input.remove(i, 1);
                if (i < pos)
                    --pos;
            }
        }
        return Acceptable;
    }
};

} // namespace

SearchEdit::SearchEdit(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new RefuseCharacters(this));
}

const QString &SearchEdit::refusedCharacters()
{
    static const QString chars = QStringLiteral("!%&',=?[\\]^\"@");
    return chars;
}
