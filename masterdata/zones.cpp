/*
 * Writes the zones table. Each write runs inside runTransaction under the jxc_zone table lock. The
 * default flag is cleared from every zone before a default zone is written. A modify first checks
 * that the row still exists, and a delete checks again whether any partner names the zone.
 */
#include "masterdata/zones.h"

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
#include "core/session/numbering.h"
#include "core/text/pinyin.h"
#include "core/text/textutil.h"

namespace zones {

namespace {

// The code, the one default zone and the in-use check of a delete are decided under this
// lock; a partner's save takes it too, since it may add the zone it names.
void lockZones() { postinglocks::lockTables({QStringLiteral("jxc_zone")}); }

// Only one zone is the default one.
void takeDefaultFromOthers(bool isDefault)
{
    // Runs before the zone's own row is written, so the row saved with z_default=1 keeps its flag.
    if (isDefault)
        db::runSql(QStringLiteral("update jxc_zone set z_default=0"));
}

} // namespace

const QStringList &searchColumns()
{
    // Built once on first use; every later call returns the same list.
    static const QStringList c{QStringLiteral("z_sn"), QStringLiteral("z_name"), QStringLiteral("z_jm")};
    return c;
}

// Zone names are stored through safeText2, so the key takes the same form: "A-1" finds "A-1".
QString searchKey(const QString &typed) { return textutil::safeText2(typed.trimmed()).toUpper(); }

// Both add and modify store names through this, so searchKey and zoneInUse compare against one
// form.
QString storedName(const QString &typed) { return textutil::safeText2(typed.trimmed()); }

qint64 addZone(const QString &typedName, bool isDefault)
{
    const QString name = storedName(typedName);
    return runTransaction([&]() -> qint64 {
        Transaction t;
        lockZones();
        // If the insert below fails, the cleared flags are not committed, because commit() runs
        // only after it.
        takeDefaultFromOthers(isDefault);
        const qint64 id = db::insertRow(QStringLiteral("jxc_zone"),
                                        {{QStringLiteral("z_sn"), getNextSn(QStringLiteral("jxc_zone"), QStringLiteral("z_sn"))},
                                         {QStringLiteral("z_jm"), pinyin::getPyjm(name)},
                                         {QStringLiteral("z_name"), name},
                                         {QStringLiteral("z_default"), isDefault ? 1 : 0}});
        t.commit();
        // This id is what addZone returns; TF_Zone passes it to reopen so the new row becomes
        // current.
        return id;
    });
}

QString modifyZone(qint64 id, const QString &typedName, bool isDefault)
{
    const QString name = storedName(typedName);
    return runTransaction([&]() -> QString {
        Transaction t;
        lockZones();
        // The existence check comes before every write, so a refused modify leaves the other
        // zones' default flags untouched.
        if (QString refusal = recordguard::checkOpenedRow(QStringLiteral("jxc_zone"), id, QStringLiteral("z_sn"), QString(),
                                                          zoneGoneText());
            !refusal.isEmpty())
            return refusal;
        takeDefaultFromOthers(isDefault);
        // z_sn is not in the update, so a zone keeps its code when renamed; the initials are
        // recomputed from the new name.
        db::runSql(QStringLiteral("update jxc_zone set z_jm=?,z_name=?,z_default=? where id=?"),
                   {pinyin::getPyjm(name), name, isDefault ? 1 : 0, id});
        t.commit();
        return QString();
    });
}

bool zoneInUse(const QString &name)
{
    // LIMIT 1 stops at the first partner found; the result is "1" when any partner names the zone
    // and empty when none does.
    return !db::getSqlValue(QStringLiteral("select 1 from jxc_ghsxx where z_name=? union all "
                                           "select 1 from jxc_khxx where z_name=? LIMIT 1"),
                            {name, name})
                .isEmpty();
}

QString deleteZone(qint64 id)
{
    return runTransaction([&]() -> QString {
        Transaction t;
        lockZones();
        // The name is read again inside the lock, so the check sees the zone as it stands at the
        // delete.
        if (zoneInUse(db::getSqlValue(QStringLiteral("select z_name from jxc_zone where id=?"), {id})))
            return zoneInUseText();
        db::runSql(QStringLiteral("delete from jxc_zone where id=?"), {id});
        t.commit();
        return QString();
    });
}

QString zoneGoneText() { return QStringLiteral("该地区已被删除！"); }

QString zoneInUseText() { return QStringLiteral("该地区供货商在使用，不能删除！"); }

} // namespace zones
