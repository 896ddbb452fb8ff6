#pragma once
// The department issue window (部门领用): the production configuration of the document
// window (prodwindow.h) for kind LY, valued at the goods' average cost. Besides the frame
// it has the barcode panel with its own stock test, the kit issue ("材料套料领用(F3)":
// the operator's lines replaced by one line per component of a kit), "删除" taking every
// line of the same goods, and a fourth page 综合查询 (bmlyoverview.h) showing per issue
// line what came back and what was consumed.
//
// It opens the issue picker TF_Bmly_Add and line dialog TF_Bmly_Sele by name
// (shell/modules.h) with addMode "bmly" / "bmlysh" and seleMode "bmly" / "bmly_modi2";
// newGoodsSn and callForm are "bmly".

#include "production/prodwindow.h"

class BmlyOverview;
class QPushButton;

class TF_Bmly : public ProdDocWindow
{
    Q_OBJECT
public:
    explicit TF_Bmly(QWidget *parent = nullptr);
    ~TF_Bmly() override;

    QPushButton *btnKit() const { return m_kit; }
    BmlyOverview *overview() const { return m_overview; }
    QWidget *overviewPage() const;

public slots:
    // "材料套料领用(F3)".
    void btnKitClick();

protected:
    Dialogs dialogs() const override;
    bool acceptScan(const production::Scanned &s) override;
    void pendingLinesChanged(const QString &number) override;
    void saveDocument(int lines, bool writeSaveLog) override;
    void activateWindowParts() override;
    bool windowKey(int key) override;
    void closeQueries() override;

private:
    QPushButton *m_kit;
    BmlyOverview *m_overview;
};

extern TF_Bmly *F_Bmly;
