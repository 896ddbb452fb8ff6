#include "shell/urllabel.h"

#include "shell/links.h"

#include <QMouseEvent>

UrlLabel::UrlLabel(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setProperty("link", true);
}

void UrlLabel::mouseReleaseEvent(QMouseEvent *e)
{
    QLabel::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return;
    emit clicked();
    if (!m_url.isEmpty())
        links::openWebAddress(m_url, window());
}
