/*
 * Opens, reads, writes and lists files on a POSIX system for callers whose names may differ from
 * the disk in letter case. Lookups and reads first pass their path through ResolvePath, while
 * WriteFileAtomic uses its path exactly as given. Whole-file and random-access reads share one
 * opening step, where a test hook can inject an error. Failures come back as return values, with
 * errno carrying the reason where the code takes care to keep it. The state shared between calls
 * is the executable folder override, under a mutex, and the hook, an atomic pointer.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex g_dir_mutex;
// Guarded by g_dir_mutex. Empty means no override, so ExecutableDir asks the system.
std::string g_exe_dir_override;

// Changes only A to Z, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// through as they are.
char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StatPath(const std::string& path, struct stat* st) {
    return ::stat(path.c_str(), st) == 0;
}

std::atomic<ReadFaultHook> g_readFault{nullptr};

// Opens a resolved path for reading, unless the read fault hook fails it; -1 with errno set.
int OpenForReading(const std::string& real) {
    // The pointer is loaded once, so the hook tested for null is the one called even if another
    // thread replaces it meanwhile.
    if (ReadFaultHook hook = g_readFault.load()) {
        if (const int error = hook(real)) {
            errno = error;
            return -1;
        }
    }
    return ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

std::string ExecutableDir() {
    {
        std::lock_guard<std::mutex> lock(g_dir_mutex);
        if (!g_exe_dir_override.empty()) return g_exe_dir_override;
    }
    char buf[PATH_MAX];
    // readlink adds no terminator, so the string below is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For a program directly in the root, such as "/run", cutting at the slash would leave an
    // empty string.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void SetExecutableDir(std::string dir) {
    std::lock_guard<std::mutex> lock(g_dir_mutex);
    g_exe_dir_override = std::move(dir);
}

// Leading slashes of b are dropped, so "a/" and "/b" give "a/b" and an absolute b ends up below a.
// If either piece is empty the other is returned unchanged.
std::string JoinPath(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string out(a);
    if (out.back() != '/') out.push_back('/');
    size_t start = 0;
    while (start < b.size() && b[start] == '/') ++start;
    out.append(b.substr(start));
    return out;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

// Matches greedily and backtracks to the latest '*' on a mismatch. With "*ab" and "aab", the star
// first takes nothing, 'a' matches and 'b' fails on the second 'a'; the star then takes one byte
// and "ab" matches the rest. '?' stands for one byte, not one UTF-8 character.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // Let the star take one more byte and try the pattern after it again from there.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string ResolvePath(const std::string& path) {
    struct stat st;
    if (path.empty() || StatPath(path, &st)) return path;
    // Walk from the root (or the current folder), fixing each component that is not found.
    std::string current = path[0] == '/' ? "/" : "";
    size_t pos = path[0] == '/' ? 1 : 0;
    // The last component sets pos to size + 1, which ends the loop.
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        std::string part = path.substr(pos, next - pos);
        pos = next + 1;
        // Doubled and trailing slashes give empty parts, which the rebuilt path leaves out.
        if (part.empty()) continue;
        std::string candidate = current.empty() ? part : JoinPath(current, part);
        // An exact name wins; the folder is searched only when that fails.
        if (part != "." && part != ".." && !StatPath(candidate, &st)) {
            std::string folder = current.empty() ? "." : current;
            DIR* dir = ::opendir(folder.c_str());
            if (!dir) return path;
            std::vector<std::string> matches;
            while (dirent* e = ::readdir(dir)) {
                if (EqualsIgnoreAsciiCase(e->d_name, part)) matches.emplace_back(e->d_name);
            }
            ::closedir(dir);
            if (matches.empty()) return path;
            // Several entries may differ only in case. Sorting makes the choice independent of
            // directory order: "DATA" is taken before "Data".
            std::sort(matches.begin(), matches.end());
            candidate = current.empty() ? matches.front() : JoinPath(current, matches.front());
        }
        current = candidate;
    }
    return current.empty() ? path : current;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return StatPath(ResolvePath(path), &st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return StatPath(ResolvePath(path), &st) && S_ISDIR(st.st_mode);
}

int64_t FileSize(const std::string& path) {
    struct stat st;
    if (!StatPath(ResolvePath(path), &st) || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

void SetReadFaultHook(ReadFaultHook hook) { g_readFault.store(hook); }

bool IsNoFileError(int error) { return error == ENOENT || error == ENOTDIR || error == EISDIR; }

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, uint64_t limit) {
    std::string real = ResolvePath(path);
    int fd = OpenForReading(real);
    if (fd < 0) return std::nullopt;
    // Every failure below closes the file with errno kept as the reason.
    const auto fail = [fd](int error) {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = error;
        return std::nullopt;
    };
    struct stat st;
    // Asking the descriptor, not the path, makes the checks below describe the very file that was
    // opened.
    if (::fstat(fd, &st) != 0) return fail(errno);
    if (!S_ISREG(st.st_mode)) return fail(EISDIR);
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<uint64_t>(st.st_size) > limit) return fail(EFBIG);
    std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A short read is a failure, never a partial success.
        if (n < 0) return fail(errno);
        if (n == 0) return fail(EIO);
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return data;
}

bool WriteFileAtomic(const std::string& path, const void* data, size_t size) {
    // The replacement takes over the old file's permission bits. A read-only file is not written
    // (as opening it for writing would fail): it stays as it is, bits and content.
    struct stat old;
    const bool replacing = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // rename needs write permission on the folder, not on the file, so without this test it would
    // replace a read-only file. The mode bits are tested as well because access can succeed for
    // root whatever they say.
    if (replacing && ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)) {
        errno = EACCES;
        return false;
    }
    std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    // fchmod is not subject to the umask, unlike the mode given to open. The mask removes the file
    // type: 0100640 becomes 0640.
    bool ok = !replacing || ::fchmod(fd, old.st_mode & 07777) == 0;
    while (ok && done < size) {
        ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so a reason is supplied.
            if (n == 0) errno = ENOSPC;
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete content.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        const int error = errno;  // the reason, kept across the clean-up
        ::unlink(tmp.c_str());
        errno = error;
    }
    return ok;
}

// Makes only the last component; a missing parent is a failure. An existing folder whose name
// differs only in case counts as success.
bool CreateDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    // The check below makes system calls that can overwrite mkdir's reason.
    const int error = errno;
    if (DirectoryExists(path)) return true;
    errno = error;
    return false;
}

// A folder that cannot be opened gives an empty list, the same as one with no matches.
std::vector<std::string> ListFolder(const std::string& dir, std::string_view pattern, EntryKind kind) {
    std::vector<std::string> names;
    std::string real = ResolvePath(dir);
    DIR* d = ::opendir(real.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!WildcardMatch(pattern, name)) continue;
        if (kind != EntryKind::Any) {
            struct stat st;
            // An entry that cannot be examined, such as a dangling link, is left out here, though
            // EntryKind::Any would list it.
            if (!StatPath(JoinPath(real, name), &st)) continue;
            if (kind == EntryKind::Files && !S_ISREG(st.st_mode)) continue;
            if (kind == EntryKind::Directories && !S_ISDIR(st.st_mode)) continue;
        }
        names.push_back(std::move(name));
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : fd_(other.fd_), size_(other.size_) {
    // The source gives up the descriptor, so its destructor does not close it.
    other.fd_ = -1;
    other.size_ = 0;
}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
        other.size_ = 0;
    }
    return *this;
}

bool ReadOnlyFile::Open(const std::string& path) {
    // Done first, so a failed Open leaves the object closed, not on its previous file.
    Close();
    int fd = OpenForReading(ResolvePath(path));
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<uint64_t>(st.st_size);
    return true;
}

void ReadOnlyFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

bool ReadOnlyFile::ReadAt(uint64_t offset, void* out, size_t size) const {
    // Subtracting avoids the wrap that offset + size could have. With size_ 100 and offset 90, a
    // size of 20 exceeds the remaining 10 and fails; offset 100 with size 0 succeeds.
    if (fd_ < 0 || offset > size_ || size > size_ - offset) return false;
    auto* bytes = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < size) {
        // pread leaves the descriptor's position alone, so reads do not depend on one another's
        // order.
        ssize_t n = ::pread(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // a short read is a failure
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace platform
