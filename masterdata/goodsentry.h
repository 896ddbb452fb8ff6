#pragma once
// Creating a goods record, as plain functions: the save of the goods entry window
// (TF_Spxxgl_Add), the opening-stock ledger row, and the operator's editing copies.
//
// A goods being entered has no number yet. Its side rows wait in the database under the
// placeholder number "-1" and the operator's name: component lines in jxc_plxx,
// auxiliary units in jxc_goodsdwtmp, extra barcodes in jxc_goodstmp. clearEditingCopies()
// empties them when an entry starts; addGoods() moves what is left of them to the new
// number. A copy row whose g_sn is empty text has been dropped and is never moved.
//
// Typical use (a window, an importer, a quick add):
//
//   goodsentry::NewGoods g;
//   g.sn = "1000001"; g.name = "螺丝"; g.classCid = 2; g.classSn = "1000"; g.className = "默认类别";
//   g.kc = 10; g.pjjj = 2.5;
//   const QString refusal = goodsentry::addGoods(g, curAdmin, amountDecimals);
//   if (!refusal.isEmpty()) msg::showInfo(refusal, this);
//
// Every database error throws DbError (core/database/dberror.h); the save then leaves nothing.

#include <QString>
#include <memory>

class RowSet;

namespace goodsentry {

// The goods number under which the side rows of a goods being entered wait.
extern const QString placeholderSn;   // "-1"
// The date of the opening-stock row written when a goods is created.
extern const QString openingStockDate;   // "2010-01-01"

// What the operator entered. Texts are taken as typed: addGoods trims the number, name,
// size, barcode, origin and note; unit, colour and shelf are stored as given.
struct NewGoods {
    QString className;      // shown name of the picked class (only checked for being empty)
    int classCid = 0;       // gc_cid of the picked class
    QString classSn;        // gc_sn of the picked class
    QString sn;             // g_sn
    QString name;           // g_name
    QString ggName;         // gg_name, size / model
    QString dwName;         // dw_name, base unit
    QString sptm;           // g_sptm, main barcode
    QString colorName;      // color_name
    QString hjName;         // hj_name, shelf
    QString sccs;           // g_sccs, origin
    QString bz;             // g_bz, note
    double jj = 0;          // preset purchase price: g_jj, g_scjj, g_cbj
    double sj = 0;          // preset sale price
    double sj1 = 0, sj2 = 0, sj3 = 0, sj4 = 0, sj5 = 0;   // price levels
    double zdkc = 0;        // stock floor (whole units)
    double kc = 0;          // opening stock
    double pjjj = 0;        // average cost of the opening stock
    double cbze = 0;        // cost total of the opening stock (g_hyj)
    bool isZp = false;      // may be given away (g_iszp)
    bool tssp = false;      // a kit made of the component lines entered (g_tssp)
    QString ghsSn;          // supplier; a null text takes the default one (getDefaultGhsSn)
};

// The save checks in their order; the first refusal's text, or empty text when the goods
// may be saved: "类别名称必须填写！", "商品编号必须填写！", "商品名称必须填写！",
// "商品单位错误，请重新填写！", "商品颜色错误，请重新填写！", a text longer than its column
// (the field's caption + "不能超过N个字符！"), "商品编号已经存在，请重新输入！", the class
// deleted meanwhile (goodsclasses::classGoneText())
// (the quick add checks no unit or colour: unitAndColour false). The caller's transaction
// holds goodsclasses::lockClassTables(), so the number and the class stay as checked.
QString checkNewGoods(const NewGoods &g, bool unitAndColour = true);

// A goods marked as made of components (tssp) with no component line listed under kitSn
// (the operator's lines when operatorName is given): "该商品由其他配料组成，请添加配料信息！";
// a listed component deleted meanwhile on another workstation: "该商品已被删除！" (checked
// under the goods' lock, in the caller's transaction); otherwise empty text. Such a kit
// would go out of a sale as nothing at all, or name a goods number handed out again.
QString checkKitComponents(const NewGoods &g, const QString &kitSn, const QString &operatorName = QString());

// The supplier the goods will name (ghsSn, or the default one when it is null) locked
// under its row's lock and re-checked in the caller's transaction: "该供货商已被删除！" when
// it is gone, else "". ghsSn is set to the code found ("" for none).
QString lockSupplier(NewGoods &g);

// The values the goods row gets: with a purchase price of 0 and an average cost, the
// purchase price takes the average cost; the average cost is stored rounded half away
// from zero to amountDecimals places (when it is 0, the purchase price stands in for it).
double storedPurchasePrice(const NewGoods &g);
double storedAverageCost(const NewGoods &g, int amountDecimals);

// Saves a new goods for the operator, in one transaction: the checks, lockSupplier, insertGoodsRow,
// moveEditingCopies and writeOpeningStock. Returns the refusal of checkNewGoods or
// checkKitComponents (nothing written) or empty text.
QString addGoods(const NewGoods &g, const QString &operatorName, int amountDecimals);

// The pieces of addGoods, for callers with checks of their own (imports, quick add); the
// caller holds the transaction.
// The jxc_goods row alone, no checks: number, name, size, barcode, origin and note
// trimmed, g_jm the pinyin initials of the name (32 characters), prices as
// storedPurchasePrice / storedAverageCost, the flag and counter columns the entry leaves
// off 0, g_dzll 1.
// The quick goods add (Row::Quick) stores the purchase price as typed (no average cost
// standing in for 0) and no barcode or price levels (NULL). Its names have at most 32
// characters, so their initials fit g_jm whole.
enum class Row { Entry, Quick };
void insertGoodsRow(const NewGoods &g, int amountDecimals, Row style = Row::Entry);
// Moves the operator's editing copies to the goods just written: the component lines
// under "-1" to its number when it is a kit (deleted otherwise); the extra barcodes and
// auxiliary units that repeat the main barcode, the base unit or a barcode already on a
// goods, unit or extra barcode dropped, the rest copied to jxc_goodstm / jxc_goodsdw. The
// copies themselves stay until clearEditingCopies.
void moveEditingCopies(const NewGoods &g, const QString &operatorName);
// Only the component lines: under "-1" moved to the goods' number when it is a kit,
// deleted otherwise.
void moveComponentLines(const NewGoods &g, const QString &operatorName);

// The quick goods add's save, in one transaction: its checks ("类别名称必须填写！",
// "商品编号必须填写！", "商品名称必须填写！", "商品编号已经存在，请重新输入！"; no unit
// or colour check; then checkKitComponents), the goods row (Row::Quick), the component lines and the opening-stock
// row with an empty date. Returns the refusal or empty text.
QString addQuickGoods(const NewGoods &g, const QString &operatorName, int amountDecimals);

// The opening-stock ledger row of a goods just written: kind 'qc', no document number,
// the note "期初数", quantity and price from the goods row (g_kc, g_jj, g_pjjj), the
// supplier's name ("" when the goods has no supplier or it is gone). date is "2010-01-01"
// for the goods entry and import, empty text for the quick add.
void writeOpeningStock(const QString &goodsSn, const QString &operatorName,
                       const QString &date = openingStockDate);

// The same row for many goods in one run (the import): its statement is prepared once.
// write() takes the goods row as stored, with the columns openingStockColumns() names (an
// insert's "returning" hands them over without reading the row again), and the name of
// its supplier ("" when the goods has none).
QString openingStockColumns();
class OpeningStockWriter
{
public:
    OpeningStockWriter(const QString &operatorName, const QString &date = openingStockDate);
    ~OpeningStockWriter();
    OpeningStockWriter(const OpeningStockWriter &) = delete;
    OpeningStockWriter &operator=(const OpeningStockWriter &) = delete;
    void write(const RowSet &goods, int row, const QString &ghsName);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Empties the operator's editing copies: component lines under "-1", auxiliary units and
// extra barcodes (all of the operator's rows).
void clearEditingCopies(const QString &operatorName);

// The component lines listed under a kit number for the operator, with each component's
// name, unit and size (one "?": the operator; the kit number is bound first).
QString componentListSql();
// The goods the component panel offers: every enabled goods but the discount goods, or
// only the kits among them.
QString componentGoodsSql(bool kitsOnly);
// "从现有成品复制": adds under toKit the component lines of the existing kit fromKit,
// skipping components the operator already listed there, in one transaction with both
// kits locked. A stored kit (toKitId, the row the modification window opened) deleted or
// renumbered meanwhile, or fromKit gone, refuses with nothing written; returns the refusal
// or "" (the lines added in *added).
QString copyComponents(const QString &fromKit, const QString &toKit, const QString &operatorName, qint64 toKitId = 0,
                       int *added = nullptr);

} // namespace goodsentry
