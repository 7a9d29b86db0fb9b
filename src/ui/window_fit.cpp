/*
 * Sizes and places windows so that, frame included, they fit the available area of their screen.
 * FitWindowToContent makes each whole-content scroll area report its hint again, activates the
 * layout, and resizes the window to its hint (at least atLeast), cut down by SizeWithinScreen. It
 * then calls FitWindowToScreen, which trims the size again and, for a shown or explicitly moved
 * window, moves its frame inside the area. Both steps allow for a frame: the real one once the
 * window is shown, else one estimated from the style.
 */
#include "ui/window_fit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace kvr {

WholeContentScrollArea::WholeContentScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
}

QSize WholeContentScrollArea::sizeHint() const {
    // The hint is the content's hint, raised to its minimum hint, plus the frame on both sides;
    // with no content, only the frame is asked for.
    const int frame = 2 * frameWidth();
    QSize size(frame, frame);
    if (widget())
        size += widget()->sizeHint().expandedTo(widget()->minimumSizeHint());
    return size;
}

namespace {

QSize FrameAllowance(const QWidget& window) {
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    // A hidden window, or one with no frame yet, gets an estimate instead: a border on each side,
    // with the title bar height also added vertically.
    if (!frame.isNull() && window.isVisible())
        return frame;
    const QStyle* style = window.style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    return {2 * border, style->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * border};
}

} // namespace

QRect AvailableArea(const QWidget& window) {
    const QWidget* parent = window.parentWidget();
    const QScreen* screen = parent ? parent->window()->screen() : window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, this returns an empty rect, which SizeWithinScreen treats as no
    // limit.
    return screen ? screen->availableGeometry() : QRect();
}

QSize SizeWithinScreen(const QWidget& window, const QSize& wanted) {
    const QRect area = AvailableArea(window);
    if (area.isEmpty())
        return wanted;
    return wanted.boundedTo(area.size() - FrameAllowance(window));
}

QPoint PlacedInside(const QRect& area, const QRect& rect) {
    // Example: area 0..1919 across, rect left 1800 and width 300 gives min(1800, 1620) = 1620. A
    // rect 2000 wide gives -80, which is raised to the area's left edge, 0.
    const int x = std::max(area.left(), std::min(rect.left(), area.right() - rect.width() + 1));
    const int y = std::max(area.top(), std::min(rect.top(), area.bottom() - rect.height() + 1));
    return {x, y};
}

void FitWindowToContent(QWidget& window, const QSize& atLeast) {
    // The window's layout keeps the size its scroll areas asked for before their content
    // was polished.
    for (auto* scroll : window.findChildren<WholeContentScrollArea*>())
        scroll->updateGeometry();
    if (QLayout* layout = window.layout())
        layout->activate();
    window.resize(SizeWithinScreen(window, window.sizeHint().expandedTo(atLeast)));
    FitWindowToScreen(window);
}

void FitWindowToScreen(QWidget& window) {
    const QSize size = SizeWithinScreen(window, window.size());
    if (size != window.size())
        window.resize(size);
    // A hidden window that was never moved explicitly is left to be placed when shown; only its
    // size is fitted.
    if (!window.isVisible() && !window.testAttribute(Qt::WA_Moved))
        return;
    const QRect area = AvailableArea(window);
    const QRect frame(window.frameGeometry().topLeft(), window.size() + FrameAllowance(window));
    const QPoint inside = PlacedInside(area, frame);
    if (inside != frame.topLeft())
        window.move(inside);
}

} // namespace kvr
