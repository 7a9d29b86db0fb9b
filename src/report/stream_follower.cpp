/*
 * Runs a work callback on its own thread over the ready prefix of a growing stream. Publish stores
 * how many bytes are ready and bumps a counter the thread waits on. The thread calls work for each
 * new range until it has seen a publication marked last.
 */
#include "report/stream_follower.h"

namespace kvr {

StreamFollower::StreamFollower(std::function<std::size_t(std::size_t, std::size_t)> work)
    : work_(std::move(work)), thread_([this] { Run(); }) {}

StreamFollower::~StreamFollower() {
    // Destruction ends the thread after one last pass over what was already published.
    Publish(available_.load(), true);
    Join();
}

void StreamFollower::Publish(std::size_t available, bool last) {
    // available and last are stored before signal_ is bumped, all with release order, so a thread
    // that sees the new signal also sees them.
    available_.store(available, std::memory_order_release);
    if (last)
        last_.store(true, std::memory_order_release);
    signal_.fetch_add(1, std::memory_order_release);
    signal_.notify_one();
}

void StreamFollower::Join() {
    if (thread_.joinable())
        thread_.join();
}

void StreamFollower::Run() {
    std::size_t done = 0;
    for (;;) {
        // The signal is read first, so that a publication after it ends the wait below.
        const unsigned seen = signal_.load(std::memory_order_acquire);
        const bool last = last_.load(std::memory_order_acquire);
        const std::size_t available = available_.load(std::memory_order_acquire);
        // done advances by what work returns; if work returns from, the same range is offered
        // again after the next publication.
        if (available > done)
            done = work_(done, available);
        if (last)
            return;
        // The thread waits only while signal_ still equals seen, so a publication made after the
        // load makes wait return at once.
        signal_.wait(seen, std::memory_order_acquire);
    }
}

} // namespace kvr
