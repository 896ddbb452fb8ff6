#pragma once
// The spreadsheet import wizard, one design for three windows: TF_Spxxgl_Import ("导入商品
//信息": instructions, class, mapping, row list), TF_Ghsgl_Import ("导入供货商信息") and
// TF_Khgl_Import ("导入客户数据"), which start on the mapping page. The database work is
// in importwizard.h; the window reads its controls, calls it and shows the result.

#include "masterdata/importwizard.h"

#include <QDialog>

namespace Ui { class ImportWindow; }
class ClassTree;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTableWidgetItem;

class ImportWindow : public QDialog
{
    Q_OBJECT
public:
    ImportWindow(importwizard::Target target, QWidget *parent = nullptr);
    ~ImportWindow() override;

    enum Page { Instructions, ClassPage, MappingPage, RowsPage };
    Page currentPage() const;
    importwizard::Target target() const { return m_target; }
    importwizard::Options options() const;

    ClassTree *classTree() const;
    QTableWidget *fieldGrid() const;
    QTableWidget *rowGrid() const;
    QLabel *stepCaption(Page page) const;
    QLabel *className() const;
    QCheckBox *chkAutoSn() const;
    QCheckBox *chkAll() const;
    QCheckBox *chkUniqueName() const;
    QPushButton *btnNext(Page page) const;
    QPushButton *btnImport() const;

public slots:
    void FormShow();
    void btnStartClick();
    void btnPriorClick();
    void btnNextClassClick();
    void btnOpenClick();
    void setcxGrid4Value();
    void btnImportClick();
    void chkAllClick();
    void templateClick();
    // The tree's node was clicked: a leaf is taken, a node with children is not.
    void classNodeClicked();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void takeClass(int cid);
    void fillFieldGrid();
    void fillRowGrid();
    void showRowResult(int listIndex, const importwizard::ListRow &row);
    void fieldTickChanged(QTableWidgetItem *item);
    void rowTickChanged(QTableWidgetItem *item);
    QString templateFile() const;

    Ui::ImportWindow *ui;
    importwizard::Target m_target;
    QString m_path;
    int m_classCid = 0;
    QString m_classSn;
    bool m_filling = false;
};

class TF_Spxxgl_Import : public ImportWindow
{
    Q_OBJECT
public:
    explicit TF_Spxxgl_Import(QWidget *parent = nullptr) : ImportWindow(importwizard::Target::Goods, parent) {}
};

class TF_Ghsgl_Import : public ImportWindow
{
    Q_OBJECT
public:
    explicit TF_Ghsgl_Import(QWidget *parent = nullptr) : ImportWindow(importwizard::Target::Suppliers, parent) {}
};

class TF_Khgl_Import : public ImportWindow
{
    Q_OBJECT
public:
    explicit TF_Khgl_Import(QWidget *parent = nullptr) : ImportWindow(importwizard::Target::Customers, parent) {}
};
