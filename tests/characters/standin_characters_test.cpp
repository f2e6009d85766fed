// The stand-in asset tool's character folders, read by the registry and handed to the seats
// through the shell's hooks; its local-yaku texts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/win_main.h"
#include "characters/character_registry.h"
#include "characters/characters_fixture.h"
#include "characters/user_manager.h"
#include "graphics/pg8_animation.h"
#include "input/mouse.h"
#include "platform/clock.h"
#include "platform/text_encoding.h"
#include "resources/resource_archive.h"
#include "rules/player.h"
#include "rules/yaku_tables.h"
#include "standin_tool.h"


namespace {

class StandinCharactersTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        // Needs the base SetUp to have run, since that creates dir_ and makes it the executable's
        // folder.
        ASSERT_TRUE(standin_test::WriteStandinTree(dir_));
    }
    // The hooks are static and outlive a test, so they are emptied here, before the base class
    // destroys the registry and removes the folder.
    void TearDown() override {
        Player::Hooks() = PlayerHooks{};
        UserManager::Unlocks() = UnlockHooks{};
        ResourceArchive::DestroyInstance();
        ScratchFolderTest::TearDown();
    }
};

// Every speech event the match and the screens raise.
const int kEvents[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                       16, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 36, 39, 40};

// A line every event of play may bring (a word about the play going on) is not said once the
// match is over: in the final standings' closing lines and in the showcase no hand follows.
TEST_F(StandinCharactersTest, NoLineAboutThePlayGoingOnIsSaidOnceTheMatchIsOver) {
    CharacterRegistry* registry = CharacterRegistry::GetInstance();
    ASSERT_EQ(registry->ScanFolders(), 6);
    const std::set<int> afterTheMatch = {8, 9, 28, 29, 36};
    // Collects the distinct texts an event can bring, leaving out lines with mode 0 or no text.
    const auto texts = [](const CharacterData* data, int e) {
        std::set<std::string> out;
        for (const VoiceLine& l : data->Voice(e).lines)
            if (l.mode != 0 && l.text[0] != '\0') out.insert(platform::Cp932ToUtf8(l.text));
        return out;
    };
    for (int id = 0; id < 6; ++id) {
        SCOPED_TRACE(id);
        const CharacterData* data = registry->Find(id)->Data();
        std::set<std::string> everyPlay;
        bool first = true;
        for (int e : kEvents) {
            // Event 40 belongs to neither group: it does not narrow the common set and is not
            // checked against it.
            if (afterTheMatch.contains(e) || e == 40) continue;
            const std::set<std::string> said = texts(data, e);
            if (first) everyPlay = said;
            // Intersects the set with each event's texts. If the first event holds {A, B} and the
            // next {B, C}, only B stays. On the first event this removes nothing, because the set
            // was just seeded from it.
            std::erase_if(everyPlay, [&](const std::string& t) { return !said.contains(t); });
            first = false;
        }
        for (int e : afterTheMatch)
            for (const std::string& t : texts(data, e)) EXPECT_FALSE(everyPlay.contains(t)) << "event " << e << ": " << t;
    }
}

TEST_F(StandinCharactersTest, SixCharactersWithEverythingTheScreensRead) {
    CharacterRegistry* registry = CharacterRegistry::GetInstance();
    ASSERT_EQ(registry->ScanFolders(), 6);
    std::multiset<int> galleries;
    std::set<int> grades;
    bool showcaseMacro = false;
    for (int id = 0; id < 6; ++id) {
        SCOPED_TRACE(id);
        const CharacterProfile* p = registry->GetName(id);
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p->displayName[0], '\0');
        EXPECT_NE(p->idName[0], '\0');
        EXPECT_NE(p->nickname[0], '\0');
        for (const auto& line : p->profileLines) EXPECT_NE(line[0], '\0');
        const CharacterParams& params = p->params;
        std::set<int> local = {params[0], params[1], params[2]};
        // Three equal to the set's size means that no two of the parameters name the same entry.
        EXPECT_EQ(local.size(), 3u);
        for (int k : local) EXPECT_TRUE(k >= 0 && k < 113) << k;
        grades.insert(params[3]);
        const CharacterData* data = registry->Find(id)->Data();
        EXPECT_GE(p->idleAnimation, 0);
        EXPECT_LT(p->idleAnimation, data->AnimationCount());
        EXPECT_LT(p->defaultAnimation, data->AnimationCount());
        for (int e : kEvents) {
            bool any = false;
            for (const VoiceLine& l : data->Voice(e).lines) {
                // One spoken line is enough for an event, but it must have mode 3; a text under
                // another mode does not count.
                any = any || (l.mode == 3 && l.text[0] != '\0');
                // Each line is one the character says, not an aside in brackets as a stage
                // direction is written.
                const std::string said = platform::Cp932ToUtf8(l.text);
                // rfind with position 0 compares only the start of the text, so brackets further
                // in are allowed.
                EXPECT_FALSE(said.rfind("（", 0) == 0 || said.rfind("(", 0) == 0) << "event " << e << ": " << said;
                showcaseMacro = showcaseMacro || std::string(l.text).find("\\chara(5)") != std::string::npos;
            }
            EXPECT_TRUE(any) << "event " << e;
        }
        // Gallery sizes are gathered as a multiset, so the check below fixes how many characters
        // have each size but not which id has it.
        galleries.insert(registry->GetGalleryCount(id));
        std::vector<int> status(256, 0);
        registry->GetGalleryStatus(id, status.data());
        for (int n = 1; n <= registry->GetGalleryCount(id); ++n) {
            // Pictures are numbered from 1, and the number must be turned into a key before
            // looking into the gallery; at() throws if that key has no entry.
            const int key = registry->Find(id)->GetGalleryKey(n);
            const GalleryEntry& g = registry->Find(id)->Gallery().at(key);
            EXPECT_FALSE(g.title.empty());
            EXPECT_FALSE(g.caption.empty());
        }
    }
    EXPECT_EQ(galleries, (std::multiset<int>{0, 1, 1, 3, 3, 10}));
    EXPECT_GE(grades.size(), 4u);
    EXPECT_TRUE(showcaseMacro);

    // Every picture ends on command frames after its last picture, and a viewer clicking every
    // second step plays its script through them to its end, with the last picture shown; the
    // caption over the last picture stays up long enough to be read.
    uint32_t now = 1000;
    // The clock reads the local variable by reference, so each step below moves time by hand, and
    // the source must be removed before this function returns.
    platform::SetClockSource([&now] { return now; });
    Mouse* mouse = Mouse::GetInstance();
    for (int id = 0; id < 6; ++id) {
        for (int n = 1; n <= registry->GetGalleryCount(id); ++n) {
            SCOPED_TRACE(testing::Message() << "character " << id << " picture " << n);
            Character* c = registry->Find(id);
            c->StartGalleryItem(n);
            const Pg8Animation* player = c->Gallery().at(c->GetGalleryKey(n)).player.get();
            ASSERT_NE(player, nullptr);
            ASSERT_GT(player->frameCount, 1);
            EXPECT_FALSE(player->frames.back().IsPicture());
            // Walks back over the closing command frames. With frames picture, picture, command,
            // command, command it goes from 4 to 1.
            int32_t lastPicture = player->frameCount - 1;
            while (lastPicture > 0 && !player->IsPictureFrame(lastPicture)) --lastPicture;
            int steps = 0;
            int captionSteps = 0;
            // The limit of 2000 steps, 60 seconds of clock time, turns a script that never ends
            // into a failed check instead of a hang.
            for (; steps < 2000 && !c->IsGalleryItemFinished(n); ++steps) {
                now += 30;
                mouse->clickLeft = steps % 2;
                c->UpdateGalleryItem(n);
                c->DrawGalleryItem(n, 1.0f);
                mouse->ConsumeEvents();
                if (player->shownFrame == lastPicture && player->channels[2].type != 0) ++captionSteps;
            }
            EXPECT_EQ(c->IsGalleryItemFinished(n), 1);
            EXPECT_EQ(player->shownFrame, lastPicture);
            // Thirty steps of 30 ms make at least 900 ms of caption over the last picture, even
            // with the clicks going on.
            EXPECT_GE(captionSteps, 30);
            c->StopGalleryItem(n);
        }
    }
    Mouse::DestroyInstance();
    platform::SetClockSource(nullptr);
}

TEST_F(StandinCharactersTest, SeatsTakeTheirCharactersThroughTheShellsHooks) {
    // Must come before the seat picks a character, as the seat gets its name, parameters and lines
    // through these hooks.
    ConnectCharacters();
    CharacterRegistry* registry = CharacterRegistry::GetInstance();
    ASSERT_EQ(registry->ScanFolders(), 6);
    Player seat;
    seat.SetCharacter(2);
    char name[256] = {};
    registry->CopyName(2, name);
    EXPECT_STREQ(seat.characterName, name);
    EXPECT_EQ(seat.params, registry->GetName(2)->params);
    // Only ids 0 to 5 exist, so 17 must clear the name left by character 2.
    seat.SetCharacter(17);
    EXPECT_EQ(seat.characterName[0], '\0');

    // The seat's voice line comes from its character.
    seat.SetCharacter(0);
    // Emptied first, so that any text found afterwards was put there by Say.
    seat.speechText[0] = '\0';
    seat.Say(kSpeechRiichi);
    EXPECT_NE(seat.speechText[0], '\0');

    // Unlocks go through the user manager's hooks.
    registry->UnlockGalleryItem(0, 1);
    // Saved, cleared, then loaded: the empty check in between proves that the unlock comes back
    // from the blob and was not merely left in place.
    const std::vector<uint8_t> blob = UserManager::Unlocks().saveUnlocks();
    UserManager::Unlocks().clearUnlocks();
    EXPECT_TRUE(registry->Find(0)->Unlocks().empty());
    UserManager::Unlocks().loadUnlocks(blob.data(), blob.size());
    EXPECT_EQ(registry->Find(0)->Unlocks().size(), 1u);
}

TEST_F(StandinCharactersTest, LocalYakuTextsHoldANameAndADescriptionEach) {
    auto fan = ResourceArchive::GetInstance()->LoadFile("fan.txt");
    ASSERT_TRUE(fan.has_value());
    std::vector<std::string> lines;
    std::string current;
    for (uint8_t b : *fan) {
        // Either character ends a line and empty lines are dropped, so a CR LF pair counts as one
        // break.
        if (b == '\r' || b == '\n') {
            if (!current.empty()) lines.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(b));
        }
    }
    // Keeps a last line that has no line break after it.
    if (!current.empty()) lines.push_back(current);
    // 113 local yaku with two lines each: the name of entry k is at 2k and its description at 2k +
    // 1, so the last name is at 224.
    ASSERT_EQ(lines.size(), 226u);
    for (const std::string& l : lines) EXPECT_LE(l.size(), 255u);
    EXPECT_EQ(lines[0], std::string(kLocalYakuNames[0]));
    EXPECT_EQ(lines[2 * 112], std::string(kLocalYakuNames[112]));
}

}  // namespace
