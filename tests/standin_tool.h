#pragma once
// Tests that read the stand-in asset tree have the stand-in asset tool write it into a folder.

#include <cstdlib>
#include <string>

#ifndef ZORV_STANDIN_ASSETS
#error "ZORV_STANDIN_ASSETS must name the stand-in asset tool"
#endif

namespace standin_test {

// Writes the stand-in tree into the folder; false when the tool fails.
inline bool WriteStandinTree(const std::string& dir) {
    const std::string command = std::string("'") + ZORV_STANDIN_ASSETS + "' '" + dir + "' > /dev/null";
    return std::system(command.c_str()) == 0;
}

}  // namespace standin_test
