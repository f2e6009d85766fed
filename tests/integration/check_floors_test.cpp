// scripts/check-floors on small trees made for each case, and on the repository's own src/.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the check on a tree and gives its exit code (-1 when it could not run).
int CheckFloors(const fs::path& root) {
    const std::string command = std::string("python3 '") + ZORV_SOURCE_DIR + "/scripts/check-floors' '" +
                                root.string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CheckFloors, RefusesAnIncludeFromALowerFloorToAHigherOne) {
    const struct {
        const char* file;  // under src/
        const char* line;
        int code;  // 0 passes, 1 refused
    } cases[] = {
        {"platform/a.h", "#include \"app/application.h\"", 1},
        {"platform/a.h", "#include <app/application.h>", 1},
        {"input/a.h", "  #  include <screens/title_menu.h>", 1},
        {"rules/a.cpp", "#include \"../match/match_game.h\"", 1},
        {"rules/a.cpp", "#include \"rules/../app/application.h\"", 1},
        {"options/a.cpp", "#include \"graphics/renderer.h\"", 1},
        {"graphics/a.cpp", "#include \"match/table_scene.h\"", 1},
        {"match/a.cpp", "#include \"app/application.h\"", 1},
        {"newroom/a.cpp", "#include \"platform/files.h\"", 1},  // a room without a floor
        {"match/a.cpp", "#include \"rules/player.h\"", 0},
        {"rules/a.cpp", "#include <ai/call_decisions.h>", 0},  // the same floor
        {"options/a.h", "#include \"resources/resource_archive.h\"", 0},
        {"app/a.cpp", "#include \"screens/title_menu.h\"", 0},
        {"main.cpp", "#include \"app/win_main.h\"", 0},
        {"graphics/a.cpp", "#include <epoxy/gl.h>", 0},  // not one of our rooms
        {"rules/a.cpp", "#include \"player.h\"", 0},  // a header beside the file
        {"rules/a.cpp", "// #include \"app/application.h\"", 0},
    };
    const fs::path base = fs::temp_directory_path() / ("zorv-floors-" + std::to_string(::getpid()));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.line);
        fs::remove_all(base);
        const fs::path file = base / "src" / c.file;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "#pragma once\n" << c.line << "\n";
        EXPECT_EQ(CheckFloors(base), c.code);
    }
    fs::remove_all(base);
}

TEST(CheckFloors, TheRepositoryHoldsItsFloors) { EXPECT_EQ(CheckFloors(ZORV_SOURCE_DIR), 0); }

}  // namespace
