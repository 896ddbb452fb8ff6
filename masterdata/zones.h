#pragma once
// Zones ("所属地区") that customers and suppliers are grouped by. A partner stores the
// zone's name, not its code, so a zone is "in use" while any partner names it.

#include <QString>
#include <QStringList>

namespace zones {

// The columns the zone list searches.
const QStringList &searchColumns();
// The search key of a typed text: trimmed, in the stored form (textutil::safeText2), upper-cased.
QString searchKey(const QString &typed);
// The stored form of a typed zone name: trimmed, textutil::safeText2.
QString storedName(const QString &typed);

// Adds a zone with the next code, the stored name and its pinyin initials; a default
// zone takes the flag from every other zone. Returns the new id.
qint64 addZone(const QString &typedName, bool isDefault);
// Renames the zone the list opened (its initials follow) and sets its flag; the code
// stays. A zone deleted on another workstation meanwhile is refused with zoneGoneText(),
// before the default flag leaves the other zones; returns the refusal or "".
QString modifyZone(qint64 id, const QString &typedName, bool isDefault);
QString zoneGoneText();    // "该地区已被删除！"
// A supplier or a customer names the zone.
bool zoneInUse(const QString &name);
// Deletes the zone unless a partner names it, checked again under the lock a partner's save
// takes; returns zoneInUseText() when it stays, else "".
QString deleteZone(qint64 id);
QString zoneInUseText();   // "该地区供货商在使用，不能删除！"

} // namespace zones
