/*
 * Calls work on each newly published range of a growing stream, either on its own thread or inline
 * in Publish. Publish stores how far the data reaches and bumps signal_. Run reads signal_, then
 * last_ and available_, works [done, available), stores done_ and sleeps on signal_ until it
 * changes. WaitUntilDone lets the publisher block on done_. Stop sets stopped_ before Finish, so
 * Run skips pending work and returns.
 */
#include "dlfile/stream_follower.h"

#include <system_error>

namespace kvr {

StreamFollower::StreamFollower(std::function<void(std::size_t, std::size_t)> work, bool threaded)
    : work_(std::move(work)) {
    if (!threaded)
        return;
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // The publishing thread does the work.
    }
}

StreamFollower::~StreamFollower() {
    Stop();
}

void StreamFollower::Publish(std::size_t available, bool last) {
    if (!thread_.joinable()) {
        const std::size_t done = done_.load(std::memory_order_relaxed);
        // Inline: with done 100 and available 250, work runs on [100, 250) and done_ becomes 250;
        // an available not above done does nothing.
        if (available > done && !stopped_.load(std::memory_order_relaxed)) {
            work_(done, available);
            done_.store(available, std::memory_order_relaxed);
        }
        return;
    }
    available_.store(available, std::memory_order_release);
    if (last)
        last_.store(true, std::memory_order_release);
    signal_.fetch_add(1, std::memory_order_release);
    signal_.notify_one();
}

void StreamFollower::WaitUntilDone(std::size_t offset) {
    for (;;) {
        const std::size_t done = done_.load(std::memory_order_acquire);
        // Without a thread, Publish has already done the work inline, so there is nothing to wait
        // for.
        if (done >= offset || !thread_.joinable() || stopped_.load(std::memory_order_acquire))
            return;
        done_.wait(done, std::memory_order_acquire);
    }
}

void StreamFollower::Finish() {
    // The current length is republished with last, so Run makes one final pass and returns.
    Publish(available_.load(std::memory_order_relaxed), true);
    if (thread_.joinable())
        thread_.join();
}

void StreamFollower::Stop() {
    stopped_.store(true, std::memory_order_release);
    Finish();
}

void StreamFollower::Run() {
    std::size_t done = 0;
    for (;;) {
        // The signal is read first, so that a publication after it ends the wait below.
        const unsigned seen = signal_.load(std::memory_order_acquire);
        const bool last = last_.load(std::memory_order_acquire);
        const std::size_t available = available_.load(std::memory_order_acquire);
        if (available > done && !stopped_.load(std::memory_order_acquire)) {
            work_(done, available);
            done = available;
            done_.store(done, std::memory_order_release);
            done_.notify_all();
        }
        if (last || stopped_.load(std::memory_order_acquire)) {
            done_.notify_all();
            return;
        }
        signal_.wait(seen, std::memory_order_acquire);
    }
}

} // namespace kvr
