#pragma once
// Keeps a window within the screen it opens on. Windows are laid out for a roomy desktop;
// on a smaller screen (1024x768, a laptop at 1280x800) a window that keeps its designed
// size would put its lower buttons or grids below the screen's edge, out of reach of
// mouse and keyboard alike. Its layout lets it shrink, so it is made no larger than the
// screen's free area, with room left for the window manager's frame.
//
//   screenfit::fitToScreen(dialog);            // before it is shown

#include <QRect>

class QWidget;

namespace screenfit {

// The room a window's frame (title bar and borders) takes, for a window not shown yet.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 40;

// The free area of the screen the window opens on (its parent's screen, else the
// primary one) less the room its frame takes: the largest size the window may have.
QRect usableArea(const QWidget *window);
// Shrinks the window to the usable area when it is larger, never below what its layout
// needs; a window that fits keeps its size. Done again each time the window is shown,
// when its activation has settled what it shows.
void fitToScreen(QWidget *window);

} // namespace screenfit
