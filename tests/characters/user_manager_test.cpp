#include "characters/user_manager.h"
#include "characters/file_box_texts.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "message_box_recorder.h"
#include "platform/window.h"
#include "resources/lzss_packer.h"

namespace {

// A stand-in for the character registry's unlock lists: one byte string, the "lists" held by
// the characters right now.
std::vector<uint8_t> g_characterUnlocks;
void FakeClear() { g_characterUnlocks.clear(); }
void FakeLoad(const uint8_t* blob, size_t size) { g_characterUnlocks.assign(blob, blob + size); }
std::vector<uint8_t> FakeSave() {
    // An empty registry still packs a non-empty block (its character keys).
    std::vector<uint8_t> out = g_characterUnlocks;
    out.insert(out.begin(), 'K');
    return out;
}
int g_afterSaves = 0;
void CountAfterSave() { ++g_afterSaves; }


void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutI64(std::vector<uint8_t>& b, size_t at, int64_t v) {
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}

UserRecord SampleUser(const std::string& name, int seed, std::vector<uint8_t> blob) {
    UserRecord r;
    r.SetName(name);
    r.guideSeen = seed & 1;
    r.finishedMatch = 1;
    r.totalFinalPoints = 1000 * seed;
    r.matchesFinished = seed;
    r.matchesByLength[2] = seed + 1;
    r.placings[3] = seed + 2;
    r.bestFinalPoints = 50000 + seed;
    r.worstFinalPoints = -3000 - seed;
    r.handsPlayed = 40 + seed;
    r.dealtIn = 3;
    r.bestWinPoints = 12000;
    r.riichiCount = 7;
    r.kanCount = 1;
    r.doubleRiichiWins = 2;
    r.evaluationCounters[0] = 9;
    r.evaluationCounters[111] = seed;
    r.yakumanCounters[65] = 1;
    for (int i = 0; i < kOptionWordCount; ++i) r.optionWords[i] = 0x11111111u * (i + 1) + seed;
    r.unlockBlob = std::move(blob);
    return r;
}

class UserManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zorv-users-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        platform::SetExecutableDir(dir_);
        UserManager::DiscardInstance();
        Config::DestroyInstance();
        Config::GetInstance()->LoadSystemOptions(nullptr);
        UserManager::Unlocks() = UnlockHooks{FakeClear, FakeLoad, FakeSave};
        UserManager::SetAfterSaveHook(CountAfterSave);
        g_characterUnlocks.clear();
        g_afterSaves = 0;
        g_boxes.clear();
        platform::SetMessageBoxHook(RecordBox);
    }
    void TearDown() override {
        UserManager::DiscardInstance();
        UserManager::Unlocks() = UnlockHooks{};
        UserManager::SetAfterSaveHook(nullptr);
        platform::SetMessageBoxHook(nullptr);
        Config::DestroyInstance();
        platform::SetExecutableDir("");
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    std::string UserFile() const { return dir_ + "/UserData/zorv.usr"; }
    // The names in the user file on disk, read past the manager.
    std::vector<std::string> NamesOnDisk() const {
        std::vector<std::string> names;
        auto payload = LzssPacker::GetInstance()->LoadPackedFile((dir_ + "/UserData").c_str(), "zorv.usr", nullptr);
        if (!payload) return names;
        auto contents = ParseUserFilePayload(payload->data(), payload->size());
        if (contents)
            for (const UserRecord& r : contents->users) names.emplace_back(r.Name());
        return names;
    }
    std::string BackupFile() const { return dir_ + "/UserData/zorv.usr.bad"; }
    void WritePayload(const std::vector<uint8_t>& payload) {
        platform::CreateDirectory(dir_ + "/UserData");
        ASSERT_TRUE(LzssPacker::GetInstance()->SavePackedFile((dir_ + "/UserData").c_str(), "zorv.usr",
                                                              payload.data(), payload.size()));
    }
    UserManager* Fresh() {
        UserManager::DiscardInstance();
        UserManager* m = UserManager::GetInstance();
        m->LoadFile();
        return m;
    }
    std::string dir_;
};

TEST_F(UserManagerTest, ThreeUsersRoundTripByteForByte) {
    const std::vector<UserRecord> users = {SampleUser("alpha", 1, {1, 2, 3}), SampleUser("\x83\x41\x83\x43", 2, {}),
                                           SampleUser("gamma", 3, std::vector<uint8_t>(700, 0xAB))};
    const std::vector<uint8_t> payload = BuildUserFilePayload(users, 123456789012LL);
    ASSERT_EQ(payload.size(), 87984u + 4 + 3 + 4 + 0 + 4 + 700);
    WritePayload(payload);

    UserManager* m = Fresh();
    ASSERT_EQ(m->UserCount(), 3);
    EXPECT_EQ(m->BestTotalScore(), 123456789012LL);
    EXPECT_EQ(m->UserAt(1)->Name(), "\x83\x41\x83\x43");
    EXPECT_TRUE(m->UserAt(1)->unlockBlob.empty());
    EXPECT_EQ(m->UserAt(2)->unlockBlob.size(), 700u);
    ASSERT_TRUE(m->SaveFile());
    auto reread = LzssPacker::GetInstance()->LoadPackedFile((dir_ + "/UserData").c_str(), "zorv.usr", nullptr);
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(*reread, payload);
}

TEST_F(UserManagerTest, HandBuiltPayloadWithJunkInReservedBytesReads) {
    std::vector<uint8_t> p(87984, 0);
    PutU32(p, 0, 87984);
    std::memcpy(p.data() + 4, "ZORVuserdata", 13);
    for (size_t i = 17; i < 688; ++i) p[i] = 0xEE;  // reserved
    PutU32(p, 688, 1);
    PutU32(p, 692, 0xDEADBEEF);
    const size_t rec = 696;
    std::memcpy(p.data() + rec, "junky", 6);
    for (size_t i = rec + 6; i < rec + 260; ++i) p[i] = 0x41;  // bytes after the name's NUL
    PutU32(p, rec + 260, 1);
    PutU32(p, rec + 268, 0xCAFEF00D);  // reserved word
    PutI64(p, rec + 272, -12345);
    PutI64(p, rec + 336, 4);            // 3rd places
    PutI64(p, rec + 448, 18000);        // best win value
    PutU32(p, rec + 456, 0x77777777);   // reserved
    PutI64(p, rec + 488, 5);            // kans
    PutI64(p, rec + 504 + 8 * 7, 6);    // evaluation counter 7
    PutI64(p, rec + 4600 + 8 * 20, 2);  // yakuman counter 20
    PutU32(p, rec + 8696 + 16, 0x81FCF0EF);
    PutU32(p, rec + 8716, 2);
    PutU32(p, rec + 8720, 0x12345678);  // a stale in-memory pointer
    PutU32(p, rec + 8724, 0x9ABCDEF0);
    for (size_t i = rec + 8728; i < 87976; ++i) p[i] = 0x5A;  // unused slots
    PutI64(p, 87976, 777);
    p.insert(p.end(), {2, 0, 0, 0, 'x', 'y'});

    auto c = ParseUserFilePayload(p.data(), p.size());
    ASSERT_TRUE(c.has_value());
    ASSERT_EQ(c->users.size(), 1u);
    const UserRecord& u = c->users[0];
    EXPECT_EQ(u.Name(), "junky");
    EXPECT_EQ(u.guideSeen, 1);
    EXPECT_EQ(u.totalFinalPoints, -12345);
    EXPECT_EQ(u.placings[2], 4);
    EXPECT_EQ(u.bestWinPoints, 18000);
    EXPECT_EQ(u.kanCount, 5);
    EXPECT_EQ(u.evaluationCounters[7], 6);
    EXPECT_EQ(u.yakumanCounters[20], 2);
    EXPECT_EQ(u.optionWords[4], 0x81FCF0EFu);
    EXPECT_EQ(u.unlockBlob, (std::vector<uint8_t>{'x', 'y'}));
    EXPECT_EQ(c->bestTotal, 777);

    // Written back, the reserved bytes, the pointer and the unused slots are zero.
    const std::vector<uint8_t> out = BuildUserFilePayload(c->users, c->bestTotal);
    for (size_t i = 17; i < 688; ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_EQ(out[rec + 268], 0);
    EXPECT_EQ(out[rec + 8720], 0);
    EXPECT_EQ(out[rec + 8724], 0);
    EXPECT_EQ(out[rec + 8728], 0);
    EXPECT_EQ(out[rec + 6], 0);
}

TEST_F(UserManagerTest, DamagedFilesReadAsNoUsersAndAreKeptBeforeTheNextSave) {
    const std::vector<uint8_t> good = BuildUserFilePayload({SampleUser("kept", 1, {9})}, 5);
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        bool rawFile;  // written as it is, not packed
    };
    std::vector<Case> cases;
    cases.push_back({"short", std::vector<uint8_t>(good.begin(), good.begin() + 87983), false});
    auto badMagic = good;
    badMagic[5] = 'X';
    cases.push_back({"bad magic", badMagic, false});
    auto badSize = good;
    PutU32(badSize, 0, 87985);
    cases.push_back({"wrong size word", badSize, false});
    auto eleven = good;
    PutU32(eleven, 688, 11);
    cases.push_back({"eleven users", eleven, false});
    cases.push_back({"not a packed file", std::vector<uint8_t>(400, 0x33), true});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(BackupFile().c_str());
        if (c.rawFile) {
            platform::CreateDirectory(dir_ + "/UserData");
            ASSERT_TRUE(platform::WriteFileAtomic(UserFile(), c.payload));
        } else {
            WritePayload(c.payload);
        }
        const auto before = platform::ReadWholeFile(UserFile());
        UserManager* m = Fresh();
        EXPECT_EQ(m->UserCount(), 0);
        ASSERT_TRUE(m->CreateUser("new"));  // saves
        const auto backup = platform::ReadWholeFile(BackupFile());
        ASSERT_TRUE(backup.has_value());
        EXPECT_EQ(*backup, *before);
        EXPECT_EQ(Fresh()->UserCount(), 1);  // the new file is valid
    }
}

TEST_F(UserManagerTest, BlobPastTheEndEmptiesItAndEveryLaterBlobButKeepsRecords) {
    auto p = BuildUserFilePayload({SampleUser("a", 1, {1, 2}), SampleUser("b", 2, {3, 4, 5}),
                                   SampleUser("c", 3, {6})}, 0);
    // The second blob claims more bytes than remain.
    PutU32(p, 87984 + 4 + 2, 1000);
    auto c = ParseUserFilePayload(p.data(), p.size());
    ASSERT_TRUE(c.has_value());
    ASSERT_EQ(c->users.size(), 3u);
    EXPECT_EQ(c->users[0].unlockBlob, (std::vector<uint8_t>{1, 2}));
    EXPECT_TRUE(c->users[1].unlockBlob.empty());
    EXPECT_TRUE(c->users[2].unlockBlob.empty());
    EXPECT_EQ(c->users[2].Name(), "c");
    EXPECT_EQ(c->users[2].handsPlayed, 43);
}

TEST_F(UserManagerTest, MissingFileGivesNoUsersAndNoBackup) {
    UserManager* m = Fresh();
    EXPECT_EQ(m->UserCount(), 0);
    ASSERT_TRUE(m->SaveFile());
    EXPECT_FALSE(platform::FileExists(BackupFile()));
    EXPECT_TRUE(platform::FileExists(UserFile()));
}

TEST_F(UserManagerTest, CreateUserRefusesBadNamesAndAnEleventhUser) {
    UserManager* m = Fresh();
    EXPECT_FALSE(m->CreateUser(""));
    EXPECT_FALSE(m->CreateUser(std::string(256, 'n').c_str()));
    EXPECT_TRUE(m->CreateUser(std::string(255, 'n').c_str()));
    EXPECT_FALSE(m->CreateUser(std::string(255, 'n').c_str()));  // taken
    for (int i = 1; i < 10; ++i) EXPECT_TRUE(m->CreateUser(std::string("u").append(std::to_string(i)).c_str()));
    EXPECT_EQ(m->UserCount(), 10);
    EXPECT_FALSE(m->CreateUser("eleventh"));
    EXPECT_EQ(m->UserCount(), 10);
    EXPECT_EQ(Fresh()->UserCount(), 10);
}

TEST_F(UserManagerTest, CreatingAUserKeepsTheCurrentUserAndItsUnlocks) {
    UserManager* m = Fresh();
    ASSERT_TRUE(m->CreateUser("first"));
    m->SelectAt(0);
    g_characterUnlocks = {7, 7, 7};  // pictures unlocked during play
    Config::GetInstance()->committedWords[1] = 0x10000008;
    ASSERT_TRUE(m->CreateUser("second"));

    char name[256];
    m->GetCurrentName(name, sizeof(name));
    EXPECT_STREQ(name, "first");
    EXPECT_EQ(m->CurrentUser(), m->UserAt(0));
    EXPECT_EQ(g_characterUnlocks, (std::vector<uint8_t>{'K', 7, 7, 7}));  // still in the characters
    EXPECT_EQ(m->UserAt(0)->unlockBlob, (std::vector<uint8_t>{'K', 7, 7, 7}));
    EXPECT_EQ(m->UserAt(0)->optionWords[1], 0x10000008u);
    EXPECT_EQ(m->UserAt(1)->unlockBlob, (std::vector<uint8_t>{'K'}));  // every list empty
    uint32_t defaults[kOptionWordCount];
    Config::GetDefaults(defaults);
    EXPECT_EQ(m->UserAt(1)->optionWords[3], defaults[3]);
}

TEST_F(UserManagerTest, SelectStoresTheOldUsersOptionsAndLoadsTheNewOnes) {
    UserManager* m = Fresh();
    ASSERT_TRUE(m->CreateUser("a"));
    ASSERT_TRUE(m->CreateUser("b"));
    m->UserAt(1)->optionWords[2] = 0x04000041;
    m->UserAt(1)->unlockBlob = {'K', 1};
    m->SelectAt(0);
    Config::GetInstance()->committedWords[2] = 0x04000042;
    g_afterSaves = 0;
    m->SelectAt(1);
    EXPECT_EQ(m->UserAt(0)->optionWords[2], 0x04000042u);
    EXPECT_EQ(Config::GetInstance()->committedWords[2], 0x04000041u);
    EXPECT_EQ(g_characterUnlocks, (std::vector<uint8_t>{'K', 1}));
    EXPECT_EQ(g_afterSaves, 1);  // the files are saved after the operation
}

TEST_F(UserManagerTest, DeletingUsersKeepsTheRightUserLoggedIn) {
    UserManager* m = Fresh();
    for (const char* n : {"a", "b", "c"}) ASSERT_TRUE(m->CreateUser(n));
    m->SelectAt(2);
    m->DeleteAt(0);
    char name[256];
    m->GetCurrentName(name, sizeof(name));
    EXPECT_STREQ(name, "c");
    EXPECT_EQ(m->CurrentUser()->Name(), "c");
    m->DeleteAt(1);  // the current user
    EXPECT_EQ(m->CurrentUser(), nullptr);
    m->GetCurrentName(name, sizeof(name));
    EXPECT_STREQ(name, "");
    m->DeleteAt(5);  // out of range: nothing
    EXPECT_EQ(m->UserCount(), 1);
}

TEST_F(UserManagerTest, LoginRaisesTheBestTotalOnlyWhenAbove) {
    auto users = std::vector<UserRecord>{SampleUser("rich", 0, {}), SampleUser("poor", 0, {})};
    users[0].totalFinalPoints = 120000;
    users[1].totalFinalPoints = 80000;
    WritePayload(BuildUserFilePayload(users, 100000));
    UserManager* m = Fresh();
    m->LoginByName("poor");
    EXPECT_EQ(m->BestTotalScore(), 100000);
    m->LoginByName("rich");
    EXPECT_EQ(m->BestTotalScore(), 120000);
}

TEST_F(UserManagerTest, RestoreLastUserLogsInAKnownNameOnly) {
    WritePayload(BuildUserFilePayload({SampleUser("known", 0, {})}, 0));
    UserManager* m = Fresh();
    char name[256];
    m->RestoreLastUser("stranger");
    EXPECT_EQ(m->CurrentUser(), nullptr);
    m->GetCurrentName(name, sizeof(name));
    EXPECT_STREQ(name, "");
    m->RestoreLastUser("known");
    ASSERT_NE(m->CurrentUser(), nullptr);
    m->GetCurrentName(name, sizeof(name));
    EXPECT_STREQ(name, "known");
    EXPECT_EQ(Config::GetInstance()->committedWords[4], m->CurrentUser()->optionWords[4]);
}

TEST_F(UserManagerTest, LogoutStoresSettingsAndClearsTheName) {
    UserManager* m = Fresh();
    ASSERT_TRUE(m->CreateUser("a"));
    m->SelectAt(0);
    Config::GetInstance()->committedWords[3] = 0x40000001;
    m->Logout();
    EXPECT_EQ(m->CurrentUser(), nullptr);
    EXPECT_EQ(m->UserAt(0)->optionWords[3], 0x40000001u);
    EXPECT_EQ(Fresh()->UserAt(0)->optionWords[3], 0x40000001u);
}

TEST_F(UserManagerTest, SaveToAnUnwritableFolderIsReported) {
    // A file where the folder should be.
    ASSERT_TRUE(platform::WriteFileAtomic(dir_ + "/UserData", std::vector<uint8_t>{1}));
    UserManager* m = Fresh();
    EXPECT_FALSE(m->SaveFile());
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find(UserFile()), std::string::npos) << g_boxes[0];
}

// A save that fails is told to the player once, with the file and the reason; everything stays in
// memory, the system file (the after-save hook) is still written, and the next save point writes
// it all. The shutdown does not try the same content twice.
TEST_F(UserManagerTest, FailedSavesAreToldKeptInMemoryAndTriedAgain) {
    UserManager* m = Fresh();
    ASSERT_TRUE(m->CreateUser("first"));
    EXPECT_EQ(g_afterSaves, 1);
    ASSERT_TRUE(g_boxes.empty());
    ASSERT_EQ(::chmod(UserFile().c_str(), 0444), 0);  // read-only, as on a read-only folder

    ASSERT_TRUE(m->CreateUser("second"));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find(UserFile()), std::string::npos) << g_boxes[0];
    EXPECT_NE(g_boxes[0].find(std::strerror(EACCES)), std::string::npos) << g_boxes[0];
    EXPECT_EQ(g_boxes[0].rfind("ZRV-ERROR: ", 0), 0u) << g_boxes[0];
    EXPECT_EQ(g_afterSaves, 2);  // the options and the display mode are kept all the same
    EXPECT_EQ(m->UserCount(), 2);
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"first"}));
    m->SelectAt(1);  // the next save point fails as well: told again
    EXPECT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(m->CurrentUser()->Name(), "second");

    ASSERT_EQ(::chmod(UserFile().c_str(), 0644), 0);
    m->Logout();  // the next save point
    EXPECT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_afterSaves, 4);
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"first", "second"}));

    // At shutdown the files are saved first; the manager's own save then does not try (nor tell)
    // the same content again, but does write what changed since.
    ASSERT_TRUE(m->CreateUser("third"));
    ASSERT_EQ(::chmod(UserFile().c_str(), 0444), 0);
    m->UserAt(0)->handsPlayed = 5;
    EXPECT_FALSE(m->SaveFile());
    EXPECT_EQ(g_boxes.size(), 3u);
    UserManager::DestroyInstance();
    EXPECT_EQ(g_boxes.size(), 3u);
    ASSERT_EQ(::chmod(UserFile().c_str(), 0644), 0);
    m = Fresh();
    m->UserAt(0)->handsPlayed = 6;
    UserManager::DestroyInstance();
    EXPECT_EQ(Fresh()->UserAt(0)->handsPlayed, 6);
    EXPECT_EQ(g_boxes.size(), 3u);
}

// A save while the game runs says the content stays and is written at the next save; the
// manager's own save at its destruction is the run's last and says what it could not write is
// lost. The saves of the next run say the first again.
TEST_F(UserManagerTest, TheLastSaveOfTheRunSaysWhatItCouldNotWriteIsLost) {
    UserManager* m = Fresh();
    ASSERT_TRUE(m->CreateUser("first"));
    ASSERT_EQ(::chmod(UserFile().c_str(), 0444), 0);
    ASSERT_TRUE(m->CreateUser("second"));
    m->UserAt(0)->handsPlayed = 5;  // changed since the save that failed: tried again at the end
    UserManager::DestroyInstance();
    m = Fresh();
    ASSERT_TRUE(m->CreateUser("third"));
    ASSERT_EQ(::chmod(UserFile().c_str(), 0644), 0);
    ASSERT_EQ(g_boxes.size(), 3u);
    EXPECT_EQ(g_boxes[0], file_boxes::SaveFailed(UserFile(), EACCES));
    EXPECT_EQ(g_boxes[1], file_boxes::SaveFailedAtQuit(UserFile(), EACCES));
    EXPECT_EQ(g_boxes[2], file_boxes::SaveFailed(UserFile(), EACCES));
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"first"}));
}

// Each damaged file is kept: a later one goes under the next free backup name and never over an
// earlier backup; the same damaged bytes are kept once.
TEST_F(UserManagerTest, ALaterDamagedFileDoesNotOverwriteAnEarlierBackup) {
    const std::vector<uint8_t> damaged[] = {std::vector<uint8_t>(400, 0x33), std::vector<uint8_t>(500, 0x44),
                                            std::vector<uint8_t>(500, 0x44)};
    platform::CreateDirectory(dir_ + "/UserData");
    const char* const told[] = {"zorv.usr.bad", "zorv.usr.bad2", "zorv.usr.bad2"};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(platform::WriteFileAtomic(UserFile(), damaged[i]));
        g_boxes.clear();
        UserManager* m = Fresh();
        ASSERT_EQ(m->UserCount(), 0);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0], file_boxes::UserFileDamaged(UserFile(), told[i]));
        ASSERT_TRUE(m->CreateUser("new"));
        EXPECT_EQ(g_boxes.size(), 1u);
    }
    EXPECT_EQ(platform::ReadWholeFile(BackupFile()), damaged[0]);
    EXPECT_EQ(platform::ReadWholeFile(BackupFile() + "2"), damaged[1]);
    EXPECT_FALSE(platform::FileExists(BackupFile() + "3"));
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"new"}));
}

// The backup names are "zorv.usr.bad" and "zorv.usr.bad2" to "zorv.usr.bad99". A backup that
// holds these very bytes under any of them keeps them, even past a free name; otherwise the first
// free name takes them; with every name holding other bytes the damaged file stays where it is,
// the box says so, and each save fails and is told.
TEST_F(UserManagerTest, TheBackupNamesKeepTheSameBytesOnceAndNeverRunOver) {
    const std::vector<uint8_t> damaged(400, 0x33);
    const std::vector<uint8_t> other(10, 0x77);
    const auto name = [](int n) { return std::string("zorv.usr.bad") + (n > 1 ? std::to_string(n) : ""); };
    struct Case {
        const char* what;
        std::vector<int> other;  // the backup numbers that hold other bytes
        int same;                // the one that holds these bytes, or 0
        int told;                // the backup the box names, or 0: none
    };
    std::vector<int> all(99), allButLast(98);
    for (int n = 1; n <= 99; ++n) all[n - 1] = n;
    for (int n = 1; n <= 98; ++n) allButLast[n - 1] = n;
    const Case cases[] = {
        {"the same bytes past a free name", {1}, 3, 3},
        {"the first free name", {1, 2, 4}, 0, 3},
        {"the same bytes under the last name", allButLast, 99, 99},
        {"every name holds other bytes", all, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::system(("rm -rf '" + dir_ + "/UserData'").c_str());
        platform::CreateDirectory(dir_ + "/UserData");
        for (int n : c.other) {
            ASSERT_TRUE(platform::WriteFileAtomic(dir_ + "/UserData/" + name(n), other));
        }
        if (c.same) {
            ASSERT_TRUE(platform::WriteFileAtomic(dir_ + "/UserData/" + name(c.same), damaged));
        }
        ASSERT_TRUE(platform::WriteFileAtomic(UserFile(), damaged));
        g_boxes.clear();
        UserManager* m = Fresh();
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0], c.told ? file_boxes::UserFileDamaged(UserFile(), name(c.told))
                                     : file_boxes::UserFileDamagedWithoutBackup(UserFile()));
        ASSERT_TRUE(m->CreateUser("new"));
        if (c.told) {
            EXPECT_EQ(g_boxes.size(), 1u);
            EXPECT_EQ(platform::ReadWholeFile(dir_ + "/UserData/" + name(c.told)), damaged);
            EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"new"}));
        } else {
            ASSERT_EQ(g_boxes.size(), 2u);
            EXPECT_EQ(g_boxes[1], file_boxes::SaveFailed(UserFile(), EEXIST));
            EXPECT_EQ(platform::ReadWholeFile(UserFile()), damaged);
        }
        // No other backup was made, and none was changed.
        for (int n = 1; n <= 100; ++n) {
            const bool holdsOther = std::find(c.other.begin(), c.other.end(), n) != c.other.end();
            const auto bytes = platform::ReadWholeFile(dir_ + "/UserData/" + name(n));
            if (holdsOther) {
                EXPECT_EQ(bytes, other) << n;
            } else if (n == c.same || n == c.told) {
                EXPECT_EQ(bytes, damaged) << n;
            } else {
                EXPECT_FALSE(bytes.has_value()) << n;
            }
        }
    }
}

// A save killed at any moment leaves the old file or the new one, never a damaged one.
TEST_F(UserManagerTest, SaveKilledAtRandomPointsLeavesAValidFile) {
    WritePayload(BuildUserFilePayload({SampleUser("old", 1, std::vector<uint8_t>(5000, 1))}, 1));
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            UserManager* m = UserManager::GetInstance();
            m->LoadFile();
            for (int i = 0;; ++i) {
                m->CreateUser(std::string("n").append(std::to_string(i % 8)).c_str());
                if (m->UserCount() >= 9) m->DeleteAt(1);
            }
        }
        usleep(2000 + 1700 * round);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        UserManager* m = Fresh();
        ASSERT_GE(m->UserCount(), 1) << "round " << round;
        EXPECT_EQ(m->UserAt(0)->Name(), "old");
        EXPECT_FALSE(platform::FileExists(BackupFile()));
    }
}

}  // namespace
