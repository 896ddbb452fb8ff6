/*
 * Edits the side rows of a goods: its extra units (jxc_goodsdw), extra barcodes (jxc_goodstm) and
 * kit component lines (jxc_plxx). While a goods is still being entered, these rows live in the
 * operator's editing copies (jxc_goodsdwtmp, jxc_goodstmp) under goodsentry::placeholderSn. modeOf
 * turns the window's mode text into a Mode, and the Mode picks the stored tables (Add2/Modify2) or
 * the copies (Add/Modify). The window registers an OwnerFinder that supplies the goods. Every
 * write runs in a transaction: stored rows are first checked against that goods and then against
 * the row itself, and unit and barcode writes also hold goodsclasses::lockClassTables().
 */
#include "masterdata/goodssides.h"

#include "core/database/db.h"
#include "core/database/transaction.h"
#include "core/posting/recordguard.h"
#include "masterdata/goodsclasses.h"
#include "masterdata/goodsentry.h"
#include "platform/data/rowset.h"

namespace goodssides {

namespace {

// There are two slots. The first serves Add and Modify and the second serves Add2 and Modify2,
// because owner() passes true for the stored modes. The function-local statics keep a finder until
// registerOwner replaces it or resetOwners clears it.
OwnerFinder &finder(bool modification)
{
    static OwnerFinder entry, modi;
    return modification ? modi : entry;
}

// barcodeTaken answers adds and unit modifications. barcodeRepeated answers only the two
// barcode-modification paths.
const QString barcodeTaken = QStringLiteral("您添加的商品条码已经存在，不能重复添加！");
const QString barcodeRepeated = QStringLiteral("商品条码已经存在，不能重复！");
const QString unitTaken = QStringLiteral("您添加的单位已经存在，不能重复添加！");

// A match counts only when getSqlValue returns non-empty text for the selected column.
bool found(const QString &sql, const db::Params &params) { return !db::getSqlValue(sql, params).isEmpty(); }

// A barcode is on another goods, unit or extra barcode of the stored goods (for the
// modification window's rows; the row being modified left out of its own table).
bool storedBarcodeTaken(const QString &b, const QString &ownTable, qint64 exceptId)
{
    // The extra " and id<>?" goes only on the table that holds the row being edited. Parameters
    // must follow the placeholders in order: b, the optional id, b, b, the optional id. Example:
    // with jxc_goodstm and exceptId 7, the params are {b, b, b, 7}.
    const QString goodsdw = ownTable == QLatin1String("jxc_goodsdw") ? QStringLiteral(" and id<>?") : QString();
    const QString goodstm = ownTable == QLatin1String("jxc_goodstm") ? QStringLiteral(" and id<>?") : QString();
    db::Params p{b};
    if (!goodsdw.isEmpty())
        p << exceptId;
    p << b << b;
    if (!goodstm.isEmpty())
        p << exceptId;
    return found(QStringLiteral("select g_sptm from jxc_goodsdw where g_sptm=?") + goodsdw +
                     QStringLiteral(" union select g_sptm from jxc_goods where g_sptm=?") +
                     QStringLiteral(" union select g_sptm from jxc_goodstm where g_sptm=?") + goodstm,
                 p);
}

// pr[0] goes to four columns (g_jj, g_cbj, g_scjj, g_pjjj), and pr[1]..pr[6] go to g_sj..g_sj5.
// readUnit reads prices[0] back from g_jj only.
db::Fields unitFields(const Unit &u)
{
    const auto &pr = u.prices;
    return {{QStringLiteral("dw_name"), u.name},           {QStringLiteral("g_sptm"), u.barcode.trimmed()},
            {QStringLiteral("g_zhxs"), u.factor},          {QStringLiteral("g_jj"), pr[0]},
            {QStringLiteral("g_cbj"), pr[0]},              {QStringLiteral("g_scjj"), pr[0]},
            {QStringLiteral("g_pjjj"), pr[0]},             {QStringLiteral("g_sj"), pr[1]},
            {QStringLiteral("g_sj1"), pr[2]},              {QStringLiteral("g_sj2"), pr[3]},
            {QStringLiteral("g_sj3"), pr[4]},              {QStringLiteral("g_sj4"), pr[5]},
            {QStringLiteral("g_sj5"), pr[6]}};
}

// A barcode is checked for being free against every goods, so the check and the write run
// under the goods' table lock (the one a goods add takes): two workstations typing one
// barcode at once store it once.
template <typename Fn>
QString underGoodsLock(Fn &&checkAndWrite)
{
    // The commit runs even when checkAndWrite refuses. Every caller in this file refuses before it
    // writes anything, so such a commit stores nothing.
    return runTransaction([&]() -> QString {
        Transaction t;
        goodsclasses::lockClassTables();
        const QString refusal = checkAndWrite();
        t.commit();
        return refusal;
    });
}

// This builds "update <table> set a=?,b=?… where id=?" with the values in field order and the id
// last. unitFields always supplies thirteen columns, so the set list is never empty here.
void updateRow(const QString &table, qint64 id, const db::Fields &fields)
{
    QStringList sets;
    db::Params p;
    for (const auto &[column, value] : fields) {
        sets << column + QStringLiteral("=?");
        p << value;
    }
    p << id;
    db::runSql(QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QLatin1Char(',')) +
                   QStringLiteral(" where id=?"),
               p);
}

// A row of the stored goods' units or extra barcodes that the modification window listed:
// the goods as checkOwnerGoods checks it, then the row itself, still on that goods.
QString checkStoredRow(const Owner &owner, const QString &table, qint64 rowId)
{
    // The goods is checked first, so a goods deleted or renumbered meanwhile is reported as that,
    // not as a vanished row.
    if (QString gone = checkOwnerGoods(owner); !gone.isEmpty())
        return gone;
    return recordguard::checkOpenedLine(table, rowId, {{QStringLiteral("g_sn"), owner.goodsSn}});
}

// Deletes a unit or extra barcode row: a stored goods' row after checkStoredRow, an
// editing copy's while it is there.
QString deleteSideRow(Mode mode, const Owner &owner, const QString &table, const QString &copyTable, qint64 rowId)
{
    // Add2/Modify2 delete from the stored table after the owner check. Add/Modify check only that
    // the copy row still exists, with no column conditions.
    const bool stored = mode == Mode::Add2 || mode == Mode::Modify2;
    return underGoodsLock([&] {
        if (QString refusal = stored ? checkStoredRow(owner, table, rowId)
                                     : recordguard::checkOpenedLine(copyTable, rowId, {});
            !refusal.isEmpty())
            return refusal;
        db::runSql(QStringLiteral("delete from ") + (stored ? table : copyTable) + QStringLiteral(" where id=?"), {rowId});
        return QString();
    });
}

// The line as the window listed it: a stored kit checked as the "…2" dialogs check their
// goods (the placeholder "-1" is no goods), then the line under its own lock.
QString checkComponentLine(const ComponentLine &line)
{
    // The placeholder kit has no goods row to check, so only the line itself is checked.
    if (line.kit != goodsentry::placeholderSn) {
        Owner kit;
        kit.goodsSn = line.kit;
        kit.goodsId = line.kitId;
        if (QString gone = checkOwnerGoods(kit); !gone.isEmpty())
            return gone;
    }
    // The line must still exist and still join this kit to this component. A line moved to another
    // kit or component is refused.
    return recordguard::checkOpenedLine(QStringLiteral("jxc_plxx"), line.id,
                                        {{QStringLiteral("g_sn"), line.kit}, {QStringLiteral("pl_gsn"), line.component}});
}

QString writeUnit(Mode mode, const Unit &unit, const Owner &owner, qint64 rowId, const QString &operatorName)
{
    // "增加新单位..." is the chooser's own entry, and is refused as if no unit had been chosen.
    if (unit.name.isEmpty() || unit.name == QStringLiteral("增加新单位..."))
        return QStringLiteral("商品单位必须填写！");
    if (unit.factor <= 0)
        return QStringLiteral("转换系数必须大于0！");
    const QString b = unit.barcode.trimmed();
    if (b.isEmpty())
        return QStringLiteral("商品条码不能空！");
    switch (mode) {
    case Mode::Add: {
        // In the editing copy, barcodes and unit names are compared only within this operator's
        // rows.
        if (unit.name == owner.baseUnit)
            return QStringLiteral("辅助单位不能与主单位重复！");
        if (found(QStringLiteral("select g_sptm from jxc_goodsdwtmp where g_sptm=? and a_name=?"), {b, operatorName}))
            return barcodeTaken;
        if (found(QStringLiteral("select dw_name from jxc_goodsdwtmp where dw_name=? and a_name=?"),
                  {unit.name, operatorName}))
            return unitTaken;
        db::Fields f = unitFields(unit);
        // The copy row carries the placeholder number and the operator's name. Those two values
        // are what marks it as this operator's unsaved goods.
        f.prepend({QStringLiteral("g_sn"), goodsentry::placeholderSn});
        f << std::pair<QString, QVariant>{QStringLiteral("a_name"), operatorName};
        db::insertRow(QStringLiteral("jxc_goodsdwtmp"), f);
        return {};
    }
    case Mode::Modify:
        if (QString refusal = recordguard::checkOpenedLine(QStringLiteral("jxc_goodsdwtmp"), rowId, {}); !refusal.isEmpty())
            return refusal;
        if (found(QStringLiteral("select g_sptm from jxc_goodsdwtmp where g_sptm=? and a_name=? and id<>?"),
                  {b, operatorName, rowId}))
            return barcodeTaken;
        // Only the operator's own copy: another operator's goods being entered is not this one.
        if (found(QStringLiteral("select dw_name from jxc_goodsdwtmp where dw_name=? and a_name=? and id<>?"),
                  {unit.name, operatorName, rowId}))
            return unitTaken;
        updateRow(QStringLiteral("jxc_goodsdwtmp"), rowId, unitFields(unit));
        return {};
    // Both stored modes check the owner goods first. Modify2 also checks that the row still
    // belongs to it.
    case Mode::Add2:
    case Mode::Modify2: {
        const bool adding = mode == Mode::Add2;
        if (QString refusal = adding ? checkOwnerGoods(owner) : checkStoredRow(owner, QStringLiteral("jxc_goodsdw"), rowId);
            !refusal.isEmpty())
            return refusal;
        const QString sn = owner.goodsSn;
        // The barcode must differ from the goods' main barcode and must not appear on any goods,
        // stored unit or extra barcode. Only the row being modified is left out.
        if (b == owner.mainBarcode || storedBarcodeTaken(b, QStringLiteral("jxc_goodsdw"), adding ? -1 : rowId))
            return barcodeTaken;
        // An add passes -1 as the excluded id. A modification leaves its own row out, so keeping
        // the same name is not refused.
        if (unit.name == owner.baseUnit ||
            found(QStringLiteral("select dw_name from jxc_goodsdw where dw_name=? and g_sn=? and id<>?"),
                  {unit.name, sn, adding ? -1 : rowId}))
            return unitTaken;
        if (adding) {
            db::Fields f = unitFields(unit);
            f.prepend({QStringLiteral("g_sn"), sn});
            db::insertRow(QStringLiteral("jxc_goodsdw"), f);
        } else {
            updateRow(QStringLiteral("jxc_goodsdw"), rowId, unitFields(unit));
        }
        return {};
    }
    // None writes nothing and returns empty text, which the caller takes as success.
    case Mode::None:
        break;
    }
    return {};
}

QString writeBarcode(Mode mode, const QString &barcode, const Owner &owner, qint64 rowId, const QString &operatorName)
{
    const QString b = barcode.trimmed();
    if (b.isEmpty())
        return QStringLiteral("商品条码不能为空！");
    switch (mode) {
    // Unlike the unit copy check, this one ignores a_name, so it covers every operator's unsaved
    // barcodes.
    case Mode::Add:
        // Every operator's copies: two goods being entered at once must not share one.
        if (found(QStringLiteral("select g_sptm from jxc_goodstmp where g_sptm=?"), {b}))
            return barcodeTaken;
        db::insertRow(QStringLiteral("jxc_goodstmp"), {{QStringLiteral("g_sn"), goodsentry::placeholderSn},
                                                       {QStringLiteral("g_sptm"), b},
                                                       {QStringLiteral("a_name"), operatorName}});
        return {};
    case Mode::Modify:
        if (QString refusal = recordguard::checkOpenedLine(QStringLiteral("jxc_goodstmp"), rowId, {}); !refusal.isEmpty())
            return refusal;
        if (found(QStringLiteral("select g_sptm from jxc_goodstmp where g_sptm=? and id<>?"), {b, rowId}))
            return barcodeRepeated;
        db::runSql(QStringLiteral("update jxc_goodstmp set g_sptm=? where id=?"), {b, rowId});
        return {};
    // An added barcode is checked against every stored table without exclusion, since it has no
    // row yet.
    case Mode::Add2:
        if (QString gone = checkOwnerGoods(owner); !gone.isEmpty())
            return gone;
        if (b == owner.mainBarcode || storedBarcodeTaken(b, QStringLiteral("jxc_goodstm"), -1))
            return barcodeTaken;
        db::insertRow(QStringLiteral("jxc_goodstm"), {{QStringLiteral("g_sn"), owner.goodsSn}, {QStringLiteral("g_sptm"), b}});
        return {};
    // A refusal here uses barcodeRepeated, where Add2 uses barcodeTaken.
    case Mode::Modify2:
        if (QString refusal = checkStoredRow(owner, QStringLiteral("jxc_goodstm"), rowId); !refusal.isEmpty())
            return refusal;
        if (b == owner.mainBarcode || storedBarcodeTaken(b, QStringLiteral("jxc_goodstm"), rowId))
            return barcodeRepeated;
        db::runSql(QStringLiteral("update jxc_goodstm set g_sptm=? where id=?"), {b, rowId});
        return {};
    case Mode::None:
        break;
    }
    return {};
}

} // namespace

// Any text other than the four known mode names gives Mode::None, and the save functions then
// write nothing.
Mode modeOf(const QString &seleMode)
{
    if (seleMode == QLatin1String("spxxgl_add"))
        return Mode::Add;
    if (seleMode == QLatin1String("spxxgl_modi"))
        return Mode::Modify;
    if (seleMode == QLatin1String("spxxgl_add2"))
        return Mode::Add2;
    if (seleMode == QLatin1String("spxxgl_modi2"))
        return Mode::Modify2;
    return Mode::None;
}

bool isModify(Mode m) { return m == Mode::Modify || m == Mode::Modify2; }

// Each window registers its finder once, and a later call to registerOwner replaces it.
void registerOwner(bool modification, OwnerFinder f) { finder(modification) = std::move(f); }

// With no finder registered, this returns a default Owner.
Owner owner(Mode mode)
{
    const OwnerFinder &f = finder(mode == Mode::Add2 || mode == Mode::Modify2);
    return f ? f() : Owner{};
}

void resetOwners()
{
    finder(false) = nullptr;
    finder(true) = nullptr;
}

// A goodsId of 0 means only the number is known, so the check goes by number alone.
QString checkOwnerGoods(const Owner &owner)
{
    // Rows under a number no goods holds would pass to the next goods given that number.
    return owner.goodsId ? recordguard::checkOpenedGoods(owner.goodsId, owner.goodsSn)
                         : recordguard::checkOpenedGoodsSn(owner.goodsSn);
}

// A missing row gives a default Unit. Prices are read in the order unitFields writes them,
// prices[0] from g_jj.
Unit readUnit(bool editingCopy, qint64 id)
{
    const RowSet r = db::readRows(QStringLiteral("select * from ") +
                                      (editingCopy ? QStringLiteral("jxc_goodsdwtmp") : QStringLiteral("jxc_goodsdw")) +
                                      QStringLiteral(" where id=?"),
                                  {id});
    Unit u;
    if (r.rowCount() == 0)
        return u;
    u.name = r.text(0, QStringLiteral("dw_name"));
    u.barcode = r.text(0, QStringLiteral("g_sptm"));
    u.factor = r.number(0, QStringLiteral("g_zhxs"));
    const char *const cols[] = {"g_jj", "g_sj", "g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5"};
    for (int i = 0; i < 7; ++i)
        u.prices[size_t(i)] = r.number(0, QLatin1String(cols[i]));
    return u;
}

QString saveUnit(Mode mode, const Unit &unit, const Owner &owner, qint64 rowId, const QString &operatorName)
{
    return underGoodsLock([&] { return writeUnit(mode, unit, owner, rowId, operatorName); });
}

QString readBarcode(bool editingCopy, qint64 id)
{
    return db::getSqlValue(QStringLiteral("select g_sptm from ") +
                               (editingCopy ? QStringLiteral("jxc_goodstmp") : QStringLiteral("jxc_goodstm")) +
                               QStringLiteral(" where id=?"),
                           {id});
}

QString saveBarcode(Mode mode, const QString &barcode, const Owner &owner, qint64 rowId, const QString &operatorName)
{
    return underGoodsLock([&] { return writeBarcode(mode, barcode, owner, rowId, operatorName); });
}

// The quantity and self-reference checks run before any transaction opens, so a refusal there
// touches no table.
QString addComponent(const QString &kit, const QString &component, double qty, const QString &operatorName)
{
    if (qty <= 0)
        return QStringLiteral("配料数量必须大于0，重新输入！");
    if (component == kit)
        return QStringLiteral("该配料信息不能加入！");
    // Under the placeholder only the operator's own unsaved lines belong to this kit.
    const bool placeholder = kit == goodsentry::placeholderSn;
    return runTransaction([&]() -> QString {
        Transaction t;
        // The chooser's list may be older than another workstation's delete of the component
        // (or of the kit being modified).
        if (QString gone = recordguard::checkGoods({component, placeholder ? QString() : kit}); !gone.isEmpty())
            return gone;
        db::Params p{component, kit};
        if (placeholder)
            p << operatorName;
        // Under the placeholder the duplicate check is limited to this operator's rows. Under a
        // stored kit every operator's lines count, matching componentListSql.
        if (found(QStringLiteral("select pl_gsn from jxc_plxx where pl_gsn=? and g_sn=?") +
                      (placeholder ? QStringLiteral(" and a_name=?") : QString()),
                  p))
            return QStringLiteral("配料信息已存在，不能加入！");
        db::insertRow(QStringLiteral("jxc_plxx"), {{QStringLiteral("g_sn"), kit},
                                                   {QStringLiteral("pl_gsn"), component},
                                                   {QStringLiteral("pl_sl"), qty},
                                                   {QStringLiteral("a_name"), operatorName}});
        t.commit();
        return {};
    });
}

// The same positive-quantity rule as addComponent applies. The line check runs inside the
// transaction, just before the update.
QString setComponentQty(const ComponentLine &line, double qty)
{
    if (qty <= 0)
        return QStringLiteral("配料数量必须大于0，重新输入！");
    return runTransaction([&]() -> QString {
        Transaction t;
        if (QString refusal = checkComponentLine(line); !refusal.isEmpty())
            return refusal;
        db::runSql(QStringLiteral("update jxc_plxx set pl_sl=? where id=?"), {qty, line.id});
        t.commit();
        return QString();
    });
}

// The line is deleted only after checkComponentLine passes for it in the same transaction.
QString deleteComponent(const ComponentLine &line)
{
    return runTransaction([&]() -> QString {
        Transaction t;
        if (QString refusal = checkComponentLine(line); !refusal.isEmpty())
            return refusal;
        db::runSql(QStringLiteral("delete from jxc_plxx where id=?"), {line.id});
        t.commit();
        return QString();
    });
}

// This uses the unit tables: jxc_goodsdw for stored goods and jxc_goodsdwtmp for the editing copy.
QString deleteUnit(Mode mode, const Owner &owner, qint64 rowId)
{
    return deleteSideRow(mode, owner, QStringLiteral("jxc_goodsdw"), QStringLiteral("jxc_goodsdwtmp"), rowId);
}

// This uses the barcode tables: jxc_goodstm for stored goods and jxc_goodstmp for the editing
// copy.
QString deleteBarcode(Mode mode, const Owner &owner, qint64 rowId)
{
    return deleteSideRow(mode, owner, QStringLiteral("jxc_goodstm"), QStringLiteral("jxc_goodstmp"), rowId);
}

} // namespace goodssides
