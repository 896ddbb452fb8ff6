#pragma once
// The goods picker window every document kind opens to collect goods: two goods lists
// ("商品清单", all goods; "商品列表", the goods of the class chosen in the class tree) with
// a search box and a party filter box, and on the right the operator's basket
// (jxc_tempspxf), filled through the kind's line dialog (one goods) or at default values
// (several goods, or a double-click with cs_tmzdsc on). "确定(F5)" copies the basket into
// the target document's lines and closes; closing with goods left asks the kind's question
// (Yes copies, No empties the basket, Cancel stays).
//
// One class for every kind: what differs is its PickerWindowKind row (lists, columns,
// captions, line dialog) and the three hooks of the target document, which a kind's
// window class (TF_Cgjh_Add) supplies. The database work is in docframe/goodspicker.h.
//
// The basket empties at every opening. The lists are sorted by the database: a click on a
// column header re-queries in that order (the grid's own sort is off), and the search
// filters the loaded list in memory.

#include "docframe/dockinds.h"
#include "docframe/goodspicker.h"

#include <QDialog>
#include <functional>

namespace Ui { class GoodsPickerWindow; }
class ClassTree;
class DocPending;
class DocWindow;
class DataGrid;
class ListQuery;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

struct PickerWindowKind {
    const goodspicker::PickerKind *picker;
    QString caption;              // 增加商品(采购进货)
    QString allListQuery;         // the data module's query of "商品清单" (Q_GoodsJh)
    QString classListQuery;       // of "商品列表" (Q_Goods2)
    QString partyFilterCaption;   // 只显示当前供货商的商品信息; empty: no filter box
    QString allListFooter;        // the footer's caption before the count of "商品清单"
    QString classListFooter;      // and of "商品列表"
    QString listPriceField, listPriceCaption;   // g_jj 参考进价
    QString basketPriceCaption;   // 进价
    docframe::PriceRight priceRight;
    QString selectHint;           // the hint of "加入所选商品"
    QString lineDialog;           // the line dialog's class name (TF_Cgjh_Sele)
    QString addLineMode, modifyLineMode;   // seleMode of a new basket row and of an edit
    QString newGoodsMode;         // newGoodsSn for the goods entry; empty: no "添加新商品"
    // A count picker (the stocktaking): the basket holds the book quantity in ts_dj and the
    // count in ts_sl, no price or amount shows and there is no party filter.
    // listPriceField is then empty.
    bool counts = false;

    // Departures from the frame (the gift picker's); the defaults are the frame's.
    bool ownSort = false;         // a header click sorts the loaded rows (no re-query)
    bool singleSelect = false;    // one goods at a time
    bool searchAsTyped = false;   // every change searches, whatever cs_hcj; the key is not upper-cased
    QString searchCaption = {};   // a fixed search label (empty: by cs_hcj)
    QString listMenuSelect = QStringLiteral("加入选中商品(&Z)");
    QString listMenuNewGoods = {}; // a list-menu entry for new goods (newGoods())
    bool basketMenu = true;
    bool discountColumns = false; // the basket shows 打折率 (ts_dzl) and 折后价 (g_sj)
    // A goods already in the basket or on the target is asked about; off: added again
    // without a question.
    bool repeatQuestion = true;
    // Lists of rows that are not goods (the department return's issue lines): the field of
    // a list row a select hands on in curGoodsSn and a quick add takes, the basket's field
    // an edit hands on, and goodsColumns off when the kind's window sets up the lists'
    // columns and formats itself (applyListFormats).
    QString listKey = QStringLiteral("g_sn");
    QString basketKey = QStringLiteral("g_sn");
    bool goodsColumns = true;
    // The direct add's answer to a goods short of stock (kinds that check stock): the
    // refusal with cs_kc off, else the question.
    QString shortStockRefusal = QStringLiteral("库存数量小于销售数量，不能销售！");
    QString shortStockQuestion = QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?");
    // The basket's 备注 shows only with cs_possk on; off: always.
    bool noteByPossk = true;
};

class GoodsPickerWindow : public QDialog
{
    Q_OBJECT
public:
    GoodsPickerWindow(const PickerWindowKind &kind, QWidget *parent = nullptr);
    ~GoodsPickerWindow() override;

    const PickerWindowKind &kind() const { return m_kind; }
    // The picker open at the moment (the line dialog reads the basket row it edits here).
    static GoodsPickerWindow *shown();

    // The party the filter box keeps goods of, fixed at opening.
    QString partySn() const { return m_partySn; }
    // The grid of the tab shown, and the basket's current row (-1, "" when none).
    DataGrid *activeGrid() const;
    qint64 currentBasketId() const;
    QString currentBasketText(const QString &field) const;

    ListQuery *allList() const { return m_allList; }
    ListQuery *classList() const { return m_classList; }
    ListQuery *basketQuery() const { return m_basket; }

    QLabel *Label5() const;
    QLineEdit *tkey() const;
    QCheckBox *chkGhs() const;
    QTabWidget *cxPage() const;
    ClassTree *DBTreeView() const;
    DataGrid *gridGoods1() const;
    DataGrid *gridGoods2() const;
    DataGrid *gridBasket() const;
    QPushButton *btnAdd() const;
    QPushButton *btnSele() const;
    QPushButton *btnOK() const;
    QPushButton *btnCancel() const;
    QPushButton *btnModi() const;
    QPushButton *btnDel() const;

public slots:
    void FormActivate();
    void cxPageChange();
    void tkeyChange();
    void hcjSx();
    void btnSeleClick();
    void AutoSelect();
    void btnAddClick();
    void btnModiClick();
    void btnDelClick();
    void btnRDelAllClick();
    void btnOKClick();
    void btnCancelClick();
    void openBasket();
    // Closing (FormClose, Esc, the close box): the kind's question when goods are left in
    // the basket.
    void reject() override;

protected:
    // --- the target document, which a kind's window supplies ---
    // The number whose lines the repeat check looks at.
    virtual QString targetNumber() const = 0;
    // The party of the filter box.
    virtual QString targetParty() const = 0;
    // Copies the basket into the target's lines and empties it (nothing when empty).
    virtual void copyIntoTarget() = 0;
    // --- what a kind may change ---
    // The select of a goods list (classSn empty: "商品清单"); orderBy empty: the kind's order.
    virtual goodspicker::Sql listSql(bool partyOnly, const QString &classSn, const QString &orderBy) const;
    // Whether picking a goods already in the basket or on the document asks first.
    virtual bool asksRepeat() const { return m_kind.repeatQuestion; }
    // One add action begins ("加入所选商品", a double-click add); then each goods added at
    // default values (quantity 1) is offered to admitGoods, which may refuse it.
    virtual void beginAddAction() {}
    virtual bool admitGoods(const QString &) { return true; }
    // Whether the basket may go into the target now ("确定", Yes to the close question);
    // false leaves the picker open with its basket (the kind showed why).
    virtual bool copyAllowed() { return true; }
    // The formats and visibility of a list's columns at each opening (prices: the price
    // right allows them).
    virtual void applyListFormats(DataGrid *g, bool prices);

    // The targets of a document window with a pending page (w, p): the document being
    // entered, or with `pending` the document selected on the pending page.
    static QString documentNumber(const DocWindow *w, const DocPending *p, bool pending);
    // The pending document's party (its column partyColumn); "" without a selection.
    static QString pendingParty(const DocPending *p, const QString &partyColumn);
    // The copy into such a target: under the entry's checked number through the window's
    // writeEntryLines, or under the pending document's number.
    void copyIntoDocument(DocWindow *w, const DocPending *p, bool pending);

    // --- what a kind may do its own way ---
    // One goods selected (curGoodsSn set): the repeat question, then the line dialog.
    virtual void selectOne(double stock);
    // A double-click with cs_tmzdsc on: the goods at default values.
    virtual void quickAdd(const QString &goodsSn, double stock);
    // "添加新商品": the goods entry, then the new goods through the line dialog.
    virtual void newGoods();
    // The kind's line dialog in the mode; false when none is registered.
    bool execLineDialog(const QString &mode);

    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void setUpGoodsGrid(DataGrid *g);
    void sortList(DataGrid *g, int section, Qt::SortOrder order);
    void loadList(int tab, const QString &orderBy);
    void selectFirstLeafClass();
    void applyFormats();
    void fitBasket();
    void closeQueries();
    bool askRepeat();
    // A goods of stock below 1 in a direct add (kinds that check stock): refused when
    // cs_kc does not allow selling beyond stock, else the operator's answer.
    bool askShortStock();
    // The repeat question of an add action; none when the kind does not ask.
    std::function<bool()> repeatQuestion();

    const PickerWindowKind &m_kind;
    Ui::GoodsPickerWindow *ui;
    ListQuery *m_allList, *m_classList, *m_basket;
    QString m_partySn;
};
