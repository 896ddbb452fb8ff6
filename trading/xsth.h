#pragma once
// The customer return window (顾客退货): the document window frame for kind XT with the
// customer (required before goods, locked while the return has lines, chosen from the
// customers not forbidden without adding one), the amount due back and the amount
// received, always settled by remainder ("余款记入应付帐款"). The header stores both
// amounts negative; the lines keep them as entered. Goods come only through the return
// picker (TF_Xsth_Add) and the return line dialog (TF_Xsth_Sele), which reach the window
// through F_Xsth; one pending return is audited through TF_Xsth_Check.
//
// F2 adds goods to the return being entered on every page, except while the customer
// panel is shown: there it goes to the panel's search ("查找客户(F2)"). "打印单据(&W)"
// prints at once on the default printer.

#include "core/posting/audit.h"
#include "trading/returnwindow.h"

namespace Ui { class TF_Xsth; }
class CurrencyEdit;
class PartyPanel;
class QToolButton;

class TF_Xsth : public ReturnWindow
{
    Q_OBJECT
public:
    explicit TF_Xsth(QWidget *parent = nullptr);
    ~TF_Xsth() override;

    QLabel *jsn() const { return gldjh(); }
    // The customer edit (tkh; tghs names the same edit, as in the purchase return).
    QLineEdit *tkh() const;
    QLineEdit *tghs() const { return tkh(); }
    QToolButton *btnSeleGhs() const;
    // The amount due (label lysje) and received (edit tssje), shown positive.
    QLabel *lysje() const;
    QLabel *yfje() const { return lysje(); }
    QLabel *lFlag() const;
    CurrencyEdit *tssje() const;
    CurrencyEdit *tsfje() const { return tssje(); }
    PartyPanel *khPanel() const { return m_khPanel; }
    PartyPanel *ghsPanel() const { return m_khPanel; }

    // Audits the return just saved under that number (the save's audit).
    AuditResult checkDj(const QString &number);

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
    void auditSaved(const QString &number) override;
    void printEntry(report::Report &r) override;
    PrintVars entryPrintVars() const override;
    bool windowKey(int key) override;
    void hidePanels() override;
    void closeQueries() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    Ui::TF_Xsth *parts;
    PartyPanel *m_khPanel;
};

extern TF_Xsth *F_Xsth;
