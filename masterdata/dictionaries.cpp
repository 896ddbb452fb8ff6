#include "masterdata/dictionaries.h"

#include "core/combos.h"
#include "core/db.h"
#include "core/numbering.h"
#include "core/textutil.h"
#include "core/transaction.h"

#include <QComboBox>

namespace dictionaries {

namespace {

QList<Spec> makeSpecs()
{
    const auto s = [](const char *t) { return QString::fromUtf8(t); };
    QList<Spec> out;
    out << Spec{Kind::Colour, s("jxc_color"), s("color_sn"), s("color_name"),
                s("Q_Color"), s("select * from jxc_color order by id desc"),
                s("TF_Color"), s("颜色管理"), s("编号"), s("颜色名称"),
                s("TF_Color_Add"), s("颜色"), s("颜色名称："), 16,
                s("颜色名称必须填写！"), s("您确定要删除该颜色信息吗！"),
                {}, {}, {}, {},
                true, true,
                {s("spxxgl_add"), s("spxxgl_modi")},
                false, false,
                s("增加新颜色..."), false, s("id desc")};
    out << Spec{Kind::Unit, s("jxc_dw"), s("dw_sn"), s("dw_name"),
                s("Q_Dw"), s("select * from jxc_dw order by id desc"),
                s("TF_Dwgl"), s("单位管理"), s("编号"), s("单位名称"),
                s("TF_Dwgl_Add"), s("增加单位"), s("单位名称："), 32,
                s("单位名称必须填写！"), s("您确定要删除该单位信息吗！"),
                {}, {}, {}, {},
                true, true,
                {},
                false, false,
                s("增加新单位..."), false, s("id desc")};
    out << Spec{Kind::Shelf, s("jxc_hjxx"), s("hj_sn"), s("hj_name"),
                s("Q_Hjxx"), s("select * from jxc_hjxx order by id "),
                s("TF_HJxx"), s("货架信息"), s("货架编号"), s("货架名称"),
                s("TF_Hjxx_Add"), s("增加货架信息"), s("货架名称："), 16,
                s("货架名称必须填写！"), s("您确定要删除该货架信息吗！"),
                s("100001"), s("默认货架不能删除！"), {}, {},
                true, false,
                {},
                true, false,
                s("增加新货架..."), false, s("id")};
    // The column holds 16 characters, so the entry field takes no more.
    out << Spec{Kind::Department, s("jxc_dept"), s("de_sn"), s("de_name"),
                s("Q_Dept"), s("select * from jxc_dept order by id"),
                s("TF_Dept"), s("部门管理"), s("部门编号"), s("部门名称"),
                s("TF_Dept_Sele"), s("部门信息"), s("部门名称："), 16,
                s("部门名称必须填写！"), s("您确定要删除该部门信息吗！"),
                {}, {}, {s("jxc_scrkd"), s("jxc_bmlyd")}, s("该部门已经在使用，不能删除！"),
                false, false,
                {},
                true, true,
                s("添加新部门..."), true, s("id")};
    return out;
}

} // namespace

const Spec &spec(Kind kind)
{
    static const QList<Spec> specs = makeSpecs();
    return specs[int(kind)];
}

const QList<Kind> &allKinds()
{
    static const QList<Kind> kinds{Kind::Colour, Kind::Unit, Kind::Shelf, Kind::Department};
    return kinds;
}

QString storedName(const QString &typed) { return textutil::safeText(typed.trimmed()); }

qint64 addEntry(Kind kind, const QString &typedName)
{
    const Spec &s = spec(kind);
    Transaction t;
    const qint64 id = db::insertRow(s.table, {{s.codeColumn, getNextSn(s.table, s.codeColumn)},
                                              {s.nameColumn, storedName(typedName)}});
    t.commit();
    return id;
}

void renameEntry(Kind kind, qint64 id, const QString &typedName)
{
    const Spec &s = spec(kind);
    db::runSql(QStringLiteral("update ") + s.table + QStringLiteral(" set ") + s.nameColumn +
                   QStringLiteral("=? where id=?"),
               {storedName(typedName), id});
}

QString deleteRefusal(Kind kind, const QString &code)
{
    const Spec &s = spec(kind);
    if (!s.protectedCode.isEmpty() && code == s.protectedCode)
        return s.protectedMessage;
    if (s.usedIn.isEmpty())
        return QString();
    QStringList parts;
    db::Params params;
    for (const QString &table : s.usedIn) {
        parts << QStringLiteral("select 1 from ") + table + QStringLiteral(" where ") + s.codeColumn +
                     QStringLiteral("=?");
        params << code;
    }
    const QString sql = parts.join(QStringLiteral(" union all ")) + QStringLiteral(" LIMIT 1");
    return db::getSqlValue(sql, params).isEmpty() ? QString() : s.inUseMessage;
}

void deleteEntry(Kind kind, qint64 id)
{
    db::runSql(QStringLiteral("delete from ") + spec(kind).table + QStringLiteral(" where id=?"), {id});
}

void fillCombo(Kind kind, QComboBox *combo)
{
    const Spec &s = spec(kind);
    if (s.comboCoded)
        fillCodeComboBoxWhere(combo, s.table, s.nameColumn, s.comboItem, QStringLiteral("where 1=1"), s.comboOrder,
                              s.codeColumn);
    else
        fillComboBox(combo, s.table, s.nameColumn, s.comboItem, QStringLiteral("0"), s.comboOrder);
}

void refillAndSelect(Kind kind, QComboBox *combo, const QString &name)
{
    fillCombo(kind, combo);
    combo->setCurrentIndex(name.isEmpty() ? -1 : combo->findText(name, Qt::MatchExactly));
}

} // namespace dictionaries
