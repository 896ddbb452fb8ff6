#pragma once
// A write that names a goods, a party or a department (a document line, a kit component,
// a quote, a queued label, a document's party or department, a registration) re-checks, in its own transaction,
// that the record is still there. Another workstation may have deleted it after this
// screen read it: the line would then hang on a number that the next goods or partner
// given it inherits. The check takes the lock the delete takes (postinglocks.h: the row
// itself, SELECT ... FOR UPDATE on PostgreSQL; BEGIN IMMEDIATE on SQLite), so whichever
// comes second sees what the first committed: a delete that ran first leaves nothing to
// find, and a delete that comes second finds the new row and refuses.
// It takes the row locks only, never the stocktaking barrier: a pending save, a quote or a
// queued label posts nothing and must not wait while a stocktaking is audited on another
// workstation. A posting that checks took the barrier before, as postinglocks.h orders.
// The goods of one write are checked in one call: they are locked together, by number.
//
// Each check runs inside the caller's transaction and returns the refusal to show, or ""
// when everything named still exists. A writer deep inside a transaction whose functions
// return nothing of their own passes the refusal on with require(), which throws Gone;
// the window that started the write catches it, shows its text, and the transaction has
// rolled back.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <stdexcept>

namespace recordguard {

// "该商品已被删除！"
QString goodsGoneText();
// "该客户已被删除！" (partyKind "kh") or "该供货商已被删除！" ("ghs").
QString partyGoneText(const QString &partyKind);

// The goods, locked; goodsGoneText() when one of them is gone. Empty numbers are skipped.
QString checkGoods(const QStringList &goods);
// The goods the select's first column names (e.g. the lines a write has just added).
QString checkGoodsOf(const QString &select, const QVariantList &params);
// The party of that kind ("kh", "ghs"), locked; partyGoneText() when it is gone.
QString checkParty(const QString &partyKind, const QString &party);
// "该部门已被删除！"
QString departmentGoneText();
// The department a production or department document names, under the department
// table's lock (the one its delete takes while it looks for documents of it);
// departmentGoneText() when it is gone. An empty code is no department and passes.
QString checkDepartment(const QString &department);

// The lines a write adds to a document's line table: made before the write (it notes the
// highest id), checked after it (the goods of the number's lines above that id).
class AddedLines
{
public:
    explicit AddedLines(const QString &lineTable);
    QString checkGoods(const QString &number) const;

private:
    QString m_table;
    qint64 m_before = 0;
};

// The refusal carried out of a transaction to the window that started the write.
class Gone : public std::runtime_error
{
public:
    explicit Gone(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};
// Throws Gone when refusal is not empty.
void require(const QString &refusal);

// A window opened earlier saves only onto the row it opened, as it was opened. Another
// workstation may have deleted the row, or re-keyed it (a goods renumbered), since the
// window read it; a save by key alone would then write onto nothing, or onto the next
// row given that key. These checks find the row by its id, under the lock its delete
// takes, and compare the key the window loaded.
// "该记录已被其他工作站修改，请重新打开后再保存！"
QString changedText();
// The goods row `id` loaded as number `sn`: the goods and the others this save touches
// (a kit's components) locked in one call, in number order; goodsGoneText() when the row
// is gone, changedText() when it now has another number.
QString checkOpenedGoods(qint64 id, const QString &sn, const QStringList &alsoLocked = {});
// The goods of that number, loaded by a dialog that knows no id (units, barcodes, prices
// of the goods being modified): locked; goodsGoneText() when no goods has that number.
QString checkOpenedGoodsSn(const QString &sn);
// The partner row `id` of that kind ("kh", "ghs") loaded with code `sn`, under its party
// lock; partyGoneText() when it is gone, changedText() when the id bears another code.
QString checkOpenedParty(const QString &partyKind, qint64 id, const QString &sn);
// A row of a small code list (departments, colours, units, shelves, zones) by id, under
// its table's lock (the one its delete takes); goneText when it is gone, changedText()
// when keyColumn no longer holds key (an empty key is not compared).
QString checkOpenedRow(const QString &table, qint64 id, const QString &keyColumn, const QString &key,
                       const QString &goneText);

// A row a window opened by id that hangs on records locked before it (a quote on its
// customer and goods, a kit's component line or a goods' unit or extra barcode on its
// goods): the row itself taken (SELECT ... FOR UPDATE on PostgreSQL, the lock its delete
// and every update of it take; BEGIN IMMEDIATE on SQLite); changedText() when it is gone or
// one of the loaded columns no longer holds the value the window loaded. Call it after the
// locks of what the row hangs on: a posting that writes such a row took those first.
struct Loaded {
    QString column;
    QString value;
};
QString checkOpenedLine(const QString &table, qint64 id, const QList<Loaded> &loaded);

// Locks the goods whose numbers the select's first column gives (it orders them by
// number: "order by g_sn"), for a write that changes many goods in one statement (batch
// price levels). Such an update would otherwise lock its rows in the table's order and
// could deadlock with a posting that locks them by number. Taken in slices of one number
// order, so a catalogue of any size binds no more values per statement than a server takes.
void lockGoodsInOrder(const QString &select, const QVariantList &params = {});

// The operator a document header is saved under (the name its a_name gets): its row held
// shared while the save's transaction lasts (PostgreSQL FOR KEY SHARE; saves of one
// operator do not wait for each other), so the operator's delete, which takes the row
// alone (lockOperatorAlone), waits for the save and then sees the document, or the save
// waits for the delete. Nothing is refused: an operator with no row holds nothing.
void holdOperator(const QString &name);
// The operator row of that code taken alone, for its delete; its name as it stands then
// (empty when the row is gone).
QString lockOperatorAlone(const QString &code);

} // namespace recordguard
