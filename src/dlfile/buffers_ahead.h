#pragma once
// Fresh buffers made ahead on a helper thread: the first can be filled while later ones are
// still being made, so that the cost of new memory leaves the thread that fills them.

#include "base/bytes.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace kvr {

class BuffersAhead {
public:
    // Starts making buffers of these sizes, in order. Without a helper thread to be had, or
    // without ahead, each is made when it is asked for.
    explicit BuffersAhead(std::vector<std::size_t> sizes, bool ahead = true);
    ~BuffersAhead();
    BuffersAhead(const BuffersAhead&) = delete;
    BuffersAhead& operator=(const BuffersAhead&) = delete;

    // Waits for buffer i; nullopt when there was not enough memory for it.
    std::optional<std::span<std::uint8_t>> Wait(std::size_t i);
    // Hands over buffer i, which Wait has returned.
    Bytes Take(std::size_t i);

private:
    bool MakeNext(); // false when out of memory
    void Run();

    std::vector<std::size_t> sizes_;
    std::vector<Bytes> buffers_;
    std::size_t made_ = 0; // buffers made, by the thread that makes them
    // made_ as the filling thread may see it, or kFailed once a buffer could not be made.
    static constexpr std::size_t kFailed = static_cast<std::size_t>(-1);
    std::atomic<std::size_t> published_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace kvr
