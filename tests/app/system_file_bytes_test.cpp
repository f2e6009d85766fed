// The system file written and read byte by byte: a 296-byte packed-file header (name, unpacked
// size, packed size, zeros, four bytes no reader looks at), then the LZSS stream of the 276-byte
// payload (five option words, the logged-in user's name in 256 bytes).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/application.h"
#include "characters/user_manager.h"
#include "hand_bytes.h"
#include "options/config.h"
#include "platform/files.h"
#include "resources/lzss_decoder.h"
#include "resources/lzss_packer.h"

namespace {

// Tests the system file in both directions: one test builds the bytes by hand and loads them
// through Application, the other saves through Application and takes the bytes apart. The fixture
// makes a fresh temporary folder the executable's folder, so the file is written and looked for
// there. It also drops the singletons around each test, so no user or option word carries over.
// Both tests use the same five words.
class SystemFileBytes : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zorv-system-bytes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        platform::SetExecutableDir(dir_);
        Config::DestroyInstance();
        UserManager::DiscardInstance();
    }
    void TearDown() override {
        UserManager::DiscardInstance();
        Config::DestroyInstance();
        Application::DestroyInstance();
        LzssPacker::DestroyInstance();
        platform::SetExecutableDir("");
        std::filesystem::remove_all(dir_);
    }
    std::string Path() const { return platform::JoinPath(dir_, "zorv000.dat"); }
    std::string dir_;
};

constexpr uint32_t kWords[kOptionWordCount] = {0x00031052, 0x11844A08, 0x24000047, 0x40000DDC, 0x81FCF0EE};

// Without a name the five words are both option sets; with one, that user is logged in again
// (which then takes the user's own words 1-4).
TEST_F(SystemFileBytes, AHandWrittenFileRestoresTheWordsAndTheUser) {
    for (const char* name : {"", "bob"}) {
        SCOPED_TRACE(name);
        HandBytes payload(276);
        // The words land at offsets 0, 4, 8, 12 and 16, so the name starts at 5 * 4 = 20 and has
        // 256 bytes up to 276.
        for (int i = 0; i < kOptionWordCount; ++i) payload.U32(4 * static_cast<size_t>(i), kWords[i]);
        payload.Text(20, name);
        const std::vector<uint8_t> packed = LiteralLzss(payload.Bytes());
        HandBytes file(296);
        file.Text(0, "zorv000.dat").U32(260, 276).U32(264, static_cast<uint32_t>(packed.size()));
        // Nonzero filler in bytes 292 to 295 shows that loading does not depend on them.
        file.Fill(292, 4, 0xA5);
        file.Raw(296, packed);
        ASSERT_TRUE(platform::WriteFileAtomic(Path(), file.Bytes()));

        // The second pass must not start with the users and words left by the first.
        UserManager::DiscardInstance();
        Config::DestroyInstance();
        UserManager* users = UserManager::GetInstance();
        ASSERT_TRUE(users->CreateUser("alice"));
        // Being second in the list, bob is not found by a load that merely picks the first user.
        ASSERT_TRUE(users->CreateUser("bob"));
        Config* config = Config::GetInstance();
        Application::GetInstance()->LoadSystemFile();
        if (*name == 0) {
            EXPECT_EQ(users->CurrentUser(), nullptr);
            for (int i = 0; i < kOptionWordCount; ++i) {
                EXPECT_EQ(config->committedWords[i], kWords[i]) << i;
                EXPECT_EQ(config->currentWords[i], kWords[i]) << i;
            }
        } else {
            ASSERT_NE(users->CurrentUser(), nullptr);
            EXPECT_EQ(users->CurrentUser()->Name(), "bob");
        }
    }
}

TEST_F(SystemFileBytes, TheWrittenFileHasTheLayout) {
    UserManager* users = UserManager::GetInstance();
    ASSERT_TRUE(users->CreateUser("carol"));
    users->SelectAt(0);
    // Loaded after the selection, because logging in replaces words 1-4 with the user's own.
    Config::GetInstance()->LoadSystemOptions(kWords);
    Application::GetInstance()->SaveSystemFile();
    const auto bytes = platform::ReadWholeFile(Path());
    ASSERT_TRUE(bytes.has_value());
    // Keeps the header reads below in bounds and the subtraction of 296 from wrapping around.
    ASSERT_GT(bytes->size(), 296u);
    const uint8_t* b = bytes->data();
    // Reads little-endian whatever the host's byte order: 276 is stored as 14 01 00 00.
    auto u32 = [b](size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    };
    EXPECT_STREQ(reinterpret_cast<const char*>(b), "zorv000.dat");
    // The name's 11 characters and its terminator fill bytes 0 to 11.
    for (size_t i = 12; i < 260; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(u32(260), 276u);
    EXPECT_EQ(u32(264), bytes->size() - 296);
    for (size_t i = 268; i < 292; ++i) EXPECT_EQ(b[i], 0) << i;
    const auto payload = DecodeLzssBuffer(b + 296, 276, bytes->size() - 296);
    ASSERT_TRUE(payload.has_value());
    ASSERT_EQ(payload->size(), 276u);
    for (int i = 0; i < kOptionWordCount; ++i) {
        const uint8_t* w = payload->data() + 4 * i;
        EXPECT_EQ(uint32_t(w[0]) | uint32_t(w[1]) << 8 | uint32_t(w[2]) << 16 | uint32_t(w[3]) << 24, kWords[i]) << i;
    }
    EXPECT_STREQ(reinterpret_cast<const char*>(payload->data() + 20), "carol");
    // Five letters and a terminator end at offset 26; stale bytes after them would fail here.
    for (size_t i = 20 + 6; i < 276; ++i) EXPECT_EQ((*payload)[i], 0) << i;
}

}  // namespace
