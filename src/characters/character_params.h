#pragma once
// A character's parameter record: 25 signed 32-bit integers, stored as they are in the
// character file's profile block.

#include <cstdint>

struct CharacterParams {
    static constexpr int kCount = 25;
    // Meanings of the integers.
    static constexpr int kLocalYaku0 = 0;       // 0-2: the three local-yaku numbers
    static constexpr int kGrade = 3;            // hand strength: 4 S, 3 A, 2 B, 1 C, else D
    static constexpr int kTanyaoChanta = 4;     // tendency 0-4, 2 neutral
    static constexpr int kPinfuToitoi = 5;      // tendency 0-4, 2 neutral
    static constexpr int kAimingScale = 6;      // tendency 0-4: aiming low to aiming high
    static constexpr int kPreferencePairs = 7;  // 7-16: five (target yaku id, weight) pairs
    static constexpr int kPreferencePairCount = 5;

    int32_t values[kCount] = {};

    int32_t& operator[](int i) { return values[i]; }
    const int32_t& operator[](int i) const { return values[i]; }
    friend bool operator==(const CharacterParams&, const CharacterParams&) = default;
};

static_assert(sizeof(CharacterParams) == 100, "the record is read whole from a profile block");
