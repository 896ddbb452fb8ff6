#pragma once
// The goods catalogue (caption "商品信息管理"): the class tree on the left, the goods list
// on the right. The list is the data module's Q_Goods, loaded whole (the grid holds
// 100,000 rows without paging) and sorted by the database when a header is clicked; the
// search, the class filter and the disabled-goods switch filter or reload it. The
// dialogs it opens (goods modification, short code, batch price levels) work on the row
// under the grid's cursor: currentText() hands it to them.

#include "masterdata/goodsclasses.h"

#include <QDialog>

namespace Ui { class TF_Spxxgl; }
class ClassTree;
class DataGrid;
class ListQuery;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class RowFilter;

class TF_Spxxgl : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Spxxgl(QWidget *parent = nullptr);
    ~TF_Spxxgl() override;

    ClassTree *classTree() const;
    DataGrid *grid() const;
    QLineEdit *tkey() const;
    QLineEdit *tname() const;
    QCheckBox *chkDisp() const;
    QLabel *label1() const;
    static ListQuery *goodsQuery();

    // The current goods row: a field ("" without rows) and its id.
    QString currentText(const QString &field) const;
    qint64 currentId() const;
    // Makes the row of that goods number current; false when it is not shown.
    bool locateGoods(const QString &goodsSn);
    // Reopens Q_Goods on its SQL (the dialogs call this after they save).
    void reopenGoods();
    const QString &searchKey() const { return m_searchKey; }

    // The grid's pop-up menu, its states set as they would be when it opens.
    QMenu *gridMenu();
    QAction *disableAction() const { return m_actDisable; }

public slots:
    void FormActivate();
    void hcjSx();
    void tkeyChange();
    void chkDispClick();
    void DBTreeViewClick(const goodsclasses::ClassRow &cls);
    void showClassGoods();
    void toggleDisabled();
    void btnAdd2Click();
    void btnModi2Click();
    void btnDele2Click();
    void btnExport2Click();
    void btnImport2Click();
    void btn_PrinClick();
    void btn_TxmClick();
    void printPriceTags(bool allGoods);
    void openShortCode();
    void openBatchPrice();
    void btnSearchClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void done(int r) override;

private:
    void setUpGrid();
    void filterGoods(const QString &classSn);
    void setGridFilter(const RowFilter &f);
    void openList(const QString &sql);
    void sortByDatabase(int column, Qt::SortOrder order);
    bool hasRows() const;
    void openModule(const QString &className);

    Ui::TF_Spxxgl *ui;
    QString m_searchKey;
    QMenu *m_gridMenu = nullptr;
    QAction *m_actDisable = nullptr;
    bool m_sorting = false;
};

// The kept catalogue while it exists (the dialogs it opens read its current row).
extern TF_Spxxgl *F_Spxxgl;
