#pragma once
// A small picture that drags the floating panel it sits on (the barcode panel of the
// document windows): pressing the mouse on it and moving moves the panel inside its
// parent.

#include <QLabel>
#include <QPoint>

class PanelGrip : public QLabel
{
    Q_OBJECT
public:
    explicit PanelGrip(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    QWidget *panel() const;
    QPoint m_grab;   // where the panel was grabbed, in the panel's coordinates
};
