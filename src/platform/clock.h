#pragma once
// Millisecond clock and sleep in place of the multimedia timer.
// Values are unsigned 32-bit milliseconds that wrap, as the game's timing code expects.
// Tests install a fake clock (and sleep) so timing code can be driven step by step.

#include <cstdint>
#include <functional>

namespace platform {

// Milliseconds since an arbitrary start; wraps at 2^32.
uint32_t TimeGetTime();

// Sleeps for the given number of milliseconds (through the installed sleeper).
void Sleep(uint32_t ms);

// Waits up to the given number of milliseconds with a real wait that may end early (on an
// event); with a test sleeper installed, the time passes through the sleeper instead.
void SleepOrWait(uint32_t ms, const std::function<void(uint32_t)>& realWait);

// Replaces the clock source; an empty function restores the real clock.
void SetClockSource(std::function<uint32_t()> source);
// Replaces the sleeper; an empty function restores the real sleep.
void SetSleepFunction(std::function<void(uint32_t)> sleeper);

// A manual clock for tests: installs itself on construction and restores the real clock and
// sleep on destruction. Sleep advances the fake time by the requested amount.
class FakeClock {
public:
    explicit FakeClock(uint32_t start = 0);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    uint32_t Now() const { return now_; }
    void Set(uint32_t ms) { now_ = ms; }
    void Advance(uint32_t ms) { now_ += ms; }
    // Total milliseconds requested through Sleep since construction.
    uint64_t Slept() const { return slept_; }

private:
    uint32_t now_;
    uint64_t slept_ = 0;
};

}  // namespace platform
