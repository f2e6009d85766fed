/*
 * Checks the yaku name tables, the mapping from yaku ids to result words and yakuman slots, and
 * the per-seat gate for local yaku against fixed values. The first two need no game state; the
 * gate test uses a seat, whose chosen entries become mask bits that the gate codes are tested
 * against.
 */
#include "rules/yaku_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/text_encoding.h"
#include "rules_fixture.h"

namespace {

using rules_test::RulesTest;
using rules_test::SetOptionOn;

// Stops at the zero padding, or at the field size when a name has no terminator.
std::string Utf8(const char* cp932, size_t size) { return platform::Cp932ToUtf8(std::string(cp932, strnlen(cp932, size))); }

TEST(YakuTables, NamesAreShiftJisAndZeroPadded) {
    EXPECT_EQ(Utf8(kTargetYakuNames[0], kTargetYakuNameBytes), "なし");
    EXPECT_EQ(Utf8(kTargetYakuNames[1], kTargetYakuNameBytes), "平和");
    EXPECT_EQ(Utf8(kTargetYakuNames[21], kTargetYakuNameBytes), "国士無双");
    EXPECT_EQ(Utf8(kTargetYakuNames[43], kTargetYakuNameBytes), "特殊役３");
    EXPECT_EQ(Utf8(kLocalYakuNames[0], kLocalYakuNameBytes), "単鶏金糸(1翻)");
    EXPECT_EQ(Utf8(kLocalYakuNames[10], kLocalYakuNameBytes), "ラストオーダーマーボードウフ(1翻)");
    EXPECT_EQ(Utf8(kLocalYakuNames[71], kLocalYakuNameBytes), "雨台風(役満)");
    EXPECT_EQ(Utf8(kLocalYakuNames[112], kLocalYakuNameBytes), "十三龍門(トリプル役満)");
    for (const auto& name : kLocalYakuNames) {
        EXPECT_EQ(name[kLocalYakuNameBytes - 1], '\0');
        EXPECT_FALSE(Utf8(name, kLocalYakuNameBytes).empty());
    }
}

// An id has either a result word or a yakuman slot, and the lookup that does not apply gives -1.
// Local entry 70 is the last with a word, 111, and entry 71 starts in slot 24.
TEST(YakuTables, TargetIdsMapToResultWordsAndSlots) {
    EXPECT_EQ(TargetYakuResultWord(1), 7);
    EXPECT_EQ(TargetYakuResultWord(4), 10);
    EXPECT_EQ(TargetYakuResultWord(5), 19);
    EXPECT_EQ(TargetYakuResultWord(14), 28);
    EXPECT_EQ(TargetYakuResultWord(19), 33);
    EXPECT_EQ(TargetYakuResultWord(20), 36);
    EXPECT_EQ(TargetYakuResultWord(21), -1);
    EXPECT_EQ(TargetYakuYakumanSlot(21), 0);
    EXPECT_EQ(TargetYakuYakumanSlot(40), 19);
    EXPECT_EQ(TargetYakuYakumanSlot(41), -1);
    EXPECT_EQ(LocalYakuWord(8), 45);
    EXPECT_EQ(LocalYakuWord(29), 69);
    EXPECT_EQ(LocalYakuWord(51), 91);
    EXPECT_EQ(LocalYakuWord(70), 111);
    EXPECT_EQ(LocalYakuWord(71), -1);
    EXPECT_EQ(LocalYakumanSlot(71), 24);
    EXPECT_EQ(LocalYakumanSlot(112), 65);
}

using LocalYakuGateTest = RulesTest;

// A gate code holds the mask word in its top four bits and one entry bit below, 28 entries to a
// word: 84 is 3 * 28 + 0, so 0x30000001. The gate returns 0 for an enabled entry and 1 for a
// refused one.
TEST_F(LocalYakuGateTest, GateCodesAndMasks) {
    EXPECT_EQ(LocalYakuEntryGateCode(0), 0x00000001u);
    EXPECT_EQ(LocalYakuEntryGateCode(28), 0x10000001u);
    EXPECT_EQ(LocalYakuEntryGateCode(84), 0x30000001u);
    EXPECT_EQ(LocalYakuEntryGateCode(112), 0x40000001u);
    Player& p = P(1);
    p.params.values[0] = 84;
    p.params.values[1] = 112;
    p.params.values[2] = 8;
    p.EnableLocalYaku();
    for (int entry : {84, 112, 8}) EXPECT_EQ(p.LocalYakuGate(LocalYakuEntryGateCode(entry)), 0) << entry;
    // Near misses: 0 has the same bit as 84 and 112 and 36 the same bit as 8, but in other words;
    // 9 and 85 are the next bits.
    for (int entry : {0, 9, 36, 85}) EXPECT_EQ(p.LocalYakuGate(LocalYakuEntryGateCode(entry)), 1) << entry;
    EXPECT_EQ(p.LocalYakuGate(0x50000001u), 1);  // no such mask word
    SetOptionOn(kOptionLocalYakuGate, false);     // local yaku off for every seat
    EXPECT_EQ(p.LocalYakuGate(LocalYakuEntryGateCode(8)), 1);
}

}  // namespace
