#include "stock/ledgerstats.h"

#include "core/dialect.h"
#include "platform/period.h"

#include <stdexcept>

namespace ledgerstats {

namespace {

QList<Column> statisticsColumns(bool withNote)
{
    QList<Column> c{{"gl_djh", "单据号", 120},  {"gl_kdrq", "", 85},       {"ghs_name", "相关单位", 130},
                    {"g_sn", "商品编号", 85},   {"g_name", "商品名称", 130}, {"gl_dj", "单价", 70},
                    {"gl_sl", "数量", 70},      {"gl_zje", "总金额", 85},    {"dw_name", "单位", 45},
                    {"gg_name", "规格型号", 80}, {"color_name", "颜色", 60},  {"t_ph", "备注", 100}};
    if (withNote)
        c << Column{"gl_note", "单据备注", 120};
    return c;
}

QList<FilterEntry> menu(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    QList<FilterEntry> out;
    for (const auto &e : entries)
        out << FilterEntry{QString::fromUtf8(e.first), QString::fromLatin1(e.second)};
    return out;
}

QList<Config> build()
{
    QList<Config> out;
    const auto statistics = [&](const char *cls, const char *caption, bool kh, const char *party, const char *dept,
                                const char *date, bool note, std::initializer_list<std::pair<const char *, const char *>> m,
                                const char *tpl) {
        Config c;
        c.className = QString::fromLatin1(cls);
        c.caption = QString::fromUtf8(caption);
        c.customerSide = kh;
        c.partyKinds = {QString::fromLatin1(party)};
        c.deptKinds = {QString::fromLatin1(dept)};
        c.dateCaption = QString::fromUtf8(date);
        c.columns = statisticsColumns(note);
        c.filterMenu = menu(m);
        c.needsSalePrice = kh;
        c.listTemplate = QString::fromLatin1(tpl);
        out << c;
    };
    statistics("TF_Rktj", "入库统计表", false, "cj", "sc", "入库日期", true,
               {{"所有单据(&X)", ""}, {"采购入库单(&Y)", "cj"}, {"生产入库单(&Z)", "sc"}}, "rktjb");
    statistics("TF_Rkthtj", "退货统计表", false, "ct", "st", "退货日期", false,
               {{"所有单据(&X)", ""}, {"采购退单(&Y)", "ct"}, {"次品返工单(&Z)", "st"}}, "thtjb");
    statistics("TF_Cktj", "出库统计表", true, "xs", "ly", "出库日期", true,
               {{"所有单据(&X)", ""}, {"销售出库单(&Y)", "xs"}, {"部门领用单(&Z)", "ly"}}, "cktjb");
    statistics("TF_Cktktj", "退库统计表", true, "xt", "lt", "退库日期", false,
               {{"所有单据(&X)", ""}, {"顾客退货单(&Y)", "xt"}, {"部门退回单(&Z)", "lt"}}, "tktjb");

    const auto statement = [&](const char *cls, const char *caption, bool kh, QStringList party, QStringList dept,
                               const char *date, QList<Column> columns,
                               std::initializer_list<std::pair<const char *, const char *>> m, const char *tpl) {
        Config c;
        c.className = QString::fromLatin1(cls);
        c.caption = QString::fromUtf8(caption);
        c.customerSide = kh;
        c.partyKinds = party;
        c.deptKinds = dept;
        c.dateCaption = QString::fromUtf8(date);
        c.columns = columns;
        c.filterMenu = menu(m);
        c.filterContains = true;
        c.needsSalePrice = kh;
        c.listTemplate = QString::fromLatin1(tpl);
        c.titleVariable = kh;
        c.closesQuery = kh;
        out << c;
    };
    statement("TF_Shdzd", "收货对帐单", false, {QStringLiteral("cj"), QStringLiteral("ct")},
              {QStringLiteral("sc"), QStringLiteral("st")}, "开单日期",
              {{"gl_djh", "单据号", 120},   {"gl_kdrq", "", 85},         {"ghs_name", "相关单位", 130},
               {"g_sn", "商品编号", 85},    {"g_name", "商品名称", 130}, {"dw_name", "单位", 45},
               {"gg_name", "规格型号", 80}, {"gl_dj", "单价", 70},       {"gl_sl", "数量", 70},
               {"gl_zje", "总金额", 85},    {"color_name", "颜色", 60},  {"t_ph", "备注", 100}},
              {{"所有单据(&V)", ""}, {"采购入库单(&W)", "cj"}, {"采购退货单(&X)", "ct"}, {"生产入库单(&Y)", "sc"},
               {"次品返工单(&Z)", "st"}},
              "shdzd");
    // The goods-delivered statement prints its caption as the title and closes the shared
    // rows when it closes.
    statement("TF_Fhdzd", "发货对帐单", true, {QStringLiteral("xs"), QStringLiteral("xt")},
              {QStringLiteral("ly"), QStringLiteral("lt")}, "出库日期",
              {{"gl_djh", "单据号", 120},   {"gl_kdrq", "", 85},         {"ghs_name", "相关单位", 130},
               {"g_sn", "商品编号", 85},    {"g_name", "商品名称", 130}, {"gl_dj", "单价", 70},
               {"gl_sl", "数量", 70},       {"gl_zje", "总金额", 85},    {"dw_name", "单位", 45},
               {"gg_name", "规格型号", 80}, {"color_name", "颜色", 60},  {"t_ph", "备注", 100}},
              {{"所有单据(&V)", ""}, {"销售出库单(&W)", "xs"}, {"顾客退货单(&X)", "xt"}, {"部门领用单(&Y)", "ly"},
               {"部门退回单(&Z)", "lt"}},
              "fhdzd");
    return out;
}

QString kindsIn(const QStringList &kinds, QVariantList *params)
{
    QStringList marks;
    for (const QString &k : kinds) {
        marks << QStringLiteral("?");
        *params << k;
    }
    return QStringLiteral("gl_flag in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

QString Config::partyLabel() const
{
    return customerSide ? QStringLiteral("客户/部门：") : QStringLiteral("供货商/部门：");
}

QStringList Config::allKinds() const { return partyKinds + deptKinds; }

QStringList Config::prefixes() const
{
    QStringList out;
    for (const QString &k : allKinds())
        out << k.toUpper();
    return out;
}

const QList<Config> &configs()
{
    static const QList<Config> all = build();
    return all;
}

const Config &config(const QString &className)
{
    for (const Config &c : configs())
        if (c.className == className)
            return c;
    throw std::out_of_range("no statistics window " + className.toStdString());
}

QString partyListSql(bool customerSide)
{
    const QString p = customerSide ? QStringLiteral("kh") : QStringLiteral("ghs");
    const QString table = customerSide ? QStringLiteral("jxc_khxx") : QStringLiteral("jxc_ghsxx");
    return QStringLiteral("select %1_sn,%1_name,%1_tele,%1_address,%1_lxr,%1_jm from %2 where %1_forbid=0 "
                          "union select %3 as %1_sn,de_name as %1_name,'' as %1_tele,'' as %1_address,"
                          "'' as %1_lxr,'' as %1_jm from jxc_dept order by %1_sn")
        .arg(p, table, dialect::concat({QStringLiteral("'d'"), QStringLiteral("de_sn")}));
}

Sql querySql(const Config &c, const QDate &start, const QDate &end, const QString &key, const QString &partyCode)
{
    Sql s;
    s.text = QStringLiteral("select * from jxc_goodslist where gl_djh<>'' and gl_kdrq>=? and gl_kdrq<=?");
    s.params << period::startValue(start) << period::endValue(end);
    if (!key.isEmpty()) {
        QStringList any;
        for (const char *col : {"g_sn", "g_name", "g_jm"}) {
            any << dialect::likeCi(QLatin1String(col));
            s.params << QLatin1Char('%') + key + QLatin1Char('%');
        }
        s.text += QStringLiteral(" and (") + any.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    if (partyCode.isEmpty()) {
        s.text += QStringLiteral(" and ") + kindsIn(c.allKinds(), &s.params);
    } else {
        const bool dept = partyCode.startsWith(QLatin1Char('d'));
        s.text += QStringLiteral(" and ") + kindsIn(dept ? c.deptKinds : c.partyKinds, &s.params)
                  + QStringLiteral(" and ghs_sn=?");
        s.params << (dept ? partyCode.mid(1) : partyCode);
    }
    s.text += QStringLiteral(" order by id desc");
    return s;
}

RowFilter kindFilter(const Config &c, int entry)
{
    RowFilter f;
    if (entry < 0 || entry >= c.filterMenu.size())
        return f;
    const QString kind = c.filterMenu.at(entry).kind;
    if (c.filterContains)
        f.addLike(QStringLiteral("gl_flag"), QLatin1Char('%') + kind + QLatin1Char('%'));
    else if (kind.isEmpty())
        f.addLike(QStringLiteral("gl_flag"), QStringLiteral("%%"));
    else
        f.addEquals(QStringLiteral("gl_flag"), kind);
    return f;
}

} // namespace ledgerstats
