#include "app/editor_scroll_area.h"

namespace kvr {

EditorScrollArea::EditorScrollArea(QWidget* parent) : WholeContentScrollArea(parent) {
    setFocusPolicy(Qt::NoFocus); // the tab chain runs through the editor, not the frame
}

} // namespace kvr
