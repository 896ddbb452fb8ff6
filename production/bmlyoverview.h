#pragma once
// The department issue window's fourth page, 综合查询: every line of the audited issues
// of a period with what the department returned (退回数量) and what it declared consumed
// (消耗数量), filtered by department and by a key on number, note and goods; the footer
// sums the three quantities. 查看单据 previews the row's issue, 打印 the list
// (bmlyzhb.fr3), 导出 writes it.

#include <QDate>
#include <QWidget>
#include <functional>

class DataGrid;
class ListQuery;
class PeriodButton;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class BmlyOverview : public QWidget
{
    Q_OBJECT
public:
    explicit BmlyOverview(QWidget *parent = nullptr);

    // Previews an issue by its number (the window's stored-document print).
    std::function<void(const QString &number)> previewDocument;
    std::function<void()> exitWindow;

    QDateEdit *tdate41() const { return m_date1; }
    QDateEdit *tdate42() const { return m_date2; }
    PeriodButton *btnMenu() const { return m_period; }
    QComboBox *comDept4() const { return m_dept; }
    QLineEdit *tKey4() const { return m_key; }
    DataGrid *grid() const { return m_grid; }
    ListQuery *listQuery() const { return m_q; }
    QPushButton *btnPrin() const { return m_prin; }

    // Activation: the departments refilled ("所有部门" first), the key emptied, the period
    // from the first day of the month to today.
    void reset(const QDate &today);
    // The grid's formats (amount and quantity decimals, colour column).
    void applyFormats();
    QString currentNumber() const;
    void closeQueries();

public slots:
    void search();
    void preview();
    void print();
    void exportList();

private:
    QDateEdit *m_date1, *m_date2;
    PeriodButton *m_period;
    QComboBox *m_dept;
    QLineEdit *m_key;
    DataGrid *m_grid;
    ListQuery *m_q;
    QPushButton *m_prin;
};
