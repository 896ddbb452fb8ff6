#include "platform/report/textcache.h"

#include <QTextLayout>

namespace report {

namespace {

// Texts kept laid out at most: a list's repeated texts are few, and each costs a few
// kilobytes.
constexpr qsizetype kMostTexts = 2048;

} // namespace

void TextCache::insert(const void *place, const QString &text, std::shared_ptr<const QTextLayout> layout)
{
    if (m_texts.size() >= kMostTexts)
        m_texts.clear();
    m_texts.insert({place, text}, std::move(layout));
}

} // namespace report
