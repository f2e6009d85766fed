#pragma once
// The installed characters, found at start-up in the folders beside the executable. Each gets an
// id 0 to count - 1 in the order its folder was listed (sorted by name); the map itself is keyed
// by "folder name:id name". Every other subsystem names a character by its id.
//
// The registry also packs every character's unlock list into one block for the user file:
//
// UnlockBlob, little-endian:
//   0          uint32      header size, 44
//   4          uint32      character count N
//   8          36 bytes    zero
//   44         N x 268     table in map order: uint32 key length, char[260] key, uint32 list size
//   44+268N    the serialised unlock lists, in table order
//   end        256 bytes   zero

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "characters/character.h"
#include "characters/character_params.h"
#include "platform/d3dx.h"

// Who a name macro "\chara(n)" names, relative to the speaker: the match and the showcase
// answer (they sit above the characters). Unset, or -1 from it, gives an empty name.
struct VoiceLineHooks {
    // n 0 and 2-10 (1 is the speaker itself): the character id, or -1.
    int (*characterForMacro)(int speakerId, int n) = nullptr;
};

class CharacterRegistry {
public:
    static constexpr uint32_t kBlobHeaderSize = 44;
    static constexpr size_t kBlobEntrySize = 268;
    static constexpr size_t kBlobKeySize = 260;
    static constexpr size_t kBlobTrailer = 256;

    static CharacterRegistry* GetInstance();
    static void DestroyInstance();
    static VoiceLineHooks& Hooks();

    // Registers every character folder beside the executable; returns the count.
    int ScanFolders();
    int GetCount() const { return count_; }
    // Registers a scanned character under "folder:id name": its id, or -1 (and the character is
    // dropped) when the key is taken or does not fit the user file's 260-byte field.
    int Register(const std::string& folder, std::unique_ptr<Character> character);

    // Around a device reset. A reset that comes while the folders are being scanned is made up
    // for when the scan ends.
    void UnloadAllData();
    void LoadAllData();

    std::vector<uint8_t> SaveUnlocks() const;
    // Hands each registered character its records from a blob of that many bytes.
    void LoadUnlocks(const uint8_t* blob, size_t size);
    void ClearUnlocks();

    void CopyName(int id, char* buffer) const;
    void CopyNickname(int id, char* buffer) const;
    const CharacterProfile* GetName(int id) const;
    const CharacterParams* GetParams(int id) const;
    void GetVoiceLine(int id, int event, int* animation, char* text) const;
    void PlayAnimation(int id, int animation, const platform::Vec2* position, float alpha,
                       const platform::Vec2* scale) const;
    void PlayIdleAnimation(int id, const platform::Vec2* position, float alpha, const platform::Vec2* scale) const;
    int GetGalleryCount(int id) const;
    void ListGalleryTitles(int id, char* buffer) const;
    void GetUnlockedFlags(int id, int* flags) const;
    void GetGalleryStatus(int id, int* status) const;
    void UnlockGalleryItem(int id, int ordinal) const;
    void StartGalleryItem(int id, int ordinal) const;
    void StopGalleryItem(int id, int ordinal) const;
    void UpdateGalleryItem(int id, int ordinal) const;
    void DrawGalleryItem(int id, int ordinal, float alpha) const;
    int IsGalleryItemFinished(int id, int ordinal) const;

    Character* Find(int id) const;
    const std::map<std::string, std::unique_ptr<Character>>& Characters() const { return characters_; }

private:
    CharacterRegistry() = default;

    std::map<std::string, std::unique_ptr<Character>> characters_;
    int count_ = 0;
    // Device resets and the scan: a reset during the scan is noted and replayed after it.
    mutable std::mutex resetMutex_;
    bool scanning_ = false;
    bool resetMissed_ = false;
};
