#pragma once
// Thread helpers: the one recursive lock that guards the resource caches shared with the
// drawing threads, and a counting semaphore in place of the Windows one.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

// Guards the texture, .pg8, .pa8, model, font and sound-effect caches.
std::recursive_mutex& ResourceLock();

class Semaphore {
public:
    explicit Semaphore(int initial = 0, int maximum = 0x7FFFFFFF) : count_(initial), max_(maximum) {}
    // Adds n to the count (capped at the maximum); false when that would pass the maximum.
    bool Release(int n = 1);
    // Waits until the count is positive or the timeout (ms) runs out; true when it was taken.
    bool Wait(uint32_t timeout_ms);
    void Wait();

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int count_;
    int max_;
};

}  // namespace platform
