#pragma once
// A helper thread that works through a stream while it is still being unpacked.

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

namespace kvr {

class StreamFollower {
public:
    // work handles [from, to) and returns how far it got. Throws std::system_error when no
    // thread can be had.
    explicit StreamFollower(std::function<std::size_t(std::size_t from, std::size_t to)> work);
    ~StreamFollower();
    StreamFollower(const StreamFollower&) = delete;
    StreamFollower& operator=(const StreamFollower&) = delete;

    // The first available bytes are there; with last, no more will come.
    void Publish(std::size_t available, bool last);
    // Stops at once, leaving what is not done yet.
    void Stop() { Publish(0, true); }
    void Join();

private:
    void Run();
    std::function<std::size_t(std::size_t, std::size_t)> work_;
    std::atomic<std::size_t> available_{0};
    std::atomic<bool> last_{false};
    std::atomic<unsigned> signal_{0};
    std::thread thread_;
};

} // namespace kvr
