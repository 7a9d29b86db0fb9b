/*
 * Makes a QLabel behave like a button and shorten long text in the middle. A left press sets
 * pressed_, and a left release emits clicked() only if that press came first and the release lands
 * inside the label. paintEvent draws the frame and then the elided text itself, inside TextArea:
 * the contents rect less the indent on each side.
 */
#include "editors/clickable_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace kvr {

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = pressed_;
    // pressed_ is cleared before anything else, so any release ends the press, whichever button it
    // was and wherever it lands.
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    // Only a press and release over the label counts, as with a button.
    if (wasPressed && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

QRect ClickableLabel::TextArea() const {
    // A negative indent counts as no inset here, so the text uses the full contents width.
    const int inset = indent() < 0 ? 0 : indent();
    return contentsRect().adjusted(inset, 0, -inset, 0);
}

QString ClickableLabel::DisplayedText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, TextArea().width());
}

void ClickableLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, TextArea(), static_cast<int>(alignment()), palette(),
                          isEnabled(), DisplayedText(), foregroundRole());
}

} // namespace kvr
