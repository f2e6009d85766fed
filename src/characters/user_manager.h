#pragma once
// Local user profiles and the user file "UserData/zorv.usr" beside the executable.
//
// Every profile is a `UserRecord`: its name, the guidance flag, the play statistics, its own five
// option words and its unlocked gallery pictures (an unlock blob packed by the character
// registry). The manager holds every profile, knows which one is logged in, and counts the
// human's hands and matches into it.
//
// User file payload (inside an LZSS-packed file), little-endian:
//   0      uint32         header size, 87984
//   4      char[13]       "ZORVuserdata" and its NUL
//   17     671 bytes      reserved, written as zero, ignored on reading
//   688    uint32         user count, 0..10
//   692    uint32         zero
//   696    10 x 8728      user records in list order, unused slots zero
//   87976  int64          best total score
//   87984  ...            per user in list order: uint32 blob size, then the blob

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options/config.h"

struct UserRecord {
    static constexpr size_t kFileSize = 8728;
    static constexpr size_t kNameSize = 260;
    static constexpr int kEvaluationCounters = 512;
    static constexpr int kYakumanCounters = 512;

    char name[kNameSize] = {};     // NUL-terminated CP932
    int32_t guideSeen = 0;         // the operation guidance was shown
    int32_t finishedMatch = 0;     // 1 once a match was finished
    int64_t totalFinalPoints = 0;  // sum of final points over finished matches
    int64_t matchesFinished = 0;
    int64_t matchesByLength[4] = {};  // length setting 1 (or any other), 2, 4, 8
    int64_t placings[4] = {};         // finished 1st .. 4th
    int64_t bestFinalPoints = 0;
    int64_t worstFinalPoints = 0;
    int64_t handsPlayed = 0;
    int64_t tsumoWins = 0;
    int64_t ronWins = 0;
    int64_t otherWins = 0;     // hands another player won
    int64_t dealtIn = 0;       // of those, won by ron on the user's discard
    int64_t exhaustiveDraws = 0;
    int64_t drawsTenpai = 0;
    int64_t drawsNoten = 0;
    int64_t negativeWins = 0;  // own wins whose point value was negative
    int64_t winPointsSum = 0;
    int64_t bestWinPoints = 0;
    int64_t riichiCount = 0;
    int64_t ponCount = 0;
    int64_t chiCount = 0;
    int64_t kanCount = 0;
    int64_t doubleRiichiWins = 0;
    int64_t evaluationCounters[kEvaluationCounters] = {};
    int64_t yakumanCounters[kYakumanCounters] = {};
    uint32_t optionWords[kOptionWordCount] = {};
    std::vector<uint8_t> unlockBlob;  // its size is the record's blob size field

    std::string_view Name() const;
    void SetName(std::string_view n);  // cut to 259 bytes
    // The 8728 file bytes of the record (the blob's location field written as zero).
    void Write(uint8_t* out) const;
    // Reads the 8728 file bytes; the blob stays empty and blobSize receives its stored size.
    static UserRecord Read(const uint8_t* in, uint32_t* blobSize);
};

// How the manager reaches the characters' unlock lists. The shell points these at the
// character registry; unset hooks do nothing (no characters: no unlocks).
struct UnlockHooks {
    void (*clearUnlocks)() = nullptr;
    void (*loadUnlocks)(const uint8_t* blob, size_t size) = nullptr;
    std::vector<uint8_t> (*saveUnlocks)() = nullptr;
};

// The user file payload for a list of users and a best total score (the one writer of the format).
std::vector<uint8_t> BuildUserFilePayload(const std::vector<UserRecord>& users, int64_t bestTotal);

struct UserFileContents {
    std::vector<UserRecord> users;
    int64_t bestTotal = 0;
};
// Reads a payload. Nullopt when it is invalid: shorter than the header, a wrong size word or
// magic, or more than 10 users. A blob that runs past the end is emptied, and so is every blob
// after it; the records are kept.
std::optional<UserFileContents> ParseUserFilePayload(const uint8_t* data, size_t size);

// Tells the player that a file could not be saved: a message box naming the file (a native
// path) and the reason (an errno value, or a text), and that what it holds stays in the game
// until the next save; at quit, that what could not be written is lost.
void ReportSaveFailure(const std::string& path, int error);
void ReportSaveFailureReason(const std::string& path, std::string_view reasonUtf8);
// Marks the saves from now on as the last ones of the run (the shutdown's), or not.
void SetSavesAtQuit(bool atQuit);
bool SavesAtQuit();
// Tells the player that a file that is there could not be read: a message box naming the file
// and the reason, then what it means for the player and for the file (a text).
void ReportReadFailure(const std::string& path, int error, std::string_view meaningUtf8);

class UserManager {
public:
    static constexpr int kMaxUsers = 10;
    static constexpr size_t kMaxNameBytes = 255;
    static constexpr uint32_t kHeaderSize = 87984;
    static constexpr const char* kMagic = "ZORVuserdata";
    static constexpr const char* kFolder = "UserData";
    static constexpr const char* kFileName = "zorv.usr";
    static constexpr const char* kBackupFileName = "zorv.usr.bad";
    // Backups of later damaged files take the next free name: "zorv.usr.bad2", "zorv.usr.bad3", ...
    static constexpr int kMaxBackups = 99;

    static UserManager* GetInstance();
    // Writes the user file (unless the same content was just tried), then frees every record.
    static void DestroyInstance();
    // Frees the manager without writing the user file.
    static void DiscardInstance();

    static UnlockHooks& Unlocks();
    // Runs after every user operation has saved the user file (the shell saves the system file).
    static void SetAfterSaveHook(void (*hook)());

    // One player action that makes several user operations (create and log in, delete and log
    // out) makes one save point: while a hold lives the operations' saves wait, and when the
    // last hold ends the files are saved once if any operation saved meanwhile.
    class SaveHold {
    public:
        SaveHold();
        ~SaveHold();
        SaveHold(const SaveHold&) = delete;
        SaveHold& operator=(const SaveHold&) = delete;
    };

    // --- the file ---
    // Reads the user file. Missing: no users. Invalid or damaged: no users, the player is told
    // once, and the file is kept as a backup ("zorv.usr.bad", or the next free backup name when
    // that one holds another file; the box names it) before anything overwrites it. A file that
    // exists but cannot be read (permissions, an I/O error): no users, the player is told once
    // (ReportReadFailure), and the file is neither replaced nor removed until it can be read
    // again.
    void LoadFile();
    // Writes the user file whole (temporary file and rename). When it cannot be written the
    // player is told (ReportSaveFailure), everything stays in memory, and false is returned; the
    // next save tries again. While the file could not be read, each save reads it again first:
    // still unreadable, the save fails and is told; read now, its users come back after this
    // run's, which keep their indices (a save that would have to drop one of either fails and is
    // told instead); damaged or gone now, it is handled as at loading. Only a read that finds no
    // file there counts as missing; a refused one (a folder without search permission) does not.
    // At quit, a save that fails without adding anything to what the file gave the run (no user,
    // result or setting of its own) is not told: nothing is lost.
    bool SaveFile();
    // SaveFile, then the after-save hook (the system file) whether the user file was written or
    // not.
    void SaveAll();
    // Whether the users and the best score are what the last save tried to write (written or not).
    bool UnchangedSinceLastSave() const;

    // --- login and users ---
    void RestoreLastUser(const char* name);
    void LoginByName(const char* name);
    void SelectAt(int index);
    // Appends a user; false when the list is full, the name is empty, longer than 255 bytes or
    // taken. The current user stays logged in with its unlocks.
    bool CreateUser(const char* name);
    void DeleteAt(int index);
    void Logout();
    // Each user's name in list order into 256-byte slots (at most slotCount).
    void GetNames(char (*slots)[256], int slotCount) const;
    int FindByName(const char* name) const;
    int IsValidNewName(const char* name) const;
    // Copies the current name (NUL-terminated, at most size - 1 bytes).
    void GetCurrentName(char* buffer, size_t size) const;
    // The name the system file keeps: the current name, or, while nobody was chosen since a
    // start at which the user file could not be read, the user the system file named then.
    void GetLastUserName(char* buffer, size_t size) const;
    int UserCount() const { return static_cast<int>(users_.size()); }
    const UserRecord* UserAt(int index) const;
    UserRecord* UserAt(int index);

    // --- the current user's data (each does nothing when nobody is logged in) ---
    void StoreSettings();
    void ExportCollection();
    void ImportCollection();
    int GetGuideSeen() const;
    void SetGuideSeen();
    UserRecord* CurrentUser() { return current_ >= 0 ? &users_[current_] : nullptr; }
    const UserRecord* CurrentUser() const { return current_ >= 0 ? &users_[current_] : nullptr; }
    int64_t BestTotalScore() const { return bestTotal_; }

    // --- play statistics ---
    void ClearHandCounters();
    // The human's calls and riichi of the hand in progress, gathered until the hand ends.
    void CountRiichi() { ++scratch_.riichiCount; }
    void CountPon() { ++scratch_.ponCount; }
    void CountChi() { ++scratch_.chiCount; }
    void CountKan() { ++scratch_.kanCount; }
    const UserRecord& HandCounters() const { return scratch_; }
    void CommitHandCounters();
    void RecordExhaustiveDraw(int tenpai);
    void RecordOtherWin(int dealtIn);
    // evaluation: 112 result words; yakumanFlags: 66 yakuman slots.
    void RecordOwnWin(int tsumo, const int32_t* evaluation, const int* yakumanFlags);
    void RecordGameEnd(int placing, int64_t finalPoints);

private:
    UserManager() = default;
    std::string FolderPath() const;
    std::string FilePath() const;
    void KeepBackupOfInvalidFile();
    // The backup name (in the user folder) that keeps these damaged bytes: one that holds them
    // already, or else the first free one; empty when every backup name holds another file.
    // kept tells which of the two it is.
    std::string BackupNameFor(const std::vector<uint8_t>& bytes, bool* kept) const;
    enum class FileRead { Missing, Unreadable, Invalid, Read };
    // Reads the user file; error receives the reason when it is unreadable.
    FileRead ReadUserFile(UserFileContents* contents, int* error) const;
    // The file could not be read before: true when it may be written now (see SaveFile).
    bool RetryUnreadableFile();

    std::string currentName_;
    int current_ = -1;  // index of the logged-in user, or -1
    UserRecord scratch_;
    std::vector<UserRecord> users_;
    int64_t bestTotal_ = 0;
    bool fileInvalid_ = false;  // the file on disk is damaged and is not ours to overwrite yet
    int readError_ = 0;         // the reason the file on disk could not be read, or 0
    std::string unresolvedName_;  // the last user named while the file could not be read
    std::vector<uint8_t> lastTried_;  // the payload of the last save tried, written or not
    // What the file gives the game as far as the run knows (its payload without the bits no
    // reader takes): what it read (no users from a file missing, damaged or unreadable), then
    // what each save wrote, or the file's own when it reads again; empty until the file is read.
    std::vector<uint8_t> held_;
    // At quit, when saving would add nothing to what the file gives: a failure there is not told.
    bool NothingToLoseAtQuit() const;

    static std::unique_ptr<UserManager> instance_;
};
