#include "app/editor_scroll_area.h"

#include <QScrollBar>

namespace kvr {

EditorScrollArea::EditorScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus); // the tab chain runs through the editor, not the frame
}

QSize EditorScrollArea::sizeHint() const {
    // Unlike a plain scroll area, no cap: the window shrinks only when the screen is
    // smaller than the editor.
    const int frame = 2 * frameWidth();
    QSize size(frame, frame);
    if (widget())
        size += widget()->sizeHint().expandedTo(widget()->minimumSizeHint());
    return size;
}

} // namespace kvr
