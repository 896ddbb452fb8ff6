#pragma once
// What the ledger detail and ledger summary windows share: a period with its shortcut
// menu, the class box with its panel (the class alone), the key box and "统计本期";
// activation puts them back (this month, the root, no key, "统计本期" on) and runs the
// query; "统计本期", the period menu, the class panel and F2 run it at once. "打印"
// previews the window's template with the period as date1 and date2; the window starts
// afresh after the preview, which takes the focus from it.

#include "shell/listwindow.h"
#include "stock/ledgerreports.h"

#include <initializer_list>

class ClassPanel;
class QCheckBox;
class QDateEdit;
class QLineEdit;

class LedgerWindow : public ListWindow
{
    Q_OBJECT
public:
    ClassPanel *classPanel() const { return m_classes; }
    QDateEdit *date1() const { return m_date1; }
    QDateEdit *date2() const { return m_date2; }
    QLineEdit *tkey() const { return m_key; }
    QCheckBox *chkBq() const { return m_bq; }
    // What the next query runs with, read from the controls.
    ledgerreports::Filter currentFilter() const;

public slots:
    void FormActivate() override;
    // "查询(F2)" / "汇总(F2)".
    virtual void btnQueryClick() = 0;

protected:
    LedgerWindow(const QString &queryName, QWidget *parent);
    // After setupUi: the window's controls; the period button goes after date2 in its layout.
    void setControls(QDateEdit *date1, QDateEdit *date2, QLineEdit *tsplb, QLineEdit *tkey, QCheckBox *chkBq);
    // Adds the columns (field, caption, width) under one band of the grid.
    struct Column {
        const char *field;
        const char *caption;
        int width;
    };
    void addBand(const QString &band, std::initializer_list<Column> columns);
    // Column visibility and formats by the session's rights and decimals.
    virtual void showColumns() = 0;
    // Previews the template over the rows the grid shows, as data set dataSetName.
    void printTemplate(const QString &templateName, const QString &dataSetName);
    void keyPressEvent(QKeyEvent *e) override;

private:
    ClassPanel *m_classes = nullptr;
    QDateEdit *m_date1 = nullptr;
    QDateEdit *m_date2 = nullptr;
    QLineEdit *m_key = nullptr;
    QCheckBox *m_bq = nullptr;
};
