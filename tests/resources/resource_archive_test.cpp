/*
 * Builds a small archive with ArchiveWriter, stores it as zorv1000.pr6 in a temporary executable
 * directory and loads names from it through ResourceArchive. A load looks for a loose file under
 * the working directory, then for the name in the archive, then for its alternative form. Several
 * tests edit a copy of the image by byte offset, store it over the old file and load again with
 * the same object, so they depend on the file being read afresh. A hand-built image checks the
 * reader without the writer, and the last tests check the writer's own layout and name limits.
 */
#include "resources/resource_archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "resources/archive_writer.h"
#include "resources/lzss_decoder.h"
#include "platform/files.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Pattern(size_t n) {
    Bytes v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
    return v;
}

// This name and the next differ only in bit 0x20 of the trail byte, just as 'A' and 'a' do, so
// folding case byte by byte would make them equal.
const std::string kKatakanaA = "\x83\x41.png";    // a double-byte character whose trail byte is 'A'
const std::string kKatakanaTsu = "\x83\x61.png";  // the same lead byte, trail byte 'a'
const std::string kKatakanaSo = "\x83\x5C.png";   // trail byte 0x5C, the "\" byte

class ResourceArchiveTest : public ::testing::Test {
protected:
    // Loose files are looked for under the working directory and the archive in the executable
    // directory. Keeping the two in separate folders shows which one a load used.
    void SetUp() override {
        char tmpl[] = "/tmp/zorv_archive_XXXXXX";
        root_ = mkdtemp(tmpl);
        exe_dir_ = platform::JoinPath(root_, "exe");
        work_dir_ = platform::JoinPath(root_, "work");
        ASSERT_TRUE(platform::CreateDirectory(exe_dir_));
        ASSERT_TRUE(platform::CreateDirectory(work_dir_));
        old_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(work_dir_);
        platform::SetExecutableDir(exe_dir_);

        // Tests address entries by their place in this list: 0 is credit.pg8, 1 is Title.PNG and 9
        // is last.bin. last.bin has to stay last, since its stream then ends the image and cutting
        // off one byte damages it.
        ArchiveWriter w;
        ASSERT_TRUE(w.Add("credit.pg8", Text("archived credit")));
        ASSERT_TRUE(w.Add("Title.PNG", Pattern(200000)));
        ASSERT_TRUE(w.Add("only.bmp.pr3", Text("alternative")));
        ASSERT_TRUE(w.Add("chara01\\face.png", Text("face in folder")));
        ASSERT_TRUE(w.Add(kKatakanaA, Text("katakana a")));
        ASSERT_TRUE(w.Add("dup.txt", Text("first")));
        ASSERT_TRUE(w.Add("dup.txt", Text("second")));
        ASSERT_TRUE(w.Add("empty.txt", Bytes{}));
        ASSERT_TRUE(w.Add("..\\secret.txt", Text("never")));
        ASSERT_TRUE(w.Add("last.bin", Pattern(5000)));
        image_ = w.Build().value();
        WriteArchive(image_);
        archive_ = ResourceArchive::GetInstance();
    }
    // Destroying the singleton gives the next test a new object. The working directory is moved
    // out of root_ before the tree is deleted.
    void TearDown() override {
        ResourceArchive::DestroyInstance();
        std::filesystem::current_path(old_cwd_);
        platform::SetExecutableDir("");
        std::filesystem::remove_all(root_);
    }
    // Replaces the archive under the live archive_ object; tests rely on the next load seeing the
    // new bytes.
    void WriteArchive(const Bytes& image) const {
        ASSERT_TRUE(platform::WriteFileAtomic(platform::JoinPath(exe_dir_, "zorv1000.pr6"), image));
    }
    void WriteLoose(const std::string& rel, const Bytes& data) const {
        ASSERT_TRUE(platform::WriteFileAtomic(platform::JoinPath(work_dir_, rel), data));
    }
    std::optional<Bytes> Load(const std::string& name) { return archive_->LoadFile(name); }

    // Offset of the i-th directory entry and of the entry header it points at.
    static size_t DirEntry(size_t i) { return ArchiveHeader::kSize + i * ArchiveEntry::kSize; }
    uint32_t U32(size_t at) const {
        return image_[at] | (image_[at + 1] << 8) | (image_[at + 2] << 16) | (uint32_t{image_[at + 3]} << 24);
    }
    static void PutU32(Bytes& v, size_t at, uint32_t x) {
        for (int k = 0; k < 4; ++k) v[at + k] = static_cast<uint8_t>(x >> (8 * k));
    }

    std::string root_, exe_dir_, work_dir_;
    std::filesystem::path old_cwd_;
    Bytes image_;
    ResourceArchive* archive_ = nullptr;
};

TEST_F(ResourceArchiveTest, LooksNamesUpWithoutRegardToCase) {
    struct Case {
        const char* name;
        Bytes expected;
    };
    const Case cases[] = {
        {"credit.pg8", Text("archived credit")},
        {"CREDIT.Pg8", Text("archived credit")},
        {"title.png", Pattern(200000)},
        {"chara01\\face.png", Text("face in folder")},  // a folder part is matched unchanged first
        {"CHARA01\\FACE.PNG", Text("face in folder")},
        {"dup.txt", Text("first")},  // the first match wins
        {"last.bin", Pattern(5000)},
    };
    for (const Case& c : cases) {
        auto got = Load(c.name);
        ASSERT_TRUE(got.has_value()) << c.name;
        EXPECT_TRUE(*got == c.expected) << c.name;
    }
    // An entry of size zero is found and gives an empty vector, which is not the same as the
    // nullopt of a missing name.
    auto empty = Load("empty.txt");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

TEST_F(ResourceArchiveTest, FallsBackToTheAlternativeName) {
    EXPECT_EQ(Load("only.bmp"), Text("alternative"));
    EXPECT_EQ(Load("ONLY.BMP"), Text("alternative"));
    // Under the alternative form the folder is dropped.
    EXPECT_EQ(Load("chara02\\only.bmp"), Text("alternative"));
    // The archive does hold credit.pg8, but the folder is dropped when .pr3 is added and not for
    // the plain name, so that entry is not reached.
    EXPECT_FALSE(Load("chara02\\credit.pg8").has_value());  // no "credit.pg8.pr3"

    EXPECT_EQ(ResourceArchive::AlternativeName("credit.pg8"), "credit.pg8.pr3");
    EXPECT_EQ(ResourceArchive::AlternativeName("a\\b/c.x"), "c.x.pr3");
    // A trail byte 0x5C is part of its character, not a separator.
    EXPECT_EQ(ResourceArchive::AlternativeName("dir\\" + kKatakanaSo), kKatakanaSo + ".pr3");
}

TEST_F(ResourceArchiveTest, CaseFoldingLeavesDoubleByteCharactersAlone) {
    EXPECT_EQ(Load(kKatakanaA), Text("katakana a"));
    EXPECT_FALSE(Load(kKatakanaTsu).has_value());
    // Single-byte letters still fold after a double-byte character. The z is no hex digit and so
    // ends the \x41 escape; a letter from a to f in its place would be read as part of the number.
    EXPECT_TRUE(ResourceArchive::NamesEqual("\x83\x41z", "\x83\x41Z"));
    EXPECT_FALSE(ResourceArchive::NamesEqual("\x83\x41", "\x83\x61"));
    EXPECT_FALSE(ResourceArchive::NamesEqual("ab", "abc"));
    EXPECT_TRUE(ResourceArchive::NamesEqual("", ""));
}

TEST_F(ResourceArchiveTest, MissingNamesLeaveNoFileOpen) {
    // Counts the process's open descriptors through Linux's /proc. The descriptor of the iterator
    // itself is in both counts and so cancels out.
    auto open_fds = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    auto before = open_fds();
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(Load("missing.png").has_value());
    EXPECT_EQ(open_fds(), before);
    // No archive at all: everything but loose files is missing.
    std::filesystem::remove(platform::JoinPath(exe_dir_, "zorv1000.pr6"));
    EXPECT_FALSE(Load("credit.pg8").has_value());
}

TEST_F(ResourceArchiveTest, LooseFileWins) {
    WriteLoose("credit.pg8", Text("loose, longer than the archived one"));
    EXPECT_EQ(Load("credit.pg8"), Text("loose, longer than the archived one"));
    WriteLoose("empty.png", Bytes{});
    auto empty = Load("empty.png");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    ASSERT_TRUE(platform::CreateDirectory(platform::JoinPath(work_dir_, "chara01")));
    WriteLoose("chara01/face.png", Text("loose face"));
    // The backslash in the name has to be turned into the slash of the path written above, or the
    // loose file would not be found.
    EXPECT_EQ(Load("chara01\\face.png"), Text("loose face"));
    // A folder of that name is no file.
    ASSERT_TRUE(platform::CreateDirectory(platform::JoinPath(work_dir_, "only.bmp")));
    // Linux lets a directory be opened for reading, so the lookup has to tell it from a file
    // before it goes on to the archive.
    EXPECT_EQ(Load("only.bmp"), Text("alternative"));
}

TEST_F(ResourceArchiveTest, RefusesNamesThatLeaveTheirFolder) {
    WriteLoose("inside.txt", Text("x"));
    // Some of these lead to something that exists: ../work/inside.txt reaches the loose file when
    // seen from the working directory, and ..\secret.txt is an archive entry. They have to fail
    // for their form, not for want of a target.
    const char* refused[] = {"", "/etc/hostname", "\\inside.txt", "C:\\inside.txt", "c:inside.txt",
                             "..\\secret.txt", "../work/inside.txt", "a\\..\\inside.txt", "a/.."};
    for (const char* name : refused) {
        EXPECT_FALSE(ResourceArchive::IsSafeName(name)) << name;
        EXPECT_FALSE(Load(name).has_value()) << name;
    }
    // Two dots are a step up when they make a whole path part; inside a longer name they are
    // ordinary characters.
    EXPECT_TRUE(ResourceArchive::IsSafeName("a..b\\c.txt"));
    EXPECT_TRUE(ResourceArchive::IsSafeName("\x83\x5C..png"));  // 0x5C here is a trail byte
    EXPECT_EQ(Load("inside.txt"), Text("x"));
}

TEST_F(ResourceArchiveTest, DamagedArchivesGiveNotFound) {
    const size_t last = 9;  // "last.bin"
    // Position of the entry's 36-byte header, taken from the directory. The unpacked size is at
    // +16, the packed size at +20, and the stream follows the header.
    const size_t last_header = U32(DirEntry(last) + ArchiveEntry::kOffsetOffset);
    struct Case {
        const char* what;
        Bytes image;
    };
    std::vector<Case> cases;
    auto with = [&](const char* what, auto edit) {
        Bytes b = image_;
        edit(b);
        cases.push_back({what, std::move(b)});
    };
    with("shorter than the header", [](Bytes& b) { b.resize(10); });
    with("huge entry count", [](Bytes& b) { PutU32(b, 0, 0xFFFFFFFFu); });
    // Directory entries of 272 bytes follow a 32-byte header, so entry 9 starts at 2480 and the
    // cut at 2580 falls inside its name field.
    with("directory cut short", [&](Bytes& b) { b.resize(DirEntry(last) + 100); });
    // Adding the 36-byte entry header to 0xFFFFFFF0 in 32 bits would wrap to 20, an offset inside
    // the image.
    with("entry offset past the end", [&](Bytes& b) { PutU32(b, DirEntry(last) + 260, 0xFFFFFFF0u); });
    with("entry header passes the end",
         [&](Bytes& b) { PutU32(b, DirEntry(last) + 260, static_cast<uint32_t>(b.size() - 10)); });
    with("packed size past the end", [&](Bytes& b) { PutU32(b, last_header + 20, 0xFFFFFFFFu); });
    with("unpacked size above the cap",
         [&](Bytes& b) { PutU32(b, last_header + 16, static_cast<uint32_t>(lzss::kMaxUnpackedSize + 1)); });
    with("packed data cut short", [](Bytes& b) { b.resize(b.size() - 1); });
    for (const Case& c : cases) {
        WriteArchive(c.image);
        EXPECT_FALSE(Load("last.bin").has_value()) << c.what;
        EXPECT_FALSE(ResourceArchive::LoadFromArchiveImage(c.image.data(), c.image.size(), "last.bin").has_value())
            << c.what;
    }
}

// An entry whose stream ends before its stated size, or states more than any stream of its
// length can produce, is damaged: not found, and nothing of the stated size is allocated.
TEST_F(ResourceArchiveTest, OverstatedSizesAreRefused) {
    const size_t header = U32(DirEntry(0) + ArchiveEntry::kOffsetOffset);  // "credit.pg8"
    const uint32_t packed = U32(header + 20);
    struct Case {
        const char* what;
        uint32_t unpacked;
    };
    // credit.pg8 holds 15 bytes, so the first case states 16. The second goes one past the bound
    // for the stream's length; in this format 17 packed bytes, a flag byte and eight pairs, yield
    // at most 8 * 18 = 144.
    const Case cases[] = {
        {"one byte more than the stream yields", static_cast<uint32_t>(Text("archived credit").size() + 1)},
        {"more than the packed bytes can produce", static_cast<uint32_t>(lzss::MaxUnpackedSize(packed) + 1)},
        {"64 MiB from a few bytes", static_cast<uint32_t>(lzss::kMaxUnpackedSize)},
    };
    for (const Case& c : cases) {
        Bytes b = image_;
        PutU32(b, header + 16, c.unpacked);
        // A name field without any NUL is read within its 260 bytes and matches nothing asked for.
        std::fill(b.begin() + DirEntry(1), b.begin() + DirEntry(1) + 260, 'a');
        WriteArchive(b);
        EXPECT_FALSE(Load("credit.pg8").has_value()) << c.what;
        EXPECT_FALSE(ResourceArchive::LoadFromArchiveImage(b.data(), b.size(), "credit.pg8").has_value()) << c.what;
        EXPECT_FALSE(Load("title.png").has_value());
        // A load depends on the entry it was asked for, so an intact one still comes out of an
        // archive with damaged neighbours. The start-up check in the next test is stricter and
        // refuses an archive for one bad entry.
        EXPECT_EQ(Load("last.bin"), Pattern(5000));
    }
}

// The start-up check: the archive opens, and its directory and every entry it lists lie inside
// the file with sizes the entries' streams can hold.
TEST_F(ResourceArchiveTest, StartUpCheckNeedsAReadableDirectory) {
    const size_t last = 9;
    const size_t last_header = U32(DirEntry(last) + ArchiveEntry::kOffsetOffset);
    struct Case {
        const char* what;
        std::optional<Bytes> image;  // none: no archive file
        bool readable;
    };
    std::vector<Case> cases;
    auto with = [&](const char* what, bool readable, auto edit) {
        Bytes b = image_;
        edit(b);
        cases.push_back({what, std::move(b), readable});
    };
    with("whole", true, [](Bytes&) {});
    cases.push_back({"no archive", std::nullopt, false});
    with("empty", false, [](Bytes& b) { b.clear(); });
    // A header of zeros states zero entries. ArchiveWriter can build such an image, yet the check
    // does not accept it.
    with("no entries", false, [](Bytes& b) { b.assign(ArchiveHeader::kSize, 0); });
    with("huge entry count", false, [](Bytes& b) { PutU32(b, 0, 0xFFFFFFFFu); });
    with("directory cut short", false, [&](Bytes& b) { b.resize(DirEntry(last) + 100); });
    with("entry offset past the end", false, [&](Bytes& b) { PutU32(b, DirEntry(last) + 260, 0xFFFFFFF0u); });
    with("last entry cut short", false, [](Bytes& b) { b.resize(b.size() - 1); });
    with("unpacked size its stream cannot hold", false, [&](Bytes& b) {
        PutU32(b, last_header + 16, static_cast<uint32_t>(lzss::MaxUnpackedSize(U32(last_header + 20)) + 1));
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.image) {
            WriteArchive(*c.image);
            EXPECT_EQ(ResourceArchive::CheckArchiveImage(c.image->data(), c.image->size()), c.readable);
        } else {
            // The case before this one stored an archive, which has to go first; the cases after
            // it write a new file.
            std::filesystem::remove(platform::JoinPath(exe_dir_, "zorv1000.pr6"));
        }
        EXPECT_EQ(archive_->CheckArchives(), c.readable);
    }
}

TEST_F(ResourceArchiveTest, MemoryImageReadsLikeTheFile) {
    for (const char* name : {"credit.pg8", "only.bmp", "chara01\\face.png", "missing"}) {
        // This test writes no loose files, so Load answers from the archive file and the two must
        // agree, including the nullopt for the missing name.
        EXPECT_EQ(ResourceArchive::LoadFromArchiveImage(image_.data(), image_.size(), name), Load(name)) << name;
    }
    EXPECT_FALSE(ResourceArchive::LoadFromArchiveImage(nullptr, 0, "credit.pg8").has_value());
}

// An archive put together byte by byte, without the writer: unread fields hold junk, names have
// junk after their NUL, and the directory's offsets point at the entries out of order.
Bytes HandMadeArchive() {
    auto put32 = [](Bytes& v, size_t at, uint32_t x) {
        for (int k = 0; k < 4; ++k) v[at + k] = static_cast<uint8_t>(x >> (8 * k));
    };
    // "ab", then sixteen pairs (4078, 18): 290 bytes of "abab...".
    Bytes abab = {0x03, 'a', 'b'};
    // Two literals use the first two flag bits, so the pairs fall into groups of 6, 8 and 2. Three
    // leading bytes, 32 pair bytes and two more flag bytes make a stream of 37 bytes.
    for (int i = 0; i < 16; ++i) {
        if (i == 6 || i == 14) abab.push_back(0x00);
        abab.push_back(0xEE);
        abab.push_back(0xFF);
    }
    struct Item {
        std::string name;
        uint32_t unpacked;
        Bytes stream;
    };
    // In the first stream the flag byte 0x02 means a pair, then a literal. The pair 00 00 is
    // position 0 with length 0 + 3, which makes three of the four bytes.
    const Item items[] = {
        {"Chara01\\Face.PNG", 4, {0x02, 0x00, 0x00, 'X'}},  // a pair into the zero ring, then 'X'
        {"fan.txt", 290, abab},
        {"only.bmp.pr3", 1, {0x01, 'Q'}},
    };
    const size_t count = std::size(items);
    Bytes image(32 + 272 * count, 0);
    put32(image, 0, static_cast<uint32_t>(count));
    std::fill(image.begin() + 4, image.begin() + 32, 0xCC);
    // Entry data in the order 1, 0, 2.
    for (size_t k : {size_t{1}, size_t{0}, size_t{2}}) {
        const size_t dir = 32 + 272 * k;
        std::fill(image.begin() + dir, image.begin() + dir + 260, 0xDD);
        std::copy(items[k].name.begin(), items[k].name.end(), image.begin() + dir);
        image[dir + items[k].name.size()] = 0;
        // The entry's data is appended next, so the present size is its offset: 848 for item 1,
        // then 848 + 36 + 37 = 921 for item 0, and 921 + 36 + 4 = 961 for item 2.
        put32(image, dir + 260, static_cast<uint32_t>(image.size()));
        std::fill(image.begin() + dir + 264, image.begin() + dir + 272, 0xEE);
        // The two sizes at 16 and 20 are the fields filled in; the other bytes stay junk, so a
        // reader that relied on them would fail.
        Bytes header(36, 0xAB);
        put32(header, 16, items[k].unpacked);
        put32(header, 20, static_cast<uint32_t>(items[k].stream.size()));
        image.insert(image.end(), header.begin(), header.end());
        image.insert(image.end(), items[k].stream.begin(), items[k].stream.end());
    }
    return image;
}

TEST_F(ResourceArchiveTest, ReadsAnArchiveMadeByHand) {
    const Bytes image = HandMadeArchive();
    WriteArchive(image);
    Bytes abab;
    for (int i = 0; i < 145; ++i) abab.insert(abab.end(), {'a', 'b'});
    struct Case {
        const char* name;
        Bytes expected;
    };
    const Case cases[] = {
        {"chara01\\face.png", Bytes{0, 0, 0, 'X'}},
        {"FAN.TXT", abab},
        {"only.bmp", Bytes{'Q'}},
        {"Chara02\\ONLY.BMP", Bytes{'Q'}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.name), c.expected) << c.name;
        EXPECT_EQ(ResourceArchive::LoadFromArchiveImage(image.data(), image.size(), c.name), c.expected) << c.name;
    }
    // The stored name has a folder part, and a bare file name does not match just the end of it.
    EXPECT_FALSE(Load("face.png").has_value());
}

// A load changes nothing in the archive object (it can be made on a const one), so no search
// state is shared between threads; a race on such state seldom shows in a run of threads.
static_assert(std::is_invocable_r_v<std::optional<Bytes>, decltype(&ResourceArchive::LoadFile),
                                    const ResourceArchive&, std::string_view>);

// Loading threads and the main thread read the archive at once: every thread gets its own
// names' bytes, found and missing names mixed.
TEST_F(ResourceArchiveTest, ThreadsLoadAtOnce) {
    struct Case {
        const char* name;
        std::optional<Bytes> expected;
    };
    const Case cases[] = {
        {"credit.pg8", Text("archived credit")}, {"missing.png", std::nullopt},
        {"title.png", Pattern(200000)},          {"only.bmp", Text("alternative")},
        {"last.bin", Pattern(5000)},             {"gone\\away.bmp", std::nullopt},
    };
    constexpr int kThreads = 6;
    constexpr int kRounds = 100;
    // The threads count mismatches here instead of using test macros, and the main thread checks
    // the total after joining them.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while threads run. The rest is
        // captured by reference and outlives the threads, since they are joined before the test
        // returns.
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                const Case& c = cases[(t + r) % std::size(cases)];
                if (archive_->LoadFile(c.name) != c.expected) ++wrong;
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ArchiveWriter, WritesTheLayoutFieldByField) {
    const Bytes first = Text("first entry, first entry");
    const Bytes second = Pattern(3000);
    ArchiveWriter w;
    ASSERT_TRUE(w.Add("chara01\\Face.png", first));
    ASSERT_TRUE(w.Add("fan.txt", second));
    const Bytes image = w.Build().value();
    auto u32 = [&](size_t at) {
        return image[at] | (image[at + 1] << 8) | (image[at + 2] << 16) | (uint32_t{image[at + 3]} << 24);
    };
    ASSERT_GE(image.size(), 32u + 2 * 272);
    EXPECT_EQ(u32(0), 2u);
    EXPECT_TRUE(std::all_of(image.begin() + 4, image.begin() + 32, [](uint8_t b) { return b == 0; }));
    // Entry data begins right after the directory, at 576, and each entry follows the one before
    // without a gap. The running offset checks this up to the image's end.
    size_t expected_offset = 32 + 2 * 272;
    const std::pair<std::string, const Bytes*> entries[] = {{"chara01\\Face.png", &first}, {"fan.txt", &second}};
    for (size_t i = 0; i < 2; ++i) {
        const size_t dir = 32 + 272 * i;
        const std::string& name = entries[i].first;
        const Bytes& data = *entries[i].second;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[dir])), name);
        EXPECT_TRUE(std::all_of(image.begin() + dir + name.size(), image.begin() + dir + 260,
                                [](uint8_t b) { return b == 0; }));
        const size_t at = u32(dir + 260);
        EXPECT_EQ(at, expected_offset) << name;
        ASSERT_LE(at + 36, image.size());
        EXPECT_EQ(u32(at + 16), data.size()) << name;
        const uint32_t packed = u32(at + 20);
        ASSERT_LE(at + 36 + packed, image.size());
        const Bytes stream(image.begin() + at + 36, image.begin() + at + 36 + packed);
        EXPECT_EQ(DecodeLzssBuffer(stream.data(), data.size(), stream.size()), data) << name;
        expected_offset = at + 36 + packed;
    }
    EXPECT_EQ(expected_offset, image.size());
}

TEST(ArchiveWriter, RefusesNamesThatDoNotFit) {
    ArchiveWriter w;
    EXPECT_FALSE(w.Add("", Bytes{1}));
    // The name field has 260 bytes including its NUL, so 259 characters are the most that fit, as
    // the accepted name below shows.
    EXPECT_FALSE(w.Add(std::string(260, 'a'), Bytes{1}));
    // The explicit length keeps what follows the embedded NUL; without it the string would be just
    // "a", a name that fits.
    EXPECT_FALSE(w.Add(std::string("a\0b", 3), Bytes{1}));
    EXPECT_TRUE(w.Add(std::string(259, 'a'), Bytes{1}));
    EXPECT_EQ(w.size(), 1u);
    Bytes image = w.Build().value();
    EXPECT_EQ(ResourceArchive::LoadFromArchiveImage(image.data(), image.size(), std::string(259, 'A')), Bytes{1});
    ArchiveWriter none;
    Bytes empty = none.Build().value();
    EXPECT_EQ(empty.size(), ArchiveHeader::kSize);
    EXPECT_FALSE(ResourceArchive::LoadFromArchiveImage(empty.data(), empty.size(), "a").has_value());
}

}  // namespace
