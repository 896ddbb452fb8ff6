#pragma once
// The department return line dialog (退回商品设置): the quantity and note of one return
// line, bounded by what its issue line still has out. The opener hands over the issue
// line's id in curGoodsSn (not a goods number); the line keeps that issue line's cost,
// unit, factor and barcode, so there is no unit choice and the cost is not typed. Its jobs
// (seleMode):
//   "bmly_add"    a new row of the operator's basket (the picker), proposing the remainder
//   "bmly_modi"   the selected basket row (the picker)
//   "bmly"        the selected line of the return being entered
//   "bmly_modi2"  the selected line of a pending return
// The three that edit a row take it from linedialog::curLineId or else the current row of
// the opener's grid over Q_Tempspxf, Q_Bmlysp or Q_Shsp.

#include "docframe/linedialogbase.h"
#include "production/bmthentry.h"

#include <optional>

class CurrencyEdit;
class QLineEdit;

class TF_Bmth_Sele : public LineDialog
{
    Q_OBJECT
public:
    explicit TF_Bmth_Sele(QWidget *parent = nullptr);
    ~TF_Bmth_Sele() override;

    QLineEdit *tgldjh() const { return m_tgldjh; }
    CurrencyEdit *tlysl() const { return m_tlysl; }
    CurrencyEdit *thhsl() const { return m_thhsl; }
    QLabel *lDw2() const { return m_lDw2; }

protected:
    QString goodsOf(const QString &handedOver) override;
    double openingPrice(const QString &goodsSn) override;
    double unitPrice(const QString &goodsSn, const QString &unit, bool baseUnit) override;
    linedialog::Sql historySql(const QString &goodsSn) override;
    bool pricesShown() const override;
    void endActivate() override;
    bool acceptLine(const linedialog::Line &line) override;
    linedialog::Line completeLine(const linedialog::Line &l) const override;
    void writeLine(const QString &mode, const linedialog::Line &line, qint64 rowId) override;

private:
    std::optional<production::bmth::IssueLine> m_issue;
    QLineEdit *m_tgldjh;
    CurrencyEdit *m_tlysl, *m_thhsl;
    QLabel *m_lDw2;
};

extern TF_Bmth_Sele *F_Bmth_Sele;
