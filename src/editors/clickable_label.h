#pragma once
// A value label that answers a click like a button does. A text too long for it is
// shortened in the middle, so that both the start of a name and its version show.

#include <QLabel>

namespace kvr {

class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The text as it is drawn: text() itself, or shortened with "…" in the middle.
    QString DisplayedText() const;

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect TextArea() const;

    bool pressed_ = false;
};

} // namespace kvr
