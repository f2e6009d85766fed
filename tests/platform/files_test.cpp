/*
 * Exercises the platform file layer against real files: whole-file reads, atomic replacement,
 * case-insensitive lookup, sorted listing and ranged reads. Each test gets its own scratch folder,
 * made before it runs and deleted with its contents afterwards, so no test sees another's files.
 * Failures are checked beside successes, down to the errno a failed read leaves and the hook that
 * makes chosen paths fail.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing X characters in the buffer it is given, so this must be a
        // writable array; dir_ keeps its own copy of the finished name.
        char tmpl[] = "/tmp/zorv_files_XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const std::string& name) const { return platform::JoinPath(dir_, name); }
    void Write(const std::string& name, const std::string& content) const {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // it, so the next call finds the content in the file.
        std::ofstream(Path(name), std::ios::binary) << content;
    }
    std::string dir_;
};

TEST_F(FilesTest, WholeFileReadsAndAtomicWrites) {
    EXPECT_FALSE(platform::ReadWholeFile(Path("missing")).has_value());
    EXPECT_EQ(platform::FileSize(Path("missing")), -1);
    ASSERT_TRUE(platform::WriteFileAtomic(Path("a.dat"), std::vector<uint8_t>{1, 2, 3}));
    auto data = platform::ReadWholeFile(Path("a.dat"));
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(*data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(platform::FileSize(Path("a.dat")), 3);
    // Three bytes against a limit of 2: the read is refused, not cut short.
    EXPECT_FALSE(platform::ReadWholeFile(Path("a.dat"), 2).has_value());
    // A write into a missing folder fails and leaves nothing behind.
    EXPECT_FALSE(platform::WriteFileAtomic(Path("nodir/b.dat"), std::vector<uint8_t>{1}));
    EXPECT_FALSE(platform::FileExists(Path("nodir/b.dat.tmp")));
}

// A replaced file keeps its permission bits; a read-only one is left alone, content and bits.
TEST_F(FilesTest, AtomicWritesKeepPermissionBits) {
    auto mode = [&](const std::string& name) {
        return std::filesystem::status(Path(name)).permissions() & std::filesystem::perms::mask;
    };
    using std::filesystem::perms;
    const struct {
        const char* name;
        perms bits;
        bool written;
    } cases[] = {
        {"private.dat", perms::owner_read | perms::owner_write, true},
        {"shared.dat", perms::owner_read | perms::owner_write | perms::group_read | perms::group_write |
                           perms::others_read | perms::others_write, true},
        {"plain.dat", perms::owner_read | perms::owner_write | perms::group_read | perms::others_read, true},
        {"readonly.dat", perms::owner_read | perms::group_read | perms::others_read, false},
    };
    for (const auto& c : cases) {
        Write(c.name, "old");
        // The bits are set after the content, since creation alone would give bits filtered by the
        // umask and a file made read-only first could not be filled.
        std::filesystem::permissions(Path(c.name), c.bits);
        // POSIX lets a rename replace a read-only file in a writable folder, so the false expected
        // for readonly.dat does not follow from a rename alone.
        EXPECT_EQ(platform::WriteFileAtomic(Path(c.name), std::vector<uint8_t>{'n', 'e', 'w'}), c.written) << c.name;
        EXPECT_EQ(mode(c.name), c.bits) << c.name;
        auto data = platform::ReadWholeFile(Path(c.name));
        ASSERT_TRUE(data.has_value()) << c.name;
        EXPECT_EQ(std::string(data->begin(), data->end()), c.written ? "new" : "old") << c.name;
        EXPECT_FALSE(platform::FileExists(Path(std::string(c.name) + ".tmp"))) << c.name;
    }
}

TEST_F(FilesTest, CaseInsensitiveFallback) {
    ASSERT_TRUE(platform::CreateDirectory(Path("UserData")));
    Write("UserData/Zorv.USR", "x");
    EXPECT_TRUE(platform::FileExists(Path("userdata/zorv.usr")));
    // The result carries the spelling on disk, for the folder as well as the file.
    EXPECT_EQ(platform::ResolvePath(Path("userdata/zorv.usr")), Path("UserData/Zorv.USR"));
    EXPECT_TRUE(platform::ReadWholeFile(Path("USERDATA/ZORV.usr")).has_value());
    EXPECT_FALSE(platform::FileExists(Path("userdata/other.usr")));
}

TEST_F(FilesTest, SortedListingWithPatterns) {
    Write("b.PG8", "");
    Write("a.pg8", "");
    Write("c.ce8", "");
    ASSERT_TRUE(platform::CreateDirectory(Path("sub")));
    // b.PG8 is created first and matches a lower-case pattern, so this checks the sorting and the
    // case folding together; names come back as stored.
    EXPECT_EQ(platform::ListFolder(dir_, "*.pg8", platform::EntryKind::Files),
              (std::vector<std::string>{"a.pg8", "b.PG8"}));
    EXPECT_EQ(platform::ListFolder(dir_, "*", platform::EntryKind::Directories),
              (std::vector<std::string>{"sub"}));
    EXPECT_TRUE(platform::WildcardMatch("?.c*8", "c.CE8"));
    EXPECT_FALSE(platform::WildcardMatch("*.pg8", "a.pg80"));
}

TEST_F(FilesTest, ReadOnlyFileReadsRangesInsideTheFile) {
    Write("r.bin", "abcdef");
    platform::ReadOnlyFile file;
    EXPECT_FALSE(file.Open(Path("missing")));
    EXPECT_FALSE(file.Open(dir_));  // a folder is not a file
    ASSERT_TRUE(file.Open(Path("R.BIN")));
    EXPECT_EQ(file.Size(), 6u);
    char buf[4] = {};
    // Offset 2 plus 4 bytes ends exactly at the size, 6. Below, an empty read at 6 is still
    // accepted, while 3 + 4 = 7 fails.
    ASSERT_TRUE(file.ReadAt(2, buf, 4));
    EXPECT_EQ(std::string(buf, 4), "cdef");
    EXPECT_TRUE(file.ReadAt(6, buf, 0));
    EXPECT_FALSE(file.ReadAt(3, buf, 4));
    // The largest offset plus 1 wraps to 0, so a bounds check that simply added the two would let
    // this through.
    EXPECT_FALSE(file.ReadAt(~0ull, buf, 1));
    platform::ReadOnlyFile moved = std::move(file);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(moved.ReadAt(0, buf, 1));
    EXPECT_EQ(buf[0], 'a');
}

// A whole-file read that fails says why in errno, so a caller can tell a missing file and one too
// large to hold from one that exists and cannot be read; the read fault seam fails chosen files.
TEST_F(FilesTest, FailedReadsTellTheReasonAndTheFaultSeamFailsChosenFiles) {
    Write("f.bin", "abcdef");
    // Static, so that the hook can read it without capturing anything.
    static std::string faulty;
    faulty = Path("f.bin");
    platform::SetReadFaultHook([](const std::string& path) { return path == faulty ? EIO : 0; });
    platform::ReadOnlyFile file;
    // F.BIN is expected to fail although the hook compares with the f.bin spelling, so the hook
    // must be given the path as found on disk.
    const struct {
        const char* what;
        std::string path;
        uint64_t limit;
        int error;
    } cases[] = {
        {"missing", Path("missing"), 100, ENOENT},
        {"a folder", dir_, 100, EISDIR},
        {"faulted", Path("F.BIN"), 100, EIO},
        {"larger than the limit", Path("g.bin"), 2, EFBIG},
    };
    Write("g.bin", "abc");
    for (const auto& c : cases) {
        // Cleared so that a value left by the previous case cannot satisfy this one.
        errno = 0;
        EXPECT_FALSE(platform::ReadWholeFile(c.path, c.limit).has_value()) << c.what;
        EXPECT_EQ(errno, c.error) << c.what;
    }
    EXPECT_FALSE(file.Open(Path("f.bin")));
    EXPECT_TRUE(platform::ReadWholeFile(Path("g.bin")).has_value());  // other files read
    // The hook is not tied to this fixture, so it is removed here before other reads rely on it.
    platform::SetReadFaultHook(nullptr);
    EXPECT_TRUE(platform::ReadWholeFile(Path("f.bin")).has_value());
    EXPECT_TRUE(file.Open(Path("f.bin")));
}

}  // namespace
