#pragma once
// The goods-class choice of the query and report windows: a read-only class box and,
// under it, a panel with the class tree and the buttons "确定" and "退出". A click on the
// box shows the panel; "确定" or a double-click on a node writes the node's name into the
// box, hides the panel and reports chosen(), on which the window runs its query; "退出"
// only hides the panel. Queries always use the tree's current node; the root "所有类别"
// has the empty code and sets no condition.
//
//   m_classes = new ClassPanel(ui->tsplb, this);
//   connect(m_classes, &ClassPanel::chosen, this, &TF_Kccx::btnQueryClick);
//   m_classes->reset();                                        // on activation
//   sql += m_classes->condition("a.gc_sn", ClassPanel::Match::WithSubClasses, &params);

#include <QFrame>
#include <QString>
#include <QVariantList>

class ClassTree;
class QLineEdit;
class QPushButton;

class ClassPanel : public QFrame
{
    Q_OBJECT
public:
    // The stock query takes a class with its sub-classes (code prefix); the ledger
    // reports the class alone (equal code).
    enum class Match { WithSubClasses, ClassAlone };

    // box: the window's read-only class box; the panel is a child of window, laid over it.
    ClassPanel(QLineEdit *box, QWidget *window);

    // Activation: the box emptied, the panel hidden, the tree read again with the root
    // selected.
    void reset();
    // The current node's code and name ("" and "所有类别" for the root).
    QString classSn() const;
    QString className() const;
    // " and <column> like ?" or " and <column>=?" with the code appended to params; ""
    // for the root.
    QString condition(const QString &column, Match match, QVariantList *params) const;

    ClassTree *tree() const { return m_tree; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *exitButton() const { return m_exit; }

public slots:
    // Shows the panel under the box.
    void popUp();
    // "确定": the node's name into the box, the panel hidden, chosen().
    void take();

signals:
    void chosen();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QLineEdit *m_box;
    ClassTree *m_tree;
    QPushButton *m_ok;
    QPushButton *m_exit;
};
