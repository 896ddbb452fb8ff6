/*
 * Builds the nine document-window kinds from one literal table and serves them by prefix. build()
 * copies each Row of kRows field by field into a DocWindowKind. It also attaches the schema kind
 * found for the prefix, picks the shared or the row's own question texts, and adds the list-page
 * texts from listPages. docWindowKind builds that list once, on its first call, and every later
 * call searches the same list, so the references it returns stay valid for the rest of the run.
 * pricesShown and auditSaveQuestion derive their values from a kind's fields each time they are
 * called.
 */
#include "docframe/dockinds.h"

#include "core/session/session.h"

#include "core/database/dberror.h"
#include "core/posting/unaudit.h"

#include <QList>

namespace docframe {

namespace {

// Save question for every row whose pendingQuestion is nullptr; only the purchase receipt row (CJ)
// carries its own text.
const QString kPendingQuestion = QStringLiteral(
    "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，可以在“待审核\r\n\r\n单据”面板中，进行修改及审核操作！");
// Line-deletion questions: build() picks the product text for rows whose products flag is set (SC,
// ST, LY, LT) and the goods text for the other five.
const QString kGoodsQuestion = QStringLiteral("您确定要删除当前选中的商品吗！");
const QString kProductQuestion = QStringLiteral("您确定要删除当前选中的产品吗！");

// One kind as plain literals, in the same order as the initializers of kRows. Inserting a field
// here needs a value at the same position in every row, or the aggregate initialization shifts
// every later value onto the wrong field. build() turns each C string into a QString through u(),
// which reads it as UTF-8.
struct Row {
    const char *prefix, *className, *caption, *entryPage, *pendingPage, *queryPage;
    Right entryRight, auditRight;
    Party party;
    const char *partyMissing;
    bool numberByDate, dateFollowsPrevious, queryFromPreviousMonth, printOnSave, usesSkipFlag;
    PriceRight priceRight;
    bool stockTestAtAudit, settlement, negativeHeaderAmounts, partyLockedWhileLines, auditNoteKeepsSigns,
        importsNameMismatch;
    // Cancel-audit routine of the kind, copied unchanged into DocWindowKind::cancel.
    bool (*cancel)(const QString &);
    const char *saveLog;
    bool products;   // lines are products ("产品") rather than goods
    const char *pendingQuestion;   // nullptr: the shared text
    // File names of the document template, the pending list's template and the three query views'
    // templates (djb, hzb, mxb), in that order.
    const char *docTemplate, *pendingTemplate, *djb, *hzb, *mxb;
};

// clang-format off
const Row kRows[] = {
    {"CJ", "TF_Cgjh", "采购入库", "采购入库", "待审核采购单", "采购入库查询", {"cggl", 1}, {"cggl", 2},
     Party::Supplier, "请选择供货商！", true, true, false, true, true, PriceRight::Cost,
     false, true, false, false, false, false, unauditCgjh, "增加未审核进货单", false,
     "单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的采购单，可以在“待审核采\r\n\r\n购单”面板中，进行修改及审核操作！",
     "cgjh.fr3", "cgjhdsh.fr3", "cgjhdjb.fr3", "cgjhhzb.fr3", "cgjhmxb.fr3"},
    {"CT", "TF_Cgth", "采购退货", "采购退货", "退货审核", "退货查询", {"cggl", 3}, {"cggl", 4},
     Party::Supplier, "请选择供货商！", false, false, true, false, true, PriceRight::Cost,
     true, false, true, true, true, false, unauditCgth, "增加未审核退货单", false, nullptr,
     "cgth.fr3", "cgthdsh.fr3", "cgthdjb.fr3", "cgthhzb.fr3", "cgthmxb.fr3"},
    {"XS", "TF_Spxs", "商品销售", "商品销售", "待审核销售单", "商品销售查询", {"xsgl", 1}, {"xsgl", 2},
     Party::Customer, "请选择客户！", true, true, false, true, true, PriceRight::Sale,
     true, true, false, false, false, true, unauditSpxs, "增加未审核销售单", false, nullptr,
     "spxsReport", "spxsdsh.fr3", "spxsdjb.fr3", "spxshzb.fr3", "spxsmxb.fr3"},
    {"XT", "TF_Xsth", "顾客退货", "销售退货", "待审核退货单", "退货查询", {"xsgl", 3}, {"xsgl", 4},
     Party::Customer, "请选择客户！", false, false, true, false, true, PriceRight::Sale,
     false, false, true, true, true, false, unauditXsth, "增加未审核顾客退货单", false, nullptr,
     "xsthReport", "xsthdsh.fr3", "xsthdjb.fr3", "xsthhzb.fr3", "xsthmxb.fr3"},
    {"SC", "TF_Scrk", "生产入库", "生产入库单", "待审核入库单", "生产入库查询", {"cggl", 5}, {"cggl", 6},
     Party::Department, "请选择生产部门！", false, false, false, false, true, PriceRight::Cost,
     false, false, false, false, false, false, unauditScrk, "增加未审核生产入库单", true, nullptr,
     "scrkd.fr3", "scrkdsh.fr3", "scrkdjb.fr3", "scrkhzb.fr3", "scrkmxb.fr3"},
    {"ST", "TF_Sctk", "次品返工", "次品返工", "待审核单据", "次品返工查询", {"cggl", 7}, {"cggl", 8},
     Party::Department, "请选择生产部门！", false, false, false, false, true, PriceRight::Cost,
     false, false, false, false, false, false, unauditSctk, "增加次品返工商品", true, nullptr,
     "sctkd.fr3", "sctkdsh.fr3", "sctkdjb.fr3", "sctkhzb.fr3", "sctkmxb.fr3"},
    {"LY", "TF_Bmly", "部门领用", "部门领用单", "待审核领用单", "部门领用查询", {"xsgl", 5}, {"xsgl", 6},
     Party::Department, "请选择领用部门！", false, false, false, false, true, PriceRight::None,
     false, false, false, false, false, false, unauditBmly, "增加未审核部门领用单", true, nullptr,
     "bmlyd.fr3", "bmlydsh.fr3", "bmlydjb.fr3", "bmlyhzb.fr3", "bmlymxb.fr3"},
    {"LT", "TF_Bmth", "部门退回", "部门退回单", "待审核退回单", "部门退回查询", {"xsgl", 7}, {"xsgl", 8},
     Party::Department, "请选择领用部门！", false, false, false, false, true, PriceRight::None,
     false, false, false, false, false, false, unauditBmth, "增加未审核部门退回单", true, nullptr,
     "bmthd.fr3", "bmthdsh.fr3", "bmthdjb.fr3", "bmthhzb.fr3", "bmthmxb.fr3"},
    {"PD", "TF_Kcpd", "库存盘点", "库存盘点单", "待审核盘点单", "库存盘点查询", {"kcgl", 1}, {"kcgl", 2},
     Party::None, "", false, false, false, false, false, PriceRight::None,
     false, false, false, false, false, false, unauditKcpd, "增加库存盘点单", false, nullptr,
     "kcpdd.fr3", "kcpddsh.fr3", "kcpddjb.fr3", "", "kcpdmxb.fr3"},
};
// clang-format on

QString u(const char *s) { return QString::fromUtf8(s); }

// Turns field and caption literal pairs into ListColumn values in the order given, so the order of
// the initializer list is the order of the grid's columns.
QList<ListColumn> columns(std::initializer_list<std::pair<const char *, const char *>> list)
{
    QList<ListColumn> out;
    for (const auto &[field, caption] : list)
        out << ListColumn{u(field), u(caption)};
    return out;
}

// The pending and query pages of the trading kinds: each window's own captions, columns
// and orders. The purchase receipt's are the frame's defaults, which the department
// kinds and the stocktaking keep (their lists are their own).
ListPageTexts listPages(const QString &prefix)
{
    // Defaults first; the CT, XS and XT branches then overwrite only what differs. CJ and every
    // non-trading prefix leave with these defaults unchanged.
    ListPageTexts p;
    p.pendingPartyLabel = QStringLiteral("供货商名称：");
    p.pendingPartyColumn = QStringLiteral("供货商");
    p.periodLabel = QStringLiteral("查询时间：");
    p.queryPartyLabel = QStringLiteral("供货商名称：");
    p.djbDetailCaption = QStringLiteral("单据的详细信息：");
    p.hzbDetailCaption = QStringLiteral("单据详细信息：");
    p.djbDetailSeparator = QStringLiteral(" ");
    p.djbOrder = QStringLiteral("a.j_jhrq desc,a.gl_djh desc");
    p.hzbOrder = QStringLiteral("a.g_sn");
    p.mxbOrder = QStringLiteral("a.id");
    // The default document-list columns. Each trading branch replaces the whole list, so a column
    // added here does not reach CT, XS or XT.
    p.djbColumns = columns({{"ghs_name", "供货商名称"}, {"rq", "日期"}, {"djh", "单据号"}, {"yfje", "应付金额"},
                            {"sfje", "实付金额"}, {"wfje", "欠款金额"}, {"yhje", "优惠金额"}, {"a_name", "操作员"},
                            {"dnote", "备注"}, {"j_checker", "审核人"}, {"j_chkrq", "审核日期"}});
    if (prefix == QLatin1String("CT")) {
        p.pendingPartyLabel = QStringLiteral("供货商信息：");
        p.pendingPartyColumn = QStringLiteral("供货商名称");
        p.pendingUnitFirst = true;
        p.periodLabel = QStringLiteral("开单日期：");
        p.queryPartyLabel = QStringLiteral("供货商/单据号：");
        p.hzbDetailCaption = QStringLiteral("商品退货明细：");
        p.djbDetailSeparator = QStringLiteral("  ");
        p.djbColumns = columns({{"djh", "单据号"}, {"rq", "开单日期"}, {"ghs_name", "供货商名称"}, {"yfje", "应付金额"},
                                {"sfje", "实付金额"}, {"wfje", "欠款金额"}, {"a_name", "操作员"}, {"dnote", "备注"},
                                {"th_checker", "审核人"}, {"th_chkrq", "审核日期"}});
        // Only this branch sets the footer count captions; every other kind keeps both empty.
        p.djbCountCaption = QStringLiteral("单据合计：");
        p.hzbCountCaption = QStringLiteral("品种合计：");
        p.hzbMakerShown = true;
        // CT lists its documents newest first by row id, not by date and number as the default
        // does.
        p.djbOrder = QStringLiteral("a.id desc");
        p.hzbOrder = QStringLiteral("a.id");
    } else if (prefix == QLatin1String("XS")) {
        p.pendingPartyLabel = QStringLiteral("客户名称：");
        p.pendingPartyColumn = QStringLiteral("客户名称");
        p.queryPartyLabel = QStringLiteral("客户名称：");
        p.djbColumns = columns({{"kh_name", "客户名称"}, {"rq", "日期"}, {"djh", "单据号"}, {"fktype", "付款类型"},
                                {"yfje", "应收金额"}, {"sfje", "实收金额"}, {"yhje", "优惠金额"}, {"wfje", "欠款金额"},
                                {"a_name", "操作员"}, {"dnote", "备注"}, {"ls_checker", "审核人"},
                                {"ls_chkrq", "审核日期"}});
        p.hzbMakerShown = true;
        // XS orders its documents by sale date and then number, both descending.
        p.djbOrder = QStringLiteral("a.ls_xsrq desc,a.gl_djh desc");
        p.hzbOrder = QStringLiteral("a.id");
        // A sale dated back and entered later stands before the later-dated ones.
        p.mxbOrder = QStringLiteral("a.gl_kdrq,a.id");
    } else if (prefix == QLatin1String("XT")) {
        p.pendingPartyLabel = QStringLiteral("客户/单据号：");
        p.pendingPartyColumn = QStringLiteral("客户名称");
        p.queryPartyLabel = QStringLiteral("客户/单据号：");
        p.djbDetailSeparator = QStringLiteral("  ");
        p.djbColumns = columns({{"djh", "单据号"}, {"rq", "开单日期"}, {"kh_name", "客户名称"}, {"yfje", "应付金额"},
                                {"sfje", "实付金额"}, {"wfje", "欠款金额"}, {"dnote", "备注"}, {"th_checker", "审核人"},
                                {"th_chkrq", "审核日期"}});
        p.hzbMakerShown = true;
        p.djbOrder = QStringLiteral("a.id desc");
        p.hzbOrder = QStringLiteral("a.id");
        p.mxbOrder = QStringLiteral("id");
    }
    return p;
}

// Rows are read in kRows order, so the built list keeps that order. docWindowKind returns the
// first match, so a repeated prefix would hide the later row.
QList<DocWindowKind> build()
{
    QList<DocWindowKind> kinds;
    for (const Row &r : kRows) {
        DocWindowKind k;
        // k.doc keeps the address of the schema kind found for the prefix; the window reads its
        // tables and columns through it.
        k.doc = &stockDocKindOrThrow(u(r.prefix));
        k.prefix = u(r.prefix);
        k.className = u(r.className);
        k.caption = u(r.caption);
        k.entryPage = u(r.entryPage);
        k.pendingPage = u(r.pendingPage);
        k.queryPage = u(r.queryPage);
        k.entryRight = r.entryRight;
        k.auditRight = r.auditRight;
        k.party = r.party;
        k.partyMissing = u(r.partyMissing);
        k.numberByDate = r.numberByDate;
        k.dateFollowsPrevious = r.dateFollowsPrevious;
        k.queryFromPreviousMonth = r.queryFromPreviousMonth;
        k.printOnSave = r.printOnSave;
        k.usesSkipFlag = r.usesSkipFlag;
        k.priceRight = r.priceRight;
        k.stockTestAtAudit = r.stockTestAtAudit;
        k.settlement = r.settlement;
        k.negativeHeaderAmounts = r.negativeHeaderAmounts;
        k.partyLockedWhileLines = r.partyLockedWhileLines;
        k.auditNoteKeepsSigns = r.auditNoteKeepsSigns;
        k.importsNameMismatch = r.importsNameMismatch;
        k.cancel = r.cancel;
        k.saveLog = u(r.saveLog);
        // Chooses between the two shared texts by the products flag alone.
        k.deleteLineQuestion = r.products ? kProductQuestion : kGoodsQuestion;
        // Only CJ's row has a non-null text here; every other kind shares kPendingQuestion.
        k.pendingSaveQuestion = r.pendingQuestion ? u(r.pendingQuestion) : kPendingQuestion;
        k.docTemplate = u(r.docTemplate);
        k.pendingTemplate = u(r.pendingTemplate);
        k.djbTemplate = u(r.djb);
        k.hzbTemplate = u(r.hzb);
        k.mxbTemplate = u(r.mxb);
        // listPages is keyed on the prefix alone, so a new trading kind gets the CJ defaults until
        // a branch is added there.
        k.pages = listPages(k.prefix);
        kinds << k;
    }
    return kinds;
}

} // namespace

// The question names the kind's query page, for example 采购入库查询 for CJ, as the place where the
// audit can be cancelled.
QString DocWindowKind::auditSaveQuestion() const
{
    return QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“") + queryPage +
           QStringLiteral("”中取消审核！");
}

const DocWindowKind &docWindowKind(const QString &prefix)
{
    // Function-local static: build() runs on the first call only, and the language makes that
    // initialisation happen once even when first calls run at the same time. The returned
    // references point into this list. The lookup is a linear scan over the nine rows that
    // compares prefixes exactly.
    static const QList<DocWindowKind> kinds = build();
    for (const DocWindowKind &k : kinds)
        if (k.prefix == prefix)
            return k;
    // A prefix not found in kRows ends in a DbError whose text carries that prefix.
    throw DbError(QStringLiteral("未知的单据类型：") + prefix);
}

// Cost kinds (CJ, CT, SC, ST) follow showCostPrice and sale kinds (XS, XT) follow showSalePrice.
// Kinds with PriceRight::None (LY, LT, PD) always show their prices.
bool pricesShown(const DocWindowKind &k)
{
    if (k.priceRight == PriceRight::Cost)
        return showCostPrice;
    if (k.priceRight == PriceRight::Sale)
        return showSalePrice;
    return true;
}

} // namespace docframe
