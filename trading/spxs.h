#pragma once
// The sale window (商品销售): the document window frame for kind XS with the customer and
// its chooser panel, the amounts due and received, the settlement mode, barcode entry at
// the customer's price, print on save and price hiding by the sale-price right. Its
// dialogs (sale picker, line dialogs, gift picker, import) are other windows reached
// through the module registry by name; they write lines through writeEntryLines (F_Spxs)
// and the window refreshes its totals after them. The pending page audits one sale
// through TF_Spxs_Check and re-dates through TF_ModiDateXs; its picker, gift picker and
// line dialogs work on the selected pending sale with addMode "sh" / seleMode
// "spxs_modish". The query page lists the audited sales, their goods totals and their
// ledger rows with profit.

#include "docframe/docwindow.h"

namespace Ui { class TF_Spxs; }
class CurrencyEdit;
class DocPending;
class DocQuery;
class PartyPanel;
class QComboBox;
class QToolButton;

class TF_Spxs : public DocWindow
{
    Q_OBJECT
public:
    explicit TF_Spxs(QWidget *parent = nullptr);
    ~TF_Spxs() override;

    QLineEdit *tkh() const;
    QToolButton *btnSeleGhs() const;
    CurrencyEdit *tyfje() const;
    CurrencyEdit *tssje() const;
    QComboBox *comJsfs() const;
    QPushButton *btnInOut() const;
    QPushButton *btnZpAdd() const;
    QPushButton *btnAddNew() const;
    QPushButton *btnWxzf() const { return m_wxzf; }
    PartyPanel *khPanel() const { return m_khPanel; }
    DocPending *pending() const { return m_pending; }
    DocQuery *query() const { return m_query; }

public slots:
    void tSptmKeyDown();
    void btnSeleGhsClick();
    void btnInOutClick();
    void btnZpAddClick();
    // "材料套料出库(F3)": the operator's lines replaced by a kit's components.
    void btnAddNewClick();
    // "微信收款(F6)": the received amount collected by payment code; nothing is saved.
    void btnWxzfClick();

protected:
    void resetEntry() override;
    void activateWindowParts() override;
    void setAmountsVisible(bool on) override;
    void updateTotals() override;
    bool hasParty() const override;
    void saveDocument(int lines, bool writeSaveLog) override;
    // The print variables of the document being entered (mode "1"), from the page.
    PrintVars entryPrintVars() const override;
    void openPicker() override;
    void openLineDialog() override;
    bool windowKey(int key) override;
    void hidePanels() override;
    void closeQueries() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void setupPendingPage();
    void setupQueryPage();

    Ui::TF_Spxs *parts;
    PartyPanel *m_khPanel;
    DocPending *m_pending = nullptr;
    DocQuery *m_query = nullptr;
    QPushButton *m_wxzf = nullptr;
};

extern TF_Spxs *F_Spxs;
