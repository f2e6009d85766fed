/*
 * Provides the shared resource lock and a semaphore whose count changes only under its mutex.
 */
#include "platform/threads.h"

#include <chrono>

namespace platform {

std::recursive_mutex& ResourceLock() {
    static std::recursive_mutex lock;
    return lock;
}

bool Semaphore::Release(int n) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Subtracting n from the maximum avoids overflowing count_ + n.
    if (n <= 0 || count_ > max_ - n) return false;
    count_ += n;
    // Several waiters may proceed; those finding the count at zero sleep again.
    cv_.notify_all();
    return true;
}

bool Semaphore::Wait(uint32_t timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return count_ > 0; })) return false;
    --count_;
    return true;
}

void Semaphore::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return count_ > 0; });
    --count_;
}

}  // namespace platform
