#pragma once
// What the production window tests share: a fresh session with the production windows
// and the department list registered, and the kept windows shown as the main window
// shows them.

#include "core/session.h"
#include "masterdata/masterdata.h"
#include "masterdata/openers.h"
#include "production/production.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/stockfixture.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

namespace prodtest {

// Audit on save off, auxiliary units off, costs shown.
inline void freshSession()
{
    stockfixture::freshSession();
    modules::reset();
    masterdata::resetOpeners();
    masterdata::registerWindows();
    production::registerWindows();
    SysPara.cs_shdj = QStringLiteral("False");
    SysPara.cs_fzdw = QStringLiteral("False");
    showCostPrice = true;
}

template <class W>
W *openWindow(const char *className)
{
    auto *w = testenv::moduleWindow<W>(className);
    w->resize(1000, 700);
    w->show();
    return w;
}

// For a look by hand: JXC_WINDOW_SHOTS=<folder> keeps a picture of the window there.
inline void keepShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("JXC_WINDOW_SHOTS");
    if (dir.isEmpty())
        return;
    QCoreApplication::processEvents();
    w->grab().save(QStringLiteral("%1/%2.png").arg(dir, name));
}

} // namespace prodtest
