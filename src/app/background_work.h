#pragma once
// Runs a make or an open on a worker thread while the window keeps painting: a busy
// cursor at once, the progress window once the work has taken longer than a moment, and
// no other command until the work is over.

#include "dlfile/progress.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace kvr {

// Calls work(progress) on a worker thread and returns when it has ended. progress may be
// called from that thread as often as the work likes; it answers false once the user has
// pressed Cancel. While the work runs, only the progress window takes input.
void RunInBackground(QWidget* owner, const QString& title, std::vector<ProgressStep> steps,
                     const std::function<void(const ProgressFn& progress)>& work);

// How long the work runs before the progress window shows, in milliseconds.
inline constexpr int kProgressWindowDelayMs = 500;

} // namespace kvr
