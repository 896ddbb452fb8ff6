#pragma once
// What the production window tests share: a fresh session with the production windows
// and the department list registered, and the kept windows shown as the main window
// shows them.

#include "core/session/session.h"
#include "docframe/docprint.h"
#include "masterdata/masterdata.h"
#include "masterdata/openers.h"
#include "platform/report/report.h"
#include "production/production.h"
#include "shell/modules.h"
#include "tests/common/modal.h"
#include "tests/common/reportcheck.h"
#include "tests/common/stockfixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QDialog>
#include <QtTest>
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

// For a look by hand: JXC_WINDOW_SHOTS=<folder> keeps a picture of the widget there.
inline void keepShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("JXC_WINDOW_SHOTS");
    if (dir.isEmpty())
        return;
    QCoreApplication::processEvents();
    w->grab().save(QStringLiteral("%1/%2.png").arg(dir, name));
}

// Stand-ins registered under the dialogs' class names; each opening is recorded in
// opened as "class:newGoodsSn/addMode/seleMode/curGoodsSn" once expect() was called
// before it.
class DialogRecorder
{
public:
    explicit DialogRecorder(std::initializer_list<const char *> classes)
    {
        for (const char *cls : classes)
            modules::registerWindow(QString::fromLatin1(cls), [cls](QWidget *owner) {
                auto *d = new QDialog(owner);
                d->setObjectName(QString::fromLatin1(cls));
                return d;
            });
    }
    void expect()
    {
        testenv::whenModal([this](QWidget *d) {
            QVERIFY(d);
            opened << d->objectName() + QLatin1Char(':') + newGoodsSn + QLatin1Char('/') + addMode + QLatin1Char('/') +
                          seleMode + QLatin1Char('/') + curGoodsSn;
            d->close();
        });
    }
    QStringList opened;
};

// The stored document laid out by its own template: its first page shows the texts in
// the order given, and it makes a PDF (JXC_WINDOW_SHOTS keeps a copy as <name>.pdf).
inline void verifyStoredDocumentPdf(const QString &number, const QStringList &inOrder, const QString &name)
{
    QTemporaryDir dir;
    report::Report r;
    QVERIFY(docframe::docprint::setStoredDocument(r, number));
    QVERIFY(r.prepare());
    testenv::verifyInOrder(r.document().pageText(1), inOrder);
    const QString pdf = dir.filePath(QStringLiteral("doc.pdf"));
    QVERIFY(r.exportPdf(pdf));
    docframe::docprint::closeLines();
    QVERIFY(QFileInfo(pdf).size() > 1000);
    if (const QString shots = qEnvironmentVariable("JXC_WINDOW_SHOTS"); !shots.isEmpty())
        QFile::copy(pdf, shots + QLatin1Char('/') + name + QStringLiteral(".pdf"));
}

} // namespace prodtest
