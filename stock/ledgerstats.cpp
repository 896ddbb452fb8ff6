/*
 * Describes the ledger statistics and statement windows as Config records and builds the SQL they
 * read from jxc_goodslist. build() lists each window once: four statistics lists with one party
 * kind and one department kind each, two statements over two of each, and the sales margin and
 * shipment cost windows, which also have a summary view. configs() keeps that list and config()
 * finds a window in it by class name. The SQL builders bind every value, appending parameters in
 * the order their placeholders appear. Party codes from partyListSql that start with 'd' are read
 * back by partyCondition as departments, and kindFilter turns a filter menu entry into a RowFilter
 * on gl_flag.
 */
#include "stock/ledgerstats.h"

#include "core/database/dialect.h"
#include "core/session/session.h"
#include "platform/widgets/period.h"

#include <stdexcept>

namespace ledgerstats {

namespace {

QList<Column> statisticsColumns(bool withNote)
{
    QList<Column> c{{"gl_djh", "单据号", 120},  {"gl_kdrq", "", 85},       {"ghs_name", "相关单位", 130},
                    {"g_sn", "商品编号", 85},   {"g_name", "商品名称", 130}, {"gl_dj", "单价", 70},
                    {"gl_sl", "数量", 70},      {"gl_zje", "总金额", 85},    {"dw_name", "单位", 45},
                    {"gg_name", "规格型号", 80}, {"color_name", "颜色", 60},  {"t_ph", "备注", 100}};
    // The document note column is appended last, and only when asked for.
    if (withNote)
        c << Column{"gl_note", "单据备注", 120};
    return c;
}

// The figures of the statistics and statement lists: unit price and amount shown under
// the window's price rights, quantity and amount summed.
QList<Column> withFigures(QList<Column> columns, Needs prices)
{
    // The columns arrive by value and are changed in place; a field other than gl_dj, gl_sl and
    // gl_zje keeps its defaults. gl_dj is priced but has no footer, gl_sl is summed but needs no
    // price right, and gl_zje gets both.
    for (Column &c : columns) {
        const QLatin1String f(c.field);
        if (f == QLatin1String("gl_dj") || f == QLatin1String("gl_zje")) {
            c.needs = prices;
            c.shape = Shape::Money;
        }
        if (f == QLatin1String("gl_sl"))
            c.shape = Shape::Qty;
        if (f == QLatin1String("gl_sl") || f == QLatin1String("gl_zje"))
            c.footer = Footer::Sum;
    }
    return columns;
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
    // Each statistics window has exactly one party kind and one department kind. The customer side
    // needs both prices to print, and the supplier side needs only the cost price.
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
        c.printNeeds = kh ? Needs::BothPrices : Needs::CostPrice;
        c.columns = withFigures(statisticsColumns(note), c.printNeeds);
        c.filterMenu = menu(m);
        c.listTemplate = QString::fromLatin1(tpl);
        out << c;
    };
    // Only the receipts and issues lists add the document note column.
    statistics("TF_Rktj", "入库统计表", false, "cj", "sc", "入库日期", true,
               {{"所有单据(&X)", ""}, {"采购入库单(&Y)", "cj"}, {"生产入库单(&Z)", "sc"}}, "rktjb");
    statistics("TF_Rkthtj", "退货统计表", false, "ct", "st", "退货日期", false,
               {{"所有单据(&X)", ""}, {"采购退单(&Y)", "ct"}, {"次品返工单(&Z)", "st"}}, "thtjb");
    statistics("TF_Cktj", "出库统计表", true, "xs", "ly", "出库日期", true,
               {{"所有单据(&X)", ""}, {"销售出库单(&Y)", "xs"}, {"部门领用单(&Z)", "ly"}}, "cktjb");
    statistics("TF_Cktktj", "退库统计表", true, "xt", "lt", "退库日期", false,
               {{"所有单据(&X)", ""}, {"顾客退货单(&Y)", "xt"}, {"部门退回单(&Z)", "lt"}}, "tktjb");

    // Statements take lists of kinds and match their filter kinds by containment. titleVariable
    // and closesQuery follow kh, so of the two statements only the customer-side one sets them.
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
        c.printNeeds = kh ? Needs::BothPrices : Needs::CostPrice;
        c.columns = withFigures(columns, c.printNeeds);
        c.filterMenu = menu(m);
        c.filterContains = true;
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

    // Gross margin and shipment cost: a detail and a summary view; the cost columns read
    // what the sale postings stored (department rows store none).
    const auto money = [](const char *f, const char *cap, int w, Needs n, Footer foot = Footer::None) {
        return Column{f, cap, w, n, Shape::Money, foot};
    };
    const auto qty = [](const char *f, const char *cap, int w) {
        return Column{f, cap, w, Needs::Nothing, Shape::Qty, Footer::Sum};
    };
    {
        Config c;
        c.className = QStringLiteral("TF_Xsmltj");
        c.caption = QStringLiteral("销售毛利统计表");
        c.customerSide = true;
        // Only customers are offered as parties; the margin SQL filters by customer number through
        // customerSn rather than through partyCondition.
        c.withDepartments = false;
        c.classPanel = true;
        // The key also searches ck_name, the customer address of a sale row, as marginRows' key
        // columns include it.
        c.keyLabel = QStringLiteral("商品或客户地址：");
        c.partyKinds = {QStringLiteral("xs"), QStringLiteral("xt")};
        c.dateCaption = QStringLiteral("销售日期");
        // Set to fit a 1024-pixel screen through 毛利; a long name is cut rather than
        // pushing the figures out of sight.
        c.columns = {{"gl_djh", "单据号", 110},
                     {"ghs_name", "客户名称", 115},
                     {"g_sn", "商品编号", 85},
                     {"g_name", "商品名称", 100},
                     {"gc_name", "商品类别", 80},
                     qty("gl_sl", "数量", 70),
                     money("gl_cbdj", "成本价", 70, Needs::CostPrice),
                     money("glcbj", "成本额", 85, Needs::CostPrice, Footer::Sum),
                     money("gl_dj", "销售价", 70, Needs::SalePrice),
                     money("gl_zje", "销售额", 85, Needs::SalePrice, Footer::Sum),
                     money("xslr", "毛利", 85, Needs::BothPrices, Footer::Sum),
                     {"gl_kdrq", "", 85, Needs::Nothing, Shape::Text, Footer::Count},
                     {"dw_name", "单位", 45},
                     {"gg_name", "规格型号", 80},
                     {"color_name", "颜色", 60},
                     {"ck_name", "客户地址", 130},
                     {"t_ph", "备注", 100}};
        // The count footer sits on the date column of this list.
        c.countUnderCaption = true;
        c.cutField = QStringLiteral("g_name");
        c.filterMenu = menu({{"所有单据(&X)", ""}, {"销售出库单(&Y)", "xs"}, {"顾客退货单(&Z)", "xt"}});
        c.filterContains = true;
        c.printNeeds = Needs::BothPrices;
        c.listTemplate = QStringLiteral("xsmldjb");
        c.closesQuery = true;
        // The summary view is read per goods and customer; its money columns need no price right.
        c.summaryQuery = QStringLiteral("Q_Mltj");
        c.summaryColumns = {{"kh_name", "客户名称", 130},
                            {"g_sn", "商品编号", 85},
                            {"g_name", "商品名称", 130},
                            {"gc_name", "商品类别", 80},
                            {"dw_name", "单位", 45},
                            {"gg_name", "规格型号", 80},
                            {"color_name", "颜色", 60},
                            money("glzcb", "销售成本", 85, Needs::Nothing, Footer::Sum),
                            qty("zsl", "销售数量", 70),
                            money("zje", "销售额", 85, Needs::Nothing, Footer::Sum),
                            money("zlr", "利润", 85, Needs::Nothing, Footer::Sum),
                            {"kh_address", "客户地址", 150}};
        c.summaryTemplate = QStringLiteral("xsmlhzb");
        out << c;
    }
    {
        Config c;
        c.className = QStringLiteral("TF_Fhcb");
        c.caption = QStringLiteral("发货成本统计");
        c.customerSide = true;
        c.partyKinds = {QStringLiteral("xs"), QStringLiteral("xt")};
        c.deptKinds = {QStringLiteral("ly"), QStringLiteral("lt")};
        c.dateCaption = QStringLiteral("出库日期");
        // The select list renames the stored unit cost and total cost to gl_cbdj and zje, the
        // fields of the cost columns below.
        c.selectList = QStringLiteral("*,gl_cbj as gl_cbdj,gl_zcb as zje");
        c.columns = {{"gl_djh", "单据号", 120},
                     {"gl_kdrq", "", 85},
                     {"ghs_name", "相关单位", 130},
                     {"g_sn", "商品编号", 85},
                     {"g_name", "商品名称", 130},
                     money("gl_dj", "单价", 70, Needs::SalePrice),
                     money("gl_cbdj", "成本价", 70, Needs::BothPrices),
                     qty("gl_sl", "数量", 70),
                     money("gl_zje", "总金额", 85, Needs::SalePrice, Footer::Sum),
                     money("zje", "总成本", 85, Needs::BothPrices, Footer::Sum),
                     {"dw_name", "单位", 45},
                     {"gg_name", "规格型号", 80},
                     {"color_name", "颜色", 60},
                     {"t_ph", "备注", 100}};
        // The four kinds plus "all"; filterContains turns each entry into a like match on gl_flag.
        c.filterMenu = menu({{"所有单据(&V)", ""}, {"销售出库单(&W)", "xs"}, {"顾客退货单(&X)", "xt"},
                             {"部门领用单(&Y)", "ly"}, {"部门退回单(&Z)", "lt"}});
        c.filterContains = true;
        c.printNeeds = Needs::BothPrices;
        c.listTemplate = QStringLiteral("fhcbdjb");
        c.titleVariable = true;
        c.closesQuery = true;
        c.summaryQuery = QStringLiteral("Q_Fhtj");
        c.summaryColumns = {{"ghs_name", "相关单位", 130},
                            {"g_sn", "商品编号", 85},
                            {"g_name", "商品名称", 130},
                            {"dw_name", "单位", 45},
                            {"gg_name", "规格型号", 80},
                            {"color_name", "颜色", 60},
                            qty("zsl", "数量", 70),
                            money("zje", "成本", 85, Needs::Nothing, Footer::Sum)};
        c.summaryTemplate = QStringLiteral("fhcbhzb");
        out << c;
    }
    return out;
}

// One placeholder per kind, bound in list order; the optional prefix qualifies gl_flag, so
// ("xs","xt") with "a." gives a.gl_flag in (?,?).
QString kindsIn(const QStringList &kinds, QVariantList *params, const QString &table = QString())
{
    QStringList marks;
    for (const QString &k : kinds) {
        marks << QStringLiteral("?");
        *params << k;
    }
    return table + QStringLiteral("gl_flag in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

// " and (<col> like %key% or …)" over the columns (of the table prefix); "" for no key.
QString keyCondition(const QString &key, std::initializer_list<const char *> columns, const QString &table,
                     QVariantList *params)
{
    // No key gives no condition and no parameters.
    if (key.isEmpty())
        return QString();
    QStringList names;
    for (const char *col : columns)
        names << table + QLatin1String(col);
    return QStringLiteral(" and ") + dialect::containsAny(names, key, params);
}

// The kinds of the chosen party or department ("d" first), or all the window's kinds.
QString partyCondition(const Config &c, const QString &partyCode, QVariantList *params)
{
    // With no party chosen, every kind of the window counts, party and department alike.
    if (partyCode.isEmpty())
        return QStringLiteral(" and ") + kindsIn(c.allKinds(), params);
    // Department codes come from partyListSql with 'd' in front of de_sn. So "d03" selects the
    // department kinds and binds ghs_sn to 03, while a code without the d is bound whole against
    // the party kinds.
    const bool dept = partyCode.startsWith(QLatin1Char('d'));
    const QString in = kindsIn(dept ? c.deptKinds : c.partyKinds, params);
    *params << (dept ? partyCode.mid(1) : partyCode);
    return QStringLiteral(" and ") + in + QStringLiteral(" and ghs_sn=?");
}

// The period and key of the sale rows the margin lists (ledger table prefix "a." or "").
QString marginRows(const QDate &start, const QDate &end, const QString &key, const QString &table,
                   QVariantList *params)
{
    // Binds start and end first, then the key's parameters and the two kinds, in text order.
    QString w = table + QStringLiteral("gl_kdrq>=? and ") + table + QStringLiteral("gl_kdrq<=?");
    *params << period::startValue(start) << period::endValue(end);
    w += keyCondition(key, {"g_sn", "g_name", "g_jm", "ck_name"}, table, params);
    w += QStringLiteral(" and ") + kindsIn({QStringLiteral("xs"), QStringLiteral("xt")}, params, table);
    return w;
}

} // namespace

QString Config::partyLabel() const
{
    return customerSide ? QStringLiteral("客户/部门：") : QStringLiteral("供货商/部门：");
}

// Party kinds first, then department kinds.
QStringList Config::allKinds() const { return partyKinds + deptKinds; }

QStringList Config::prefixes() const
{
    // The kind codes upper-cased: "xs" gives "XS".
    QStringList out;
    for (const QString &k : allKinds())
        out << k.toUpper();
    return out;
}

const QList<Config> &configs()
{
    // Built on the first call and kept from then on, so the references returned by configs() and
    // config() stay valid.
    static const QList<Config> all = build();
    return all;
}

const Config &config(const QString &className)
{
    // A linear search by class name; an unknown name throws std::out_of_range with the name in its
    // message.
    for (const Config &c : configs())
        if (c.className == className)
            return c;
    throw std::out_of_range("no statistics window " + className.toStdString());
}

bool allowed(Needs needs)
{
    // Reads showCostPrice and showSalePrice at each call; a column that needs nothing is always
    // allowed.
    switch (needs) {
    case Needs::CostPrice:
        return showCostPrice;
    case Needs::SalePrice:
        return showSalePrice;
    case Needs::BothPrices:
        return showCostPrice && showSalePrice;
    default:
        return true;
    }
}

QString partyListSql(bool customerSide, bool withDepartments)
{
    // kh selects the customer table and columns, ghs the supplier's; parties whose _forbid is not
    // 0 are left out.
    const QString p = customerSide ? QStringLiteral("kh") : QStringLiteral("ghs");
    const QString table = customerSide ? QStringLiteral("jxc_khxx") : QStringLiteral("jxc_ghsxx");
    if (!withDepartments)
        return QStringLiteral("select %1_sn,%1_name,%1_tele,%1_address,%1_lxr,%1_jm from %2 where %1_forbid=0 "
                              "order by %1_sn")
            .arg(p, table);
    // Departments join as rows whose code is 'd' followed by de_sn, with de_name as the name and
    // the other columns blank. union, not union all, collapses duplicate rows, and all rows sort
    // by code.
    return QStringLiteral("select %1_sn,%1_name,%1_tele,%1_address,%1_lxr,%1_jm from %2 where %1_forbid=0 "
                          "union select %3 as %1_sn,de_name as %1_name,'' as %1_tele,'' as %1_address,"
                          "'' as %1_lxr,'' as %1_jm from jxc_dept order by %1_sn")
        .arg(p, table, dialect::concat({QStringLiteral("'d'"), QStringLiteral("de_sn")}));
}

Sql querySql(const Config &c, const QDate &start, const QDate &end, const QString &key, const QString &partyCode)
{
    Sql s;
    // Rows with an empty document number are left out; c.selectList decides the columns.
    s.text = QStringLiteral("select ") + c.selectList
             + QStringLiteral(" from jxc_goodslist where gl_djh<>'' and gl_kdrq>=? and gl_kdrq<=?");
    s.params << period::startValue(start) << period::endValue(end);
    s.text += keyCondition(key, {"g_sn", "g_name", "g_jm"}, QString(), &s.params);
    s.text += partyCondition(c, partyCode, &s.params);
    // Newest ledger rows first.
    s.text += QStringLiteral(" order by id desc");
    return s;
}

namespace {

// A margin figure of a row; the discount goods' rows (older ones carry no cost and no
// profit) count at cost 0, their amount all profit, so 毛利 = 销售额 - 成本 holds on every
// row and footer.
QString discountAtNoCost(const QString &alias, const QString &column, const QString &discountValue)
{
    // alias is "a." or "" and prefixes both g_sn and the column; a discount row with gl_zje 20
    // gives cost 0 and profit 20.
    return QStringLiteral("(CASE WHEN %1g_sn='00000000' THEN %2 ELSE %1%3 END)").arg(alias, discountValue, column);
}

} // namespace

Sql marginDetailSql(const QDate &start, const QDate &end, const QString &key, const QString &customerSn,
                    const QString &classSn)
{
    Sql s;
    const QString a = QStringLiteral("a.");
    // gl_cbj appears as gl_cbdj, the list's cost price column, and the joins with jxc_goods and
    // jxc_goodsclass drop rows whose goods or class is missing.
    s.text = QStringLiteral("select a.*,a.gl_cbj as gl_cbdj,") +
             discountAtNoCost(a, QStringLiteral("gl_zcb"), QStringLiteral("0")) + QStringLiteral(" as glcbj,") +
             discountAtNoCost(a, QStringLiteral("gl_lr"), QStringLiteral("a.gl_zje")) +
             QStringLiteral(" as xslr,c.gc_name "
                            "from jxc_goodslist a,jxc_goods b,jxc_goodsclass c "
                            "where a.g_sn=b.g_sn and b.gc_sn=c.gc_sn and a.gl_djh<>'' and ")
             + marginRows(start, end, key, QStringLiteral("a."), &s.params);
    // The class and customer filters come after marginRows, so their parameters follow its own.
    if (!classSn.isEmpty()) {
        s.text += QStringLiteral(" and c.gc_sn=?");
        s.params << classSn;
    }
    if (!customerSn.isEmpty()) {
        s.text += QStringLiteral(" and a.ghs_sn=?");
        s.params << customerSn;
    }
    // "+a.id": ordered by the id alone, SQLite would walk the whole ledger backwards to
    // spare the sort instead of seeking the period's rows by date; the plus keeps the
    // order and leaves the date index to the period.
    s.text += QStringLiteral(" order by +a.id desc");
    return s;
}

Sql marginSummarySql(const QDate &start, const QDate &end, const QString &key, const QString &customerSn,
                     const QString &classSn)
{
    Sql s;
    // Grouped per goods and customer; the join with jxc_khxx keeps only the groups whose ghs_sn is
    // a customer number there.
    s.text = QStringLiteral("select a.g_name,b.gc_name,a.dw_name,a.gg_name,a.color_name,c.kh_name,c.kh_address,d.* "
                            "from jxc_goods a,jxc_goodsclass b,jxc_khxx c,"
                            "(select g_sn,ghs_sn,sum(") +
             discountAtNoCost(QString(), QStringLiteral("gl_zcb"), QStringLiteral("0")) +
             QStringLiteral(") as glzcb,sum(gl_sl) as zsl,sum(gl_zje) as zje,sum(") +
             discountAtNoCost(QString(), QStringLiteral("gl_lr"), QStringLiteral("gl_zje")) +
             QStringLiteral(") as zlr from jxc_goodslist where ")
             + marginRows(start, end, key, QString(), &s.params);
    // The customer filter goes inside the grouped subquery, before its group by, so its parameter
    // precedes the class parameter.
    if (!customerSn.isEmpty()) {
        s.text += QStringLiteral(" and ghs_sn=?");
        s.params << customerSn;
    }
    // The discount goods (kept out of the goods lists) stays in: its rows are part of
    // the sales and the profit.
    s.text += QStringLiteral(" group by g_sn,ghs_sn) d "
                             "where a.gc_sn=b.gc_sn and a.g_sn=d.g_sn and c.kh_sn=d.ghs_sn "
                             "and (a.g_jy=0 or a.g_sn='00000000')");
    // The class filter applies to the outer join with jxc_goodsclass.
    if (!classSn.isEmpty()) {
        s.text += QStringLiteral(" and b.gc_sn=?");
        s.params << classSn;
    }
    // Goods in descending number order, then by customer.
    s.text += QStringLiteral(" order by a.g_sn desc,d.ghs_sn");
    return s;
}

Sql shipmentSummarySql(const Config &c, const QDate &start, const QDate &end, const QString &partyCode)
{
    Sql s;
    // Sums quantity and stored total cost (gl_zcb) per goods and party name over the period; no
    // key narrows it.
    s.text = QStringLiteral("select a.g_name,a.dw_name,a.gg_name,a.color_name,b.* from jxc_goods a,"
                            "(select g_sn,ghs_name,sum(gl_sl) as zsl,sum(gl_zcb) as zje from jxc_goodslist "
                            "where gl_kdrq>=? and gl_kdrq<=?");
    s.params << period::startValue(start) << period::endValue(end);
    // The same party rule as the detail list, so both an empty code and a department code work
    // here.
    s.text += partyCondition(c, partyCode, &s.params);
    // Ledger rows whose goods is missing from jxc_goods drop out of the join.
    s.text += QStringLiteral(" group by g_sn,ghs_name) b where a.g_sn=b.g_sn order by a.g_sn,b.ghs_name");
    return s;
}

RowFilter kindFilter(const Config &c, int entry)
{
    RowFilter f;
    // An entry outside the menu, such as -1, gives an empty RowFilter.
    if (entry < 0 || entry >= c.filterMenu.size())
        return f;
    const QString kind = c.filterMenu.at(entry).kind;
    // With filterContains the kind is matched by containment, and an empty kind gives %%, which
    // matches every flag. Otherwise "" also matches every flag, and any other kind must equal
    // gl_flag.
    if (c.filterContains)
        f.addLike(QStringLiteral("gl_flag"), QLatin1Char('%') + kind + QLatin1Char('%'));
    else if (kind.isEmpty())
        f.addLike(QStringLiteral("gl_flag"), QStringLiteral("%%"));
    else
        f.addEquals(QStringLiteral("gl_flag"), kind);
    return f;
}

} // namespace ledgerstats
