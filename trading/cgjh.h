#pragma once
// The purchase receipt window (采购入库): the document window frame for kind CJ with the
// supplier, the amounts due and paid, the settlement mode, barcode entry and the new-goods
// button. Its dialogs (picker, line dialog, line import) reach it through F_Cgjh; they
// write lines through writeEntryLines and call refreshEntry afterwards.

#include "docframe/docwindow.h"

namespace Ui { class TF_Cgjh; }
class CurrencyEdit;
class DocPending;
class DocQuery;
class QComboBox;
class QToolButton;
class PartyPanel;

class TF_Cgjh : public DocWindow
{
    Q_OBJECT
public:
    explicit TF_Cgjh(QWidget *parent = nullptr);
    ~TF_Cgjh() override;

    QLabel *jsn() const { return gldjh(); }
    QLineEdit *tghs() const;
    QToolButton *btnSeleGhs() const;
    CurrencyEdit *tyfje() const;
    CurrencyEdit *tsfje() const;
    QComboBox *comJsfs() const;
    QPushButton *btnAddNew() const;
    QPushButton *btnInOut() const;
    PartyPanel *ghsPanel() const { return m_ghsPanel; }
    DocPending *pending() const { return m_pending; }
    DocQuery *query() const { return m_query; }

public slots:
    void tSptmKeyDown();
    void btnAddNewClick();
    void btnInOutClick();
    void btnSeleGhsClick();

protected:
    void resetEntry() override;
    void activateWindowParts() override;
    void setAmountsVisible(bool on) override;
    void updateTotals() override;
    bool hasParty() const override;
    void saveDocument(int lines, bool writeSaveLog) override;
    PrintVars entryPrintVars() const override;
    void openPicker() override;
    void openLineDialog() override;
    bool windowKey(int key) override;
    void hidePanels() override;
    void closeQueries() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    Ui::TF_Cgjh *parts;
    PartyPanel *m_ghsPanel;
    DocPending *m_pending;
    DocQuery *m_query;
};

extern TF_Cgjh *F_Cgjh;
