#pragma once
// Changing an existing goods record, as plain functions: the save of the goods
// modification window (TF_Spxxgl_Modi) with its opening stock and the number rename.
//
// The whole save runs in one transaction: the goods row, the component lines of a goods
// that is no longer a kit, the opening-stock row and, when the number changed, the new
// number carried over every table that names the goods. An error half-way leaves the
// goods and every table on the old number.
//
// The opening stock (g_kc and the 'qc' ledger row) and the average cost may change only
// while no document made the goods' stock: no posted document line, and no year-end
// closing's opening row standing for such lines (stockFromDocuments). That is checked again
// inside the save, with the goods record locked: a document posted by another workstation
// while the window was open keeps the stock it posted, and a typed average is then refused
// (averageIsTheLedgersText). So a typed average reaches the same goods, and the books the
// same figures, with a closing or without one. A save that rewrites the opening row re-runs
// the goods' ledger from it. A new purchase price re-runs a goods whose ledger states no
// cost (ledger::followPurchasePrice): its rows are valued at that price.

#include "masterdata/goodsentry.h"

#include <QString>

namespace goodsmodify {

struct GoodsEdit {
    goodsentry::NewGoods goods;   // the edited values (ghsSn is not used: the supplier stays)
    qint64 id = 0;                // the goods row's id
    QString oldSn;                // the number as loaded
    bool stockEditable = false;   // the opening-stock editor was enabled (stock from no document at opening)
    goodsentry::NewGoods loaded;  // the values as the window showed them: only a change is written
};

// The save checks in their order: "商品编号必须填写！", "类别名称必须填写！",
// "商品名称必须填写！", "商品单位错误，请重新填写！", "商品颜色错误，请重新填写！",
// "商品编号已存在！" (another goods has the number), a newly chosen class deleted meanwhile
// (goodsclasses::classGoneText()). Empty text when it may be saved. modifyGoods runs it
// under goodsclasses::lockClassTables() when the number or the class changes.
QString checkGoodsEdit(const GoodsEdit &e);

// A document line of this goods has been posted to the stock ledger.
bool hasPostedLine(const QString &goodsSn);
// The goods' stock came from documents: a posted line, or a year-end closing's opening row
// (marked with its cost state, ledger.h) that stands for lines the closing removed. Its
// opening stock and average cost are then the ledger's.
bool stockFromDocuments(const QString &goodsSn);
// The refusal of a typed average on such goods.
QString averageIsTheLedgersText();

// What the window shows as the goods' opening stock and its cost total: the opening row's
// quantity and stock value; without that row, the stock when nothing is posted yet (it is
// then the opening stock) else 0, valued at the average cost.
struct Opening {
    double qty = 0, cost = 0;
};
Opening openingOf(const QString &goodsSn);

// Saves the edit in one transaction; returns the refusal of checkGoodsEdit (nothing
// written) or empty text. The save goes onto the row of e.id only while it bears e.oldSn:
// a goods deleted meanwhile gives "该商品已被删除！", one renumbered on another workstation
// recordguard::changedText(), and nothing is written. A deadlock is run again (runPosting). Only the columns whose value differs from `loaded` are written,
// so a save that changes nothing writes nothing. When the number changed, the photo file
// follows it after the commit.
QString modifyGoods(const GoodsEdit &e, const QString &operatorName, int amountDecimals);

// The tables and columns that carry a goods number from one goods to another when it
// is renamed, in the order they are changed.
struct RenamedColumn {
    const char *table;
    const char *column;
};
const QList<RenamedColumn> &renamedColumns();
// Sets every column of renamedColumns() from oldSn to newSn (the caller holds the
// transaction; jxc_goods itself is not touched).
void renameGoods(const QString &oldSn, const QString &newSn);
// Moves picture/<old>.jpg to picture/<new>.jpg when there is one and the new name is free.
bool movePhoto(const QString &oldSn, const QString &newSn);

// The component lines of a stored kit, every operator's (one "?": the kit number).
QString componentListSql();

} // namespace goodsmodify
