/*
 * Keeps the users, the best total and who is logged in, and moves them between memory and one
 * packed file. LoadFile fills the list; actions such as SelectAt, CreateUser and Logout change it
 * and end in SaveAll, from which SaveFile writes the whole payload anew. held_ remembers what the
 * file gives and lastTried_ the last payload tried, while readError_ and fileInvalid_ guard a file
 * that could not be read. The current user's options live in Config and its unlocks in the
 * characters, so StoreSettings and ExportCollection must copy them into the record before a save
 * can include them.
 */
#include "characters/user_manager.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/text_encoding.h"
#include "platform/window.h"
#include "resources/lzss_packer.h"

namespace {

// Record field offsets in the file.
constexpr size_t kGuideSeenOffset = 260;
constexpr size_t kFinishedOffset = 264;
// 23 counters of 8 bytes run from 272 to 456 and four more from 464 to 496. The 8 bytes between
// belong to no field and are written as zero.
constexpr size_t kTotalPointsOffset = 272;
constexpr size_t kRiichiOffset = 464;
constexpr size_t kDoubleRiichiOffset = 496;
// This table and the yakuman table after it span 4096 bytes each, room for 512 int64 counters.
constexpr size_t kEvaluationOffset = 504;
constexpr size_t kYakumanOffset = 4600;
constexpr size_t kOptionWordsOffset = 8696;
constexpr size_t kBlobSizeOffset = 8716;

// Payload offsets.
constexpr size_t kMagicOffset = 4;
constexpr size_t kMagicField = 13;
constexpr size_t kCountOffset = 688;
constexpr size_t kRecordsOffset = 696;
// The records are 8728 bytes long, so the space from 696 to here holds ten.
constexpr size_t kBestTotalOffset = 87976;

void PutU32(uint8_t* p, uint32_t v) {
    for (int b = 0; b < 4; ++b) p[b] = static_cast<uint8_t>(v >> (8 * b));
}
void PutI64(uint8_t* p, int64_t v) {
    // Shifting the unsigned value spreads a negative number over the eight bytes without relying
    // on signed shifts: -1 becomes eight FF bytes.
    const uint64_t u = static_cast<uint64_t>(v);
    for (int b = 0; b < 8; ++b) p[b] = static_cast<uint8_t>(u >> (8 * b));
}
uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int64_t GetI64(const uint8_t* p) {
    uint64_t u = 0;
    // Starts at the highest byte, so each step pushes the bytes already read up by eight bits.
    for (int b = 7; b >= 0; --b) u = u << 8 | p[b];
    return static_cast<int64_t>(u);
}

// The int64 counters from offset 272 to 456, in file order, as members of a record.
template <typename R>
auto CounterFields(R& r) {
    // Write and Read both walk this list, so the two cannot disagree on the order. Entry i sits at
    // 272 + 8 * i: handsPlayed is entry 12, at 368. Moving a member here changes the file format.
    // The pointers lead into r and must not outlive it.
    return std::array<decltype(&r.totalFinalPoints), 23>{
        &r.totalFinalPoints, &r.matchesFinished, &r.matchesByLength[0], &r.matchesByLength[1],
        &r.matchesByLength[2], &r.matchesByLength[3], &r.placings[0], &r.placings[1],
        &r.placings[2], &r.placings[3], &r.bestFinalPoints, &r.worstFinalPoints, &r.handsPlayed,
        &r.tsumoWins, &r.ronWins, &r.otherWins, &r.dealtIn, &r.exhaustiveDraws, &r.drawsTenpai,
        &r.drawsNoten, &r.negativeWins, &r.winPointsSum, &r.bestWinPoints};
}
template <typename R>
auto CallFields(R& r) {
    return std::array<decltype(&r.riichiCount), 4>{&r.riichiCount, &r.ponCount, &r.chiCount,
                                                   &r.kanCount};
}

// What a file of these users gives the game, to tell whether a save would add to a file: the
// payload without what no reader takes from it, the machine-wide bits of each user's first option
// word (a login keeps the machine's own, and a stored setting copies them in).
std::vector<uint8_t> WhatTheFileGives(std::vector<UserRecord> users, int64_t bestTotal) {
    // users came in by value, so clearing the bits leaves the live records alone.
    for (UserRecord& u : users) u.optionWords[0] &= ~kMachineWideOptionMask;
    return BuildUserFilePayload(users, bestTotal);
}

void (*g_afterSave)() = nullptr;
// Chooses the wording of a save failure, and lets NothingToLoseAtQuit silence one that costs the
// player nothing.
bool g_savesAtQuit = false;
int g_saveHolds = 0;      // SaveHolds alive
bool g_saveHeld = false;  // an operation saved while one was

}  // namespace

std::unique_ptr<UserManager> UserManager::instance_;

// ---------------------------------------------------------------------------------------------
// UserRecord

std::string_view UserRecord::Name() const { return std::string_view(name, strnlen(name, kNameSize)); }

// The field is cleared first so that no tail of a longer old name stays behind; n must therefore
// not point into this record's own name. Names longer than kNameSize - 1 bytes are cut, which
// keeps the closing NUL.
void UserRecord::SetName(std::string_view n) {
    std::memset(name, 0, sizeof(name));
    std::memcpy(name, n.data(), std::min(n.size(), kNameSize - 1));
}

// Needs kFileSize writable bytes at out. Clearing them first gives the gaps between the fields a
// fixed value, so equal records give equal bytes, which the payload comparisons rely on.
void UserRecord::Write(uint8_t* out) const {
    std::memset(out, 0, kFileSize);
    std::memcpy(out, name, kNameSize);
    out[kNameSize - 1] = 0;
    PutU32(out + kGuideSeenOffset, static_cast<uint32_t>(guideSeen));
    PutU32(out + kFinishedOffset, static_cast<uint32_t>(finishedMatch));
    const auto counters = CounterFields(*this);
    for (size_t i = 0; i < counters.size(); ++i) PutI64(out + kTotalPointsOffset + 8 * i, *counters[i]);
    const auto calls = CallFields(*this);
    for (size_t i = 0; i < calls.size(); ++i) PutI64(out + kRiichiOffset + 8 * i, *calls[i]);
    PutI64(out + kDoubleRiichiOffset, doubleRiichiWins);
    for (int i = 0; i < kEvaluationCounters; ++i) PutI64(out + kEvaluationOffset + 8 * i, evaluationCounters[i]);
    for (int i = 0; i < kYakumanCounters; ++i) PutI64(out + kYakumanOffset + 8 * i, yakumanCounters[i]);
    for (int i = 0; i < kOptionWordCount; ++i) PutU32(out + kOptionWordsOffset + 4 * i, optionWords[i]);
    // Just the size is stored in the record; BuildUserFilePayload puts the blob's bytes behind the
    // header.
    PutU32(out + kBlobSizeOffset, static_cast<uint32_t>(unlockBlob.size()));
    // The blob's in-memory location (8720) and the last word (8724) stay zero.
}

// The returned record has an empty unlockBlob, since the blob lies elsewhere in the payload;
// ParseUserFilePayload fills it in.
UserRecord UserRecord::Read(const uint8_t* in, uint32_t* blobSize) {
    UserRecord r;
    // The name up to its NUL; bytes after it are not kept.
    r.SetName(std::string_view(reinterpret_cast<const char*>(in), strnlen(reinterpret_cast<const char*>(in), kNameSize - 1)));
    r.guideSeen = static_cast<int32_t>(GetU32(in + kGuideSeenOffset));
    r.finishedMatch = static_cast<int32_t>(GetU32(in + kFinishedOffset));
    const auto counters = CounterFields(r);
    for (size_t i = 0; i < counters.size(); ++i) *counters[i] = GetI64(in + kTotalPointsOffset + 8 * i);
    const auto calls = CallFields(r);
    for (size_t i = 0; i < calls.size(); ++i) *calls[i] = GetI64(in + kRiichiOffset + 8 * i);
    r.doubleRiichiWins = GetI64(in + kDoubleRiichiOffset);
    for (int i = 0; i < kEvaluationCounters; ++i) r.evaluationCounters[i] = GetI64(in + kEvaluationOffset + 8 * i);
    for (int i = 0; i < kYakumanCounters; ++i) r.yakumanCounters[i] = GetI64(in + kYakumanOffset + 8 * i);
    for (int i = 0; i < kOptionWordCount; ++i) r.optionWords[i] = GetU32(in + kOptionWordsOffset + 4 * i);
    if (blobSize) *blobSize = GetU32(in + kBlobSizeOffset);
    return r;
}

// ---------------------------------------------------------------------------------------------
// The payload

std::vector<uint8_t> BuildUserFilePayload(const std::vector<UserRecord>& users, int64_t bestTotal) {
    // Users beyond kMaxUsers are not written, as the fixed record table has no room for them.
    const size_t count = std::min<size_t>(users.size(), UserManager::kMaxUsers);
    size_t total = UserManager::kHeaderSize;
    // Behind the header comes a 4-byte length and the blob for each user written. Blobs of 866 and
    // 0 bytes add 870 + 4 = 874 bytes, and the second length stands 870 bytes after the header.
    for (size_t i = 0; i < count; ++i) total += 4 + users[i].unlockBlob.size();
    std::vector<uint8_t> out(total, 0);
    PutU32(out.data(), UserManager::kHeaderSize);
    std::memcpy(out.data() + kMagicOffset, UserManager::kMagic, std::strlen(UserManager::kMagic) + 1);
    PutU32(out.data() + kCountOffset, static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) users[i].Write(out.data() + kRecordsOffset + i * UserRecord::kFileSize);
    PutI64(out.data() + kBestTotalOffset, bestTotal);
    size_t pos = UserManager::kHeaderSize;
    for (size_t i = 0; i < count; ++i) {
        const auto& blob = users[i].unlockBlob;
        PutU32(out.data() + pos, static_cast<uint32_t>(blob.size()));
        pos += 4;
        if (!blob.empty()) std::memcpy(out.data() + pos, blob.data(), blob.size());
        pos += blob.size();
    }
    return out;
}

// Gives nothing when the header, magic or user count is wrong, but tolerates damage among the
// blobs: the records lie in the fixed header, so the users survive a file cut short behind it.
std::optional<UserFileContents> ParseUserFilePayload(const uint8_t* data, size_t size) {
    if (!data || size < UserManager::kHeaderSize) return std::nullopt;
    if (GetU32(data) != UserManager::kHeaderSize) return std::nullopt;
    // The magic is searched for inside its own field only.
    const char* field = reinterpret_cast<const char*>(data + kMagicOffset);
    const std::string_view text(field, strnlen(field, kMagicField));
    if (text.find(UserManager::kMagic) == std::string_view::npos) return std::nullopt;
    const uint32_t count = GetU32(data + kCountOffset);
    // Also keeps the loop below inside the record table, since a larger count would read past it.
    if (count > static_cast<uint32_t>(UserManager::kMaxUsers)) return std::nullopt;

    UserFileContents contents;
    contents.bestTotal = GetI64(data + kBestTotalOffset);
    size_t pos = UserManager::kHeaderSize;
    bool blobsIntact = true;
    for (uint32_t i = 0; i < count; ++i) {
        UserRecord r = UserRecord::Read(data + kRecordsOffset + i * UserRecord::kFileSize, nullptr);
        if (blobsIntact && size - pos >= 4) {
            const uint64_t blobSize = GetU32(data + pos);
            // Compared with what is left, not by adding to pos, so a huge stored size cannot wrap
            // around and pass.
            if (blobSize <= size - pos - 4) {
                r.unlockBlob.assign(data + pos + 4, data + pos + 4 + blobSize);
                pos += 4 + blobSize;
            } else {
                // A blob's place depends on the lengths before it, so after one bad length the
                // later ones cannot be found. This user and those after it keep their records with
                // an empty blob.
                blobsIntact = false;
            }
        } else {
            blobsIntact = false;
        }
        contents.users.push_back(std::move(r));
    }
    return contents;
}

// ---------------------------------------------------------------------------------------------
// Life cycle and the file

UserManager* UserManager::GetInstance() {
    if (!instance_) instance_.reset(new UserManager());
    return instance_.get();
}

namespace {

// A box of the texts below: what happened, the file, the reason when there is one, and what it
// means for the player.
void ReportFileTrouble(std::string_view whatUtf8, const std::string& path, std::string_view reasonUtf8,
                       std::string_view meaningUtf8) {
    std::string text(whatUtf8);
    text += '\n';
    text += path;
    if (!reasonUtf8.empty()) {
        text += '\n';
        text += reasonUtf8;
    }
    text += "\n\n";
    text += meaningUtf8;
    platform::MessageBox(platform::Utf8ToCp932(text), "ZRV-ERROR", platform::kMbOk | platform::kMbIconError);
}

}  // namespace

void ReportSaveFailure(const std::string& path, int error) { ReportSaveFailureReason(path, std::strerror(error)); }

void ReportSaveFailureReason(const std::string& path, std::string_view reasonUtf8) {
    // At quit the text says that the unsaved content will be lost; otherwise it says that the
    // content is still in the game and the next save will write it again.
    ReportFileTrouble("ファイルを保存できませんでした。", path, reasonUtf8,
                      g_savesAtQuit ? "ゲームを終了するため、保存できなかった内容は失われます。"
                                    : "内容はゲームの中に残っています。次の保存のときにもう一度書き込みます。");
}

void SetSavesAtQuit(bool atQuit) { g_savesAtQuit = atQuit; }
bool SavesAtQuit() { return g_savesAtQuit; }

void ReportReadFailure(const std::string& path, int error, std::string_view meaningUtf8) {
    ReportFileTrouble("ファイルを読み込めませんでした。", path, std::strerror(error), meaningUtf8);
}

void UserManager::DestroyInstance() {
    if (!instance_) return;
    // The shutdown saves every file first; a payload that was tried then is not tried (nor told
    // about) twice. This save is the run's last.
    if (!instance_->UnchangedSinceLastSave()) {
        // The flag is put back afterwards, since the instance may be destroyed outside a shutdown.
        // SaveFile is called directly, so neither a SaveHold nor the after-save hook plays a part
        // here.
        const bool atQuit = g_savesAtQuit;
        SetSavesAtQuit(true);
        instance_->SaveFile();
        SetSavesAtQuit(atQuit);
    }
    instance_.reset();
}

// Drops the users without saving; changes since the last save are lost.
void UserManager::DiscardInstance() { instance_.reset(); }

UnlockHooks& UserManager::Unlocks() {
    static UnlockHooks hooks;
    return hooks;
}

void UserManager::SetAfterSaveHook(void (*hook)()) { g_afterSave = hook; }

UserManager::SaveHold::SaveHold() { ++g_saveHolds; }

UserManager::SaveHold::~SaveHold() {
    // Holds may nest: the last one to end does the save, and only if SaveAll was asked for one
    // meanwhile. Several actions under one hold thus cost a single write.
    if (--g_saveHolds > 0 || !g_saveHeld) return;
    g_saveHeld = false;
    // The count is back at zero here, so SaveAll goes through. The instance may have been
    // destroyed while the hold was alive.
    if (instance_) instance_->SaveAll();
}

std::string UserManager::FolderPath() const { return platform::JoinPath(platform::ExecutableDir(), kFolder); }
std::string UserManager::FilePath() const { return platform::JoinPath(FolderPath(), kFileName); }

// contents is filled for FileRead::Read alone. A file that unpacks but does not parse counts as
// Invalid, like one that does not unpack.
UserManager::FileRead UserManager::ReadUserFile(UserFileContents* contents, int* error) const {
    std::vector<uint8_t> payload;
    switch (LzssPacker::GetInstance()->ReadPackedFileAt(FilePath(), &payload, error)) {
        case PackedFileRead::Missing: return FileRead::Missing;
        case PackedFileRead::Unreadable: return FileRead::Unreadable;
        case PackedFileRead::Invalid: return FileRead::Invalid;
        case PackedFileRead::Read: break;
    }
    std::optional<UserFileContents> parsed = ParseUserFilePayload(payload.data(), payload.size());
    if (!parsed) return FileRead::Invalid;
    *contents = std::move(*parsed);
    return FileRead::Read;
}

void UserManager::LoadFile() {
    fileInvalid_ = false;
    readError_ = 0;
    UserFileContents contents;
    int error = 0;
    switch (ReadUserFile(&contents, &error)) {
        // No file is no error: the users in memory stay as they are, and nothing is reported.
        case FileRead::Missing: break;
        case FileRead::Unreadable:
            // Not ours to replace: no users, and every save fails until the file reads again.
            users_.clear();
            current_ = -1;
            readError_ = error;
            ReportReadFailure(FilePath(), error,
                              "このファイルのユーザーは、読み込めるようになるまで表示されません。\n"
                              "ファイルは読み込めるようになるまで書き換えません。");
            break;
        case FileRead::Invalid: {
            // Damaged or foreign: no users, and the file waits for a backup before it is replaced
            // (at the first save, under the name told here).
            users_.clear();
            current_ = -1;
            fileInvalid_ = true;
            // Read again as raw bytes, because the backup name depends on the file's exact
            // content. Nothing is copied yet; KeepBackupOfInvalidFile does that at the first save.
            auto bytes = platform::ReadWholeFile(FilePath());
            bool kept = false;
            const std::string backup = bytes ? BackupNameFor(*bytes, &kept) : std::string();
            std::string meaning = "このファイルのユーザーは表示されません。\n";
            if (backup.empty()) {
                meaning += "ファイルはそのまま残しておきます。";
            } else {
                meaning += "壊れたファイルは同じフォルダに「" + backup + "」という名前で残しておきます。";
            }
            ReportFileTrouble("ファイルが壊れていて読み込めませんでした。", FilePath(), "", meaning);
            break;
        }
        case FileRead::Read:
            users_ = std::move(contents.users);
            bestTotal_ = contents.bestTotal;
            current_ = -1;
            break;
    }
    // The starting point for NothingToLoseAtQuit: from here on, a difference means there is
    // something a save would add.
    held_ = WhatTheFileGives(users_, bestTotal_);
}

// Called by SaveFile while readError_ is set. True clears the error and lets the save go on; false
// leaves it set, so the next save tries the file again.
bool UserManager::RetryUnreadableFile() {
    UserFileContents contents;
    int error = 0;
    switch (ReadUserFile(&contents, &error)) {
        // The file is gone, so there is nothing to merge and the comparison starts from an empty
        // one.
        case FileRead::Missing: held_ = WhatTheFileGives({}, 0); break;
        case FileRead::Unreadable:
            readError_ = error;
            if (!NothingToLoseAtQuit()) ReportSaveFailure(FilePath(), error);
            return false;
        case FileRead::Invalid:
            // The save may go on, but SaveFile now has to make a backup before it replaces the
            // file.
            fileInvalid_ = true;
            held_ = WhatTheFileGives({}, 0);
            break;
        case FileRead::Read: {
            // This run's users keep their places (screens hold their indices), the file's follow;
            // nobody of either may be dropped.
            held_ = WhatTheFileGives(contents.users, contents.bestTotal);
            // The names and the head count are checked before anything is moved, so a refusal
            // leaves users_ as it was.
            for (const UserRecord& fromFile : contents.users) {
                if (FindByName(std::string(fromFile.Name()).c_str()) >= 0) {
                    ReportSaveFailureReason(FilePath(), "ファイルの中に同じ名前のユーザーがいます。");
                    return false;
                }
            }
            if (contents.users.size() + users_.size() > static_cast<size_t>(kMaxUsers)) {
                ReportSaveFailureReason(FilePath(), "ファイルのユーザーと合わせると人数が多すぎます。");
                return false;
            }
            // Added at the end, so current_ and indices held elsewhere still point to the same
            // users.
            users_.insert(users_.end(), std::make_move_iterator(contents.users.begin()),
                          std::make_move_iterator(contents.users.end()));
            bestTotal_ = std::max(bestTotal_, contents.bestTotal);
            break;
        }
    }
    readError_ = 0;
    return true;
}

// Returns the name to use, or an empty string when the names are all taken by other content. The
// search goes on past the first free name: if the plain name holds other bytes, 2 is free and 3
// holds these bytes, the answer is 3 with *kept set.
std::string UserManager::BackupNameFor(const std::vector<uint8_t>& bytes, bool* kept) const {
    // An earlier backup is never overwritten: the file goes under the first free backup name,
    // unless a backup under any of the names already holds these very bytes.
    *kept = false;
    std::string firstFree;
    for (int n = 1; n <= kMaxBackups; ++n) {
        std::string name = kBackupFileName;
        if (n > 1) name += std::to_string(n);
        const std::string path = platform::JoinPath(FolderPath(), name);
        // A folder of that name blocks it just as a file does.
        if (platform::FileExists(path) || platform::DirectoryExists(path)) {
            if (platform::ReadWholeFile(path) == bytes) {
                *kept = true;
                return name;
            }
        } else if (firstFree.empty()) {
            firstFree = std::move(name);
        }
    }
    return firstFree;
}

// Success shows in fileInvalid_ being cleared. If it stays set, errno holds the reason, which
// SaveFile reads for its message.
void UserManager::KeepBackupOfInvalidFile() {
    auto bytes = platform::ReadWholeFile(FilePath());
    if (!bytes) {
        // Gone meanwhile: nothing left to keep. Unreadable now: it stays, with errno telling why.
        const int error = errno;
        if (platform::IsNoFileError(error)) fileInvalid_ = false;
        errno = error;
        return;
    }
    bool kept = false;
    const std::string name = BackupNameFor(*bytes, &kept);
    if (name.empty()) {
        errno = EEXIST;  // every backup name is taken: the damaged file stays where it is
        return;
    }
    // A backup with the same bytes needs no second copy. If the write fails, the flag stays set
    // and the damaged file is not replaced.
    if (kept || platform::WriteFileAtomic(platform::JoinPath(FolderPath(), name), *bytes)) fileInvalid_ = false;
}

bool UserManager::SaveFile() {
    if (readError_ != 0 && !RetryUnreadableFile()) {  // told there
        // Counts as tried even though nothing was written, so DestroyInstance does not repeat the
        // attempt and its message unless something changes.
        lastTried_ = BuildUserFilePayload(users_, bestTotal_);
        return false;
    }
    // Built after the retry, which may have added the file's users to the list.
    const std::vector<uint8_t> payload = BuildUserFilePayload(users_, bestTotal_);
    lastTried_ = payload;
    const std::string folder = FolderPath();
    bool ok = platform::CreateDirectory(folder);
    if (ok && fileInvalid_) {
        KeepBackupOfInvalidFile();
        // Without a backup the save stops here, before the damaged file could be overwritten.
        ok = !fileInvalid_;
    }
    if (ok) ok = LzssPacker::GetInstance()->SavePackedFile(folder.c_str(), kFileName, payload.data(), payload.size());
    // Taken at once, because destroying the packer may change errno.
    const int error = errno;
    LzssPacker::DestroyInstance();
    if (ok) {
        // Updated on success alone: after a failure the file still gives what it gave before.
        held_ = WhatTheFileGives(users_, bestTotal_);
    } else if (!NothingToLoseAtQuit()) {
        ReportSaveFailure(FilePath(), error);
    }
    return ok;
}

// Compares the full payload, machine-wide option bits included, with the last one tried, whether
// or not that attempt succeeded.
bool UserManager::UnchangedSinceLastSave() const { return BuildUserFilePayload(users_, bestTotal_) == lastTried_; }

// False during play, so a failed save is reported then even if the file would have gained nothing.
bool UserManager::NothingToLoseAtQuit() const {
    return g_savesAtQuit && WhatTheFileGives(users_, bestTotal_) == held_;
}

void UserManager::SaveAll() {
    if (g_saveHolds > 0) {
        g_saveHeld = true;  // saved once when the action ends
        return;
    }
    SaveFile();
    // The hook runs whether or not the user file could be written.
    if (g_afterSave) g_afterSave();
}

// ---------------------------------------------------------------------------------------------
// Login and users

void UserManager::RestoreLastUser(const char* name) {
    // Reads at most kMaxNameBytes, so the name needs no NUL within that length; a null name
    // becomes an empty one.
    currentName_.assign(name ? name : "", name ? strnlen(name, kMaxNameBytes) : 0);
    LoginByName(currentName_.c_str());
    // A user the unread file may hold is still the machine's last user until the player chooses.
    unresolvedName_ = current_ < 0 && readError_ != 0 ? currentName_ : std::string();
    if (current_ < 0) currentName_.clear();
}

// An unknown name leaves nobody logged in. Unlike SelectAt this loads no unlocks and saves
// nothing; ImportCollection brings the unlocks in.
void UserManager::LoginByName(const char* name) {
    current_ = FindByName(name);
    if (current_ < 0) return;
    UserRecord& u = users_[current_];
    if (u.totalFinalPoints > bestTotal_) bestTotal_ = u.totalFinalPoints;
    Config::GetInstance()->LoadUserOptions(u.optionWords);
}

void UserManager::SelectAt(int index) {
    if (index < 0 || index >= UserCount()) return;
    // Must come before current_ and Config change, or the new user's record would receive the
    // previous user's options.
    StoreSettings();
    unresolvedName_.clear();
    current_ = index;
    UserRecord& u = users_[index];
    Config::GetInstance()->LoadUserOptions(u.optionWords);
    currentName_ = std::string(u.Name());
    // Cleared first, so that nothing of the previous user's unlocks remains where the new blob
    // says nothing.
    if (Unlocks().clearUnlocks) Unlocks().clearUnlocks();
    if (Unlocks().loadUnlocks) Unlocks().loadUnlocks(u.unlockBlob.data(), u.unlockBlob.size());
    SaveAll();
}

bool UserManager::CreateUser(const char* name) {
    // IsValidNewName rejects a null name, so it has to stand before strlen.
    if (UserCount() >= kMaxUsers || !IsValidNewName(name) || std::strlen(name) > kMaxNameBytes) return false;
    if (current_ >= 0) {
        StoreSettings();
        // The characters are about to be emptied to make the new user's blob, so the current
        // user's unlocks are put into its record first and loaded back from there below.
        ExportCollection();
    }
    // The new user's blob holds every character with an empty list.
    if (Unlocks().clearUnlocks) Unlocks().clearUnlocks();
    UserRecord r;
    r.SetName(name);
    if (Unlocks().saveUnlocks) r.unlockBlob = Unlocks().saveUnlocks();
    Config::GetDefaults(r.optionWords);
    // Appended without being logged in; current_ keeps its value and still names the same user.
    users_.push_back(std::move(r));
    // The current user stays logged in, so its pictures go back into the characters.
    if (current_ >= 0 && Unlocks().loadUnlocks) {
        const auto& blob = users_[current_].unlockBlob;
        Unlocks().loadUnlocks(blob.data(), blob.size());
    }
    SaveAll();
    return true;
}

void UserManager::DeleteAt(int index) {
    if (index < 0 || index >= UserCount()) return;
    users_.erase(users_.begin() + index);
    if (index == current_) {
        current_ = -1;
        currentName_.clear();  // the system file must not name a user who is gone
    } else if (index < current_) {
        // The users after the deleted one move down a place: with current_ at 3, deleting index 1
        // makes it 2.
        --current_;
    }
    SaveAll();
}

void UserManager::Logout() {
    // StoreSettings writes to the current user, so it has to run before current_ is reset.
    if (!currentName_.empty() && current_ >= 0) StoreSettings();
    currentName_.clear();
    unresolvedName_.clear();
    current_ = -1;
    SaveAll();
}

// Each slot filled is 256 bytes, with the name cut to 255 and zeros behind it. Slots beyond the
// number of users are left untouched.
void UserManager::GetNames(char (*slots)[256], int slotCount) const {
    for (int i = 0; i < slotCount && i < UserCount(); ++i) {
        std::memset(slots[i], 0, 256);
        const std::string_view n = users_[i].Name();
        std::memcpy(slots[i], n.data(), std::min<size_t>(n.size(), 255));
    }
}

// Compares byte for byte, so case matters. The index returned holds until a user is deleted.
int UserManager::FindByName(const char* name) const {
    if (!name) return -1;
    for (int i = 0; i < UserCount(); ++i) {
        if (users_[i].Name() == std::string_view(name)) return i;
    }
    return -1;
}

// Does not look at the length; CreateUser checks that itself.
int UserManager::IsValidNewName(const char* name) const {
    return name && name[0] != '\0' && FindByName(name) < 0 ? 1 : 0;
}

namespace {

void CopyName(const std::string& name, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    // size counts the closing NUL: with 4 bytes, "abcdef" becomes "abc". The cut is made by bytes,
    // not by characters.
    const size_t n = std::min(name.size(), size - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
}

}  // namespace

void UserManager::GetCurrentName(char* buffer, size_t size) const { CopyName(currentName_, buffer, size); }

void UserManager::GetLastUserName(char* buffer, size_t size) const {
    // Falls back to the name kept by RestoreLastUser when the user file could not be read;
    // GetCurrentName shows nobody in that case.
    CopyName(currentName_.empty() ? unresolvedName_ : currentName_, buffer, size);
}

// The pointer leads into users_, so adding or deleting a user can invalidate it.
const UserRecord* UserManager::UserAt(int index) const {
    return index >= 0 && index < UserCount() ? &users_[index] : nullptr;
}

UserRecord* UserManager::UserAt(int index) {
    return index >= 0 && index < UserCount() ? &users_[index] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The current user's data

void UserManager::StoreSettings() {
    UserRecord* u = CurrentUser();
    if (!u) return;
    size_t size = 0;
    auto words = Config::GetInstance()->SaveBlock(&size);
    // Copies a fixed number of words, so the block from Config must hold at least kOptionWordCount
    // of them.
    std::copy(words.get(), words.get() + kOptionWordCount, u->optionWords);
}

void UserManager::ExportCollection() {
    UserRecord* u = CurrentUser();
    // Without a hook the record keeps the blob it has, rather than being emptied.
    if (!u || !Unlocks().saveUnlocks) return;
    u->unlockBlob = Unlocks().saveUnlocks();
}

// The counterpart of ExportCollection; it does not clear the characters first, as SelectAt does.
void UserManager::ImportCollection() {
    const UserRecord* u = CurrentUser();
    if (!u || !Unlocks().loadUnlocks) return;
    Unlocks().loadUnlocks(u->unlockBlob.data(), u->unlockBlob.size());
}

int UserManager::GetGuideSeen() const {
    const UserRecord* u = CurrentUser();
    // With nobody logged in the guide counts as not seen.
    return u ? u->guideSeen : 0;
}

void UserManager::SetGuideSeen() {
    // Changes the record in memory; it reaches the file with the next save.
    if (UserRecord* u = CurrentUser()) u->guideSeen = 1;
}
