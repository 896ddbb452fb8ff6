/*
 * Reads and writes the goods-class tree in jxc_goodsclass. Every read uses the same column list,
 * and rowAt turns each row into a ClassRow. Creating a class and deleting a subtree each run in
 * one transaction in a fixed order: take lockClassTables, check the parent or the goods, then
 * write. After an insert or a rename, the code and initials are written by setClassSnJm and
 * setClassNameJm.
 */
#include "masterdata/goodsclasses.h"

#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/session/classcodes.h"

#include <QSet>

namespace goodsclasses {

namespace {
// The initializer follows ClassRow's field order: cid, pid, sn, name, jm. The keys are read as
// text and converted with toInt, so a non-numeric value becomes 0.
ClassRow rowAt(const RowSet &rs, int r)
{
    return {rs.text(r, QStringLiteral("gc_cid")).toInt(), rs.text(r, QStringLiteral("gc_pid")).toInt(),
            rs.text(r, QStringLiteral("gc_sn")), rs.text(r, QStringLiteral("gc_name")),
            rs.text(r, QStringLiteral("gc_jm"))};
}
const QString classColumns = QStringLiteral("select gc_cid,gc_pid,gc_sn,gc_name,gc_jm from jxc_goodsclass");
} // namespace

QList<ClassRow> allClasses()
{
    const RowSet rs = db::readRows(classColumns + QStringLiteral(" order by id"));
    QList<ClassRow> out;
    out.reserve(rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rowAt(rs, r);
    return out;
}

ClassRow classOf(int cid)
{
    const RowSet rs = db::readRows(classColumns + QStringLiteral(" where gc_cid=?"), {cid});
    // A key with no row gives a default ClassRow: cid 0 and an empty sn.
    return rs.rowCount() ? rowAt(rs, 0) : ClassRow{};
}

int nextClassKey(int highestKey)
{
    int key = highestKey + 1;
    // Example: a highest key of 19 gives 20, which is skipped to 21. A highest key of 9 gives 10,
    // which is kept because only keys above 10 are skipped.
    if (key > 10 && key % 10 == 0)
        ++key;
    return key;
}

void lockClassTables() { postinglocks::lockTables({QStringLiteral("jxc_goodsclass"), QStringLiteral("jxc_goods")}); }

bool classExists(int cid)
{
    return !db::getSqlValue(QStringLiteral("select gc_cid from jxc_goodsclass where gc_cid=?"), {cid}).isEmpty();
}

QString classGoneText() { return QStringLiteral("所属类别已被删除，请重新选择！"); }
QString classHasGoodsText() { return QStringLiteral("该类别下有商品信息，不能删除！"); }

int createClass(int parentCid, const QString &name)
{
    return runTransaction([&]() -> int {
        Transaction t;
        lockClassTables();
        // The parent is checked after the lock is taken. Returning 0 here leaves the transaction
        // uncommitted, so nothing is written.
        if (!classExists(parentCid))
            return 0;
        const int highest = db::getSqlValue(QStringLiteral("select max(gc_cid) from jxc_goodsclass")).toInt();
        const int cid = nextClassKey(highest);
        // gc_sn and gc_jm are inserted empty. setClassSnJm then fills them from the new key inside
        // the same transaction.
        db::insertRow(QStringLiteral("jxc_goodsclass"), {{QStringLiteral("gc_pid"), parentCid},
                                                         {QStringLiteral("gc_cid"), cid},
                                                         {QStringLiteral("gc_name"), name},
                                                         {QStringLiteral("gc_sn"), QString()},
                                                         {QStringLiteral("gc_jm"), QString()}});
        setClassSnJm(QString::number(cid));
        t.commit();
        return cid;
    });
}

void renameClass(int cid, const QString &name) { setClassNameJm(QString::number(cid), name); }

bool classHasGoods(const QString &classSn)
{
    // The prefix pattern matches the class's own code and every code that begins with it, which
    // covers the sub-classes.
    return !db::getSqlValue(QStringLiteral("select g_sn from jxc_goods where gc_sn like ? LIMIT 1"),
                            {classSn + QLatin1Char('%')})
                .isEmpty();
}

QString deleteClassTree(int cid)
{
    return runTransaction([&]() -> QString {
        Transaction t;
        lockClassTables();
        // If the class is already gone, classOf gives an empty code. The pattern is then just "%",
        // so any goods at all refuses the deletion.
        if (classHasGoods(classOf(cid).sn))
            return classHasGoodsText();
        // The class and, level by level, every class whose parent goes with it.
        const QList<ClassRow> all = allClasses();
        QSet<int> doomed{cid};
        // The loop makes passes until one adds nothing, so descendants are found whatever their id
        // order. Example: deleting 3 with child 5 and grandchild 7 collects {3,5,7}.
        for (bool grew = true; grew;) {
            grew = false;
            for (const ClassRow &c : all)
                if (doomed.contains(c.pid) && !doomed.contains(c.cid)) {
                    doomed.insert(c.cid);
                    grew = true;
                }
        }
        db::Statement del(QStringLiteral("delete from jxc_goodsclass where gc_cid=?"));
        for (int c : std::as_const(doomed))
            del.exec({c});
        t.commit();
        return QString();
    });
}

QString findClassName(const QString &text)
{
    const QString pattern = dialect::prefixPattern(text);
    // gc_pid<>0 leaves the root out. When several classes match, the one made first (lowest id)
    // wins.
    return db::getSqlValue(QStringLiteral("select gc_name from jxc_goodsclass where (") + dialect::likeCi(QStringLiteral("gc_jm")) +
                               QStringLiteral(" or ") + dialect::likeCi(QStringLiteral("gc_name")) +
                               QStringLiteral(") and gc_pid<>0 order by id LIMIT 1"),
                           {pattern, pattern});
}

} // namespace goodsclasses
