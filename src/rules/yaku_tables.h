#pragma once
// The yaku vocabulary shared by the rules, the computer opponents and the profile card: the
// target-yaku name table indexed by TargetYakuId, the table of the 113 local yaku, and how both
// map onto result words and yakuman slots. Names are Shift-JIS, zero padded.

#include <cstdint>

constexpr int kTargetYakuCount = 44;
constexpr int kTargetYakuNameBytes = 44;
constexpr int kLocalYakuCount = 113;
constexpr int kLocalYakuNameBytes = 34;
constexpr int kFirstLocalYakuman = 71;

// TargetYakuId: 0 none, 1-20 regular yaku, 21-40 yakuman, 41-43 the seat's local yaku.
extern const char kTargetYakuNames[kTargetYakuCount][kTargetYakuNameBytes];
extern const char kLocalYakuNames[kLocalYakuCount][kLocalYakuNameBytes];

// The YakuResult word of target ids 1-20, -1 for any other id.
constexpr int TargetYakuResultWord(int id) {
    if (id >= 1 && id <= 4) return id + 6;
    if (id >= 5 && id <= 19) return id + 14;
    if (id == 20) return 36;
    return -1;
}

// The yakuman slot of target ids 21-40, -1 for any other id.
constexpr int TargetYakuYakumanSlot(int id) { return id >= 21 && id <= 40 ? id - 21 : -1; }

// Gate code of local-yaku entry d: the mask word in the top four bits, the entry's bit below.
constexpr uint32_t LocalYakuEntryGateCode(int entry) {
    return (static_cast<uint32_t>(entry / 28) << 28) | (1u << (entry % 28));
}
