// The catalogue's small dialogs: the goods photo, the short code and the batch price
// levels.

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/session/session.h"
#include "masterdata/goodscatalogue.h"
#include "masterdata/spxxgl.h"
#include "masterdata/spxxgl_jmmodi.h"
#include "masterdata/spxxgl_pfj.h"
#include "masterdata/spxxgl_pic.h"
#include "platform/grid/datagrid.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"
#include "shell/modules.h"
#include "tests/common/masterdatatest.h"
#include "tests/common/modal.h"
#include "tests/common/testenv.h"

#include <QBuffer>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

namespace {

QString value(const QString &sql, const db::Params &p = {}) { return db::getSqlValue(sql, p); }

void addGoods(const QString &sn, const QString &classSn, double sj, double sj1, int jy = 0)
{
    db::insertRow(QStringLiteral("jxc_goods"), {{"g_sn", sn}, {"g_name", QStringLiteral("商品") + sn}, {"gc_sn", classSn},
                                                {"g_sj", sj}, {"g_sj1", sj1}, {"g_jy", jy}, {"g_jm", "ab"}});
}

TF_Spxxgl *shownCatalogue()
{
    auto *w = qobject_cast<TF_Spxxgl *>(modules::window(QStringLiteral("TF_Spxxgl"), nullptr));
    w->hide();
    w->show();
    return w;
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// A bitmap of w x h pixels, 8 bits a pixel, run-length coded (BI_RLE8): a photo of
// millions of pixels in a few hundred kilobytes. Without rows it is a bare header that
// declares the size.
QByteArray rleBitmap(int w, int h, bool withRows = true)
{
    QByteArray rows;
    for (int y = 0; withRows && y < h; ++y) {
        for (int left = w; left > 0; left -= 255)
            rows.append(char(std::min(left, 255))).append(char(1));
        rows.append(2, '\0');   // end of line
    }
    rows.append('\0').append('\1');   // end of bitmap
    QByteArray head(54 + 8, '\0');
    const auto put32 = [&head](int at, quint32 v) { qToLittleEndian<quint32>(v, head.data() + at); };
    head[0] = 'B';
    head[1] = 'M';
    put32(2, head.size() + rows.size());
    put32(10, head.size());
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    qToLittleEndian<quint16>(1, head.data() + 26);
    qToLittleEndian<quint16>(8, head.data() + 28);
    put32(30, 1);   // BI_RLE8
    put32(34, rows.size());
    put32(46, 2);   // two colours: black and red
    head[54 + 4 + 2] = char(0xff);
    return head + rows;
}

// A JPEG whose header declares w x h pixels and whose data is that of a small picture.
QByteArray jpegDeclaring(int w, int h)
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG");
    const qsizetype frame = bytes.indexOf("\xff\xc0");
    qToBigEndian<quint16>(h, bytes.data() + frame + 5);
    qToBigEndian<quint16>(w, bytes.data() + frame + 7);
    return bytes;
}

// A real JPEG of w x h pixels (grey, lowest quality, so that it is quick to write).
QString writeLargeJpeg(const QString &name, int w, int h)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(128);
    const QString path = testenv::programDir() + name;
    QImageWriter writer(path, "jpeg");
    writer.setQuality(0);
    writer.write(img);
    return path;
}

QString store(const QString &file, const QString &goodsSn, QString *error)
{
    return goodscatalogue::storePhoto(goodscatalogue::readPicture(file), goodsSn, error);
}

QString writePicture(const QString &name, const char *format)
{
    if (QByteArray(format) == "RLE") {
        testenv::writeFile(testenv::programDir() + name, rleBitmap(7000, 7000));
        return testenv::programDir() + name;
    }
    if (QByteArray(format) == "LARGE JPG")
        return writeLargeJpeg(name, 8000, 6000);
    if (QByteArray(format) == "PNG16") {
        // 16 bits a channel: decoded at 8 bytes a pixel.
        QImage img(6000, 4000, QImage::Format_RGBX64);
        img.fill(Qt::red);
        const QString path = testenv::programDir() + name;
        // Packed at zlib's fastest level (quality 80): the default level takes seconds
        // over its 192 MB, and the reader decodes either alike.
        img.save(path, "PNG", 80);
        return path;
    }
    if (QByteArray(format) == "GIF") {
        // Qt reads GIF but does not write it: a 1 x 1 red GIF.
        const QString path = testenv::programDir() + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromBase64("R0lGODlhAQABAIAAAP8AAAAAACH5BAAAAAAALAAAAAABAAEAAAICRAEAOw=="));
        return path;
    }
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString path = testenv::programDir() + name;
    img.save(path, format);
    return path;
}

} // namespace

class TestGoodsDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { JXC_INIT_DB_TEST(); }
    void init()
    {
        testenv::freshMasterdata();
        SysPara.cs_hcj = QStringLiteral("False");
        picGoodsSn.clear();
        payValue.clear();
        QDir(apppaths::pictureDir()).removeRecursively();
    }

    // --- photo ---

    void photoIsStoredAsJpeg_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("bmp") << "red.bmp" << QByteArray("BMP") << QSize(40, 30);
        QTest::newRow("gif") << "red.gif" << QByteArray("GIF") << QSize(1, 1);
        QTest::newRow("jpg") << "red.jpg" << QByteArray("JPG") << QSize(40, 30);
        // The content decides: a PNG named .jpg still becomes a JPEG photo.
        QTest::newRow("png named jpg") << "red.jpg" << QByteArray("PNG") << QSize(40, 30);
        // Larger than Qt decodes by default: read scaled down to 2048 on the longer side.
        QTest::newRow("48 megapixel jpg") << "phone.jpg" << QByteArray("LARGE JPG") << QSize(2048, 1536);
        QTest::newRow("7000 x 7000 bmp") << "scan.bmp" << QByteArray("RLE") << QSize(2048, 2048);
        QTest::newRow("16-bit png of 6000 x 4000") << "scan.png" << QByteArray("PNG16")
                                                   << QSize(6000, 4000).scaled(2048, 2048, Qt::KeepAspectRatio);
    }
    void photoIsStoredAsJpeg()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, format);
        QFETCH(QSize, stored);
        const QByteArray kind = format == "RLE"     ? QByteArray("bmp")
                                : format == "PNG16" ? QByteArray("png")
                                                    : format.split(' ').last().toLower();
        if (!QImageReader::supportedImageFormats().contains(kind))
            QSKIP("image format not available");
        const int allocationLimit = QImageReader::allocationLimit();
        const QString chosen = writePicture(file, format.constData());
        const QByteArray before = fileHash(chosen);
        picGoodsSn = QStringLiteral("1000001");
        seams::setFileAnswer(chosen);
        testenv::inModal<TF_Spxxgl_Pic>([](TF_Spxxgl_Pic *d) {
            d->findChild<QPushButton *>("btnSele")->click();
            QVERIFY(d->image()->pixmap().width() > 0);
            d->findChild<QPushButton *>("btnSave")->click();
        });
        modules::window("TF_Spxxgl_Pic", nullptr)->exec();
        const QString photo = apppaths::pictureDir() + "1000001.jpg";
        QCOMPARE(payValue, photo);
        QImageReader reader(photo);
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.read().size(), stored);
        QCOMPARE(fileHash(chosen), before);   // the chosen file itself is untouched
        if (format == "JPG")
            QCOMPARE(fileHash(photo), before);   // a JPEG of the photo's size is copied unchanged
        QCOMPARE(QImageReader::allocationLimit(), allocationLimit);   // raised only while reading
    }

    void photoKeptWithoutChoiceAndClearedAtOnce()
    {
        const QString chosen = writePicture("old.jpg", "JPG");
        QString error;
        const QString stored = store(chosen, "1000002", &error);
        QVERIFY2(!stored.isEmpty(), qPrintable(error));
        picGoodsSn = QStringLiteral("1000002");
        // "保存" without a choice keeps the photo and the path activation found.
        testenv::inModal<TF_Spxxgl_Pic>([](TF_Spxxgl_Pic *d) { d->findChild<QPushButton *>("btnSave")->click(); });
        modules::window("TF_Spxxgl_Pic", nullptr)->exec();
        QCOMPARE(payValue, stored);
        QVERIFY(QFile::exists(stored));
        // "清除照片" deletes the file at once, the dialog stays open.
        testenv::inModal<TF_Spxxgl_Pic>([stored](TF_Spxxgl_Pic *d) {
            d->clearPhoto();
            QVERIFY(!QFile::exists(stored));
            QVERIFY(payValue.isEmpty());
            QVERIFY(d->isVisible());
        });
        modules::window("TF_Spxxgl_Pic", nullptr)->exec();
    }

    // A file that cannot be a photo, whatever its name, is refused at once when chosen
    // and when stored, saying why; the earlier photo stays as it was. Nothing waits on a
    // pipe, reads a device or decodes a picture that declares a size no photo has.
    void noPictureIsRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");   // "file" with the content, or what stands in its place
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why");
        const QString notAPicture = QStringLiteral("所选文件不是图片");
        const QString notRegular = QStringLiteral("所选的不是普通文件（而是文件夹、管道或设备等）");
        QTest::newRow("text named jpg") << "notes.jpg" << "file" << QByteArray("not a picture") << notAPicture;
        QTest::newRow("empty jpg") << "empty.jpg" << "file" << QByteArray() << notAPicture;
        QTest::newRow("text named bmp") << "broken.bmp" << "file" << QByteArray("not a picture") << notAPicture;
        QTest::newRow("cut jpeg header") << "cut.jpg" << "file" << QByteArray::fromHex("ffd8ffe000104a464946")
                                         << QStringLiteral("所选图片无法读取（文件不完整、已损坏或格式不受支持）");
        QTest::newRow("named pipe") << "pipe.jpg" << "pipe" << QByteArray() << notRegular;
        QTest::newRow("link to a pipe") << "linked.jpg" << "link to pipe" << QByteArray() << notRegular;
        QTest::newRow("link to /dev/zero") << "zero.bmp" << "link to /dev/zero" << QByteArray() << notRegular;
        QTest::newRow("folder") << "folder.jpg" << "folder" << QByteArray() << notRegular;
        QTest::newRow("300 MB file") << "huge.bmp" << "300 MB" << QByteArray()
                                     << QStringLiteral("文件太大（300 MB，照片文件最大 256 MB）");
        const QString bomb = QStringLiteral("图片太大（60000×60000 像素，照片最多 1.2 亿像素）");
        QTest::newRow("jpeg bomb") << "bomb.jpg" << "file" << jpegDeclaring(60000, 60000) << bomb;
        QTest::newRow("bmp bomb") << "bomb.bmp" << "file" << rleBitmap(60000, 60000, false) << bomb;
        // A picture of a kind this build has no reader for is named as such.
        if (!QImageReader::supportedImageFormats().contains("webp"))
            QTest::newRow("webp") << "photo.jpg" << "file" << QByteArray("RIFF\x24\0\0\0WEBPVP8 \x18\0\0\0", 20) + QByteArray(24, '\0')
                                  << QStringLiteral("所选图片是 WebP 格式，本程序不能读取这种格式");
    }
    void noPictureIsRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        const QString bad = testenv::programDir() + file;
        const QString pipe = testenv::programDir() + "photopipe";
        QFile::remove(bad);
        QDir(bad).removeRecursively();
        if (kind == "file") {
            testenv::writeFile(bad, content);
        } else if (kind == "pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(bad).constData(), 0600), 0);
        } else if (kind == "link to pipe") {
            QFile::remove(pipe);
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            QVERIFY(QFile::link(pipe, bad));
        } else if (kind == "link to /dev/zero") {
            QVERIFY(QFile::link("/dev/zero", bad));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(bad));
        } else {
            QFile f(bad);   // sparse: takes no room on the disk
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(qint64(300) << 20));
        }
        QString error;
        const QString stored = store(writePicture("old.jpg", "JPG"), "1000003", &error);
        QVERIFY2(!stored.isEmpty(), qPrintable(error));
        const QByteArray old = fileHash(stored);

        QVERIFY(store(bad, "1000003", &error).isEmpty());
        QCOMPARE(error, why + QStringLiteral("，不能作为商品照片：") + bad);
        QCOMPARE(fileHash(stored), old);
        QVERIFY(!QFile::exists(stored + ".new"));

        // In the dialog: "选择" refuses the file, so "保存" has nothing to store.
        picGoodsSn = QStringLiteral("1000003");
        seams::setFileAnswer(bad);
        testenv::inModal<TF_Spxxgl_Pic>([](TF_Spxxgl_Pic *d) {
            d->findChild<QPushButton *>("btnSele")->click();
            QVERIFY(d->chosenFile().isEmpty());
            QVERIFY(d->image()->pixmap().width() > 0);   // the earlier photo still shows
            d->findChild<QPushButton *>("btnSave")->click();
        });
        modules::window("TF_Spxxgl_Pic", nullptr)->exec();
        QCOMPARE(msg::shownTexts(), QStringList{error});
        QCOMPARE(payValue, stored);
        QCOMPARE(fileHash(stored), old);
    }

    // A number that would leave the picture folder neither stores nor deletes a file there.
    void photoNumberOutsideThePictureFolder_data()
    {
        QTest::addColumn<QString>("goodsSn");
        QTest::addColumn<QString>("outside");   // the file the number would name, made beforehand
        QTest::newRow("parent folder") << "../x" << "x.jpg";
        QTest::newRow("sub folder") << "sub/x" << "picture/sub/x.jpg";
        QTest::newRow("backslash") << "..\\x" << "";
        QTest::newRow("dot name") << ".x" << "picture/.x.jpg";
    }
    void photoNumberOutsideThePictureFolder()
    {
        QFETCH(QString, goodsSn);
        QFETCH(QString, outside);
        const QString path = testenv::programDir() + outside;
        if (!outside.isEmpty()) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            testenv::writeFile(path, "keep");
        }
        QString error;
        QVERIFY(store(writePicture("new.jpg", "JPG"), goodsSn, &error).isEmpty());
        QVERIFY(error.startsWith(QStringLiteral("商品编号不能用作照片文件名：")));
        QVERIFY(goodscatalogue::removePhoto(goodsSn));
        if (!outside.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("keep"));
        }
    }

    // --- short code ---

    void shortCodeIsTrimmedAndUpperCased()
    {
        addGoods("1000001", "1000", 10, 0);
        TF_Spxxgl *w = shownCatalogue();
        testenv::inModal<TF_Spxxgl_JmModi>([](TF_Spxxgl_JmModi *d) {
            QCOMPARE(d->lName()->text(), QStringLiteral("商品1000001"));
            QCOMPARE(d->tjm()->text(), QStringLiteral("ab"));
            d->tjm()->clear();
            QTest::keyClicks(d->tjm(), QStringLiteral("  pg'x  "));
            QCOMPARE(d->tjm()->text(), QStringLiteral("  pgx  "));   // refused while typing
            QTest::keyClick(d, Qt::Key_F5);
        });
        w->openShortCode();
        QCOMPARE(value("select g_jm from jxc_goods where g_sn='1000001'"), QStringLiteral("PGX"));
        QCOMPARE(w->currentText("g_jm"), QStringLiteral("PGX"));
        QCOMPARE(goodscatalogue::storedShortCode(QStringLiteral(" a(b) ")), QStringLiteral("A(B)"));
    }

    // --- batch price levels ---

    void batchPriceOfTheCurrentClass()
    {
        addGoods("1000001", "1000", 100, 0);
        addGoods("1000002", "1000", 20, 5, 1);         // disabled: changes too
        addGoods("1000003", "1000100", 50, 7);         // sub-class: keeps its price
        addGoods("1000004", "1001", 30, 8);            // other class
        TF_Spxxgl *w = shownCatalogue();
        QVERIFY(w->locateGoods("1000001"));
        testenv::inModal<TF_Spxxgl_Pfj>([](TF_Spxxgl_Pfj *d) {
            QCOMPARE(d->lbName()->text(), QStringLiteral("默认类别"));
            QCOMPARE(d->comJb()->currentText(), QStringLiteral("一级批发价"));
            QCOMPARE(d->comFw()->currentText(), QStringLiteral("当前类别"));
            QCOMPARE(d->comJs()->currentText(), QStringLiteral("预设售价"));
            QCOMPARE(d->tjgbl()->value(), 1.0);
            d->tjgbl()->setValue(0.9);
            QTest::keyClick(d, Qt::Key_F5);
        });
        w->openBatchPrice();
        QCOMPARE(value("select g_sj1 from jxc_goods where g_sn='1000001'"), QStringLiteral("90"));
        QCOMPARE(value("select g_sj1 from jxc_goods where g_sn='1000002'"), QStringLiteral("18"));
        QCOMPARE(value("select g_sj1 from jxc_goods where g_sn='1000003'"), QStringLiteral("7"));
        QCOMPARE(value("select g_sj1 from jxc_goods where g_sn='1000004'"), QStringLiteral("8"));
    }

    void batchPriceOfAllGoodsAndFromItself()
    {
        addGoods("1000001", "1000", 100, 10);
        addGoods("1000003", "1000100", 50, 20);
        QCOMPARE(goodscatalogue::applyPriceLevel(1, 1, 1.1, true), 3);   // the discount goods too
        QCOMPARE(value("select g_sj1 from jxc_goods where g_sn='1000001'"), QStringLiteral("11"));
        QCOMPARE(value("select g_sj1 from jxc_goods where g_sn='1000003'"), QStringLiteral("22"));
        QCOMPARE(goodscatalogue::applyPriceLevel(5, 0, 0.5, true), 3);
        QCOMPARE(value("select g_sj5 from jxc_goods where g_sn='1000003'"), QStringLiteral("25"));
    }
};

QTEST_MAIN(TestGoodsDialogs)
#include "tst_goodsdialogs.moc"
