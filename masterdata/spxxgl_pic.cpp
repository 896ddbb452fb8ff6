/*
 * Photo dialog for the goods numbered picGoodsSn. FormActivate drops any earlier choice, turns
 * stretching on and shows the stored photo if its file exists, putting that path in payValue. A
 * chosen file is read once into m_picture and kept only if it decodes. Save stores that picture
 * and hands the stored path back in payValue; with no new choice, save just accepts. Clearing
 * deletes the stored file at once, independent of save.
 */
#include "masterdata/spxxgl_pic.h"
#include "ui_spxxgl_pic.h"

#include "core/session/session.h"
#include "masterdata/goodscatalogue.h"
#include "platform/system/messages.h"
#include "platform/system/seams.h"

#include <QFile>
#include <QPixmap>

TF_Spxxgl_Pic::TF_Spxxgl_Pic(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Spxxgl_Pic)
{
    ui->setupUi(this);
    connect(ui->chkStretch, &QCheckBox::toggled, this, &TF_Spxxgl_Pic::stretchClick);
    connect(ui->lClear, &QLabel::linkActivated, this, &TF_Spxxgl_Pic::clearPhoto);
    connect(ui->btnSele, &QPushButton::clicked, this, &TF_Spxxgl_Pic::btnSeleClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TF_Spxxgl_Pic::btnSaveClick);
    connect(ui->btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TF_Spxxgl_Pic::~TF_Spxxgl_Pic() { delete ui; }

QLabel *TF_Spxxgl_Pic::image() const { return ui->Image_Pic; }
QCheckBox *TF_Spxxgl_Pic::chkStretch() const { return ui->chkStretch; }

void TF_Spxxgl_Pic::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Spxxgl_Pic::FormActivate()
{
    // stretchClick is called directly because setChecked emits toggled only when the state
    // changes. If the box was already checked, the label's scaling would otherwise not be
    // reapplied.
    ui->chkStretch->setChecked(true);
    stretchClick();
    ui->Image_Pic->clear();
    m_chosen.clear();
    m_picture = {};
    const QString path = goodscatalogue::photoPath(picGoodsSn);
    // An empty goods number shows no photo even if a file for that name exists.
    if (!picGoodsSn.isEmpty() && QFile::exists(path)) {
        payValue = path;
        showPicture(path);
    }
}

void TF_Spxxgl_Pic::showPicture(const QString &file)
{
    ui->Image_Pic->setPixmap(QPixmap::fromImage(goodscatalogue::readPicture(file).image));
}

void TF_Spxxgl_Pic::stretchClick() { ui->Image_Pic->setScaledContents(ui->chkStretch->isChecked()); }

void TF_Spxxgl_Pic::btnSeleClick()
{
    const QString file = seams::getOpenFileName(this, QStringLiteral("选择照片"), QString(),
                                                QStringLiteral("图片文件 (*.bmp *.jpg *.gif)"));
    if (file.isEmpty())
        return;
    // A file that cannot be a photo is refused at once, saying why; the earlier choice
    // stays. What is shown now is what "保存" stores.
    goodscatalogue::Picture picture = goodscatalogue::readPicture(file);
    if (picture.image.isNull()) {
        msg::showInfo(picture.refusal, this);
        return;
    }
    // File and picture are set together, and only after a successful read. btnSaveClick tests
    // m_chosen to decide whether there is anything to store.
    m_chosen = file;
    m_picture = std::move(picture);
    stretchClick();
    ui->Image_Pic->setPixmap(QPixmap::fromImage(m_picture.image));
}

void TF_Spxxgl_Pic::btnSaveClick()
{
    if (!m_chosen.isEmpty()) {
        QString error;
        // The picture as read at choice time is stored, not the file read again.
        const QString stored = goodscatalogue::storePhoto(m_picture, picGoodsSn, &error);
        // An empty stored path means failure and error says why. The dialog stays open and
        // payValue is unchanged.
        if (stored.isEmpty()) {
            msg::showInfo(error, this);
            return;
        }
        payValue = stored;
    }
    accept();
}

void TF_Spxxgl_Pic::clearPhoto()
{
    ui->Image_Pic->clear();
    m_chosen.clear();
    m_picture = {};
    // The pending choice is dropped first. If the file cannot be deleted, the message names its
    // path and payValue keeps the old path.
    if (!goodscatalogue::removePhoto(picGoodsSn))
        msg::showInfo(QStringLiteral("照片文件无法删除：") + goodscatalogue::photoPath(picGoodsSn), this);
    else
        payValue.clear();
}
