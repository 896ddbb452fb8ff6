/*
 * Makes a QLabel act as a link. A left-button release inside it, or Return, Enter or Space while
 * it has Tab focus, calls activate. activate emits clicked and then opens m_url when one is set.
 * The "link" property lets style sheets pick these labels out, and paintEvent adds a focus frame.
 */
#include "shell/urllabel.h"

#include "shell/links.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

UrlLabel::UrlLabel(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setProperty("link", true);
    setFocusPolicy(Qt::TabFocus);
}

void UrlLabel::mouseReleaseEvent(QMouseEvent *e)
{
    QLabel::mouseReleaseEvent(e);
    // A release outside the label's rect does nothing, so a press dragged off the label is
    // cancelled, as with a button.
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return;
    activate();
}

void UrlLabel::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate();
        return;
    default:
        QLabel::keyPressEvent(e);
    }
}

void UrlLabel::paintEvent(QPaintEvent *e)
{
    QLabel::paintEvent(e);
    if (!hasFocus())
        return;
    QStylePainter p(this);
    QStyleOptionFocusRect o;
    o.initFrom(this);
    // The focus frame shows whether or not the style draws one for a label.
    o.state |= QStyle::State_KeyboardFocusChange;
    p.drawPrimitive(QStyle::PE_FrameFocusRect, o);
}

void UrlLabel::activate()
{
    // clicked is emitted even when no address is set, so a label can serve as a plain action.
    emit clicked();
    if (!m_url.isEmpty())
        links::openWebAddress(m_url, window());
}
