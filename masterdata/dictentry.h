#pragma once
// The one-field entry dialog of the small dictionaries ("颜色名称：", "部门名称：" ...).
// The list window that owns it tells it which row a modification is about; the dialog
// saves and closes with Accepted, or closes without saving.

#include "masterdata/dictionaries.h"

#include <QDialog>

namespace Ui { class DictEntryDialog; }
class QLineEdit;

class DictEntryDialog : public QDialog
{
    Q_OBJECT
public:
    DictEntryDialog(dictionaries::Kind kind, QWidget *parent = nullptr);
    ~DictEntryDialog() override;

    dictionaries::Kind kind() const { return m_kind; }
    QLineEdit *tname() const;
    // The row a "modi" save renames, and the name it starts with.
    void setCurrentRow(qint64 id, const QString &name);
    // The id of the row the last save wrote.
    qint64 savedId() const { return m_savedId; }

public slots:
    void FormActivate();
    void btnSaveClick();
    void btnExitClick();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool modifying() const;

    Ui::DictEntryDialog *ui;
    dictionaries::Kind m_kind;
    qint64 m_currentId = 0;
    QString m_currentName;
    qint64 m_savedId = 0;
};
