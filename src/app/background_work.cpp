/*
 * Runs the caller's work on a QThread while the calling thread spins a local QEventLoop, so the
 * windows keep painting. The worker reports through the progress callback into SharedProgress
 * under its mutex. A 50 ms timer on the calling thread copies the latest report into the
 * ProgressWindow, and Cancel sets the atomic stop flag that the callback then returns. An
 * application-wide InputBlocker drops input for every window but the progress window until
 * RunInBackground returns.
 */
#include "app/background_work.h"

#include "app/progress_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <memory>
#include <mutex>

namespace kvr {

namespace {

// What the worker reports, read by the window's thread.
struct SharedProgress {
    std::mutex mutex;
    ProgressStep step = ProgressStep::ReadingInputs;
    double fraction = 0;
    // Until the first report, the poll leaves the window as it is.
    bool reported = false;
    std::atomic<bool> stop{false};
};

// Keeps input away from everything but the progress window while the work runs, so
// that no command starts on a design that the worker is using.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QWidget* allowed) : allowed_(allowed) { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Drop:
            // Input aimed at any other widget or window is swallowed.
            return !Allowed(watched);
        case QEvent::Close:
            if (auto* widget = qobject_cast<QWidget*>(watched);
                widget && widget->isWindow() && widget != allowed_) {
                // Other top-level windows cannot be closed while the work runs.
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    bool Allowed(QObject* watched) const {
        // A widget counts when its top-level window is the progress window, so the window's own
        // buttons are let through.
        if (auto* widget = qobject_cast<QWidget*>(watched))
            return widget->window() == allowed_;
        if (auto* window = qobject_cast<QWindow*>(watched))
            return window == allowed_->windowHandle();
        return false;
    }

    QWidget* allowed_;
};

} // namespace

void RunInBackground(QWidget* owner, const QString& title, std::vector<ProgressStep> steps,
                     const std::function<void(const ProgressFn& progress)>& work) {
    // Shared by the callback and by the Cancel and poll handlers, which may run on different
    // threads.
    auto shared = std::make_shared<SharedProgress>();
    const ProgressFn progress = [shared](ProgressStep step, double fraction) {
        {
            const std::lock_guard lock(shared->mutex);
            shared->step = step;
            shared->fraction = fraction;
            shared->reported = true;
        }
        // stop is atomic, so it is read without the lock.
        return !shared->stop.load();
    };

    ProgressWindow window(owner, title, std::move(steps));
    QObject::connect(&window, &ProgressWindow::cancelRequested, &window, [&window, shared] {
        shared->stop = true;
        window.ShowStopping();
    });
    const InputBlocker blocker(&window);
    QApplication::setOverrideCursor(Qt::BusyCursor);

    QEventLoop loop;
    // work and progress live in this frame; the wait below keeps them alive for as long as the
    // thread runs.
    std::unique_ptr<QThread> thread(QThread::create([&work, &progress] { work(progress); }));
    // Queued: it comes from the worker, and reaches the loop even when the work ends
    // before the loop has started.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);

    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &window, [&window, shared] {
        const std::lock_guard lock(shared->mutex);
        if (shared->reported)
            window.ShowProgress(shared->step, shared->fraction);
    });
    QTimer showLater;
    showLater.setSingleShot(true);
    showLater.setInterval(kProgressWindowDelayMs);
    QObject::connect(&showLater, &QTimer::timeout, &window, [&window] {
        window.show();
        window.raise();
    });

    thread->start();
    poll.start();
    showLater.start();
    loop.exec();
    // The loop ends on the thread's finished signal; wait then makes sure the thread has fully
    // returned before the locals go away.
    thread->wait();

    // Input and the windows become usable again when the blocker and the window go out of scope
    // right after this.
    QApplication::restoreOverrideCursor();
}

} // namespace kvr
