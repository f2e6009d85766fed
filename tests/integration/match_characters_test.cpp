// A match's computer seats come from the stand-in character folders: the shell's hooks give each
// seat its character's name, parameters and local yaku, and the voice lines the seats say are the
// characters' own, with every name macro replaced.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/win_main.h"
#include "characters/character_registry.h"
#include "match/match_fixture.h"
#include "platform/files.h"
#include "standin_tool.h"


namespace {

class MatchCharactersTest : public match_test::MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        char pattern[] = "/tmp/zorv-match-characters-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_TRUE(standin_test::WriteStandinTree(dir_));
        platform::SetExecutableDir(dir_);
        ASSERT_EQ(CharacterRegistry::GetInstance()->ScanFolders(), 6);
        ConnectCharacters();
    }
    void TearDown() override {
        CharacterRegistry::DestroyInstance();
        CharacterRegistry::Hooks() = VoiceLineHooks{};
        MatchTest::TearDown();
        platform::SetExecutableDir("");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string dir_;
};

TEST_F(MatchCharactersTest, SeatsTakeNamesParametersAndLinesFromTheRegistry) {
    const int ids[4] = {1, 2, 4, 5};
    BeginMatch(ids);
    CharacterRegistry* registry = CharacterRegistry::GetInstance();
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const Player& p = match->players[s];
        char name[256] = {};
        registry->CopyName(ids[s], name);
        ASSERT_NE(name[0], '\0');
        EXPECT_STREQ(p.characterName, name);
        EXPECT_EQ(p.params, registry->GetName(ids[s])->params);
        int enabled = 0;
        for (int w : p.localYakuMasks) enabled += __builtin_popcount(static_cast<unsigned>(w));
        EXPECT_EQ(enabled, 3);
    }
    // Play on, clicking through the dice and the lines, and look at what the seats say.
    int lines = 0;
    for (int t = 0; t < 2000 && lines < 4; ++t) {
        for (int s = 0; s < 4; ++s) {
            const Player& p = match->players[s];
            if (p.speechText[0] == '\0') continue;
            ++lines;
            EXPECT_EQ(std::string(p.speechText).find("\\chara"), std::string::npos) << p.speechText;
        }
        Click();
    }
    EXPECT_GE(lines, 4) << "every seat greets the first hand";
}

}  // namespace
