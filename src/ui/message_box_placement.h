#pragma once
// Where a message box and the About window go.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kvr {

// Top left corner of a box of size box centred over the window rectangle owner: half the
// window's size minus half the box's, each half truncated toward zero. A box larger than
// the window lands left of / above it; nothing is clamped to the screen.
QPoint CenteredOverWindow(const QRect& owner, const QSize& box);

// Top left corner of a window of size window centred on the screen rectangle screen;
// negative offsets for a window larger than the screen.
QPoint CenteredOnScreen(const QRect& screen, const QSize& window);

} // namespace kvr
