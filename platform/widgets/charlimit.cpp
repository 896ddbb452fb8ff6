#include "platform/widgets/charlimit.h"

#include "platform/data/textcut.h"
#include "platform/widgets/currencyedit.h"

#include <QLineEdit>
#include <QPointer>
#include <QValidator>

namespace charlimit {

namespace {

// QLineEdit's own default: no limit worth the name.
constexpr int kNoLimit = 32767;

// A validator may rewrite the text it is given, and the edit then takes the rewritten
// text: so the cut happens on every change, whatever made it.
class CharLimit : public QValidator
{
public:
    CharLimit(int max, const QValidator *inner, QObject *parent) : QValidator(parent), m_max(max), m_inner(inner) {}

    State validate(QString &input, int &pos) const override
    {
        const State state = m_inner ? m_inner->validate(input, pos) : Acceptable;
        if (state != Invalid)
            textcut::fitAtCursor(input, pos, m_max);
        return state;
    }
    void fixup(QString &input) const override
    {
        if (m_inner)
            m_inner->fixup(input);
    }

    int max() const { return m_max; }
    void setMax(int max) { m_max = max; }

private:
    int m_max;
    QPointer<const QValidator> m_inner;
};

const CharLimit *limitOf(const QLineEdit *edit)
{
    return dynamic_cast<const CharLimit *>(edit->validator());
}

} // namespace

void setMaxChars(QLineEdit *edit, int n)
{
    if (n <= 0)
        return;
    auto *limit = const_cast<CharLimit *>(limitOf(edit));
    if (limit)
        limit->setMax(n);
    else
        edit->setValidator(new CharLimit(n, edit->validator(), edit));
    edit->setMaxLength(qMin(kNoLimit, 2 * n));
    // The text already there is cut as a typed one would be.
    if (textcut::charCount(edit->text()) > n)
        edit->setText(textcut::leftChars(edit->text(), n));
}

int maxChars(const QLineEdit *edit)
{
    const CharLimit *limit = limitOf(edit);
    return limit ? limit->max() : 0;
}

void countCharacters(QWidget *root)
{
    QList<QLineEdit *> edits = root->findChildren<QLineEdit *>();
    if (auto *self = qobject_cast<QLineEdit *>(root))
        edits.prepend(self);
    for (QLineEdit *e : std::as_const(edits))
        if (!qobject_cast<CurrencyEdit *>(e) && !limitOf(e) && e->maxLength() < kNoLimit)
            setMaxChars(e, e->maxLength());
}

} // namespace charlimit
