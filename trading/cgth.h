#pragma once
// The purchase return window (采购退货): the document window frame for kind CT with the
// supplier (required before goods, locked while the return has lines, chosen from the
// enabled suppliers without adding one), the amount due back and the amount received,
// settled by remainder. Goods come only through the return picker (TF_Cgth_Add) and the
// return line dialog (TF_Cgth_Sele), which reach the window through F_Cgth.
//
// F2 adds goods on the entry page ("添加商品(F2)"), moves to the chooser's search while the
// supplier chooser is shown, and searches on the pending and query pages.

#include "trading/returnwindow.h"

namespace Ui { class TF_Cgth; }
class CurrencyEdit;
class PartyPanel;
class QToolButton;

class TF_Cgth : public ReturnWindow
{
    Q_OBJECT
public:
    explicit TF_Cgth(QWidget *parent = nullptr);
    ~TF_Cgth() override;

    QLabel *jsn() const { return gldjh(); }
    QLineEdit *tghs() const;
    QToolButton *btnSeleGhs() const;
    QLabel *yfje() const;
    QLabel *lFlag() const;
    CurrencyEdit *tsfje() const;
    PartyPanel *ghsPanel() const { return m_ghsPanel; }

public slots:
    void btnSeleGhsClick();

protected:
    void resetEntry() override;
    void activateWindowParts() override;
    void setAmountsVisible(bool on) override;
    void updateTotals() override;
    void lineDeleted(double amount) override;
    bool hasParty() const override;
    void saveDocument(int lines, bool writeSaveLog) override;
    PrintVars entryPrintVars() const override;
    bool windowKey(int key) override;
    void hidePanels() override;
    void closeQueries() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    Ui::TF_Cgth *parts;
    PartyPanel *m_ghsPanel;
};

extern TF_Cgth *F_Cgth;
