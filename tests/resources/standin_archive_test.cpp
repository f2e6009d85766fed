// The stand-in asset tool writes an archive that the reader reads.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "resources/resource_archive.h"
#include "platform/files.h"
#include "standin_tool.h"


namespace {

TEST(StandinArchive, ToolWritesAnArchiveTheReaderReads) {
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/zorv_standin_XXXXXX";
    std::string dir = mkdtemp(tmpl);
    ASSERT_TRUE(standin_test::WriteStandinTree(dir));
    EXPECT_GT(platform::FileSize(platform::JoinPath(dir, "zorvdat.pr6")), 300000000);

    platform::SetExecutableDir(dir);
    ResourceArchive* archive = ResourceArchive::GetInstance();
    auto wave = archive->LoadFile("ZRV_WAV21.WAV");
    ASSERT_TRUE(wave.has_value());
    // A plain PCM WAV header takes 44 bytes, so a larger file holds something beyond its header.
    ASSERT_GT(wave->size(), 44u);
    EXPECT_EQ(std::string(wave->begin(), wave->begin() + 4), "RIFF");
    auto fan = archive->LoadFile("fan.txt");
    ASSERT_TRUE(fan.has_value());
    EXPECT_FALSE(fan->empty());
    // The singleton goes before its directory is deleted, so no instance built here outlives the
    // files.
    ResourceArchive::DestroyInstance();
    platform::SetExecutableDir("");
    std::filesystem::remove_all(dir);
}

}  // namespace
