/*
 * Checks the option store, which keeps two sets of five words: the current set, which is read and
 * edited, and the committed set, which is saved and restored. Loading fills both sets, opening the
 * menu copies current to committed, and reverting copies committed back to current. Loading and
 * reverting also apply lighting, music and sound effects through replaceable hooks, which here
 * append to g_calls so that the calls and their order can be compared. The store is a single
 * shared instance, so the fixture destroys and recreates it around each test.
 */
#include "options/config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every call apply makes.
std::vector<std::string> g_calls;

// The field arrives with its bits still in place, not shifted down, so lighting 0x2000 is recorded
// as "light 8192".
void RecordLightMode(uint32_t field) { g_calls.push_back("light " + std::to_string(field)); }
void RecordEnableMusic() { g_calls.push_back("music on"); }
void RecordDisableMusic() { g_calls.push_back("music off"); }
void RecordSoundEffects(int enabled) { g_calls.push_back("se " + std::to_string(enabled)); }

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An instance left over from elsewhere would carry its edited words into this test. The
        // hooks are set before the new instance is made, so a call made during construction would
        // be recorded too.
        Config::DestroyInstance();
        g_calls.clear();
        ConfigApplyHooks& hooks = Config::ApplyHooks();
        hooks.setLightMode = RecordLightMode;
        hooks.enableMusic = RecordEnableMusic;
        hooks.disableMusic = RecordDisableMusic;
        hooks.setSoundEffectsEnabled = RecordSoundEffects;
        config = Config::GetInstance();
    }
    void TearDown() override {
        // The hooks are static and outlive the instance, so they are emptied here to keep the
        // recorders out of later tests.
        Config::ApplyHooks() = ConfigApplyHooks{};
        Config::DestroyInstance();
    }
    // Writes the current set only: nothing is committed and no hook runs.
    void SetCurrent(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
        const uint32_t words[] = {w0, w1, w2, w3, w4};
        for (int i = 0; i < kOptionWordCount; ++i) config->currentWords[i] = words[i];
    }
    // Not owned. It dangles after DestroyInstance, so a test that destroys the instance must fetch
    // it again.
    Config* config = nullptr;
};

TEST_F(ConfigTest, ConstructionHasDefaultsAndFirstTab) {
    // Written out as literals, where other tests use kDefaultOptionWords, so that a changed
    // default shows up here.
    const uint32_t expected[] = {0x000B2052, 0x01844A02, 0x04000040, 0x40000DDD, 0x81FCF0EF};
    uint32_t defaults[kOptionWordCount] = {};
    Config::GetDefaults(defaults);
    for (int i = 0; i < kOptionWordCount; ++i) {
        EXPECT_EQ(config->currentWords[i], expected[i]) << i;
        EXPECT_EQ(defaults[i], expected[i]) << i;
    }
    EXPECT_EQ(config->currentTab, 1);
    EXPECT_EQ(config->menuFade, 0);
    for (int fade : config->pageFades) EXPECT_EQ(fade, 0);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(ConfigTest, SelectorPicksWordAndMasksTopNibble) {
    // Every word has all bits set apart from a distinct low byte, so the word read is visible.
    SetCurrent(0xFFFFFF00, 0xFFFFFF11, 0xFFFFFF22, 0xFFFFFF33, 0xFFFFFF44);
    struct Case {
        OptionId id;
        uint32_t expected;
    };
    // The top nibble of an id picks the word: 0, 1, 2, 4 and 8 give words 0 to 4, and another
    // value gives 0. The lower 28 bits are the mask, so 0x0FFFFFFF on 0xFFFFFF00 reads 0x0FFFFF00.
    // An id with a selector but an empty mask also reads 0.
    const Case cases[] = {
        {0x000000FF, 0x00},       {0x100000FF, 0x11},       {0x200000FF, 0x22},
        {0x400000FF, 0x33},       {0x800000FF, 0x44},       {0x0FFFFFFF, 0x0FFFFF00},
        {0xFFFFFFFF, 0},          {0x300000FF, 0},          {0x500000FF, 0},
        {0x600000FF, 0},          {0x700000FF, 0},          {0x900000FF, 0},
        {0xA00000FF, 0},          {0xB00000FF, 0},          {0xC00000FF, 0},
        {0xD00000FF, 0},          {0xE00000FF, 0},          {0xF00000FF, 0},
        {0x8FFFFFFF, 0x0FFFFF44}, {0x40000000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(config->GetOption(c.id), c.expected) << std::hex << c.id;
    EXPECT_EQ(OptionWordIndex(0x40000001), 3);
    EXPECT_EQ(OptionWordIndex(0x80000001), 4);
    EXPECT_EQ(OptionWordIndex(0x30000001), -1);
}

TEST_F(ConfigTest, DefaultOptionValues) {
    struct Case {
        OptionId id;
        uint32_t expected;
    };
    // Values keep their position in the word. Lighting is 0x2000 out of 0x000B2052, so a caller
    // tests for nonzero or compares with the shifted value, not with 1.
    const Case cases[] = {
        {kOptionMatchLength, 2},
        {kOptionTitleChoice, 2},
        {kOptionComputerDiscardWait, 0x10},
        {kOptionAutoDraw, 0},
        {kOptionLighting, 0x2000},
        {kOptionFullScreen, 0x80000},
        {kOptionLowResolution, 0},
        {kOptionStartingPoints, 0},
        {kOptionNineTerminals, 0x4000},
        {kOptionNagashiMangan, 0x40000},
        {kOptionExtension, 0x800000},
        {kOptionFuritenRonPenalty, 0x1000000},
        {kOptionPlacementBonus, 0x40},
        {kOptionNoWinSettlement, 0x4000000},
        {kOptionJokers, 0},
        {kOptionYakuForEveryWaitWaived, 1},
        {kOptionNoTsumoPinfu, 0},
        {kOptionLocalYakuGate, 0x800},
        {kOptionOpenTanyao, 1},
        {kOptionUnusedYaku4_10, 0},
        {kOptionTenhouSingle, 0x1000000},
        {kOptionFourIdenticalSequencesOff, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(config->GetOption(c.id), c.expected) << std::hex << c.id;
}

TEST_F(ConfigTest, SetOptionSetsAndClearsOnlyTheIdsBits) {
    config->SetOption(kOptionFullScreen, 0);
    EXPECT_EQ(config->currentWords[0], 0x000B2052u & ~0x80000u);
    config->SetOption(kOptionFullScreen, 1);
    EXPECT_EQ(config->currentWords[0], 0x000B2052u);

    // The selector bits go into the word with the mask; they are still never read.
    config->currentWords[3] = 0;
    config->SetOption(kOptionNoTsumoPinfu, 1);
    EXPECT_EQ(config->currentWords[3], 0x40000002u);
    EXPECT_EQ(config->GetOption(kOptionNoTsumoPinfu), 2u);

    // An id without a word changes nothing.
    const uint32_t before[] = {config->currentWords[0], config->currentWords[1], config->currentWords[2],
                               config->currentWords[3], config->currentWords[4]};
    // Nibbles 3 and F select no word. The masks are all ones, so a write that did land somewhere
    // would show, and both setting and clearing are tried.
    config->SetOption(0x3FFFFFFF, 1);
    config->SetOption(0xFFFFFFFF, 0);
    for (int i = 0; i < kOptionWordCount; ++i) EXPECT_EQ(config->currentWords[i], before[i]);
}

TEST_F(ConfigTest, LoadSystemOptionsSetsBothSetsAndApplies) {
    const uint32_t words[] = {0x00034000, 1, 2, 3, 4};
    config->LoadSystemOptions(words);
    for (int i = 0; i < kOptionWordCount; ++i) {
        EXPECT_EQ(config->currentWords[i], words[i]);
        EXPECT_EQ(config->committedWords[i], words[i]);
    }
    // 0x00034000 splits into lighting 0x4000 = 16384, music 0x10000 and sound effects 0x20000.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"light 16384", "music on", "se 1"}));

    g_calls.clear();
    // Null loads the defaults into both sets and applies them like any other load.
    config->LoadSystemOptions(nullptr);
    for (int i = 0; i < kOptionWordCount; ++i) {
        EXPECT_EQ(config->currentWords[i], kDefaultOptionWords[i]);
        EXPECT_EQ(config->committedWords[i], kDefaultOptionWords[i]);
    }
    EXPECT_EQ(g_calls, (std::vector<std::string>{"light 8192", "music on", "se 1"}));
}

TEST_F(ConfigTest, ApplyFollowsCurrentWordZero) {
    struct Case {
        uint32_t word0;
        std::vector<std::string> calls;
    };
    // The lighting hook runs only when exactly one of 0x1000, 0x2000 and 0x4000 is set. Music and
    // sound effects are reported each time, on or off.
    const Case cases[] = {
        {0x00001000, {"light 4096", "music off", "se 0"}},
        {0x00012000, {"light 8192", "music on", "se 0"}},
        {0x00024000, {"light 16384", "music off", "se 1"}},
        // 0 and 0x8000 leave the lights alone, as does a mix of light bits.
        {0x00000000, {"music off", "se 0"}},
        {0x00038000, {"music on", "se 1"}},
        {0x00003000, {"music off", "se 0"}},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        // The value goes into the committed set because RevertAndApply copies that set to the
        // current one before it applies.
        config->committedWords[0] = c.word0;
        config->RevertAndApply();
        EXPECT_EQ(g_calls, c.calls) << std::hex << c.word0;
    }
}

TEST_F(ConfigTest, ApplyWithoutHooksDoesNothing) {
    Config::ApplyHooks() = ConfigApplyHooks{};
    // With empty hooks the apply step is skipped, but the words must still be loaded.
    config->LoadSystemOptions(nullptr);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(config->currentWords[0], kDefaultOptionWords[0]);
}

TEST_F(ConfigTest, LoginKeepsMachineWideBits) {
    // Committed: full screen on, low resolution on, lighting 0x1000.
    const uint32_t machine[] = {0x000C1000, 0, 0, 0, 0};
    config->LoadSystemOptions(machine);
    g_calls.clear();

    // The user's record: full screen clear, lighting 0x4000, other bits of its own.
    const uint32_t user[] = {0x00034F7F, 0x11111111, 0x22222222, 0x44444444, 0x88888888};
    config->LoadUserOptions(user);
    // 0xCF000 covers full screen 0x80000, low resolution 0x40000 and the lighting nibble 0xF000.
    // Those bits stay as the machine has them: the user's 0x34F7F without them is 0x30F7F, and
    // adding 0xC1000 gives 0xF1F7F.
    EXPECT_EQ(config->committedWords[0], 0x000C1000u | (0x00034F7Fu & ~0xCF000u));
    EXPECT_EQ(config->committedWords[0], 0x000F1F7Fu);
    for (int i = 1; i < kOptionWordCount; ++i) EXPECT_EQ(config->committedWords[i], user[i]);
    for (int i = 0; i < kOptionWordCount; ++i) EXPECT_EQ(config->currentWords[i], config->committedWords[i]);
    EXPECT_EQ(config->GetOption(kOptionFullScreen), 0x80000u);
    EXPECT_EQ(config->GetOption(kOptionLowResolution), 0x40000u);
    EXPECT_EQ(config->GetOption(kOptionLighting), 0x1000u);
    // Lighting follows the machine's 0x1000, while music and sound effects follow the user's word.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"light 4096", "music on", "se 1"}));
}

TEST_F(ConfigTest, MenuOpenCommitsAndCancelRestores) {
    config->LoadSystemOptions(nullptr);
    // Stale values, so that the checks below prove that opening the menu resets the fade and the
    // tab.
    config->menuFade = 77;
    config->currentTab = 4;
    config->SetOption(kOptionMusic, 0);  // edited before the menu opens: kept by opening it
    config->OpenMenu();
    EXPECT_EQ(config->menuState, 1);
    EXPECT_EQ(config->currentTab, 1);
    EXPECT_EQ(config->menuFade, 0);
    EXPECT_EQ(config->committedWords[0], kDefaultOptionWords[0] & ~0x10000u);

    // Menu controls edit the current set in place; cancel brings back the committed words and
    // re-applies lighting, music and sound effects.
    config->SetOption(kOptionLighting, 0);
    config->SetOption(kOptionLightingOne, 1);
    config->SetOption(kOptionMusic, 1);
    config->SetOption(kOptionSoundEffects, 0);
    config->SetOption(kOptionBust, 1);
    g_calls.clear();
    config->RevertAndApply();
    for (int i = 0; i < kOptionWordCount; ++i) EXPECT_EQ(config->currentWords[i], config->committedWords[i]);
    EXPECT_EQ(config->GetOption(kOptionBust), 0u);
    // Music is off because it was switched off before the menu opened and so was committed.
    // Switching it on inside the menu is undone.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"light 8192", "music off", "se 1"}));
}

TEST_F(ConfigTest, SaveBlockCopiesCommittedWords) {
    const uint32_t words[] = {5, 6, 7, 8, 9};
    config->LoadSystemOptions(words);
    // Makes the two sets differ, so the block shows which of them is saved.
    config->SetOption(kOptionBust, 1);  // current only
    size_t size = 0;
    auto block = config->SaveBlock(&size);
    ASSERT_NE(block, nullptr);
    // The size is in bytes: five words of four bytes.
    EXPECT_EQ(size, 20u);
    for (int i = 0; i < kOptionWordCount; ++i) EXPECT_EQ(block[i], words[i]);
    block[0] = 99;  // a copy, not the store's own words
    EXPECT_EQ(config->committedWords[0], 5u);
}

TEST_F(ConfigTest, ConfirmedFlagTakesShowAllHands) {
    config->SetOption(kOptionShowAllHands, 1);
    // The flag is a snapshot: an edit to the option reaches it only at the next sync.
    config->SyncConfirmedFlag();
    EXPECT_EQ(config->confirmedFlag, 1);
    config->SetOption(kOptionShowAllHands, 0);
    EXPECT_EQ(config->confirmedFlag, 1);  // only a sync changes it
    config->SyncConfirmedFlag();
    EXPECT_EQ(config->confirmedFlag, 0);
}

TEST_F(ConfigTest, InstanceIsCreatedOnceAndRecreatedAfterDestroy) {
    EXPECT_EQ(Config::GetInstance(), config);
    config->SetOption(kOptionFullScreen, 0);
    Config::DestroyInstance();
    config = Config::GetInstance();
    // The new instance may get the old address, so it is recognised by its default value and not
    // by its pointer.
    EXPECT_EQ(config->GetOption(kOptionFullScreen), 0x80000u);
}

}  // namespace
