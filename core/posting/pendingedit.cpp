#include "core/posting/pendingedit.h"

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
#include "core/schema/stockdocs.h"
#include "platform/system/messages.h"

namespace pendingedit {

namespace {
const Shown *g_shown = nullptr;
}

QString staleText() { return QStringLiteral("该单据已经审核或已被删除，不能修改！"); }

bool stillShown(const Shown &s)
{
    const StockDocKind &k = stockDocKindOrThrow(s.kind);
    const QString header = s.headerId >= 0
                               ? db::getSqlValue(QStringLiteral("select count(*) from ") + k.header +
                                                     QStringLiteral(" where id=? and gl_djh=? and ") + k.status +
                                                     QStringLiteral("=0"),
                                                 {s.headerId, s.number})
                               : db::getSqlValue(QStringLiteral("select count(*) from ") + k.header +
                                                     QStringLiteral(" where gl_djh=? and ") + k.status +
                                                     QStringLiteral("=0"),
                                                 {s.number});
    if (header.toInt() == 0)
        return false;
    if (s.lineId < 0)
        return true;
    return db::getSqlValue(QStringLiteral("select count(*) from ") + k.lines + QStringLiteral(" where id=? and gl_djh=?"),
                           {s.lineId, s.number})
               .toInt() > 0;
}

bool change(const Shown &s, const std::function<void()> &write)
{
    QString gone;
    const std::optional<bool> done = postinglocks::runPostingOrTell([&] {
        gone.clear();
        Transaction tx;
        // The audit's number lock: whichever comes second sees what the first committed.
        // A change of a pending document posts nothing, so it takes no barrier (a
        // stocktaking's lines still take it alone, as their audit does), and the goods
        // it touches are locked once the write has named them, in one call by number.
        const StockDocKind &k = stockDocKindOrThrow(s.kind);
        postinglocks::Records locks;
        locks.number = s.number;
        locks.stocktaking = k.prefix == QLatin1String("PD");
        locks.barrier = false;
        postinglocks::lock(locks);
        if (!stillShown(s))
            return false;
        const recordguard::AddedLines added(k.lines);
        write();
        // Lines added from a picker whose goods another workstation deleted meanwhile.
        gone = added.checkGoods(s.number);
        if (!gone.isEmpty())
            return false;
        const Shown *open = shownDocument();
        if (s.totals)
            s.totals(s.number);
        else if (open && open->totals && open->number == s.number)
            open->totals(s.number);
        tx.commit();
        return true;
    });
    if (!done)
        return false;
    if (!*done)
        msg::showInfo(gone.isEmpty() ? staleText() : gone);
    return *done;
}

ShownDocument::ShownDocument(const Shown &s) : m_previous(g_shown), m_shown(s) { g_shown = &m_shown; }
ShownDocument::~ShownDocument() { g_shown = m_previous; }

const Shown *shownDocument() { return g_shown; }

bool changeShown(const std::function<void()> &write)
{
    if (const Shown *s = shownDocument())
        return change(*s, write);
    write();
    return true;
}

} // namespace pendingedit
