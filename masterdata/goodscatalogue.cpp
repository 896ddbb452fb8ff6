#include "masterdata/goodscatalogue.h"

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/database/dialect.h"
#include "core/database/transaction.h"
#include "core/posting/postinglocks.h"
#include "core/posting/recordguard.h"
#include "core/text/textutil.h"
#include "masterdata/goodsentry.h"
#include "platform/data/durablefile.h"
#include "platform/data/regularfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace goodscatalogue {

const QString discountGoodsSn = QStringLiteral("00000000");

namespace {
const QString listHead = QStringLiteral("select a.*,b.gc_name from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn");
const QString order = QStringLiteral(" order by a.id");
} // namespace

QString activationListSql() { return listHead + QStringLiteral(" and a.g_jy=0 and a.g_sn<>'00000000'") + order; }

QString listSql(bool disabledGoods)
{
    return listHead + (disabledGoods ? QStringLiteral(" and a.g_jy<>0 and a.g_sn<>'00000000'") : QStringLiteral(" and a.g_jy=0")) +
           order;
}

QString sortedSql(const QString &sql, const QString &field, bool descending)
{
    if (field.isEmpty())
        return sql;
    const int pos = textutil::posOfNth(QStringLiteral("order"), sql, 4);
    const QString head = pos > 0 ? sql.left(pos - 1) : sql + QLatin1Char(' ');
    return head + QStringLiteral("order by ") + field + (descending ? QStringLiteral(" desc") : QString());
}

const QStringList &searchColumns()
{
    static const QStringList c{QStringLiteral("g_jm"),   QStringLiteral("g_name"), QStringLiteral("g_sn"),
                               QStringLiteral("gg_name"), QStringLiteral("g_sptm"), QStringLiteral("color_name")};
    return c;
}

QString searchKey(const QString &typed) { return typed.trimmed().toUpper(); }

QString documentUsingGoods(const QString &goodsSn)
{
    static const char *const lookups[] = {
        "select gl_djh from jxc_jhsp where g_sn=? order by id LIMIT 1",
        "select gl_djh from jxc_lsxssp where g_sn=? order by id LIMIT 1",
        "select gl_djh from jxc_goodslist where gl_djh<>'' and g_sn=? order by id LIMIT 1",
        // Pending documents of the other kinds name the goods too, before any ledger row.
        "select gl_djh from jxc_thsp where g_sn=? order by id LIMIT 1",
        "select gl_djh from jxc_xsthsp where g_sn=? order by id LIMIT 1",
        "select gl_djh from jxc_scrksp where g_sn=? order by id LIMIT 1",
        "select gl_djh from jxc_bmlysp where g_sn=? order by id LIMIT 1",
        "select gl_djh from jxc_kcpdsp where g_sn=? order by id LIMIT 1",
    };
    for (const char *sql : lookups) {
        const QString d = db::getSqlValue(QString::fromLatin1(sql), {goodsSn});
        if (!d.isEmpty())
            return d;
    }
    return QString();
}

QString deleteRefusal(const QString &documentNumber)
{
    return QStringLiteral("该商品已发生过业务，单据号：") + documentNumber + QStringLiteral(" 不能删除！");
}

QString kitUsingGoods(const QString &goodsSn)
{
    return db::getSqlValue(QStringLiteral("select g_sn from jxc_plxx where pl_gsn=? and g_sn<>? order by id LIMIT 1"),
                           {goodsSn, goodsSn});
}

QString componentRefusal(const QString &kit)
{
    if (kit == goodsentry::placeholderSn)
        return QStringLiteral("该商品是正在录入的组合商品的配料，不能删除！");
    return QStringLiteral("该商品是组合商品") + kit + QStringLiteral("的配料，不能删除！");
}

QString goodsDeleteRefusal(const QString &goodsSn)
{
    const QString used = documentUsingGoods(goodsSn);
    if (!used.isEmpty())
        return deleteRefusal(used);
    const QString kit = kitUsingGoods(goodsSn);
    if (!kit.isEmpty())
        return componentRefusal(kit);
    return QString();
}

QString deleteGoods(const QString &goodsSn)
{
    // Numbers are handed out again, so every row keyed by this one goes with it: its own
    // component list, the opening stock, units, barcodes, quotes and queued labels. A later
    // goods given the number starts with none of them.
    static const char *const tables[] = {"jxc_plxx", "jxc_goodslist", "jxc_goodsdw", "jxc_goodstm", "jxc_khbj",
                                         "jxc_tm",   "jxc_goods"};
    return runTransaction([&]() -> QString {
        Transaction t;
        // Checked again inside the transaction, under the lock every write naming the goods
        // takes (recordguard.h): another workstation may have used the goods since the window
        // asked, or be using it now. Its opening rows go too: not beside a year-end closing,
        // which would write them back.
        postinglocks::lockGoodsRowsAndLedger({goodsSn});
        const QString refusal = goodsDeleteRefusal(goodsSn);
        if (!refusal.isEmpty())
            return refusal;
        for (const char *table : tables)
            db::runSql(QStringLiteral("delete from ") + QString::fromLatin1(table) + QStringLiteral(" where g_sn=?"), {goodsSn});
        t.commit();
        // A later goods given the same number must not show this one's photo.
        if (!goodsSn.isEmpty())
            removePhoto(goodsSn);
        return QString();
    });
}

namespace {
// One column of the goods row the catalogue listed, set as checkOpenedGoods allows.
QString setOnOpenedGoods(qint64 id, const QString &sn, const QString &column, const QVariant &value)
{
    return runTransaction([&]() -> QString {
        Transaction t;
        if (QString refusal = recordguard::checkOpenedGoods(id, sn); !refusal.isEmpty())
            return refusal;
        db::runSql(QStringLiteral("update jxc_goods set ") + column + QStringLiteral("=? where id=?"), {value, id});
        t.commit();
        return QString();
    });
}
} // namespace

QString setGoodsDisabled(qint64 id, const QString &sn, bool disabled)
{
    return setOnOpenedGoods(id, sn, QStringLiteral("g_jy"), disabled ? 1 : 0);
}

QString storedShortCode(const QString &typed) { return textutil::safeText2(typed.trimmed().toUpper()); }

QString saveShortCode(qint64 id, const QString &sn, const QString &typed)
{
    return setOnOpenedGoods(id, sn, QStringLiteral("g_jm"), storedShortCode(typed));
}

int applyPriceLevel(int level, int source, double ratio, bool allGoods, const QString &classSn)
{
    if (level < 1 || level > 5 || source < 0 || source > 5)
        return 0;
    const QString target = QStringLiteral("g_sj") + QString::number(level);
    const QString base = source == 0 ? QStringLiteral("g_sj") : QStringLiteral("g_sj") + QString::number(source);
    const QString where = allGoods ? QString() : QStringLiteral(" where gc_sn=?");
    const db::Params whereParams = allGoods ? db::Params{} : db::Params{classSn};
    return runTransaction([&]() -> int {
        Transaction t;
        // Postings of these goods wait for the change (and it for them), the goods taken in
        // number order as every posting takes them.
        recordguard::lockGoodsInOrder(QStringLiteral("select g_sn from jxc_goods") + where + QStringLiteral(" order by g_sn"),
                                      whereParams);
        const int changed = db::runSql(QStringLiteral("update jxc_goods set ") + target + QStringLiteral("=") + base +
                                           QStringLiteral("*?") + where,
                                       db::Params{ratio} + whereParams);
        t.commit();
        return changed;
    });
}

namespace {
QString priceTagHead()
{
    return QStringLiteral("select a.*,b.gc_name,CAST(? AS VARCHAR(64)) as company from jxc_goods a,jxc_goodsclass b "
                          "where a.gc_sn=b.gc_sn");
}
} // namespace

PriceTagRows selectedPriceTagSql(qint64 id, const QString &company)
{
    return {priceTagHead() + QStringLiteral(" and a.id=?"), {company, id}};
}

PriceTagRows allPriceTagSql(const QString &company, const QString &searchText, const QString &classSn,
                            bool disabledShown)
{
    PriceTagRows r{priceTagHead() + QStringLiteral(" and a.g_sn<>'00000000'"), {company}};
    const QString t = searchText.trimmed();
    if (!t.isEmpty()) {
        const QString p = dialect::containsPattern(t);
        QStringList likes;
        for (const char *c : {"a.g_name", "a.g_sn", "a.g_jm", "a.gg_name"})
            likes << dialect::likeCi(QString::fromLatin1(c));
        r.sql += QStringLiteral(" and (") + likes.join(QStringLiteral(" or ")) + QLatin1Char(')');
        r.params << p << p << p << p;
    } else if (!classSn.isEmpty()) {
        r.sql += QStringLiteral(" and a.gc_sn=?");
        r.params << classSn;
    }
    if (!disabledShown)
        r.sql += QStringLiteral(" and a.g_jy=0");
    r.sql += order;
    return r;
}

QString photoPath(const QString &goodsSn) { return apppaths::pictureDir() + goodsSn + QStringLiteral(".jpg"); }

namespace {
// A goods number names a photo only when its file stays inside the picture folder.
bool photoNameUsable(const QString &goodsSn)
{
    return !goodsSn.isEmpty() && !goodsSn.contains(QLatin1Char('/')) && !goodsSn.contains(QLatin1Char('\\')) &&
           !goodsSn.startsWith(QLatin1Char('.'));
}

QString refused(const QString &why, const QString &file)
{
    return why + QStringLiteral("，不能作为商品照片：") + QDir::toNativeSeparators(file);
}

// The size a bitmap's header declares: Qt's reader does not tell the size of one it will
// not take (more than 16384 pixels a side), which the refusal names all the same.
QSize bitmapHeaderSize(const QByteArray &head)
{
    if (head.size() < 26 || !head.startsWith("BM"))
        return QSize();
    const char *h = head.constData();
    if (qFromLittleEndian<quint32>(h + 14) == 12)   // the old OS/2 header: 16-bit sides
        return QSize(qFromLittleEndian<quint16>(h + 18), qFromLittleEndian<quint16>(h + 20));
    const qint32 w = qFromLittleEndian<qint32>(h + 18), height = qFromLittleEndian<qint32>(h + 22);
    if (w <= 0 || height == std::numeric_limits<qint32>::min())
        return QSize();
    return QSize(w, std::abs(height));   // a negative height: rows from the top
}

// Picture kinds told by their first bytes, for a file no reader of this build takes: the
// operator learns which kind it is rather than that it is no picture. Empty for others.
QString unreadableKind(const QByteArray &head)
{
    struct Kind {
        const char *name, *format;
        bool (*matches)(const QByteArray &);
    };
    static const Kind kinds[] = {
        {"WebP", "webp", [](const QByteArray &h) { return h.startsWith("RIFF") && h.mid(8, 4) == "WEBP"; }},
        {"TIFF", "tiff", [](const QByteArray &h) { return h.startsWith("II*\0") || h.startsWith(QByteArray("MM\0*", 4)); }},
        {"HEIC", "heif", [](const QByteArray &h) {
             const QByteArray brand = h.mid(8, 4);
             return h.mid(4, 4) == "ftyp" && (brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1");
         }},
        {"AVIF", "avif", [](const QByteArray &h) { return h.mid(4, 4) == "ftyp" && h.mid(8, 4) == "avif"; }},
    };
    for (const Kind &k : kinds)
        if (k.matches(head) && !QImageReader::supportedImageFormats().contains(k.format))
            return QString::fromLatin1(k.name);
    return QString();
}

// Qt's bound on the memory of one decoded image is one setting for the whole program;
// it is raised only while a picture is read whose size its header showed within ours.
class AllocationLimit
{
public:
    explicit AllocationLimit(qint64 bytes) : m_old(QImageReader::allocationLimit())
    {
        const int needed = int(bytes >> 20) + 1;
        if (m_old > 0 && needed > m_old)
            QImageReader::setAllocationLimit(needed);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(m_old); }
    AllocationLimit(const AllocationLimit &) = delete;
    AllocationLimit &operator=(const AllocationLimit &) = delete;

private:
    const int m_old;
};
} // namespace

Picture readPicture(const QString &file)
{
    Picture p;
    regularfile::File f(file, photoFileLimit);
    switch (f.fault()) {
    case regularfile::Fault::None:
        break;
    case regularfile::Fault::NotRegular:
        p.refusal = refused(QStringLiteral("所选的不是普通文件（而是文件夹、管道或设备等）"), file);
        return p;
    case regularfile::Fault::TooLarge:
        p.refusal = refused(QStringLiteral("文件太大（%1，照片文件最大 %2）")
                                .arg(regularfile::megabytes(f.size()), regularfile::megabytes(photoFileLimit)),
                            file);
        return p;
    default:
        p.refusal = refused(QStringLiteral("无法读取所选文件"), file);
        return p;
    }
    // The content decides, whatever the name says: a text file named .jpg is no picture.
    const QByteArray head = f.device().peek(26);
    QImageReader reader(&f.device());
    reader.setAutoTransform(true);   // a phone photo stands as it was taken
    if (!reader.canRead()) {
        const QString kind = unreadableKind(head);
        p.refusal = refused(kind.isEmpty() ? QStringLiteral("所选文件不是图片")
                                           : QStringLiteral("所选图片是 %1 格式，本程序不能读取这种格式").arg(kind),
                            file);
        return p;
    }
    const QByteArray format = reader.format();
    QSize size = reader.size();
    if (!size.isValid())
        size = bitmapHeaderSize(head);
    const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : 0;
    if (pixels > photoPixelLimit) {
        p.refusal = refused(QStringLiteral("图片太大（%1×%2 像素，照片最多 %3 亿像素）")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(double(photoPixelLimit) / 1e8),
                            file);
        return p;
    }
    const bool large = size.width() > photoSide || size.height() > photoSide;
    if (large)
        reader.setScaledSize(size.scaled(photoSide, photoSide, Qt::KeepAspectRatio));
    {
        // Decoded at the depth its header declares: 16 bits a channel take 8 bytes a pixel.
        // A reader may answer anything for a header it could not parse (the JPEG reader
        // leaves it unset for a cut header), so only a known format is looked up.
        const QImage::Format decoded = reader.imageFormat();
        const bool known = decoded > QImage::Format_Invalid && decoded < QImage::NImageFormats;
        const int depth = known ? QImage::toPixelFormat(decoded).bitsPerPixel() : 32;
        const AllocationLimit limit(pixels * std::max(4, (depth + 7) / 8));
        p.image = reader.read();
    }
    if (p.image.isNull()) {
        p.refusal = refused(QStringLiteral("所选图片无法读取（文件不完整、已损坏或格式不受支持）"), file);
        return p;
    }
    // A header that did not tell the size: scaled once it is read.
    if (p.image.width() > photoSide || p.image.height() > photoSide)
        p.image = p.image.scaled(photoSide, photoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    else if (format == "jpeg" && !large)
        p.jpeg = f.readAll();
    return p;
}

QString storePhoto(const Picture &picture, const QString &goodsSn, QString *error)
{
    const QString target = photoPath(goodsSn);
    // A goods number that would leave the picture folder stores nothing.
    if (!photoNameUsable(goodsSn)) {
        *error = QStringLiteral("商品编号不能用作照片文件名：") + goodsSn;
        return QString();
    }
    if (picture.image.isNull()) {
        *error = picture.refusal;
        return QString();
    }
    QDir().mkpath(apppaths::pictureDir());
    // The photo file is always JPEG: a JPEG within the photo's size is kept unchanged,
    // any other picture (whatever its name) converted.
    QByteArray jpeg = picture.jpeg;
    bool ok = true;
    if (jpeg.isEmpty()) {
        QBuffer buffer(&jpeg);
        ok = buffer.open(QIODevice::WriteOnly) && picture.image.save(&buffer, "JPG", 85);
    }
    // The old photo is replaced only once the new one is complete.
    QString why;
    if (!ok || !durablefile::replace(target, jpeg, &why)) {
        *error = QStringLiteral("照片文件无法写入：") + target + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why);
        return QString();
    }
    return target;
}

bool removePhoto(const QString &goodsSn)
{
    // Such a number never had a photo stored; a file it names lies outside the folder.
    if (!photoNameUsable(goodsSn))
        return true;
    const QString path = photoPath(goodsSn);
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace goodscatalogue
