/*
 * Supplies the program's millisecond clock and sleep, both replaceable at run time. Readers copy
 * the installed function under g_mutex, then call it or fall back to the real clock or wait.
 * FakeClock installs itself in both slots, so sleeping moves its own time.
 */
#include "platform/clock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace platform {
namespace {

std::mutex g_mutex;
std::function<uint32_t()> g_source;
std::function<void(uint32_t)> g_sleeper;

uint32_t RealTime() {
    using namespace std::chrono;
    // The start is fixed by the first call, so the first reading is about 1000 and the cast wraps
    // at 2^32.
    static const steady_clock::time_point start = steady_clock::now();
    // Start at a non-zero value like a machine that has been up for a while.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count()) + 1000u;
}

}  // namespace

uint32_t TimeGetTime() {
    std::function<uint32_t()> source;
    {
        // The lock covers only the copy; a source that itself called SetClockSource under the lock
        // would deadlock.
        std::lock_guard<std::mutex> lock(g_mutex);
        source = g_source;
    }
    return source ? source() : RealTime();
}

void Sleep(uint32_t ms) {
    SleepOrWait(ms, [](uint32_t n) { std::this_thread::sleep_for(std::chrono::milliseconds(n)); });
}

void SleepOrWait(uint32_t ms, const std::function<void(uint32_t)>& realWait) {
    std::function<void(uint32_t)> sleeper;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        sleeper = g_sleeper;
    }
    if (sleeper) {
        sleeper(ms);
    } else {
        realWait(ms);
    }
}

void SetClockSource(std::function<uint32_t()> source) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_source = std::move(source);
}

void SetSleepFunction(std::function<void(uint32_t)> sleeper) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sleeper = std::move(sleeper);
}

FakeClock::FakeClock(uint32_t start) : now_(start) {
    // Both lambdas hold this, so the object must stay at its address until the destructor empties
    // the slots.
    SetClockSource([this] { return now_; });
    SetSleepFunction([this](uint32_t ms) {
        now_ += ms;
        slept_ += ms;
    });
}

FakeClock::~FakeClock() {
    SetClockSource({});
    SetSleepFunction({});
}

}  // namespace platform
