#include "production/scrk.h"

#include <QAction>

TF_Scrk *F_Scrk = nullptr;

TF_Scrk::TF_Scrk(QWidget *parent) : ProdDocWindow(QStringLiteral("SC"), parent)
{
    F_Scrk = this;
    setObjectName(QStringLiteral("TF_Scrk"));
    useScanPanel();
    // The entry grid's menu holds only the panel's item.
    for (QAction *a : {actAdd(), actModi(), actDel()})
        a->setVisible(false);
}

TF_Scrk::~TF_Scrk()
{
    if (F_Scrk == this)
        F_Scrk = nullptr;
}
