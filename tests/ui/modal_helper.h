#pragma once
// Answers the next modal window the code under test opens: the action runs once the
// window is up, from inside its own event loop.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kvr::test {

// Polls for a modal window other than the one active now and runs action on it once.
// The action must close the window; one it leaves open is closed and fails the test, so
// that the code waiting on the window returns. No window within timeoutMs of polling
// fails the test as well.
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
            const QPointer<QWidget> window = modal;
            const std::string title = modal->windowTitle().toStdString();
            action(modal);
            if (window && window->isVisible()) {
                ADD_FAILURE() << "the scripted answer left the window \"" << title << "\" open";
                window->close();
            }
            return;
        }
        if (*elapsed > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the scripted window never appeared";
        }
    });
    timer->start();
}

} // namespace kvr::test
