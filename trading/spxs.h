#pragma once
// The sale window (商品销售): the document window frame for kind XS with the customer and
// its chooser panel, the amounts due and received, the settlement mode, barcode entry at
// the customer's price, print on save and price hiding by the sale-price right. Its
// dialogs (sale picker, line dialogs, gift picker, import) are other windows reached
// through the module registry by name; they write lines through writeEntryLines (F_Spxs)
// and the window refreshes its totals after them.

#include "trading/docwindow.h"

namespace Ui { class TF_Spxs; }
class CurrencyEdit;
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
    PartyPanel *khPanel() const { return m_khPanel; }

    // The document template with its lines and variables: mode "1" the document being
    // entered (from the page's controls), "2" the stored document of the number.
    // False when the template file is missing.
    bool preparePrint(report::Report &r, const QString &number, const QString &mode);

public slots:
    void tSptmKeyDown();
    void btnSeleGhsClick();
    void btnInOutClick();
    void btnZpAddClick();

protected:
    void resetEntry() override;
    void activateWindowParts() override;
    void setAmountsVisible(bool on) override;
    void updateTotals() override;
    bool hasParty() const override;
    void saveDocument(int lines, bool writeSaveLog) override;
    void printSaved(const QString &number) override;
    void openPicker() override;
    void openLineDialog() override;
    bool windowKey(int key) override;
    void hidePanels() override;
    void closeQueries() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void placeCustomerPanel();

    Ui::TF_Spxs *parts;
    PartyPanel *m_khPanel;
};

extern TF_Spxs *F_Spxs;
