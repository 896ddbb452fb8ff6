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

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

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

QString writePicture(const QString &name, const char *format)
{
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
        QTest::newRow("bmp") << "red.bmp" << QByteArray("BMP");
        QTest::newRow("gif") << "red.gif" << QByteArray("GIF");
        QTest::newRow("jpg") << "red.jpg" << QByteArray("JPG");
        // The content decides: a PNG named .jpg still becomes a JPEG photo.
        QTest::newRow("png named jpg") << "red.jpg" << QByteArray("PNG");
    }
    void photoIsStoredAsJpeg()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, format);
        if (!QImageReader::supportedImageFormats().contains(format.toLower()))
            QSKIP("image format not available");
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
        const QString stored = apppaths::pictureDir() + "1000001.jpg";
        QCOMPARE(payValue, stored);
        QImageReader reader(stored);
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.read().size(), file.endsWith(".gif") ? QSize(1, 1) : QSize(40, 30));
        QCOMPARE(fileHash(chosen), before);   // the chosen file itself is untouched
        if (format == "JPG")
            QCOMPARE(fileHash(stored), before);   // a JPEG is copied unchanged
    }

    void photoKeptWithoutChoiceAndClearedAtOnce()
    {
        const QString chosen = writePicture("old.jpg", "JPG");
        QString error;
        const QString stored = goodscatalogue::storePhoto(chosen, "1000002", &error);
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

    // A file that is no picture, whatever its name, is refused when chosen and when
    // stored; the earlier photo stays as it was.
    void noPictureIsRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text named jpg") << "notes.jpg" << QByteArray("not a picture");
        QTest::newRow("empty jpg") << "empty.jpg" << QByteArray();
        QTest::newRow("text named bmp") << "broken.bmp" << QByteArray("not a picture");
        QTest::newRow("cut jpeg header") << "cut.jpg" << QByteArray::fromHex("ffd8ffe000104a464946");
    }
    void noPictureIsRefused()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        const QString bad = testenv::programDir() + file;
        testenv::writeFile(bad, content);
        QString error;
        const QString stored = goodscatalogue::storePhoto(writePicture("old.jpg", "JPG"), "1000003", &error);
        QVERIFY2(!stored.isEmpty(), qPrintable(error));
        const QByteArray old = fileHash(stored);

        QVERIFY(goodscatalogue::storePhoto(bad, "1000003", &error).isEmpty());
        QCOMPARE(error, QStringLiteral("所选文件不是图片，不能作为商品照片：") + bad);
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
        QVERIFY(goodscatalogue::storePhoto(writePicture("new.jpg", "JPG"), goodsSn, &error).isEmpty());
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
