#pragma once
// The goods entry window (caption "增加商品"): class, number, name, unit, barcode,
// prices with five price levels, stock floor, opening stock with its average cost,
// colour, shelf, origin, note, the gift flag, component lines of a kit, auxiliary units,
// extra barcodes and a photo. The save is goodsentry::addGoods (masterdata/goodsentry.h);
// the side rows wait in the operator's editing copies under "-1" until then.
//
// Opened from the goods catalogue it stays open after each save, with the same class and
// the next number; opened from a purchase window (newGoodsSn = "cgjh") it closes after
// one save and hands the new number back in newGoodsSn.

#include "masterdata/goodssides.h"
#include "shell/entrydialog.h"

#include <functional>

namespace Ui { class TF_Spxxgl_Add; }
class ClassTree;
class CurrencyEdit;
class DataGrid;
class ListQuery;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QTabWidget;
class QWidget;

namespace goodsentry { struct NewGoods; }

// The goods modification window (TF_Spxxgl_Modi) and the quick goods add
// (TF_Cgjh_Goods_Add) are this window with their differences: they share its form and
// most of its handlers, which ask role() where they differ.
class TF_Spxxgl_Add : public EntryDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Add(QWidget *parent = nullptr);
    ~TF_Spxxgl_Add() override;

    QLineEdit *gcName() const;
    QLineEdit *gSn() const;
    QLineEdit *gName() const;
    QLineEdit *gSptm() const;
    QComboBox *comDw() const;
    QComboBox *comColor() const;
    QComboBox *comHjxx() const;
    // The amount edits by their names (g_jj, g_sj, g_sj1 … g_sj5, g_zdkc, g_kc, g_pjjj, tcbze).
    CurrencyEdit *amountEdit(const QString &name) const;
    QCheckBox *chkTssp() const;
    QCheckBox *chkZp() const;
    QTabWidget *pageControl() const;
    QWidget *classPanel() const;
    QWidget *goodsPanel() const;
    QWidget *componentGroup() const;
    ClassTree *classTree() const;
    DataGrid *componentGrid() const;
    DataGrid *goodsGrid() const;
    DataGrid *unitGrid() const;
    DataGrid *barcodeGrid() const;
    QLineEdit *tspbh() const;

    static ListQuery *query(const QString &name);

public slots:
    void FormActivate() override;
    void btnOKClick() override;   // saveValue
    void btnClassClick();
    void classPick();
    void btnOperClick();
    void gNameChange();
    void averageOrStockChange();
    void costTotalChange();
    void chkTsspClick();
    void btnGoodsSeleClick();
    void btnInOutClick();
    void tspbhKeyUp();
    void goodsPickConfirm();
    void goodsPanelExit();
    void btnModiClick();
    void btnDeleClick();
    void btnImportClick();
    void btnUploadClick();
    void btnAdddwClick();
    void btnModidwClick();
    void btnDeledwClick();
    void btnAddtmClick();
    void btnModitmClick();
    void btnDeletmClick();

protected:
    enum class Role { Entry, Modification, QuickAdd };
    TF_Spxxgl_Add(Role role, QWidget *parent);
    Role role() const { return m_role; }
    // The callForm this window answers to: "spxxgl_add", "spxxgl_modi", "cgjh_goods_add".
    QString ownCallForm() const;
    // Joins the dictionary lists' write-back under ownCallForm(); self finds the window.
    void registerOpeners(std::function<TF_Spxxgl_Add *()> self);
    // What the unit and barcode dialogs read of this window, for the goods of that number.
    goodssides::Owner sideOwner(const QString &goodsSn) const;
    // The unit and barcode rows this window lists: the editing copies' (Modify) or, in the
    // modification, the stored goods' (Modify2), with the goods they belong to.
    goodssides::Mode sideRowMode() const;
    goodssides::Owner storedSideOwner() const;
    // The component line of that id as the component grid lists it.
    goodssides::ComponentLine componentLine(qint64 id) const;
    // The preview shows the picture file (cleared when the path is empty or unreadable).
    void showPhoto(const QString &path);
    // The typed values as a goods record (class, texts, prices, flags).
    goodsentry::NewGoods readForm() const;
    // The kept lists and formats every activation sets up: false when there is no class.
    bool prepareLists();
    void applyFormats();

    bool eventFilter(QObject *watched, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void done(int r) override;

    void resetEntry();
    void applyVisibility();
    void showGoodsPanel(bool kitsOnly);
    void reopenComponents();
    void openSideDialog(const QString &className, const QString &mode);
    void dictionarySelect(int kind, int index);
    qint64 currentId(DataGrid *grid) const;
    QString currentText(DataGrid *grid, const QString &field) const;

protected:
    Ui::TF_Spxxgl_Add *ui;
    Role m_role = Role::Entry;
    qint64 m_goodsId = 0;   // the stored goods' row the modification opened (0: a goods being entered)
    int m_classCid = 0;
    QString m_classSn;
    QString m_pickMode = QStringLiteral("0");
    bool m_computing = false;
    // The window's height before the components were shown (0 while they are hidden).
    int m_heightWithoutComponents = 0;
};

// The kept window while it exists (the dialogs it opens read its fields).
extern TF_Spxxgl_Add *F_Spxxgl_Add;
