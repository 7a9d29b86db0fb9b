#pragma once
// Holds the hosted editor. It asks for the editor's whole size, so that the window fits
// the editor, yet scrolls once the window is held to the screen: Make File and Exit below
// it then stay on the screen.

#include <QScrollArea>

namespace kvr {

class EditorScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit EditorScrollArea(QWidget* parent);

    QSize sizeHint() const override;
};

} // namespace kvr
