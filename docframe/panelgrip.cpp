/*
 * Lets a small label drag the panel that is its parent. A left press records the grab point inside
 * the panel. Each move with the left button held then places the panel so that point stays under
 * the cursor, kept inside the panel's parent.
 */
#include "docframe/panelgrip.h"

#include <QMouseEvent>

PanelGrip::PanelGrip(QWidget *parent) : QLabel(parent)
{
    setText(QStringLiteral("⠿"));
    setCursor(Qt::SizeAllCursor);
}

QWidget *PanelGrip::panel() const
{
    // The grip sits in the panel's layout, so its parent is the panel.
    return parentWidget();
}

void PanelGrip::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && panel())
        m_grab = panel()->mapFromGlobal(e->globalPosition().toPoint());
    QLabel::mousePressEvent(e);
}

void PanelGrip::mouseMoveEvent(QMouseEvent *e)
{
    QWidget *p = panel();
    if (!(e->buttons() & Qt::LeftButton) || !p || !p->parentWidget())
        return;
    QPoint to = p->parentWidget()->mapFromGlobal(e->globalPosition().toPoint()) - m_grab;
    const QRect room = p->parentWidget()->rect();
    // A panel wider or taller than its parent is pinned at 0 on that axis, since the upper bound
    // never drops below 0.
    to.setX(qBound(0, to.x(), qMax(0, room.width() - p->width())));
    to.setY(qBound(0, to.y(), qMax(0, room.height() - p->height())));
    p->move(to);
}
