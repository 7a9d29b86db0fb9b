#include "ui/message_box_placement.h"

namespace kvr {

QPoint CenteredOverWindow(const QRect& owner, const QSize& box) {
    // C++ integer division truncates toward zero, as the centring rule wants.
    const int x = owner.left() + (owner.width() / 2 - box.width() / 2);
    const int y = owner.top() + (owner.height() / 2 - box.height() / 2);
    return {x, y};
}

QPoint CenteredOnScreen(const QRect& screen, const QSize& window) {
    return {screen.left() + (screen.width() - window.width()) / 2,
            screen.top() + (screen.height() - window.height()) / 2};
}

} // namespace kvr
