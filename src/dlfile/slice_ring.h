#pragma once
// Slices of data handed to a worker thread through a few buffers used again and again: the
// producer fills one while the worker still works on another, and memory stays the same
// whatever the length of the data.

#include "base/bytes.h"
#include "base/result.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <utility>

namespace kvr {

class SliceRing {
public:
    // Hears each slice in the order handed; an error stops the worker, leaving the rest.
    using Work = std::function<Result<void>(ByteView slice)>;

    // Throws std::bad_alloc when the buffers cannot be had. Without a thread to be had, the
    // work is done as each slice is handed.
    SliceRing(std::size_t slots, std::size_t slotSize, Work work);
    // Stops the worker without waiting for what it has not begun.
    ~SliceRing();
    SliceRing(const SliceRing&) = delete;
    SliceRing& operator=(const SliceRing&) = delete;

    // A buffer the worker is not using, once there is one; the worker's error if it stopped.
    Result<std::span<std::uint8_t>> FreeBuffer();
    // Hands the worker a slice: the filled start of the buffer FreeBuffer gave last.
    Result<void> Hand(ByteView slice);
    // Waits until the worker has done every slice handed; its error if it stopped.
    Result<void> Finish();

private:
    void Run();
    void Stop();

    Work work_;
    std::size_t slotSize_;
    Bytes buffers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::size_t> free_;                        // slots the producer may fill
    std::deque<std::pair<std::size_t, std::size_t>> due_; // slot and length, for the worker
    bool last_ = false;                                   // nothing more will be handed
    bool stop_ = false;
    std::optional<Error> failed_;
    std::thread thread_;
};

} // namespace kvr
