#pragma once
// Report design (报表设计): one button per report template of the program, in seven groups;
// a button opens its template from the report folder in the report designer, which saves
// it back to the same file (a missing file opens blank).

#include <QDialog>
#include <QList>

namespace Ui { class TF_Bbsj; }

struct TemplateButton {
    const char *group;
    const char *name;      // object name of the button
    const char *caption;
    const char *file;      // in the report folder
};

class TF_Bbsj : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Bbsj(QWidget *parent = nullptr);
    ~TF_Bbsj() override;

    // Every button, group by group in the order shown.
    static const QList<TemplateButton> &templateButtons();

public slots:
    // The handler of every button: its template in the designer.
    void designTemplate(const QString &file);

private:
    Ui::TF_Bbsj *ui;
};
