/*
 * Implements the panel that overlays the window just below a read-only class box. The box's event
 * filter opens the panel on a left-button release. take() copies the tree's current class name
 * into the box, hides the panel and emits chosen(). condition() turns the current class code into
 * an SQL fragment and appends the code as a bound parameter to the caller's list.
 */
#include "masterdata/classpanel.h"

#include "masterdata/classtree.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

ClassPanel::ClassPanel(QLineEdit *box, QWidget *window)
    : QFrame(window), m_box(box), m_tree(new ClassTree(this)), m_ok(new QPushButton(QStringLiteral("确定"), this)),
      m_exit(new QPushButton(QStringLiteral("退出"), this))
{
    setObjectName(QStringLiteral("classPanel"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_exit);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_tree);
    layout->addLayout(buttons);
    resize(260, 320);
    hide();

    // Read-only, so the box text only changes through take() or reset(); the event filter
    // installed here opens the panel.
    m_box->setReadOnly(true);
    m_box->installEventFilter(this);
    connect(m_ok, &QPushButton::clicked, this, &ClassPanel::take);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &ClassPanel::take);
}

void ClassPanel::reset()
{
    hide();
    m_box->clear();
    m_tree->reload();
    m_tree->selectRoot();
}

QString ClassPanel::classSn() const { return m_tree->currentClass().sn; }

QString ClassPanel::className() const { return m_tree->currentClass().name; }

QString ClassPanel::condition(const QString &column, Match match, QVariantList *params) const
{
    const QString sn = classSn();
    if (sn.isEmpty())
        return QString();
    if (match == Match::WithSubClasses) {
        *params << sn + QLatin1Char('%');
        return QStringLiteral(" and %1 like ?").arg(column);
    }
    *params << sn;
    return QStringLiteral(" and %1=?").arg(column);
}

void ClassPanel::popUp()
{
    QWidget *window = parentWidget();
    // The panel sits just under the box, is at least 260 wide, and its height is the space left
    // below clamped to 200..360. For example, 300 pixels left gives 296 and 500 gives 360. x is
    // pulled left so the panel stays inside the window.
    const QPoint at = m_box->mapTo(window, QPoint(0, m_box->height()));
    const int width = qMax(m_box->width(), 260);
    const int height = qMin(360, qMax(200, window->height() - at.y() - 4));
    setGeometry(qMin(at.x(), qMax(0, window->width() - width)), at.y(), width, height);
    show();
    raise();
    m_tree->setFocus();
}

void ClassPanel::take()
{
    m_box->setText(className());
    hide();
    emit chosen();
}

bool ClassPanel::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_box && e->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
        popUp();
    return QFrame::eventFilter(watched, e);
}
