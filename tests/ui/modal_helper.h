#pragma once
// Answers the next modal window the code under test opens: the action runs once the
// window is up, from inside its own event loop.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace kvr::test {

// Polls for a modal window other than the one active now and runs action on it once.
// The action must close the window. Gives up silently after timeoutMs.
inline void WhenModalShows(std::function<void(QWidget*)> action, int timeoutMs = 5000) {
    QWidget* before = QApplication::activeModalWidget();
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=]() {
        *elapsed += 10;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != before && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
            return;
        }
        if (*elapsed > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace kvr::test
