/*
 * Makes buffers of the given sizes in order, on a helper thread when one can be started, while
 * another thread waits for each and takes it. made_ is changed only by the thread making buffers;
 * published_ carries that count, or kFailed, to the waiting thread with release and acquire, so a
 * buffer seen as published is fully made.
 */
#include "dlfile/buffers_ahead.h"

#include "dlfile/file_io.h"

#include <new>
#include <system_error>

namespace kvr {

BuffersAhead::BuffersAhead(std::vector<std::size_t> sizes, bool ahead)
    : sizes_(std::move(sizes)), buffers_(sizes_.size()) {
    if (!ahead)
        return;
    try {
        // When the thread cannot start, thread_ stays unjoinable and Wait makes buffers itself.
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // Made one by one as they are asked for.
    }
}

BuffersAhead::~BuffersAhead() {
    // Run stops after the buffer it is making; joining first keeps it from touching members being
    // destroyed.
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable())
        thread_.join();
}

bool BuffersAhead::MakeNext() {
    try {
        buffers_[made_] = FreshBytes(sizes_[made_]);
    } catch (const std::bad_alloc&) {
        published_.store(kFailed, std::memory_order_release);
        published_.notify_all();
        return false;
    }
    ++made_;
    published_.store(made_, std::memory_order_release);
    published_.notify_all();
    return true;
}

void BuffersAhead::Run() {
    while (made_ < sizes_.size() && !stop_.load(std::memory_order_relaxed))
        if (!MakeNext())
            return;
}

std::optional<std::span<std::uint8_t>> BuffersAhead::Wait(std::size_t i) {
    if (!thread_.joinable()) {
        while (made_ <= i)
            if (!MakeNext())
                return std::nullopt;
        return std::span<std::uint8_t>(buffers_[i]);
    }
    for (;;) {
        const std::size_t published = published_.load(std::memory_order_acquire);
        if (published == kFailed)
            return i < made_ ? std::optional(std::span<std::uint8_t>(buffers_[i])) : std::nullopt;
        if (published > i)
            return std::span<std::uint8_t>(buffers_[i]);
        published_.wait(published, std::memory_order_acquire);
    }
}

Bytes BuffersAhead::Take(std::size_t i) {
    return std::move(buffers_[i]);
}

} // namespace kvr
