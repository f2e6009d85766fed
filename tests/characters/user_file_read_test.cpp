// A user file that exists but cannot be read: never replaced nor removed, every save told, and
// its users back after this run's once it reads again.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "characters/file_box_texts.h"
#include "characters/user_manager.h"
#include "platform/files.h"
#include "message_box_recorder.h"
#include "platform/window.h"
#include "resources/lzss_packer.h"

namespace {

int g_systemSaves = 0;

// The read fault put on the user file: an errno value, or 0 to read it.
int g_fault = 0;
std::string g_faultPath;
int FaultOnUserFile(const std::string& path) { return path == g_faultPath ? g_fault : 0; }

class UnreadableUserFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zorv-unreadable-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        platform::SetExecutableDir(dir_);
        platform::CreateDirectory(dir_ + "/UserData");
        g_faultPath = UserFile();
        g_fault = 0;
        platform::SetReadFaultHook(FaultOnUserFile);
        Config::DestroyInstance();
        Config::GetInstance()->LoadSystemOptions(nullptr);
        UserManager::DiscardInstance();
        UserManager::SetAfterSaveHook([] { ++g_systemSaves; });
        g_systemSaves = 0;
        g_boxes.clear();
        platform::SetMessageBoxHook(RecordBox);
    }
    void TearDown() override {
        UserManager::DiscardInstance();
        UserManager::SetAfterSaveHook(nullptr);
        platform::SetMessageBoxHook(nullptr);
        platform::SetReadFaultHook(nullptr);
        Config::DestroyInstance();
        LzssPacker::DestroyInstance();
        platform::SetExecutableDir("");
        std::filesystem::remove_all(dir_);
    }
    std::string UserFile() const { return dir_ + "/UserData/zorv.usr"; }
    void WriteUsers(const std::vector<std::string>& names, int64_t bestTotal = 0) {
        std::vector<UserRecord> users(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            users[i].SetName(names[i]);
            users[i].handsPlayed = 10 + static_cast<int64_t>(i);
        }
        const auto payload = BuildUserFilePayload(users, bestTotal);
        ASSERT_TRUE(LzssPacker::GetInstance()->SavePackedFile((dir_ + "/UserData").c_str(), "zorv.usr",
                                                              payload.data(), payload.size()));
    }
    std::vector<std::string> NamesOnDisk() const {
        std::vector<std::string> names;
        auto payload = LzssPacker::GetInstance()->LoadPackedFile((dir_ + "/UserData").c_str(), "zorv.usr", nullptr);
        auto contents = payload ? ParseUserFilePayload(payload->data(), payload->size()) : std::nullopt;
        if (contents)
            for (const UserRecord& r : contents->users) names.emplace_back(r.Name());
        return names;
    }
    // The entries of the user folder (no backup, no temporary file may appear).
    std::vector<std::string> Folder() const { return platform::ListFolder(dir_ + "/UserData", "*"); }
    UserManager* Fresh() {
        UserManager::DiscardInstance();
        UserManager* m = UserManager::GetInstance();
        m->LoadFile();
        return m;
    }
    bool ToldAbout(size_t box, int error) const {
        return box < g_boxes.size() && g_boxes[box].rfind("ZRV-ERROR: ", 0) == 0 &&
               g_boxes[box].find(UserFile()) != std::string::npos &&
               g_boxes[box].find(std::strerror(error)) != std::string::npos;
    }
    std::string dir_;
};

// Told once at loading, then at every save point, with the file and the reason; the file keeps
// its bytes, no backup is made, this run's users stay in memory and the system file is still
// written. The shutdown does not tell the same content twice.
TEST_F(UnreadableUserFile, IsNeverReplacedAndEverySaveIsTold) {
    for (int error : {EACCES, EIO}) {
        SCOPED_TRACE(std::strerror(error));
        g_boxes.clear();
        g_systemSaves = 0;
        g_fault = 0;
        WriteUsers({"old1", "old2"});
        const auto before = platform::ReadWholeFile(UserFile());
        ASSERT_TRUE(before.has_value());
        g_fault = error;

        UserManager* m = Fresh();
        EXPECT_EQ(m->UserCount(), 0);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_TRUE(ToldAbout(0, error)) << g_boxes[0];

        ASSERT_TRUE(m->CreateUser("new"));
        m->SelectAt(0);
        EXPECT_FALSE(m->SaveFile());
        ASSERT_EQ(g_boxes.size(), 4u);
        for (size_t i = 1; i < 4; ++i) EXPECT_TRUE(ToldAbout(i, error)) << g_boxes[i];
        EXPECT_EQ(g_systemSaves, 2);
        EXPECT_EQ(m->UserCount(), 1);
        ASSERT_NE(m->CurrentUser(), nullptr);
        EXPECT_EQ(m->CurrentUser()->Name(), "new");
        UserManager::DestroyInstance();
        EXPECT_EQ(g_boxes.size(), 4u);

        g_fault = 0;
        EXPECT_EQ(platform::ReadWholeFile(UserFile()), before);
        EXPECT_EQ(Folder(), (std::vector<std::string>{"zorv.usr"}));
    }
}

// Once it reads again, the next save point writes this run's users where they stand, the file's
// users after them: an index a screen holds (the login list's chosen row) still names the same
// user, and the logged-in user stays logged in. The better best total is kept.
TEST_F(UnreadableUserFile, ReadableAgainKeepsThisRunsUsersInPlaceAndAddsTheFilesAfter) {
    WriteUsers({"old1", "old2"}, 70000);
    g_fault = EACCES;
    UserManager* m = Fresh();
    ASSERT_TRUE(m->CreateUser("new"));
    ASSERT_TRUE(m->CreateUser("new2"));
    m->SelectAt(1);
    m->CurrentUser()->handsPlayed = 3;
    const size_t told = g_boxes.size();

    g_fault = 0;
    EXPECT_TRUE(m->SaveFile());
    EXPECT_EQ(g_boxes.size(), told);
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"new", "new2", "old1", "old2"}));
    ASSERT_NE(m->CurrentUser(), nullptr);
    EXPECT_EQ(m->CurrentUser()->Name(), "new2");
    EXPECT_EQ(m->BestTotalScore(), 70000);
    m->DeleteAt(0);  // the row chosen before the save: "new", never a user of the file
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"new2", "old1", "old2"}));
    m = Fresh();
    ASSERT_EQ(m->UserCount(), 3);
    EXPECT_EQ(m->UserAt(0)->handsPlayed, 3);
    EXPECT_EQ(m->UserAt(1)->handsPlayed, 10);
    EXPECT_EQ(m->UserAt(2)->handsPlayed, 11);
    EXPECT_EQ(m->BestTotalScore(), 70000);
    EXPECT_EQ(Folder(), (std::vector<std::string>{"zorv.usr"}));
}

// A folder that refuses the search shows no file at all, yet one may lie in it: the refused read
// counts as unreadable, never as missing, so nothing is written there until it reads; a damaged
// file waiting for its backup waits as well. Once it reads, what lies there is kept.
TEST_F(UnreadableUserFile, AReadRefusedWhereNoFileShowsIsNeverTakenAsMissing) {
    const std::vector<uint8_t> damaged(300, 0x5A);
    for (bool damagedAtStart : {false, true}) {
        SCOPED_TRACE(damagedAtStart ? "damaged at start" : "refused at start");
        std::filesystem::remove_all(dir_ + "/UserData");
        platform::CreateDirectory(dir_ + "/UserData");
        g_boxes.clear();
        g_fault = 0;
        if (damagedAtStart) ASSERT_TRUE(platform::WriteFileAtomic(UserFile(), damaged));
        else WriteUsers({"old1"});
        const auto onDisk = platform::ReadWholeFile(UserFile());
        ASSERT_TRUE(onDisk.has_value());
        if (!damagedAtStart) {
            std::filesystem::remove(UserFile());
            g_fault = EACCES;
        }
        UserManager* m = Fresh();
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0], damagedAtStart ? file_boxes::UserFileDamaged(UserFile(), "zorv.usr.bad")
                                             : file_boxes::UserFileUnreadable(UserFile(), EACCES));
        if (damagedAtStart) {
            std::filesystem::remove(UserFile());
            g_fault = EACCES;
        }
        ASSERT_TRUE(m->CreateUser("new"));
        EXPECT_FALSE(m->SaveFile());
        EXPECT_FALSE(platform::FileExists(UserFile()));
        EXPECT_TRUE(Folder().empty());
        ASSERT_FALSE(g_boxes.empty());
        EXPECT_TRUE(ToldAbout(g_boxes.size() - 1, EACCES)) << g_boxes.back();

        ASSERT_TRUE(platform::WriteFileAtomic(UserFile(), *onDisk));  // the folder opens again
        g_fault = 0;
        EXPECT_TRUE(m->SaveFile());
        if (damagedAtStart) {
            EXPECT_EQ(platform::ReadWholeFile(UserFile() + ".bad"), damaged);
            EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"new"}));
        } else {
            EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"new", "old1"}));
        }
    }
}

// Readable again but a merge would drop a user of either side (a name both hold, or more than
// ten users): the file stays as it is and the save is told; damaged content found then is kept
// as a backup as at loading; a file gone meanwhile is simply written.
TEST_F(UnreadableUserFile, ReadableAgainNeverDropsAUserAndDamageIsKept) {
    struct Case {
        const char* what;
        std::vector<std::string> onDisk;
        std::vector<std::string> created;
        bool damagedLater, goneLater;
        bool saved;
        std::vector<std::string> namesAfter;
    } cases[] = {
        {"a name both hold", {"old1", "same"}, {"same"}, false, false, false, {"old1", "same"}},
        {"more than ten", {"a", "b", "c", "d", "e", "f", "g", "h"}, {"x", "y", "z"}, false, false, false,
         {"a", "b", "c", "d", "e", "f", "g", "h"}},
        {"ten exactly", {"a", "b", "c", "d", "e", "f", "g", "h"}, {"x", "y"}, false, false, true,
         {"x", "y", "a", "b", "c", "d", "e", "f", "g", "h"}},
        {"damaged later", {"old1"}, {"new"}, true, false, true, {"new"}},
        {"gone later", {"old1"}, {"new"}, false, true, true, {"new"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir_ + "/UserData");
        platform::CreateDirectory(dir_ + "/UserData");
        g_fault = 0;
        WriteUsers(c.onDisk);
        g_fault = EIO;
        UserManager* m = Fresh();
        for (const std::string& name : c.created) ASSERT_TRUE(m->CreateUser(name.c_str()));
        const std::vector<uint8_t> damaged(300, 0x5A);
        if (c.damagedLater) {
            ASSERT_TRUE(platform::WriteFileAtomic(UserFile(), damaged));
        }
        if (c.goneLater) std::filesystem::remove(UserFile());
        g_fault = 0;
        const auto before = platform::ReadWholeFile(UserFile());
        g_boxes.clear();

        EXPECT_EQ(m->SaveFile(), c.saved);
        ASSERT_EQ(g_boxes.size(), c.saved ? 0u : 1u);
        if (!c.saved) {
            EXPECT_NE(g_boxes[0].find(UserFile()), std::string::npos) << g_boxes[0];
            EXPECT_EQ(platform::ReadWholeFile(UserFile()), before);
            EXPECT_EQ(m->UserCount(), static_cast<int>(c.created.size()));
        }
        EXPECT_EQ(NamesOnDisk(), c.namesAfter);
        if (c.damagedLater) {
            EXPECT_EQ(platform::ReadWholeFile(UserFile() + ".bad"), damaged);
        }
    }
}

// A damaged file waits for its backup; when it cannot be read at the save, it is neither backed
// up nor replaced, and the save is told.
TEST_F(UnreadableUserFile, ADamagedFileThatCannotBeReadAtTheSaveStays) {
    const std::vector<uint8_t> damaged(300, 0x5A);
    ASSERT_TRUE(platform::WriteFileAtomic(UserFile(), damaged));
    UserManager* m = Fresh();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], file_boxes::UserFileDamaged(UserFile(), "zorv.usr.bad"));
    g_fault = EACCES;
    ASSERT_TRUE(m->CreateUser("new"));
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_TRUE(ToldAbout(1, EACCES)) << g_boxes[1];
    g_fault = 0;
    EXPECT_EQ(platform::ReadWholeFile(UserFile()), damaged);
    EXPECT_EQ(Folder(), (std::vector<std::string>{"zorv.usr"}));
    EXPECT_TRUE(m->SaveFile());  // readable again: backed up, then written
    EXPECT_EQ(platform::ReadWholeFile(UserFile() + ".bad"), damaged);
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"new"}));
}

// At start a file that is there but cannot be read says so, with the file and the reason: its
// users are not shown this time and the file is left as it is (nothing was saved). A second
// start says the same, the file untouched by the first run's saves; the saves say they failed.
TEST_F(UnreadableUserFile, AtStartTheBoxSaysTheFileCouldNotBeReadAndIsLeftAsItIs) {
    for (int error : {EACCES, EIO}) {
        SCOPED_TRACE(std::strerror(error));
        g_fault = 0;
        WriteUsers({"old1"});
        const auto before = platform::ReadWholeFile(UserFile());
        g_fault = error;
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            g_boxes.clear();
            UserManager* m = Fresh();
            ASSERT_EQ(g_boxes.size(), 1u);
            EXPECT_EQ(g_boxes[0], file_boxes::UserFileUnreadable(UserFile(), error));
            ASSERT_TRUE(m->CreateUser("new"));
            ASSERT_EQ(g_boxes.size(), 2u);
            EXPECT_EQ(g_boxes[1], file_boxes::SaveFailed(UserFile(), error));
            UserManager::DiscardInstance();
        }
        g_fault = 0;
        EXPECT_EQ(platform::ReadWholeFile(UserFile()), before);
    }
}

// A damaged file (cut short, random bytes, empty, a foreign payload) is told once at start: it
// was damaged, its users are not shown, and it is kept under the backup name the box gives,
// which the first save then holds. The next start finds a sound file and says nothing.
TEST_F(UnreadableUserFile, ADamagedFileIsToldOnceAtStartWithTheNameItIsKeptUnder) {
    std::vector<uint8_t> sound;
    {
        WriteUsers({"old1", "old2"});
        sound = *platform::ReadWholeFile(UserFile());
    }
    std::vector<uint8_t> random(5000);
    uint32_t x = 12345;
    for (uint8_t& b : random) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16);
    std::vector<uint8_t> foreign(400, 0);
    foreign = LzssPacker::GetInstance()->BuildPackedFile("zorv.usr", foreign.data(), foreign.size());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> earlierBackup;  // already in the folder as "zorv.usr.bad" when not empty
        const char* backupName;
    } cases[] = {
        {"cut short", std::vector<uint8_t>(sound.begin(), sound.begin() + sound.size() / 2), {}, "zorv.usr.bad"},
        {"random bytes", random, {}, "zorv.usr.bad"},
        {"empty", {}, {}, "zorv.usr.bad"},
        {"a foreign payload", foreign, {}, "zorv.usr.bad"},
        {"an earlier backup of other bytes", random, {1, 2, 3}, "zorv.usr.bad2"},
        {"an earlier backup of the same bytes", random, random, "zorv.usr.bad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir_ + "/UserData");
        platform::CreateDirectory(dir_ + "/UserData");
        if (!c.earlierBackup.empty()) {
            ASSERT_TRUE(platform::WriteFileAtomic(UserFile() + ".bad", c.earlierBackup));
        }
        ASSERT_TRUE(platform::WriteFileAtomic(UserFile(), c.bytes));
        g_boxes.clear();
        UserManager* m = Fresh();
        EXPECT_EQ(m->UserCount(), 0);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0], file_boxes::UserFileDamaged(UserFile(), c.backupName));
        ASSERT_TRUE(m->CreateUser("new"));
        EXPECT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(platform::ReadWholeFile(dir_ + "/UserData/" + c.backupName), c.bytes);
        EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"new"}));
        Fresh();
        EXPECT_EQ(g_boxes.size(), 1u);
    }
}

}  // namespace
