/*
 * Runs a work function over slices on one background thread, using a fixed number of slots carved
 * from one buffer. The producer asks FreeBuffer for a slot, fills it and calls Hand, which moves
 * the slot from free_ to due_. Run takes due_ entries in order, calls work_ outside the lock and
 * puts each slot back in free_. All shared state sits under mutex_, and changed_ wakes whichever
 * side waits. Finish marks the end and joins; an error kept in failed_ ends Run and comes back
 * from the next FreeBuffer, Hand or Finish.
 */
#include "dlfile/slice_ring.h"

#include "dlfile/file_io.h"

#include <algorithm>
#include <system_error>

namespace kvr {

SliceRing::SliceRing(std::size_t slots, std::size_t slotSize, Work work)
    : work_(std::move(work)), slotSize_(slotSize), buffers_(FreshBytes(slots * slotSize)) {
    for (std::size_t i = 0; i < slots; ++i)
        free_.push_back(i);
    try {
        // If no thread can be started, thread_ stays unjoinable and Hand calls work_ inline
        // instead.
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // Hand does the work itself.
    }
}

SliceRing::~SliceRing() {
    Stop();
}

void SliceRing::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

// The slot is not taken here but in Hand, so two calls with no Hand between them give the same
// front slot.
Result<std::span<std::uint8_t>> SliceRing::FreeBuffer() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !free_.empty() || failed_; });
    if (failed_)
        return *failed_;
    return std::span(buffers_.data() + free_.front() * slotSize_, slotSize_);
}

Result<void> SliceRing::Hand(ByteView slice) {
    // The slot comes from the slice's offset in buffers_: with slotSize 4096, a slice starting
    // 8192 bytes in is slot 2.
    const auto slot = static_cast<std::size_t>(slice.data() - buffers_.data()) / slotSize_;
    if (!thread_.joinable()) {
        if (auto done = work_(slice); !done)
            failed_ = done.error();
        return failed_ ? Result<void>(*failed_) : Result<void>();
    }
    {
        std::lock_guard lock(mutex_);
        if (failed_)
            return *failed_;
        std::erase(free_, slot);
        due_.emplace_back(slot, slice.size());
    }
    changed_.notify_all();
    return {};
}

Result<void> SliceRing::Finish() {
    {
        std::lock_guard lock(mutex_);
        last_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
    if (failed_)
        return *failed_;
    return {};
}

void SliceRing::Run() {
    for (;;) {
        std::pair<std::size_t, std::size_t> slice;
        {
            std::unique_lock lock(mutex_);
            // Run returns on stop_ even with slices still due, but on last_ only once due_ is
            // empty.
            changed_.wait(lock, [&] { return stop_ || !due_.empty() || last_; });
            if (stop_ || due_.empty())
                return;
            slice = due_.front();
            due_.pop_front();
        }
        auto done = work_(ByteView(buffers_.data() + slice.first * slotSize_, slice.second));
        {
            std::lock_guard lock(mutex_);
            if (!done)
                failed_ = done.error();
            else
                free_.push_back(slice.first);
        }
        changed_.notify_all();
        if (!done)
            return;
    }
}

} // namespace kvr
