#include "masterdata/partners.h"

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
#include "core/schema/schema.h"
#include "core/session/lookups.h"
#include "core/session/numbering.h"
#include "core/text/pinyin.h"
#include "core/text/textutil.h"
#include "platform/data/textcut.h"

namespace partners {

namespace {

QString col(Kind kind, const char *suffix) { return spec(kind).prefix + QLatin1String(suffix); }

// What an add or a change of a partner locks first: its own table (the code, the name
// check, the one default partner), the zones (ensureZone may add one, a zone's delete checks
// its partners) and, for a supplier, the types its row names.
void lockPartnerTables(Kind kind)
{
    QStringList tables{spec(kind).table, QStringLiteral("jxc_zone")};
    if (kind == Kind::Supplier)
        tables << QStringLiteral("jxc_ghstype");
    postinglocks::lockTables(tables);
}

// A supplier type picked in a dialog may have been deleted on another workstation since.
QString typeRefusal(Kind kind, const Entry &e)
{
    if (kind != Kind::Supplier || e.typeName.isEmpty())
        return QString();
    const QString name = schema::fitColumn(QStringLiteral("jxc_ghsxx"), QStringLiteral("gt_name"), e.typeName);
    if (!db::getSqlValue(QStringLiteral("select gt_name from jxc_ghstype where gt_name=? LIMIT 1"), {name}).isEmpty())
        return QString();
    return supplierTypeGone();
}

// Clears the flag on every other partner; the caller holds the table's lock, so a partner
// another workstation is saving as the default at the same time is seen and cleared too.
void takeDefaultFromOthers(Kind kind, bool isDefault)
{
    if (isDefault)
        db::runSql(QStringLiteral("update %1 set %2=0").arg(spec(kind).table, col(kind, "_default")));
}

// The columns both dialogs write; the address is sanitised on a modification only.
db::Fields entryFields(Kind kind, const Entry &e, bool modifying)
{
    const Spec &s = spec(kind);
    const QString name = stored(kind, col(kind, "_name"), e.name);
    QString note = e.note.trimmed();
    if (s.noteLength > 0)
        note = textcut::leftChars(note, s.noteLength);
    const QString address = modifying ? stored(kind, col(kind, "_address"), e.address)
                                      : schema::fitColumn(s.table, col(kind, "_address"), e.address.trimmed());
    db::Fields f{{col(kind, "_name"), name},
                 {col(kind, "_jm"), schema::fitColumn(s.table, col(kind, "_jm"), shortCodeOf(name))},
                 {col(kind, "_lxr"), stored(kind, col(kind, "_lxr"), e.lxr)},
                 {col(kind, "_tele"), stored(kind, col(kind, "_tele"), e.tele)},
                 {col(kind, "_address"), address},
                 {col(kind, "_note"), stored(kind, col(kind, "_note"), note)},
                 {col(kind, "_default"), e.isDefault ? 1 : 0},
                 {col(kind, "_forbid"), e.forbid ? 1 : 0},
                 {QStringLiteral("z_name"), stored(kind, QStringLiteral("z_name"), e.zone)}};
    if (kind == Kind::Customer) {
        f.append({QStringLiteral("kt_sn"), e.typeSn});
        f.append({QStringLiteral("kt_name"), schema::fitColumn(s.table, QStringLiteral("kt_name"), e.typeName)});
    } else {
        f.append({QStringLiteral("gt_name"), schema::fitColumn(s.table, QStringLiteral("gt_name"), e.typeName)});
    }
    return f;
}

QString valueOf(const db::Fields &f, const QString &column)
{
    for (const auto &p : f)
        if (p.first == column)
            return p.second.toString();
    return QString();
}

bool any(const QString &sql, const QString &sn) { return !db::getSqlValue(sql, {sn}).isEmpty(); }

} // namespace

const Spec &spec(Kind kind)
{
    static const Spec customer{
        Kind::Customer,
        QStringLiteral("jxc_khxx"),
        QStringLiteral("kh"),
        QStringLiteral("Q_Khxx"),
        QStringLiteral("select a.*,b.kt_name as ktname from jxc_khxx a,jxc_khtype b where a.kt_sn=b.kt_sn order by a.id"),
        QStringLiteral("kt_name"),
        {QStringLiteral("xs"), QStringLiteral("xt")},
        0,
        QStringLiteral("客户名称必须填写！"),
        QStringLiteral("客户已经存在！"),
        QStringLiteral("该客户已发生过业务，不能删除！"),
        QStringLiteral("该客户为系统内置客户，不能删除！"),
        QStringLiteral("您确定要删除当前客户吗！")};
    static const Spec supplier{
        Kind::Supplier,
        QStringLiteral("jxc_ghsxx"),
        QStringLiteral("ghs"),
        QStringLiteral("Q_Ghsxx"),
        QStringLiteral("select * from jxc_ghsxx order by id"),
        QStringLiteral("gt_name"),
        {QStringLiteral("cj"), QStringLiteral("ct"), QStringLiteral("qc")},
        64,
        QStringLiteral("供货商名称必须填写！"),
        QStringLiteral("供货商已经存在！"),
        QStringLiteral("该供货商已发生过业务，不能删除！"),
        QStringLiteral("该供货商为系统内置供货商，不能删除！"),
        QStringLiteral("您确定要删除当前供货商吗！")};
    return kind == Kind::Customer ? customer : supplier;
}

const QStringList &quickSearchColumns(Kind kind)
{
    static const QStringList kh{"kh_sn", "kh_name", "kh_jm", "kh_lxr", "kh_tele", "kh_address"};
    static const QStringList ghs{"ghs_sn", "ghs_name", "ghs_jm", "ghs_lxr", "ghs_tele", "ghs_address"};
    return kind == Kind::Customer ? kh : ghs;
}

RowFilter quickSearchFilter(Kind kind, const QString &typed)
{
    RowFilter f;
    f.addAnyContains(quickSearchColumns(kind), textutil::storedForms(typed.trimmed()));
    return f;
}

RowFilter searchFilter(Kind kind, const QStringList &texts)
{
    const QStringList columns{col(kind, "_name"), col(kind, "_lxr"), col(kind, "_tele"),
                              col(kind, "_address"), spec(kind).typeColumn, QStringLiteral("z_name")};
    // Every text given must hold: one group per text, each holding when its column
    // contains one of the text's stored forms (names through safeText2, an added partner's
    // address as typed, a renamed type through safeText).
    RowFilter f;
    for (int i = 0; i < columns.size() && i < texts.size(); ++i)
        f.addAnyContains({columns.at(i)}, textutil::storedForms(texts.at(i).trimmed()));
    return f;
}

QString stored(Kind kind, const QString &column, const QString &typed)
{
    return schema::fitColumn(spec(kind).table, column, textutil::safeText2(typed.trimmed()));
}

QString shortCodeOf(const QString &storedName) { return textutil::safeText2(pinyin::getPyjm(storedName)); }

QString addPartner(Kind kind, const Entry &e, QString *newSn)
{
    const Spec &s = spec(kind);
    const QString typed = e.name.trimmed();
    if (typed.isEmpty())
        return s.emptyName;
    return runTransaction([&]() -> QString {
        Transaction t;
        lockPartnerTables(kind);
        if (any(QStringLiteral("select %1 from %2 where %1=?").arg(col(kind, "_name"), s.table), typed))
            return s.exists;
        if (QString refusal = typeRefusal(kind, e); !refusal.isEmpty())
            return refusal;
        takeDefaultFromOthers(kind, e.isDefault);
        const QString sn = getNextSn(s.table, col(kind, "_sn"));
        db::Fields f = entryFields(kind, e, false);
        f.prepend({col(kind, "_sn"), sn});
        f.append({col(kind, "_lwje"), 0});
        f.append({col(kind, "_pl"), 0});
        db::insertRow(s.table, f);
        ensureZone(valueOf(f, QStringLiteral("z_name")));
        t.commit();
        if (newSn)
            *newSn = sn;
        return QString();
    });
}

QString modifyPartner(Kind kind, qint64 id, const QString &sn, const Entry &e)
{
    const Spec &s = spec(kind);
    if (e.name.trimmed().isEmpty())
        return s.emptyName;
    return runTransaction([&]() -> QString {
        Transaction t;
        lockPartnerTables(kind);
        // A new name goes onto the partner's ledger rows too.
        postinglocks::lockLedger();
        // Only the row the dialog opened, under the lock its delete takes: a code handed out
        // again belongs to another partner now. Checked before the default flag leaves the
        // others, so a refused save leaves the books their default.
        if (QString refusal = recordguard::checkOpenedParty(s.prefix, id, sn); !refusal.isEmpty())
            return refusal;
        if (QString refusal = typeRefusal(kind, e); !refusal.isEmpty())
            return refusal;
        takeDefaultFromOthers(kind, e.isDefault);
        const QString oldName =
            db::getSqlValue(QStringLiteral("select %1 from %2 where %3=?").arg(col(kind, "_name"), s.table, col(kind, "_sn")), {sn});
        // The balance stays as the balance recompute stored it.
        const db::Fields f = entryFields(kind, e, true);
        QStringList sets;
        db::Params params;
        for (const auto &p : f) {
            sets << p.first + QStringLiteral("=?");
            params << p.second;
        }
        params << id;
        db::runSql(QStringLiteral("update %1 set %2 where id=?").arg(s.table, sets.join(QLatin1Char(','))), params);
        ensureZone(valueOf(f, QStringLiteral("z_name")));
        const QString newName = valueOf(f, col(kind, "_name"));
        if (newName != oldName) {
            QStringList marks;
            db::Params p{newName, sn};
            for (const QString &k : s.ledgerKinds) {
                marks << QStringLiteral("?");
                p << k;
            }
            db::runSql(QStringLiteral("update jxc_goodslist set ghs_name=? where ghs_sn=? and gl_flag in (%1)")
                           .arg(marks.join(QLatin1Char(','))),
                       p);
        }
        t.commit();
        return QString();
    });
}

QString deleteRefusal(Kind kind, const QString &sn)
{
    const Spec &s = spec(kind);
    bool used = false;
    if (kind == Kind::Customer) {
        used = any(QStringLiteral("select k_ghskh from jxc_ysyfk where k_type='kh' and k_djtxt<>'期初金额' and k_ghskh=? LIMIT 1"), sn)
               // A pending sale or customer return names the customer too.
               || any(QStringLiteral("select kh_sn from jxc_lsxsd where kh_sn=? LIMIT 1"), sn)
               || any(QStringLiteral("select kh_sn from jxc_xsthd where kh_sn=? LIMIT 1"), sn);
    } else {
        used = any(QStringLiteral("select ghs_sn from jxc_jhd where ghs_sn=? LIMIT 1"), sn)
               || any(QStringLiteral("select ghs_sn from jxc_thd where ghs_sn=? LIMIT 1"), sn)
               || any(QStringLiteral("select k_ghskh from jxc_ysyfk where k_type='ghs' and k_ghskh=? LIMIT 1"), sn);
    }
    // A receipt or payment registration, pending or audited, names the party too: left
    // behind, it would pass to the next partner given this code.
    used = used || !db::getSqlValue(QStringLiteral("select k_ghskh from jxc_ysyfk_dj where k_type=? and k_ghskh=? LIMIT 1"),
                                    {kind == Kind::Customer ? QStringLiteral("kh") : QStringLiteral("ghs"), sn})
                        .isEmpty();
    if (used)
        return s.hasBusiness;
    if (sn == QLatin1String(builtInSn))
        return s.builtIn;
    return QString();
}

QString deletePartner(Kind kind, const QString &sn)
{
    return runTransaction([&]() -> QString {
        Transaction t;
        // Checked again inside the transaction, under the lock every write naming the partner
        // takes (recordguard.h): another workstation may have used the partner since the list
        // asked, or be using it now. A customer's opening rows go too: not beside a year-end
        // closing, which would write them back.
        postinglocks::lockPartyRowAndLedger(spec(kind).prefix, sn);
        const QString refusal = deleteRefusal(kind, sn);
        if (!refusal.isEmpty())
            return refusal;
        db::runSql(QStringLiteral("delete from %1 where %2=?").arg(spec(kind).table, col(kind, "_sn")), {sn});
        // Codes are handed out again (getNextSn takes the highest plus one): whatever hangs on
        // this code goes, so the next partner given it starts with nothing of this one.
        if (kind == Kind::Customer) {
            db::runSql(QStringLiteral("delete from jxc_ysyfk where k_type='kh' and k_ghskh=?"), {sn});
            db::runSql(QStringLiteral("delete from jxc_khbj where kh_sn=?"), {sn});
        } else {
            // A goods keeps its data but no longer names a supplier that is gone.
            db::runSql(QStringLiteral("update jxc_goods set ghs_sn='' where ghs_sn=?"), {sn});
        }
        t.commit();
        return QString();
    });
}

namespace {
// One column of the partner row the list showed, set as checkOpenedParty allows.
QString setOnOpenedPartner(Kind kind, qint64 id, const QString &sn, const char *column, const QVariant &value)
{
    return runTransaction([&]() -> QString {
        Transaction t;
        if (QString refusal = recordguard::checkOpenedParty(spec(kind).prefix, id, sn); !refusal.isEmpty())
            return refusal;
        db::runSql(QStringLiteral("update %1 set %2=? where id=?").arg(spec(kind).table, col(kind, column)), {value, id});
        t.commit();
        return QString();
    });
}
} // namespace

QString setForbidden(Kind kind, qint64 id, const QString &sn, bool forbid)
{
    return setOnOpenedPartner(kind, id, sn, "_forbid", forbid ? 1 : 0);
}

QString storedShortCode(const QString &typed) { return textutil::safeText2(typed.trimmed().toUpper()); }

QString setShortCode(Kind kind, qint64 id, const QString &sn, const QString &typed)
{
    return setOnOpenedPartner(kind, id, sn, "_jm", schema::fitColumn(spec(kind).table, col(kind, "_jm"), storedShortCode(typed)));
}

QString renameCustomerType(const QString &ktSn, const QString &typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return QStringLiteral("级别名称必须填写！");
    return runTransaction([&]() -> QString {
        Transaction t;
        const QString oldName = db::getSqlValue(QStringLiteral("select kt_name from jxc_khtype where kt_sn=?"), {ktSn});
        db::runSql(QStringLiteral("update jxc_khtype set kt_name=? where kt_sn=?"),
                   {schema::fitColumn(QStringLiteral("jxc_khtype"), QStringLiteral("kt_name"), textutil::safeText(name)), ktSn});
        if (name != oldName)
            db::runSql(QStringLiteral("update jxc_khxx set kt_name=? where kt_name=?"),
                       {schema::fitColumn(QStringLiteral("jxc_khxx"), QStringLiteral("kt_name"), name), oldName});
        t.commit();
        return QString();
    });
}

namespace {
QString storedTypeName(const QString &typed)
{
    return schema::fitColumn(QStringLiteral("jxc_ghstype"), QStringLiteral("gt_name"), textutil::safeText2(typed.trimmed()));
}
void takeTypeDefault(bool isDefault)
{
    if (isDefault)
        db::runSql(QStringLiteral("update jxc_ghstype set gt_default=0"));
}
} // namespace

qint64 addSupplierType(const QString &typed, bool isDefault)
{
    return runTransaction([&]() -> qint64 {
        Transaction t;
        postinglocks::lockTables({QStringLiteral("jxc_ghstype")});
        takeTypeDefault(isDefault);
        const qint64 id = db::insertRow(QStringLiteral("jxc_ghstype"),
                                        {{QStringLiteral("gt_sn"), getNextSn(QStringLiteral("jxc_ghstype"), QStringLiteral("gt_sn"))},
                                         {QStringLiteral("gt_name"), storedTypeName(typed)},
                                         {QStringLiteral("gt_default"), isDefault ? 1 : 0}});
        t.commit();
        return id;
    });
}

QString modifySupplierType(qint64 id, const QString &typed, bool isDefault)
{
    return runTransaction([&]() -> QString {
        Transaction t;
        // The row the list opened, under the lock its delete takes, before the default flag
        // leaves the other types.
        if (QString refusal = recordguard::checkOpenedRow(QStringLiteral("jxc_ghstype"), id, QStringLiteral("gt_sn"),
                                                          QString(), QStringLiteral("该供货商类型已被删除！"));
            !refusal.isEmpty())
            return refusal;
        takeTypeDefault(isDefault);
        db::runSql(QStringLiteral("update jxc_ghstype set gt_name=?,gt_default=? where id=?"),
                   {storedTypeName(typed), isDefault ? 1 : 0, id});
        t.commit();
        return QString();
    });
}

bool supplierTypeInUse(const QString &name)
{
    return any(QStringLiteral("select gt_name from jxc_ghsxx where gt_name=? LIMIT 1"), name);
}

QString deleteSupplierType(qint64 id)
{
    return runTransaction([&]() -> QString {
        Transaction t;
        // A supplier saved with this type on another workstation meanwhile holds this lock
        // until it is committed, and is then seen here.
        postinglocks::lockTables({QStringLiteral("jxc_ghstype")});
        const QString name = db::getSqlValue(QStringLiteral("select gt_name from jxc_ghstype where id=?"), {id});
        if (supplierTypeInUse(name))
            return supplierTypeInUseText();
        db::runSql(QStringLiteral("delete from jxc_ghstype where id=?"), {id});
        t.commit();
        return QString();
    });
}

QString supplierTypeInUseText() { return QStringLiteral("该类型供货商在使用，不能删除！"); }
QString supplierTypeGone() { return QStringLiteral("该供货商类型已被删除，请重新选择！"); }

} // namespace partners
