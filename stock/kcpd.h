#pragma once
// The stocktaking window (库存盘点): the document window frame for kind PD. Its lines
// carry a counted and a book quantity; the entry page shows their totals, adds goods
// through the stocktaking picker (TF_Kcpd_Add), changes a count through the count dialog
// (TF_Kcpd_Sele) and imports counts (TF_Kcpd_Import). A save is refused once business or
// another stocktaking is dated after it; the pending page leaves a stocktaking overtaken
// by later business pending (its text shown instead of the audit); the query page
// cancels every document after the last audited stocktaking ("取消盘点之后的全部单据").
// The database work is in stock/stocktaking.h.

#include "docframe/docwindow.h"

namespace Ui { class TF_Kcpd; }
class CurrencyEdit;
class DocPending;
class DocQuery;

class TF_Kcpd : public DocWindow
{
    Q_OBJECT
public:
    explicit TF_Kcpd(QWidget *parent = nullptr);
    ~TF_Kcpd() override;

    CurrencyEdit *tkcsl() const;
    CurrencyEdit *tpdsl() const;
    QPushButton *btnImport() const;
    DocPending *pending() const { return m_pending; }
    DocQuery *query() const { return m_query; }

public slots:
    void btnImportClick();
    // "取消盘点之后的全部单据".
    void btnUnChkAllClick();

protected:
    void updateTotals() override;
    bool saveAllowed() override;
    void saveDocument(int lines, bool writeSaveLog) override;
    PrintVars entryPrintVars() const override;
    void openPicker() override;
    void openLineDialog() override;
    void activateWindowParts() override;
    bool windowKey(int key) override;
    void closeQueries() override;

private:
    Ui::TF_Kcpd *parts;
    DocPending *m_pending;
    DocQuery *m_query;
};

extern TF_Kcpd *F_Kcpd;
