// The stand-in asset tool writes an archive that the reader reads.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "resources/resource_archive.h"
#include "platform/files.h"

#ifndef ZORV_STANDIN_ASSETS
#error "ZORV_STANDIN_ASSETS must name the stand-in asset tool"
#endif

namespace {

TEST(StandinArchive, ToolWritesAnArchiveTheReaderReads) {
    char tmpl[] = "/tmp/zorv_standin_XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string command = std::string("'") + ZORV_STANDIN_ASSETS + "' '" + dir + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_GT(platform::FileSize(platform::JoinPath(dir, "zorvdat.pr6")), 300000000);

    platform::SetExecutableDir(dir);
    ResourceArchive* archive = ResourceArchive::GetInstance();
    auto wave = archive->LoadFile("ZRV_WAV21.WAV");
    ASSERT_TRUE(wave.has_value());
    ASSERT_GT(wave->size(), 44u);
    EXPECT_EQ(std::string(wave->begin(), wave->begin() + 4), "RIFF");
    auto fan = archive->LoadFile("fan.txt");
    ASSERT_TRUE(fan.has_value());
    EXPECT_FALSE(fan->empty());
    ResourceArchive::DestroyInstance();
    platform::SetExecutableDir("");
    std::filesystem::remove_all(dir);
}

}  // namespace
