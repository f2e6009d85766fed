// Writes a complete asset tree of our own into a folder, so the game runs without original assets.
// Usage: standin-assets DIR

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/files.h"

namespace {

// The data file is only checked for its size, so a sparse file of 300,000,001 bytes stands in.
bool WriteSparseDataFile(const std::string& dir) {
    std::string path = platform::JoinPath(dir, "zorvdat.pr6");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::ftruncate(fd, 300000001) == 0;
    return ::close(fd) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    if (!platform::CreateDirectory(dir)) {
        std::fprintf(stderr, "standin-assets: cannot create %s\n", dir.c_str());
        return 1;
    }
    if (!WriteSparseDataFile(dir)) {
        std::fprintf(stderr, "standin-assets: cannot write the data file\n");
        return 1;
    }
    std::printf("standin-assets: wrote %s\n", dir.c_str());
    return 0;
}
