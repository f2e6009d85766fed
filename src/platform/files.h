#pragma once
// File services in place of the Windows file API. Paths here are native (UTF-8, "/"-separated);
// callers holding CP932 names convert them with NativePathFromCp932 first.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The folder of the running executable (no trailing slash). Tests may override it.
std::string ExecutableDir();
void SetExecutableDir(std::string dir);  // empty restores the real folder

// Joins two native path pieces with one "/".
std::string JoinPath(std::string_view a, std::string_view b);

// Returns the path as written when it exists; otherwise walks the path component by component,
// matching each missing one case-insensitively (ASCII letters) against the folder's entries.
// Returns the input unchanged when nothing matches.
std::string ResolvePath(const std::string& path);

bool FileExists(const std::string& path);       // regular file (after ResolvePath)
bool DirectoryExists(const std::string& path);  // folder (after ResolvePath)
// Size of a regular file in bytes, or -1 when it is missing or not a file.
int64_t FileSize(const std::string& path);

// Reads a whole regular file. Fails (nullopt) when it is missing, unreadable or larger than limit,
// with errno telling why: ENOENT missing, EISDIR not a regular file, EFBIG larger than limit, or
// the system's reason for an open or read that failed (EIO for a file that ended early).
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path,
                                                  uint64_t limit = 1ull << 30);

// Whether a read that failed with this errno found no file at the path (nothing there, or a
// folder). Any other reason, a folder that refuses the search among them, may hide a file.
bool IsNoFileError(int error);

// A read fault tests can put on files: when set and it returns an errno value for a path (as
// resolved), opening that file for reading (ReadWholeFile, ReadOnlyFile) fails with it. Zero or a
// null hook reads as usual.
using ReadFaultHook = int (*)(const std::string& path);
void SetReadFaultHook(ReadFaultHook hook);

// Writes data to a temporary file beside path, flushes it to disk and renames it over path.
// A replaced file keeps its permission bits; a read-only file (no write bit, or not writable by
// this process) is not replaced. On any failure the old file is left as it was and false is
// returned, with errno telling why.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);
inline bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& data) {
    return WriteFileAtomic(path, data.data(), data.size());
}

// Creates one folder; true when it exists afterwards (else errno tells why).
bool CreateDirectory(const std::string& path);

enum class EntryKind { Files, Directories, Any };

// Names (not paths) of the entries of dir matching a wildcard pattern ('*' and '?', ASCII
// case-insensitive), sorted by byte value. "." and ".." are never listed.
std::vector<std::string> ListFolder(const std::string& dir, std::string_view pattern,
                                    EntryKind kind = EntryKind::Any);

// Wildcard match of a name against a pattern ('*', '?'), ASCII letters folded.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// ASCII-only case folding comparison (never touches bytes >= 0x80).
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

// A regular file opened for reading at any offset, in place of CreateFile + SetFilePointer +
// ReadFile. Closed when destroyed. Move-only.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Opens a regular file (after ResolvePath); false when it is missing or not a file.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The file's size when it was opened.
    uint64_t Size() const { return size_; }
    // Reads exactly size bytes at offset; false on a read error or when the range passes the end.
    bool ReadAt(uint64_t offset, void* out, size_t size) const;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

}  // namespace platform
