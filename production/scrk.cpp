#include "production/scrk.h"

#include "platform/messages.h"
#include "production/prodentry.h"

#include <QAction>
#include <QLineEdit>

TF_Scrk *F_Scrk = nullptr;

TF_Scrk::TF_Scrk(QWidget *parent) : ProdDocWindow(QStringLiteral("SC"), parent)
{
    F_Scrk = this;
    setObjectName(QStringLiteral("TF_Scrk"));
    useBarcodePanel();
    // The entry grid's menu holds only the panel's item.
    for (QAction *a : {actAdd(), actModi(), actDel()})
        a->setVisible(false);
    connect(tSptm(), &QLineEdit::returnPressed, this, &TF_Scrk::tSptmKeyDown);
}

TF_Scrk::~TF_Scrk()
{
    if (F_Scrk == this)
        F_Scrk = nullptr;
}

void TF_Scrk::tSptmKeyDown()
{
    const QString code = tSptm()->text().trimmed();
    // An empty scan would match every goods without a barcode.
    if (code.isEmpty())
        return;
    const std::optional<production::Scanned> s = production::findBarcode(code);
    if (!s) {
        msg::showInfo(QStringLiteral("没有找到与该条码匹配的商品，请检查！"), this);
        return;
    }
    writeEntryLines([&](const QString &n) { production::insertScannedLine(n, *s, code); });
    tSptm()->clear();
}
