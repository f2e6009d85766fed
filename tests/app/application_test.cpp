#include "app/application.h"
#include "characters/file_box_texts.h"
#include "characters/user_manager.h"
#include "graphics/pg8_cache.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "input/mouse.h"
#include "match/match_game.h"
#include "options/config.h"
#include "resources/lzss_packer.h"
#include "graphics/graphics_fixture.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "message_box_recorder.h"
#include "platform/window.h"
#include "screens/character_select.h"

namespace {

// Drives the logic step against a fake clock and records, per update, whether it was drawn.
struct StepRun {
    platform::FakeClock clock;
    LogicStepClock stepClock;
    std::vector<bool> drawn;  // one entry per update
    uint32_t updateMs = 0;    // how long each update takes
    int ends = 0;
    int earlyTicks = 0;       // ticks that only waited
    bool pendingDraw = false;

    explicit StepRun(uint32_t start) : clock(start) {}

    // Ticks until n more updates have run; stall adds time to the first of them.
    void RunUpdates(int n, uint32_t stall = 0) {
        int target = static_cast<int>(drawn.size()) + n;
        while (static_cast<int>(drawn.size()) < target) {
            size_t before = drawn.size();
            int endsBefore = ends;
            int r = AdvanceLogicStep(
                stepClock,
                [&] {
                    clock.Advance(updateMs + stall);
                    stall = 0;
                    drawn.push_back(false);
                    return 1;
                },
                [&] { drawn.back() = true; },
                [&] { ++ends; });
            ASSERT_EQ(r, 1);
            if (drawn.size() == before) ++earlyTicks;
            // The step's end follows every update, and only an update.
            ASSERT_EQ(ends - endsBefore, static_cast<int>(drawn.size() - before));
        }
    }
};

TEST(LogicStep, OnTimeStepsEvery30msAndDrawsEach) {
    StepRun run(0xFFFFF000u);  // crosses the 32-bit wrap
    run.updateMs = 4;
    run.RunUpdates(200);
    for (bool d : run.drawn) EXPECT_TRUE(d);
    // 200 steps of 30 ms: the last one started 199 steps after the first.
    EXPECT_EQ(run.clock.Now() - 0xFFFFF000u, 199u * 30u + 4u);
    // An early tick sleeps the rest of its step at once: one sleep per step, not a poll.
    EXPECT_EQ(run.clock.Slept(), 199u * 26u);
    EXPECT_EQ(run.earlyTicks, 199);
}

TEST(LogicStep, AWaitEndedEarlyWaitsAgainAndTheStepsKeepTheirTimes) {
    // The waits end after at most this many milliseconds (a message came), or never end early.
    for (uint32_t cut : {1u, 7u, 29u, 1000u}) {
        SCOPED_TRACE(cut);
        platform::FakeClock clock(5000);
        LogicStepClock stepClock;
        std::vector<uint32_t> starts;
        std::vector<uint32_t> asked;
        while (starts.size() < 20) {
            AdvanceLogicStep(
                stepClock,
                [&] {
                    starts.push_back(clock.Now());
                    clock.Advance(3);
                    return 1;
                },
                [] {}, [] {},
                [&](uint32_t ms) {
                    asked.push_back(ms);
                    clock.Advance(std::min(ms, cut));
                });
        }
        for (size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(starts[i], 5000u + 30u * i) << i;
        // Each wait asks for what is left of the step.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front(), 27u);
        for (uint32_t ms : asked) EXPECT_LE(ms, 27u);
        EXPECT_EQ(clock.Slept(), 0u);  // the platform sleep was not used
    }
}

TEST(LogicStep, StallIsCaughtUpWithUndrawnSteps) {
    StepRun run(1000);
    run.RunUpdates(10);
    run.RunUpdates(1, 500);
    run.RunUpdates(40);
    int undrawn = 0;
    for (size_t i = 10; i < run.drawn.size() && !run.drawn[i]; ++i) ++undrawn;
    EXPECT_EQ(undrawn, 16);  // the stalled step and the 15 run back to back after it
    for (size_t i = 10 + undrawn; i < run.drawn.size(); ++i) EXPECT_TRUE(run.drawn[i]) << i;
    for (size_t i = 0; i < 10; ++i) EXPECT_TRUE(run.drawn[i]);
}

TEST(LogicStep, LongStallRestartsTheStepTimeFromTheClock) {
    StepRun run(1000);
    run.RunUpdates(10);
    uint32_t stallStart = run.stepClock.nextStepTime;  // the stalled step starts on time
    run.RunUpdates(1, 950);
    EXPECT_EQ(run.stepClock.nextStepTime, stallStart + 950);
    uint64_t sleptBefore = run.clock.Slept();
    run.RunUpdates(20);
    EXPECT_FALSE(run.drawn[10]);  // only the stalled step goes undrawn
    for (size_t i = 11; i < run.drawn.size(); ++i) EXPECT_TRUE(run.drawn[i]) << i;
    // The next step runs at once; pacing then resumes from the clock.
    EXPECT_EQ(run.clock.Slept() - sleptBefore, 19u * 30u);
}

TEST(LogicStep, BacklogOfExactly900msIsReplayed) {
    StepRun run(1000);
    run.RunUpdates(1, 930);  // 900 ms past the new step time: not more than 900
    run.RunUpdates(40);
    int undrawn = 0;
    for (size_t i = 0; i < run.drawn.size() && !run.drawn[i]; ++i) ++undrawn;
    EXPECT_EQ(undrawn, 31);
}

TEST(Application, QuitFadeEndsOnItsTwentiethStep) {
    Application* app = Application::GetInstance();
    app->state = kScreenQuitFade;
    app->quitFade = 1.0f;
    for (int i = 1; i < 20; ++i) ASSERT_EQ(app->Update(), 1) << i;
    EXPECT_EQ(app->Update(), 0);
    EXPECT_EQ(app->quitFade, 0.0f);
    Application::DestroyInstance();
}

TEST(Application, StartsInTheSplash) {
    Application* app = Application::GetInstance();
    app->Start();
    EXPECT_EQ(app->state, kScreenSplash);
    // Without a "credit.pg8" the splash counts as finished: the title follows in the first step.
    EXPECT_EQ(app->Update(), 1);
    EXPECT_EQ(app->state, kScreenTitleMenu);
    Application::DestroyInstance();
    Pg8Cache::DestroyInstance();
}

TEST(Application, TheMatchStateStepsTheMatchAndItsDeviceReset) {
    platform::FakeClock clock(1000);
    Application* app = Application::GetInstance();
    MatchGame* match = MatchGame::GetInstance();
    match->Begin();
    app->state = kScreenMatch;
    EXPECT_EQ(app->Update(), 1);
    EXPECT_EQ(match->counter, 98);  // one step of the match's fade-in
    int resets = 0;
    MatchGame::Hooks().showcaseDeviceReset = [&resets] { ++resets; };
    app->OnDeviceReset();
    EXPECT_EQ(resets, 0);
    match->state = MatchGame::kStateShowcase;
    app->OnDeviceReset();
    EXPECT_EQ(resets, 1);
    MatchGame::Hooks() = MatchHooks{};
    MatchGame::DestroyInstance();
    Application::DestroyInstance();
}

TEST(Application, TheCharacterSelectsResultStartsTheMatchOrReturnsToTheTitle) {
    platform::FakeClock clock(1000);
    std::vector<std::string> music;
    static std::vector<std::string>* played = nullptr;
    played = &music;
    SetMusicRequestHook([](const char* name) { played->push_back(name); });
    Application* app = Application::GetInstance();
    CharacterSelect* select = CharacterSelect::GetInstance();
    struct Case {
        int selectState, result, to;
        const char* music;
    };
    const Case cases[] = {
        {CharacterSelect::kSeatDraw, CharacterSelect::kResultSeatDraw, kScreenCharacterSelect, nullptr},
        {CharacterSelect::kDoneStart, CharacterSelect::kResultStart, kScreenMatch, "play.ogg"},
        {CharacterSelect::kDoneBack, CharacterSelect::kResultBack, kScreenTitleMenu, "doublecircle.ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selectState);
        music.clear();
        app->state = kScreenCharacterSelect;
        select->state = c.selectState;
        select->result = c.result;
        select->seatDrawStep = 10;  // the seat draw waits for a click
        EXPECT_EQ(app->Update(), 1);
        EXPECT_EQ(app->state, c.to);
        EXPECT_EQ(music, c.music ? std::vector<std::string>{c.music} : std::vector<std::string>{});
    }
    SetMusicRequestHook(nullptr);
    CharacterSelect::DestroyInstance();
    MatchGame::DestroyInstance();
    Application::DestroyInstance();
}

TEST(Application, TransitionTable) {
    struct Case {
        int from;
        int result;
        int to;  // 0: no transition
        const char* music;
    };
    const Case cases[] = {
        {kScreenSplash, 1, kScreenTitleMenu, "doublecircle.ogg"},
        {kScreenTitleMenu, 1, kScreenLogin, nullptr},
        {kScreenTitleMenu, 2, kScreenCharacterSelect, "select.ogg"},
        {kScreenTitleMenu, 3, kScreenGallery, "select.ogg"},
        {kScreenTitleMenu, 4, kScreenRecords, nullptr},
        {kScreenTitleMenu, 5, kScreenSystemMenu, "config.ogg"},
        {kScreenTitleMenu, 6, kScreenQuitFade, nullptr},
        {kScreenTitleMenu, 7, 0, nullptr},
        {kScreenTitleMenu, 0, 0, nullptr},
        {kScreenLogin, 3, kScreenTitleMenu, nullptr},
        {kScreenCharacterSelect, 4, kScreenMatch, "play.ogg"},
        {kScreenCharacterSelect, 5, kScreenTitleMenu, "doublecircle.ogg"},
        {kScreenCharacterSelect, 1, 0, nullptr},
        {kScreenMatch, -1, kScreenTitleMenu, "doublecircle.ogg"},
        {kScreenGallery, 13, kScreenTitleMenu, "doublecircle.ogg"},
        {kScreenGallery, 1, 0, nullptr},
        {kScreenRecords, 1, kScreenTitleMenu, "doublecircle.ogg"},
        {kScreenSystemMenu, 2, kScreenTitleMenu, "doublecircle.ogg"},
        {kScreenQuitFade, 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " result " << c.result);
        const ScreenTransition* t = FindScreenTransition(c.from, c.result);
        if (c.to == 0) {
            EXPECT_EQ(t, nullptr);
            continue;
        }
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->to, c.to);
        if (c.music == nullptr) {
            EXPECT_EQ(t->music, nullptr);
        } else {
            ASSERT_NE(t->music, nullptr);
            EXPECT_STREQ(t->music, c.music);
        }
    }
}

TEST(Application, FrameComposition) {
    struct Case {
        const char* name;
        int state;
        FrameInputs in;
        bool ownScene, clear;
        float title, screen;
    };
    const Case cases[] = {
        {"splash", kScreenSplash, {}, false, false, -1, -1},
        {"match", kScreenMatch, {}, false, false, -1, -1},
        {"records", kScreenRecords, {}, false, false, -1, -1},
        {"title", kScreenTitleMenu, {}, true, true, 1, -1},
        {"login", kScreenLogin, {}, true, true, -1, 1},
        {"select fading in", kScreenCharacterSelect, {0.25f, 1, 0, 0}, true, true, 0.75f, 0.25f},
        {"select at 0.75 still clears", kScreenCharacterSelect, {0.75f, 1, 0, 0}, true, true, 0.25f, 0.75f},
        {"select above 0.75 does not clear", kScreenCharacterSelect, {0.8f, 1, 0, 0}, true, false, 0.2f, 0.8f},
        {"select in its state 4", kScreenCharacterSelect, {0.5f, 4, 0, 0}, true, true, -1, 0.5f},
        {"select in its state 9", kScreenCharacterSelect, {1.0f, 9, 0, 0}, true, false, -1, 1.0f},
        {"gallery below 0.75", kScreenGallery, {0.5f, 0, 0, 0}, true, true, 0.5f, 0.5f},
        {"gallery at 0.75", kScreenGallery, {0.75f, 0, 0, 0}, true, true, -1, 0.75f},
        {"system menu", kScreenSystemMenu, {0, 0, 40, 0}, true, true, 0.6f, 1.0f},
        {"quit fade", kScreenQuitFade, {0, 0, 0, 0.35f}, true, true, 0.35f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameComposition f = ComposeFrame(c.state, c.in);
        EXPECT_EQ(f.ownScene, c.ownScene);
        EXPECT_EQ(f.clear, c.clear);
        EXPECT_FLOAT_EQ(f.titleAlpha, c.title);
        EXPECT_FLOAT_EQ(f.screenAlpha, c.screen);
    }
}

// The system file in a temporary folder that stands in for the executable's folder.
class SystemFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zorv-system-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        platform::SetExecutableDir(dir_);
        Config::DestroyInstance();
        config_ = Config::GetInstance();
    }
    void TearDown() override {
        Config::DestroyInstance();
        Application::DestroyInstance();
        LzssPacker::DestroyInstance();
        platform::SetExecutableDir("");
        std::filesystem::remove_all(dir_);
    }
    void ExpectBothSets(const uint32_t (&words)[kOptionWordCount]) const {
        for (int i = 0; i < kOptionWordCount; ++i) {
            EXPECT_EQ(config_->currentWords[i], words[i]) << i;
            EXPECT_EQ(config_->committedWords[i], words[i]) << i;
        }
    }
    static bool WritePayload(const std::vector<uint8_t>& payload) {
        return LzssPacker::GetInstance()->SavePackedFile(nullptr, "zorv000.dat", payload.data(), payload.size());
    }
    std::string dir_;
    Config* config_ = nullptr;
};

TEST_F(SystemFile, WithoutAFileBothSetsAreTheDefaults) {
    config_->SetOption(kOptionBust, 1);  // the current set differs from the defaults
    Application::GetInstance()->LoadSystemFile();
    ExpectBothSets(kDefaultOptionWords);
}

TEST_F(SystemFile, WritesTheCommittedWordsAndAnEmptyNameAndReadsThemBack) {
    const uint32_t words[kOptionWordCount] = {0x00031052, 0x11844A08, 0x24000047, 0x40000DDC, 0x81FCF0EE};
    config_->LoadSystemOptions(words);
    config_->SetOption(kOptionMusic, 0);  // an edit of the current set only: not saved
    Application::GetInstance()->SaveSystemFile();

    uint32_t unpacked = 0;
    auto payload = LzssPacker::GetInstance()->LoadPackedFile(nullptr, "zorv000.dat", nullptr, &unpacked);
    ASSERT_TRUE(payload.has_value());
    ASSERT_EQ(payload->size(), 276u);
    for (int i = 0; i < kOptionWordCount; ++i) {
        const uint8_t* b = payload->data() + 4 * i;
        EXPECT_EQ(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24, words[i]) << i;
    }
    for (size_t i = 20; i < 276; ++i) EXPECT_EQ((*payload)[i], 0) << i;  // nobody logged in

    Config::DestroyInstance();
    config_ = Config::GetInstance();
    Application::GetInstance()->LoadSystemFile();
    ExpectBothSets(words);
}

TEST_F(SystemFile, AShortOrDamagedFileCountsAsAbsent) {
    ASSERT_TRUE(WritePayload(std::vector<uint8_t>(275, 0x11)));
    config_->SetOption(kOptionBust, 1);
    Application::GetInstance()->LoadSystemFile();
    ExpectBothSets(kDefaultOptionWords);

    const std::string path = platform::JoinPath(dir_, "zorv000.dat");
    ASSERT_TRUE(platform::WriteFileAtomic(path, std::vector<uint8_t>(100, 0xEE)));
    config_->SetOption(kOptionBust, 1);
    Application::GetInstance()->LoadSystemFile();
    ExpectBothSets(kDefaultOptionWords);
}

// The user half: the logged-in user's name is written and logged back in at the next start.
TEST_F(SystemFile, TheLastUserIsLoggedInAgainAndADeletedOneIsNot) {
    UserManager::DiscardInstance();
    UserManager* users = UserManager::GetInstance();
    ASSERT_TRUE(users->CreateUser("alice"));
    ASSERT_TRUE(users->CreateUser("bob"));
    users->SelectAt(1);
    Application::GetInstance()->SaveSystemFile();
    auto payload = LzssPacker::GetInstance()->LoadPackedFile(nullptr, "zorv000.dat", nullptr);
    ASSERT_TRUE(payload.has_value());
    EXPECT_STREQ(reinterpret_cast<const char*>(payload->data() + 20), "bob");
    users->SaveFile();

    // Next start: the user file, then the system file.
    UserManager::DiscardInstance();
    UserManager::GetInstance()->LoadFile();
    Application::GetInstance()->LoadSystemFile();
    ASSERT_NE(UserManager::GetInstance()->CurrentUser(), nullptr);
    EXPECT_EQ(UserManager::GetInstance()->CurrentUser()->Name(), "bob");

    // bob is deleted: his name leaves the system file, and a stale file naming him logs nobody in.
    UserManager::GetInstance()->DeleteAt(1);
    Application::GetInstance()->SaveSystemFile();
    payload = LzssPacker::GetInstance()->LoadPackedFile(nullptr, "zorv000.dat", nullptr);
    ASSERT_TRUE(payload.has_value());
    for (size_t i = 20; i < 276; ++i) ASSERT_EQ((*payload)[i], 0) << i;
    std::vector<uint8_t> stale(276, 0);
    std::memcpy(stale.data() + 20, "bob", 3);
    ASSERT_TRUE(WritePayload(stale));
    UserManager::DiscardInstance();
    UserManager::GetInstance()->LoadFile();
    Application::GetInstance()->LoadSystemFile();
    EXPECT_EQ(UserManager::GetInstance()->CurrentUser(), nullptr);
    UserManager::DiscardInstance();
}


// The system file is written at every save point whatever became of the user file: the options
// and the display mode chosen are used again at the next start, and a user the user file does not
// hold is logged in by nobody. Each file that cannot be written is told to the player.
TEST_F(SystemFile, IsWrittenAtEverySavePointWhateverBecameOfTheUserFile) {
    g_boxes.clear();
    platform::SetMessageBoxHook(RecordBox);
    UserManager::DiscardInstance();
    UserManager* users = UserManager::GetInstance();
    ASSERT_TRUE(users->CreateUser("alice"));
    users->SelectAt(0);
    SaveUserAndSystemFiles();
    const std::string systemPath = platform::JoinPath(dir_, "zorv000.dat");
    const std::string userPath = platform::JoinPath(dir_, "UserData/zorv.usr");
    const auto before = platform::ReadWholeFile(systemPath);
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(g_boxes.empty());

    ASSERT_EQ(::chmod(userPath.c_str(), 0444), 0);
    ASSERT_TRUE(users->CreateUser("bob"));  // told once
    users->SelectAt(1);                     // told once more
    config_->committedWords[0] = 0x000B0052;  // a display mode and options chosen since
    SaveUserAndSystemFiles();               // and again
    ASSERT_EQ(g_boxes.size(), 3u);
    for (const std::string& box : g_boxes) EXPECT_NE(box.find(userPath), std::string::npos) << box;
    auto payload = LzssPacker::GetInstance()->LoadPackedFile(nullptr, "zorv000.dat", nullptr);
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ((*payload)[0] | (*payload)[1] << 8 | (*payload)[2] << 16 | (*payload)[3] << 24, 0x000B0052);
    EXPECT_STREQ(reinterpret_cast<const char*>(payload->data() + 20), "bob");

    // The next start: the words come back; bob is not in the user file, so nobody logs in.
    UserManager::DiscardInstance();
    UserManager::GetInstance()->LoadFile();
    Config::DestroyInstance();
    config_ = Config::GetInstance();
    Application::GetInstance()->LoadSystemFile();
    EXPECT_EQ(config_->committedWords[0], 0x000B0052u);
    EXPECT_EQ(UserManager::GetInstance()->CurrentUser(), nullptr);
    ASSERT_EQ(UserManager::GetInstance()->UserCount(), 1);
    users = UserManager::GetInstance();
    users->SelectAt(0);  // told again: the user file is still read-only
    ASSERT_EQ(g_boxes.size(), 4u);

    ASSERT_EQ(::chmod(userPath.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(systemPath.c_str(), 0444), 0);
    const auto readOnly = platform::ReadWholeFile(systemPath);
    g_boxes.clear();
    SaveUserAndSystemFiles();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find(systemPath), std::string::npos) << g_boxes[0];
    EXPECT_EQ(platform::ReadWholeFile(systemPath), readOnly);
    ASSERT_EQ(::chmod(systemPath.c_str(), 0644), 0);
    SaveUserAndSystemFiles();
    payload = LzssPacker::GetInstance()->LoadPackedFile(nullptr, "zorv000.dat", nullptr);
    ASSERT_TRUE(payload.has_value());
    EXPECT_STREQ(reinterpret_cast<const char*>(payload->data() + 20), "alice");
    EXPECT_EQ(g_boxes.size(), 1u);
    platform::SetMessageBoxHook(nullptr);
    UserManager::DiscardInstance();
}

// While the user file cannot be read the user the system file names cannot be logged in, yet the
// system file written meanwhile still names that user, so a later start with the file readable
// logs them in again; once the player chooses (a login or a logout) the system file follows.
int RefuseUserFile(const std::string& path) {
    return path.size() >= 8 && path.compare(path.size() - 8, 8, "zorv.usr") == 0 ? EACCES : 0;
}
TEST_F(SystemFile, KeepsNamingTheLastUserWhileTheUserFileCannotBeRead) {
    g_boxes.clear();
    platform::SetMessageBoxHook(RecordBox);
    UserManager::DiscardInstance();
    ASSERT_TRUE(UserManager::GetInstance()->CreateUser("alice"));
    UserManager::GetInstance()->SelectAt(0);
    SaveUserAndSystemFiles();
    const auto namedOnDisk = [] {
        auto payload = LzssPacker::GetInstance()->LoadPackedFile(nullptr, "zorv000.dat", nullptr);
        return payload ? std::string(reinterpret_cast<const char*>(payload->data() + 20)) : std::string("?");
    };
    ASSERT_EQ(namedOnDisk(), "alice");

    platform::SetReadFaultHook(RefuseUserFile);
    UserManager::DiscardInstance();
    UserManager* users = UserManager::GetInstance();
    users->LoadFile();
    Application::GetInstance()->LoadSystemFile();
    EXPECT_EQ(users->CurrentUser(), nullptr);
    char name[256] = {};
    users->GetCurrentName(name, sizeof(name));
    EXPECT_STREQ(name, "");  // nobody is logged in
    ASSERT_TRUE(users->CreateUser("bob"));
    SaveUserAndSystemFiles();
    EXPECT_EQ(namedOnDisk(), "alice");

    platform::SetReadFaultHook(nullptr);
    SaveUserAndSystemFiles();  // the file reads again: its users come back
    EXPECT_EQ(namedOnDisk(), "alice");
    UserManager::DiscardInstance();
    UserManager::GetInstance()->LoadFile();
    Application::GetInstance()->LoadSystemFile();
    ASSERT_NE(UserManager::GetInstance()->CurrentUser(), nullptr);
    EXPECT_EQ(UserManager::GetInstance()->CurrentUser()->Name(), "alice");

    // A choice made while the file cannot be read is what the system file names.
    platform::SetReadFaultHook(RefuseUserFile);
    UserManager::DiscardInstance();
    users = UserManager::GetInstance();
    users->LoadFile();
    Application::GetInstance()->LoadSystemFile();
    users->Logout();
    SaveUserAndSystemFiles();
    EXPECT_EQ(namedOnDisk(), "");
    platform::SetReadFaultHook(nullptr);
    platform::SetMessageBoxHook(nullptr);
    UserManager::DiscardInstance();
}

// A system file that is there but cannot be read is told at start with the file and the reason:
// the defaults are used, nobody is logged in, and the file is left as it is for the whole run,
// whether it stays unreadable or reads again meanwhile. No save point and not the quit writes it
// or tells about it (the box at start said so), and a second start that cannot read it says the
// same. The next start that reads it gets its settings and its user back.
int g_systemFileFault = 0;
int FaultOnSystemFile(const std::string& path) {
    return path.size() >= 11 && path.compare(path.size() - 11, 11, "zorv000.dat") == 0 ? g_systemFileFault : 0;
}
TEST_F(SystemFile, OneThatCannotBeReadAtStartIsToldAndLeftAsItIsForTheWholeRun) {
    const std::string systemPath = platform::JoinPath(dir_, "zorv000.dat");
    struct Hooks {
        Hooks() {
            platform::SetMessageBoxHook(RecordBox);
            platform::SetReadFaultHook(FaultOnSystemFile);
            // Every user operation saves the system file after the user file, as the shell connects it.
            UserManager::SetAfterSaveHook([] { Application::GetInstance()->SaveSystemFile(); });
        }
        ~Hooks() {
            SetSavesAtQuit(false);
            platform::SetReadFaultHook(nullptr);
            platform::SetMessageBoxHook(nullptr);
            UserManager::SetAfterSaveHook(nullptr);
            UserManager::DiscardInstance();
        }
    } hooks;
    constexpr uint32_t kChosenWord0 = 0x000B0052;
    for (int error : {EACCES, EIO}) {
        for (const bool readsAgain : {false, true}) {
            SCOPED_TRACE(testing::Message() << std::strerror(error) << (readsAgain ? ", reads again in the run" : ""));
            g_systemFileFault = 0;
            std::filesystem::remove_all(platform::JoinPath(dir_, "UserData"));
            UserManager::DiscardInstance();
            ASSERT_TRUE(UserManager::GetInstance()->CreateUser("alice"));
            UserManager::GetInstance()->SelectAt(0);
            config_->committedWords[0] = kChosenWord0;
            SaveUserAndSystemFiles();
            const auto before = platform::ReadWholeFile(systemPath);
            ASSERT_TRUE(before.has_value());
            for (int start = 1; start <= 2; ++start) {
                SCOPED_TRACE(start);
                g_systemFileFault = error;
                g_boxes.clear();
                UserManager::DiscardInstance();
                UserManager* users = UserManager::GetInstance();
                users->LoadFile();
                Config::DestroyInstance();
                config_ = Config::GetInstance();
                Application::GetInstance()->LoadSystemFile();
                ASSERT_EQ(g_boxes.size(), 1u);
                EXPECT_EQ(g_boxes[0], file_boxes::SystemFileUnreadable(systemPath, error));
                ExpectBothSets(kDefaultOptionWords);
                EXPECT_EQ(users->CurrentUser(), nullptr);
                users->SelectAt(0);  // a save point, with a user logged in
                if (readsAgain) g_systemFileFault = 0;
                config_->committedWords[0] ^= kOptionMusic;  // a setting chosen in this run
                SaveUserAndSystemFiles();  // another save point
                ASSERT_TRUE(users->CreateUser(("bob" + std::to_string(start)).c_str()));  // and another
                SetSavesAtQuit(true);  // the quit's
                SaveUserAndSystemFiles();
                SetSavesAtQuit(false);
                EXPECT_EQ(g_boxes.size(), 1u) << g_boxes.back();
                g_systemFileFault = 0;
                EXPECT_EQ(platform::ReadWholeFile(systemPath), before);
            }
            // A start that reads it: its display mode and options, and alice logged in again.
            g_boxes.clear();
            UserManager::DiscardInstance();
            UserManager::GetInstance()->LoadFile();
            Config::DestroyInstance();
            config_ = Config::GetInstance();
            Application::GetInstance()->LoadSystemFile();
            EXPECT_TRUE(g_boxes.empty());
            ASSERT_NE(UserManager::GetInstance()->CurrentUser(), nullptr);
            EXPECT_EQ(UserManager::GetInstance()->CurrentUser()->Name(), "alice");
            EXPECT_EQ(config_->committedWords[0] & kMachineWideOptionMask, kChosenWord0 & kMachineWideOptionMask);
        }
    }
    // No file at all is the first start: nothing to tell.
    std::filesystem::remove(systemPath);
    g_boxes.clear();
    Application::GetInstance()->LoadSystemFile();
    SaveUserAndSystemFiles();
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_TRUE(platform::FileExists(systemPath));
}

// A name field without its NUL is read as at most 255 bytes.
TEST_F(SystemFile, AnUnterminatedNameIsCutAt255Bytes) {
    UserManager::DiscardInstance();
    UserManager* users = UserManager::GetInstance();
    ASSERT_TRUE(users->CreateUser(std::string(255, 'q').c_str()));
    std::vector<uint8_t> payload(276, 'q');
    for (int i = 0; i < 20; ++i) payload[i] = 0;
    ASSERT_TRUE(WritePayload(payload));
    Application::GetInstance()->LoadSystemFile();
    ASSERT_NE(users->CurrentUser(), nullptr);
    UserManager::DiscardInstance();
}

// The end of a match writes the user's pictures back into its record, then saves the user
// file and the system file at once, so a later crash loses nothing of the match.
TEST_F(SystemFile, TheEndOfAMatchSavesTheUserFileAndTheSystemFile) {
    UserManager::DiscardInstance();
    UserManager::Unlocks().saveUnlocks = [] { return std::vector<uint8_t>{'U', 'n', 'l'}; };
    UserManager* users = UserManager::GetInstance();
    ASSERT_TRUE(users->CreateUser("carol"));
    users->SelectAt(0);
    users->RecordGameEnd(1, 42000);
    std::filesystem::remove(platform::JoinPath(dir_, "zorv000.dat"));

    Application* app = Application::GetInstance();
    MatchGame* match = MatchGame::GetInstance();
    match->Begin();
    match->state = MatchGame::kStateShowcase;  // without a showcase the match ends here
    app->state = kScreenMatch;
    EXPECT_EQ(app->Update(), 1);
    EXPECT_EQ(app->state, kScreenTitleMenu);

    UserManager::DiscardInstance();
    UserManager::Unlocks() = UnlockHooks{};
    UserManager::GetInstance()->LoadFile();
    Application::GetInstance()->LoadSystemFile();
    const UserRecord* back = UserManager::GetInstance()->CurrentUser();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name(), "carol");
    EXPECT_EQ(back->totalFinalPoints, 42000);
    EXPECT_EQ(back->unlockBlob, (std::vector<uint8_t>{'U', 'n', 'l'}));
    UserManager::DiscardInstance();
    MatchGame::DestroyInstance();
}

// The frames of the draw step on the recording device: the scene calls, and whether the present
// step (which draws the cursor) ran.
class ApplicationDraw : public NullRendererTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateRenderer());
        Renderer::SetCursorDrawer([this] { ++cursorCalls_; });
    }
    void TearDown() override {
        Application::DestroyInstance();
        NullRendererTest::TearDown();
    }
    std::vector<platform::GpuCallKind> DrawState(int state) {
        Application::GetInstance()->state = state;
        Dev()->ClearCalls();
        cursorCalls_ = 0;
        Application::GetInstance()->Draw();
        std::vector<platform::GpuCallKind> kinds;
        for (const auto& c : Dev()->Calls())
            if (c.kind == platform::GpuCallKind::BeginScene || c.kind == platform::GpuCallKind::EndScene ||
                c.kind == platform::GpuCallKind::Present || c.kind == platform::GpuCallKind::Clear)
                kinds.push_back(c.kind);
        return kinds;
    }
    int cursorCalls_ = 0;
};

TEST_F(ApplicationDraw, FramesByState) {
    using K = platform::GpuCallKind;
    const std::vector<K> ownScene = {K::BeginScene, K::Clear, K::EndScene, K::BeginScene, K::EndScene, K::Present};
    const std::vector<K> animationFrame = {K::BeginScene, K::Clear, K::EndScene, K::Present};
    struct Case {
        int state;
        std::vector<K> kinds;
        int cursorCalls;
    } cases[] = {
        {kScreenSplash, animationFrame, 0},
        {kScreenTitleMenu, ownScene, 1},
        {kScreenLogin, ownScene, 1},
        {kScreenCharacterSelect, ownScene, 1},  // finished (fade 0): cleared
        {kScreenGallery, ownScene, 1},
        {kScreenSystemMenu, ownScene, 1},
        {kScreenQuitFade, ownScene, 1},
        {kScreenMatch, {}, 0},  // the match presents its own frame
        {kScreenRecords, ownScene, 1},  // the records screen builds its whole frame too
    };
    CharacterSelect::GetInstance()->state = CharacterSelect::kDoneBack;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(DrawState(c.state), c.kinds);
        EXPECT_EQ(cursorCalls_, c.cursorCalls);
        for (const auto& call : CallsOf(K::Clear)) EXPECT_EQ(call.color, 0xFF000000u);
    }
    CharacterSelect::DestroyInstance();
}

TEST_F(ApplicationDraw, TheCharacterSelectIsDrawnOverAnUnclearedFrameWhileItsFadeIsAboveThreeQuarters) {
    using K = platform::GpuCallKind;
    CharacterSelect::GetInstance()->state = CharacterSelect::kSelecting;  // fade 1.0
    EXPECT_EQ(DrawState(kScreenCharacterSelect),
              (std::vector<K>{K::BeginScene, K::EndScene, K::BeginScene, K::EndScene, K::Present}));
    CharacterSelect::GetInstance()->state = CharacterSelect::kDoneStart;  // fade 0.0
    EXPECT_EQ(DrawState(kScreenCharacterSelect),
              (std::vector<K>{K::BeginScene, K::Clear, K::EndScene, K::BeginScene, K::EndScene, K::Present}));
    CharacterSelect::DestroyInstance();
}

TEST_F(ApplicationDraw, NothingIsDrawnWhileTheDeviceIsLost) {
    Dev()->SimulateLoss(false);
    for (int state : {kScreenSplash, kScreenTitleMenu, kScreenQuitFade}) {
        SCOPED_TRACE(state);
        EXPECT_TRUE(DrawState(state).empty());
        EXPECT_EQ(cursorCalls_, 0);
    }
}

// At the end of each deal the device gives up the pictures it could make again that were drawn
// in no frame since the match began (the title's and the character select's), and then only
// those not drawn since the previous deal ended; once the first match's guidance has closed,
// those no frame drew in the second after it.
TEST_F(ApplicationDraw, DealsEndsAndTheGuidancesCloseGiveUpThePicturesNotDrawnSince) {
    platform::FakeClock clock(1000);
    Application* app = Application::GetInstance();
    CharacterSelect* select = CharacterSelect::GetInstance();
    MatchGame* match = MatchGame::GetInstance();
    for (int i = 0; i < 3; ++i) Dev()->Present();
    app->state = kScreenCharacterSelect;
    select->state = CharacterSelect::kDoneStart;
    select->result = CharacterSelect::kResultStart;
    ASSERT_EQ(app->Update(), 1);
    ASSERT_EQ(app->state, kScreenMatch);
    const uint64_t matchBegan = Dev()->Presents();
    std::vector<uint32_t> marks;
    for (int deal = 0; deal < 2; ++deal) {
        for (int i = 0; i < 2; ++i) Dev()->Present();
        const uint64_t dealEnds = Dev()->Presents();
        Dev()->ClearCalls();
        // The dice have landed; a click takes the deal on.
        match->state = MatchGame::kStateDeal;
        match->dicePhase = 2;
        ASSERT_EQ(app->Update(), 1);
        EXPECT_TRUE(CallsOf(platform::GpuCallKind::ReleaseFilledNotDrawnSince).empty());
        Mouse::GetInstance()->clickLeft = true;
        ASSERT_EQ(app->Update(), 1);
        Mouse::GetInstance()->clickLeft = false;
        ASSERT_NE(match->state, MatchGame::kStateDeal);
        for (const auto& c : CallsOf(platform::GpuCallKind::ReleaseFilledNotDrawnSince)) marks.push_back(c.a);
        EXPECT_EQ(Dev()->Presents(), dealEnds);
    }
    EXPECT_EQ(marks, (std::vector<uint32_t>{static_cast<uint32_t>(matchBegan), static_cast<uint32_t>(matchBegan + 2)}));
    // The guidance closes (a right click fades it out).
    match->state = MatchGame::kStateGuidanceFirst;
    Mouse::GetInstance()->clickRight = true;
    for (int step = 0; step < 100 && match->state == MatchGame::kStateGuidanceFirst; ++step) ASSERT_EQ(app->Update(), 1);
    Mouse::GetInstance()->clickRight = false;
    ASSERT_NE(match->state, MatchGame::kStateGuidanceFirst);
    // A picture drawn in any of the frames that follow (an animation's next frames, a blinking
    // mark) is not given up: the release waits a second of frames and gives up only what none of
    // the frames since the guidance closed drew.
    const uint64_t closed = Dev()->Presents();
    Dev()->ClearCalls();
    for (int frame = 0; frame < 29; ++frame) {
        ASSERT_EQ(app->Update(), 1);
        Dev()->Present();
    }
    ASSERT_EQ(app->Update(), 1);
    EXPECT_TRUE(CallsOf(platform::GpuCallKind::ReleaseFilledNotDrawnSince).empty());
    Dev()->Present();
    ASSERT_EQ(app->Update(), 1);
    const auto released = CallsOf(platform::GpuCallKind::ReleaseFilledNotDrawnSince);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].a, static_cast<uint32_t>(closed));
    MatchGame::DestroyInstance();
    CharacterSelect::DestroyInstance();
}

}  // namespace
