#include "core/posting/recordguard.h"

#include "core/database/db.h"
#include "core/posting/postinglocks.h"

namespace recordguard {

QString goodsGoneText() { return QStringLiteral("该商品已被删除！"); }

QString partyGoneText(const QString &partyKind)
{
    return partyKind == QLatin1String("ghs") ? QStringLiteral("该供货商已被删除！") : QStringLiteral("该客户已被删除！");
}

QString checkGoods(const QStringList &goods)
{
    QStringList named;
    for (const QString &g : goods)
        if (!g.isEmpty() && !named.contains(g))
            named << g;
    if (named.isEmpty())
        return QString();
    postinglocks::lockGoodsRows(named);
    const QSet<QString> found = db::textsOf(QStringLiteral("select g_sn from jxc_goods where g_sn in (") +
                                                QStringList(named.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                                                QLatin1Char(')'),
                                            QVariantList(named.cbegin(), named.cend()));
    return found.size() == named.size() ? QString() : goodsGoneText();
}

QString checkGoodsOf(const QString &select, const QVariantList &params)
{
    const QSet<QString> named = db::textsOf(select, params);
    return checkGoods(QStringList(named.cbegin(), named.cend()));
}

QString checkParty(const QString &partyKind, const QString &party)
{
    postinglocks::lockPartyRow(partyKind, party);
    const bool supplier = partyKind == QLatin1String("ghs");
    const QString found = db::getSqlValue(supplier ? QStringLiteral("select count(*) from jxc_ghsxx where ghs_sn=?")
                                                   : QStringLiteral("select count(*) from jxc_khxx where kh_sn=?"),
                                          {party});
    return found.toInt() > 0 ? QString() : partyGoneText(partyKind);
}

QString departmentGoneText() { return QStringLiteral("该部门已被删除！"); }

QString checkDepartment(const QString &department)
{
    if (department.isEmpty())
        return QString();
    postinglocks::lockTables({QStringLiteral("jxc_dept")});
    const QString found = db::getSqlValue(QStringLiteral("select count(*) from jxc_dept where de_sn=?"), {department});
    return found.toInt() > 0 ? QString() : departmentGoneText();
}

AddedLines::AddedLines(const QString &lineTable)
    : m_table(lineTable),
      m_before(db::getSqlValue(QStringLiteral("select max(id) from ") + lineTable).toLongLong())
{
}

QString AddedLines::checkGoods(const QString &number) const
{
    return checkGoodsOf(QStringLiteral("select g_sn from ") + m_table + QStringLiteral(" where id>? and gl_djh=?"),
                        {m_before, number});
}

void require(const QString &refusal)
{
    if (!refusal.isEmpty())
        throw Gone(refusal);
}

} // namespace recordguard
