#pragma once
// What the goods catalogue does to the database, as plain functions: the list's SQL, the
// delete check and the deletion, disabling, the short code, the batch price levels and
// the price-tag rows. The window (masterdata/spxxgl.h) reads its controls and calls these.

#include <QImage>
#include <QString>
#include <QStringList>

namespace goodscatalogue {

// The discount goods: never listed, never labelled.
extern const QString discountGoodsSn;   // "00000000"

// The list of enabled goods (activation), of enabled goods (the disabled-goods box
// unticked), or of the disabled goods without the discount goods.
QString activationListSql();
QString listSql(bool disabledGoods);
// The list's SQL sorted by the database: the text cut before its fourth "order" (or the
// last one) and the new clause appended; an empty field leaves the SQL as it is.
QString sortedSql(const QString &sql, const QString &field, bool descending);

// The six columns the search field looks in, and the key of a typed text (trimmed,
// upper-cased).
const QStringList &searchColumns();
QString searchKey(const QString &typed);

// The number of a document that names the goods: purchase receipts first, then sales,
// then the stock ledger (rows with a document number; the opening-stock row has none),
// then the other documents' lines (purchase returns, customer returns, production,
// department issues and returns, stocktaking). "" when the goods is free.
QString documentUsingGoods(const QString &goodsSn);
// The refusal for a used goods: "该商品已发生过业务，单据号：" + number + " 不能删除！".
QString deleteRefusal(const QString &documentNumber);
// The kit (another goods, or "-1" for a kit still being entered) that lists the goods as a
// component, "" when none does; and the refusal naming it.
QString kitUsingGoods(const QString &goodsSn);
QString componentRefusal(const QString &kit);
// Why the goods may not be deleted (a document first, then a kit), "" when it may.
QString goodsDeleteRefusal(const QString &goodsSn);
// Deletes a free goods with everything that hangs on its number: its component list, its
// ledger rows (the opening stock), auxiliary units, extra barcodes, customer quotes,
// queued labels (one transaction) and its photo file. Checks goodsDeleteRefusal again in
// the same transaction and returns it when the goods may not go (nothing changed), else "".
QString deleteGoods(const QString &goodsSn);

// The catalogue's writes onto the goods row `id` it listed with number `sn`: each runs in
// one transaction under the goods' lock and writes only while the row still holds that
// number. Returns the refusal ("该商品已被删除！", or recordguard::changedText() for a goods
// renumbered on another workstation; nothing written) or "".
QString setGoodsDisabled(qint64 id, const QString &sn, bool disabled);
// The stored form of a typed short code (trimmed, upper-cased, textutil::safeText2) and
// its save.
QString storedShortCode(const QString &typed);
QString saveShortCode(qint64 id, const QString &sn, const QString &typed);

// Batch price level: g_sj<level> (1 to 5) := source column (0 g_sj, 1 to 5 g_sj1 to
// g_sj5) × ratio, for every goods (allGoods) or for the goods of exactly that class code
// (sub-classes keep theirs). Disabled goods change too. Returns the rows changed.
int applyPriceLevel(int level, int source, double ratio, bool allGoods, const QString &classSn = QString());

// A file read to become a goods photo. Whether it is a picture, which kind and how large
// is told by its header, whatever its name says; one larger than photoSide on a side is
// read scaled down to that (a photo is shown small and kept small).
struct Picture {
    QImage image;       // null when the file is refused
    QByteArray jpeg;    // the file's own bytes when it is a JPEG kept as it is
    QString refusal;    // why the file cannot be a photo, for the operator ("" with an image)
};
constexpr int photoSide = 2048;
// Only a regular file is read (never a pipe or a device), of at most photoFileLimit bytes
// and photoPixelLimit pixels; a file that declares more is refused before it is decoded.
constexpr qint64 photoFileLimit = qint64(256) << 20;
constexpr qint64 photoPixelLimit = 120'000'000;
Picture readPicture(const QString &file);
// The photo: a JPEG within photoSide is kept unchanged, any other picture stored as JPEG,
// in picture/<goods number>.jpg (the folder made when missing). Returns the photo's path,
// or "" with a message for the operator when the picture was refused or the photo cannot
// be written; then the photo stays as it was.
QString storePhoto(const Picture &picture, const QString &goodsSn, QString *error);
// Deletes the photo file; true when none is left. A number storePhoto refuses (one that
// would leave the picture folder) deletes nothing.
bool removePhoto(const QString &goodsSn);

// Price tags: the selected goods, or every goods as the catalogue shows them (the search
// text over four columns, else the class's own goods, the disabled goods only when the
// box is ticked). Each row carries every goods column, gc_name and company.
struct PriceTagRows {
    QString sql;
    QList<QVariant> params;
};
PriceTagRows selectedPriceTagSql(qint64 id, const QString &company);
PriceTagRows allPriceTagSql(const QString &company, const QString &searchText, const QString &classSn,
                            bool disabledShown);

// The goods photo file picture/<goods number>.jpg.
QString photoPath(const QString &goodsSn);

} // namespace goodscatalogue
