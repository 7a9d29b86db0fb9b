#pragma once
// A helper thread that works through a stream while it is still being unpacked. The reader's
// own part: it hashes behind the decompressor.

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

namespace kvr {

class StreamFollower {
public:
    // work handles [from, to) of the stream. Without a thread to be had, or without threaded,
    // the work is done in the publishing thread.
    explicit StreamFollower(std::function<void(std::size_t from, std::size_t to)> work,
                            bool threaded = true);
    ~StreamFollower();
    StreamFollower(const StreamFollower&) = delete;
    StreamFollower& operator=(const StreamFollower&) = delete;

    // The first available bytes are there; with last, no more will come.
    void Publish(std::size_t available, bool last = false);
    // Waits until the work has passed offset, or has stopped short of it for good.
    void WaitUntilDone(std::size_t offset);
    // Waits until everything published is done.
    void Finish();
    // Stops at once, leaving what is not done yet.
    void Stop();

private:
    void Run();
    std::function<void(std::size_t, std::size_t)> work_;
    std::atomic<std::size_t> available_{0};
    std::atomic<std::size_t> done_{0};
    std::atomic<bool> last_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<unsigned> signal_{0};
    std::thread thread_;
};

} // namespace kvr
