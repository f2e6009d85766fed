#pragma once
// The C runtime's 15-bit pseudo-random generator, one process-wide instance.
// Every rand()/srand() of the game goes through Rand()/Srand(), so a seeded run repeats exactly.

#include <cstdint>

namespace platform {

constexpr int kRandMax = 32767;

// A generator state: x = x * 214013 + 2531011, value (x >> 16) & 0x7FFF.
class Random {
public:
    explicit Random(uint32_t seed = 1) : state_(seed) {}
    void Seed(uint32_t seed) { state_ = seed; }
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }
    uint32_t State() const { return state_; }

private:
    uint32_t state_;
};

// The shared instance (seed 1 until seeded, like the C runtime).
Random& GlobalRandom();

inline int Rand() { return GlobalRandom().Next(); }
inline void Srand(uint32_t seed) { GlobalRandom().Seed(seed); }

}  // namespace platform
