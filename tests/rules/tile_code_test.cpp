/*
 * Checks the helpers that read tile words: conversion to and from the 34 kind indices, tile
 * classes, dora succession and sorting. The low 16 bits hold suit and number, and flags such as
 * red five or joker sit above them and must not change any of these results. No table or option
 * store is needed, so these are plain tests without the fixture.
 */
#include "rules/tile_code.h"

#include <gtest/gtest.h>

#include "rules_fixture.h"

namespace {

using rules_test::Tiles;

TEST(TileCode, IndexConversions) {
    EXPECT_EQ(TileCodeToIndex(0x1000), 0);
    // An empty slot gives index 0, the same as the 1 of characters, so a caller must test for
    // empty before converting.
    EXPECT_EQ(TileCodeToIndex(0), 0);
    EXPECT_EQ(TileCodeToIndex(0x10001004), 4);  // flags ignored
    EXPECT_EQ(TileCodeToIndex(0x0808), 17);
    EXPECT_EQ(TileCodeToIndex(0x0400), 18);
    EXPECT_EQ(TileCodeToIndex(0x0203), 30);
    EXPECT_EQ(TileCodeToIndex(0x0102), 33);
    EXPECT_EQ(TileCodeToIndex(0x1009), 0);  // no tile
    EXPECT_EQ(TileCodeToIndex(0x0204), 0);
    EXPECT_EQ(TileIndexToCode(34), 0u);
    EXPECT_EQ(TileIndexToCode(-1), 0u);
    for (int k = 0; k < kTileKinds; ++k) EXPECT_EQ(TileCodeToIndex(TileIndexToCode(k)), k);
}

TEST(TileCode, Classes) {
    EXPECT_TRUE(IsTerminalOrHonour(0x1000));
    EXPECT_TRUE(IsTerminalOrHonour(0x0408));
    EXPECT_TRUE(IsTerminalOrHonour(0x0101));
    EXPECT_FALSE(IsTerminalOrHonour(0x0801));
    EXPECT_TRUE(IsSimple(0x0801));
    EXPECT_FALSE(IsSimple(0x0200));
    // Succession wraps within its group: nine to one, North to East, and the last dragon to the
    // first.
    EXPECT_EQ(DoraFromIndicator(0x1008), 0x1000u);
    EXPECT_EQ(DoraFromIndicator(0x0203), 0x0200u);
    EXPECT_EQ(DoraFromIndicator(0x0102), 0x0100u);
    EXPECT_EQ(DoraFromIndicator(0x20000100), 0x0101u);  // a joker indicator is a white dragon
}

TEST(TileCode, OneOrderForEverySort) {
    // Characters, circles, bamboo, winds, dragons; empty slots last; flags never matter.
    std::vector<TileCode> words = {0, 0x0102, 0x0200, 0x0400, 0x10000804, 0x0803, 0x1008, 0x1000};
    // Suit codes fall while numbers rise in this order, so sorting by plain numeric value would
    // not give it.
    SortTileWords(words.data(), static_cast<int>(words.size()));
    const std::vector<TileCode> expected = {0x1000, 0x1008, 0x0803, 0x10000804, 0x0400, 0x0200, 0x0102, 0};
    EXPECT_EQ(words, expected);

    uint16_t ids[] = {0x0101, 0, 0x1003, 0x0402, 0x0203};
    SortTiles(ids, 5);
    EXPECT_EQ(ids[0], 0x1003);
    EXPECT_EQ(ids[1], 0x0402);
    EXPECT_EQ(ids[2], 0x0203);
    EXPECT_EQ(ids[3], 0x0101);
    EXPECT_EQ(ids[4], 0);
}

TEST(TileCode, RedFiveAndPlainFiveStayWhole) {
    std::vector<TileCode> words = {0x0805, 0x10000804, 0x0804, 0x0803};
    SortTileWords(words.data(), 4);
    EXPECT_EQ(words[0], 0x0803u);
    EXPECT_EQ(TileIdentity(words[1]), 0x0804u);
    EXPECT_EQ(TileIdentity(words[2]), 0x0804u);
    // Red and plain fives compare equal, so either may come first; the OR accepts both orders.
    EXPECT_EQ(words[1] | words[2], 0x10000804u);  // both words kept whole
    EXPECT_EQ(words[3], 0x0805u);
}

TEST(TileCode, NotationHelper) {
    EXPECT_EQ(Tiles("19m0p5z"), (std::vector<TileCode>{0x1000, 0x1008, 0x10000804, 0x0100}));
}

}  // namespace
