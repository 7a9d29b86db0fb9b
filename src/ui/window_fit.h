#pragma once
// Keeps a window within the available area of its screen, so that no part of it (OK and
// Cancel least of all) opens out of reach. Windows whose content may be larger than the
// screen hold it in a scroll area.

#include <QPoint>
#include <QRect>
#include <QScrollArea>
#include <QSize>

class QWidget;

namespace kvr {

// A frameless scroll area that asks for its content's whole size, without the cap of a
// plain one: the window around it takes that size and scrolls only when the screen is
// smaller.
class WholeContentScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit WholeContentScrollArea(QWidget* parent);

    QSize sizeHint() const override;
};

// The available area of the screen the window opens on: its parent window's screen when
// it has one, else its own.
QRect AvailableArea(const QWidget& window);

// wanted, cut down so that the window with its frame fits the available area. Before the
// window is on the screen its frame is not known: a title bar and borders are allowed for.
QSize SizeWithinScreen(const QWidget& window, const QSize& wanted);

// Top left corner that moves the rectangle rect wholly inside area (its top left corner
// when rect is larger).
QPoint PlacedInside(const QRect& area, const QRect& rect);

// Cuts the window's size down to the available area and, when the window is on the
// screen or has a place of its own, moves it inside that area.
void FitWindowToScreen(QWidget& window);

// Sizes the window to show the content of its whole-content scroll areas whole (at least
// atLeast), as far as the screen has room, and fits it to the screen. For showEvent: only
// then do the style's fonts and sizes apply.
void FitWindowToContent(QWidget& window, const QSize& atLeast = {});

} // namespace kvr
