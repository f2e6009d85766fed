#pragma once
// One installed opponent, made from a folder beside the executable: its character file (loaded
// into CharacterData on demand), its gallery of .pg8 pictures (only their headers are read at the
// scan; a picture is loaded in full while it is viewed), and the current user's list of unlocked
// pictures.
//
// Gallery key: ((kind + 1) << 16) + s, s the smallest number from 0 up not used yet, so the map
// orders pictures by kind, then by the order the folder listing gave them. A picture's ordinal,
// used by every caller, is its position in that order, counted from 1.
//
// Serialised unlock list: the records back to back, each int32 kind plus one, the file name's
// bytes with a NUL, uint32 file size (name length + 9 bytes per record).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "characters/character_data.h"
#include "platform/d3dx.h"

class Pg8Animation;

struct GalleryEntry {
    std::string path;      // native full path of the .pg8 file
    std::string fileName;  // the file name alone, as listed
    std::string title;
    std::string caption;
    int32_t kindPlusOne = 0;
    uint32_t fileSize = 0;  // low 32 bits
    std::unique_ptr<Pg8Animation> player;

    GalleryEntry();
    ~GalleryEntry();
    GalleryEntry(GalleryEntry&&) noexcept;
    GalleryEntry& operator=(GalleryEntry&&) noexcept;
};

struct UnlockRecord {
    int32_t kindPlusOne = 0;
    std::string fileName;
    uint32_t fileSize = 0;

    bool Matches(const GalleryEntry& entry) const {
        return kindPlusOne == entry.kindPlusOne && fileSize == entry.fileSize && fileName == entry.fileName;
    }
    friend bool operator==(const UnlockRecord&, const UnlockRecord&) = default;
};

class Character {
public:
    // A gallery holds at most this many pictures (the size of the callers' flag arrays).
    static constexpr int kMaxGalleryItems = 256;
    // Kinds a picture may have; others are not entered (their keys would not fit 32 bits).
    static constexpr int32_t kMaxPictureKind = 32766;
    static constexpr int32_t kNoKey = -10;
    static constexpr size_t kTitleSlot = 256;

    Character();
    ~Character();
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;

    // Reads the folder of that name beside the executable: 1 if it holds a .ce8 file, else 0.
    int ScanFolder(const std::string& folderName);

    // The profile's id name, or null without character data.
    const char* GetIdName() const;
    void CopyName(char* buffer) const;
    void CopyNickname(char* buffer) const;
    int PlayAnimation(int number, const platform::Vec2* offset, float alpha, const platform::Vec2* scale);
    int PlayIdleAnimation(const platform::Vec2* offset, float alpha, const platform::Vec2* scale);
    // Picks a voice line and replaces every name macro in it.
    void GetVoiceLine(int event, int* animation, char* text);

    void LoadData();
    void UnloadData();

    int GetGalleryKey(int ordinal) const;
    int GetGalleryCount() const { return static_cast<int>(gallery_.size()); }
    // Appends each title and the line-break mark to its 256-byte slot.
    void ListGalleryTitles(char* buffer) const;
    void GetUnlockedFlags(int* flags) const;
    void GetGalleryStatus(int* status) const;
    void UnlockGalleryItem(int ordinal);
    std::vector<uint8_t> SerializeUnlocks() const;
    void LoadUnlocks(const uint8_t* data, size_t size);
    void ClearUnlocks() { unlocks_.clear(); }

    void LoadGalleryItem(int key);
    // 1 once the view of the picture can complete: its script has run to its end (its command
    // frames included) or can go no further.
    int IsGalleryItemFinished(int ordinal);
    void StartGalleryItem(int ordinal);
    // One step of the viewed picture (see Pg8Animation::UpdateView).
    void UpdateGalleryItem(int ordinal);
    int DrawGalleryItem(int ordinal, float alpha);
    void StopGalleryItem(int ordinal);

    int id = -1;
    CharacterData* Data() const { return data_.get(); }
    const std::string& DataPath() const { return dataPath_; }
    const std::map<int, GalleryEntry>& Gallery() const { return gallery_; }
    const std::vector<UnlockRecord>& Unlocks() const { return unlocks_; }

    // Replaces every "\chara(n[,m])" macro of text in place (at most 511 bytes and a NUL), for
    // a line said by the character with speakerId.
    static void ExpandNameMacros(int speakerId, char* text);

private:
    GalleryEntry* EntryByOrdinal(int ordinal);
    // The entry's player, loaded when absent; null for a missing ordinal.
    Pg8Animation* PlayerFor(int ordinal);

    std::unique_ptr<CharacterData> data_;
    std::map<int, GalleryEntry> gallery_;
    std::string dataPath_;
    std::vector<UnlockRecord> unlocks_;
};
