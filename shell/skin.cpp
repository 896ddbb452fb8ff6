#include "shell/skin.h"
#include "ui_skin.h"

#include "core/database/apppaths.h"
#include "core/database/db.h"
#include "core/session/session.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QRegularExpression>
#include <QStyle>

TF_Skin *F_Skin = nullptr;

namespace skins {

namespace {
QString g_current;
}

const QStringList &names()
{
    static const QStringList list = QStringLiteral(
        "Black Blue Blueprint Caramel Coffee DarkRoom DarkSide DevExpressDarkStyle DevExpressStyle Foggy "
        "GlassOceans HighContrast iMaginary Lilian LiquidSky LondonLiquidSky McSkin Metropolis MetropolisDark "
        "MoneyTwins Office2007Black Office2007Blue Office2007Green Office2007Pink Office2007Silver "
        "Office2010Black Office2010Blue Office2010Silver Office2013DarkGray Office2013LightGray Office2013White "
        "Office2016Colorful Office2016Dark Pumpkin Seven SevenClassic Sharp SharpPlus Silver SpringTime "
        "Stardust Summer2008 TheAsphaltWorld Valentine VisualStudio2013Blue VisualStudio2013Dark "
        "VisualStudio2013Light VS2010 Whiteprint Xmas2008Blue").split(QLatin1Char(' '));
    return list;
}

QString defaultName() { return QStringLiteral("iMaginary"); }

QString filePath(const QString &name) { return apppaths::skinDir() + name + QStringLiteral(".skinres"); }

bool apply(const QString &name)
{
    // Only the names offered: a stored name never reaches the file system unchecked.
    if (!names().contains(name))
        return false;
    QFile f(filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QString sheet = QString::fromUtf8(f.readAll());
    // Images the sheet names (the check-box tick) lie beside it; a style sheet would look
    // for them in the working folder.
    static const QRegularExpression image(QStringLiteral("url\\(([A-Za-z0-9_.-]+)\\)"));
    sheet.replace(image, QStringLiteral("url(\"") + apppaths::skinDir() + QStringLiteral("\\1\")"));
    // A style sheet cannot colour links; the skin names their colour in its heading, so
    // links stay readable on dark skins too.
    static const QRegularExpression linkColour(QStringLiteral("\\blinks (#[0-9a-fA-F]{6})\\b"));
    const QRegularExpressionMatch m = linkColour.match(sheet);
    QPalette palette = QApplication::palette();
    const QColor link = m.hasMatch() ? QColor(m.captured(1)) : QApplication::style()->standardPalette().color(QPalette::Link);
    palette.setColor(QPalette::Link, link);
    palette.setColor(QPalette::LinkVisited, link);
    QApplication::setPalette(palette);
    // A read-only field (a balance, a figure worked out) must not look like one the
    // operator can type into: it takes the window's colour, which the skin names in its
    // heading too. Put first, so a rule the skin itself has for it still wins.
    static const QRegularExpression windowColour(QStringLiteral("\\bwindow (#[0-9a-fA-F]{6})\\b"));
    if (const QRegularExpressionMatch w = windowColour.match(sheet); w.hasMatch())
        sheet.prepend(QStringLiteral("QLineEdit[readOnly=\"true\"] { background-color: %1; }\n").arg(w.captured(1)));
    qApp->setStyleSheet(sheet);
    g_current = name;
    return true;
}

QString storedFor(const QString &operatorName)
{
    // The operator's row is looked for by its existence, not by its name: a row whose name
    // is empty or no longer offered (older books) is the operator's row all the same, and
    // adding one more at every login would pile up rows the chooser never cleans up.
    const RowSet rows = db::readRows(QStringLiteral("select skin_name from jxc_skin where a_name=? order by id"),
                                     {operatorName});
    if (rows.rowCount() == 0) {
        db::runSql(QStringLiteral("insert into jxc_skin (skin_name,a_name) values (?,?)"),
                   {defaultName(), operatorName});
        return defaultName();
    }
    for (int r = 0; r < rows.rowCount(); ++r)
        if (names().contains(rows.text(r, 0)))
            return rows.text(r, 0);
    return defaultName();
}

QString current() { return g_current; }

} // namespace skins

TF_Skin::TF_Skin(QWidget *parent) : QDialog(parent), ui(new Ui::TF_Skin)
{
    ui->setupUi(this);
    ui->comSkin->addItems(skins::names());
    ui->comSkin->setMaxVisibleItems(20);
    connect(ui->comSkin, &QComboBox::currentIndexChanged, this, &TF_Skin::comSkinPropertiesChange);
    connect(ui->btnOK, &QPushButton::clicked, this, &TF_Skin::btnOKClick);
}

TF_Skin::~TF_Skin()
{
    delete ui;
    if (F_Skin == this)
        F_Skin = nullptr;
}

void TF_Skin::ChangeSkin(const QString &name) { skins::apply(name); }

void TF_Skin::setAdminSkin() { ChangeSkin(skins::storedFor(curAdmin)); }

void TF_Skin::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TF_Skin::FormActivate()
{
    m_filling = true;
    // storedFor names a skin of the list even when the stored name is not one of them.
    ui->comSkin->setCurrentIndex(ui->comSkin->findText(skins::storedFor(curAdmin)));
    m_filling = false;
}

void TF_Skin::comSkinPropertiesChange()
{
    // A preview: the look changes at once, the choice is stored only by "确定更换".
    if (!m_filling)
        ChangeSkin(ui->comSkin->currentText());
}

void TF_Skin::btnOKClick()
{
    // Only a name the list offers is stored (the list always shows one, see FormActivate).
    if (!skins::names().contains(ui->comSkin->currentText())) {
        reject();
        return;
    }
    db::runSql(QStringLiteral("update jxc_skin set skin_name=? where a_name=?"),
               {ui->comSkin->currentText(), curAdmin});
    accept();
}
