#pragma once
// The department return picker (退回商品添加). It lists no goods: its two lists hold the
// outstanding lines of the chosen department's audited issues ("商品列表" those of one
// goods class), sorted by the grid on the loaded rows. A selected line goes through the
// return line dialog (TF_Bmth_Sele, curGoodsSn = the issue line's id), several or a
// double-click with cs_tmzdsc on take each line's whole remainder. "整单退回" returns
// everything still out of the focused line's issue at once (the amounts unrounded).
//
// addMode "bmth" serves the return being entered in TF_Bmth (its department from the
// window's combo), "bmthsh" the pending return selected on its pending page (that
// return's department). Without a department the picker does not open. An issue line the
// basket or the return already holds is refused: its audit matches lines by issue line.

#include "docframe/pickerwindow.h"

class QPushButton;

class TF_Bmth_Add : public GoodsPickerWindow
{
    Q_OBJECT
public:
    explicit TF_Bmth_Add(QWidget *parent = nullptr);
    ~TF_Bmth_Add() override;

    static const PickerWindowKind &windowKind();

    // The return the basket goes into (the entry's number, or the pending return's).
    QString returnNumber() const { return targetNumber(); }
    QPushButton *btnZdrk() const { return m_btnZdrk; }

public slots:
    int exec() override;
    // "整单退回": every outstanding line of the focused row's issue into the return.
    void btnZdrkClick();

protected:
    QString targetNumber() const override;
    QString targetParty() const override;
    void copyIntoTarget() override;
    goodspicker::Sql listSql(bool partyOnly, const QString &classSn, const QString &orderBy) const override;
    void selectOne(double stock) override;
    bool admitGoods(const QString &issueLineId) override;
    bool copyAllowed() override;
    void applyListFormats(DataGrid *g, bool prices) override;

private:
    static bool pendingTarget();
    void setUpLineColumns(DataGrid *g);
    // The refusal of collecting that issue line, shown; true when it may be collected.
    bool mayCollect(qint64 issueLineId);

    QPushButton *m_btnZdrk;
};

extern TF_Bmth_Add *F_Bmth_Add;
