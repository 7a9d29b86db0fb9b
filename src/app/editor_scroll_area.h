#pragma once
// Holds the hosted editor. It asks for the editor's whole size, so that the window fits
// the editor, yet scrolls once the window is held to the screen: Make File and Exit below
// it then stay on the screen.

#include "ui/window_fit.h"

namespace kvr {

class EditorScrollArea : public WholeContentScrollArea {
    Q_OBJECT
public:
    explicit EditorScrollArea(QWidget* parent);
};

} // namespace kvr
