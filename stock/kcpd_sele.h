#pragma once
// The count dialog (盘点商品设置): one goods with its current stock and its counted
// quantity, on the shared line dialog configured as a count dialog. Its jobs (seleMode):
//   "kcpd_add"    a new basket row of the picker, counted from the stock shown
//   "kcpd_modi"   the count of the picker's selected basket row
//   "kcpd"        the count of the selected entry line of the stocktaking window
//   "kcpd_modi2"  the count of the selected line of a pending stocktaking
// The book quantity is never changed here. A negative count is refused; zero is a count.

#include "docframe/linedialogbase.h"

class TF_Kcpd_Sele : public LineDialog
{
    Q_OBJECT
public:
    explicit TF_Kcpd_Sele(QWidget *parent = nullptr);
    ~TF_Kcpd_Sele() override;

protected:
    double openingPrice(const QString &) override { return 0; }
    double unitPrice(const QString &, const QString &, bool) override { return 0; }
    linedialog::Sql historySql(const QString &) override { return {}; }
    bool pricesShown() const override { return false; }
    void writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId) override;
};

extern TF_Kcpd_Sele *F_Kcpd_Sele;
