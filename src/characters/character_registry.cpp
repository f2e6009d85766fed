/*
 * Owns the characters found beside the executable and passes calls that name one by id on to it.
 * ScanFolders fills the map through Register, which gives out the ids; the map is ordered by key,
 * so Find has to walk it. A mutex and two flags keep device resets away from the map while a scan
 * is still adding to it. SaveUnlocks and LoadUnlocks turn the unlock lists into one blob and back,
 * matching by key rather than by id, so a blob still fits after folders were added or removed.
 */
#include "characters/character_registry.h"

#include <cstring>

#include "platform/files.h"

namespace {

CharacterRegistry* g_instance = nullptr;

void PutU32At(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

CharacterRegistry* CharacterRegistry::GetInstance() {
    if (!g_instance) g_instance = new CharacterRegistry();
    return g_instance;
}

// May be called without an instance. Nulling the pointer lets a later GetInstance start again with
// an empty registry.
void CharacterRegistry::DestroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

VoiceLineHooks& CharacterRegistry::Hooks() {
    static VoiceLineHooks hooks;
    return hooks;
}

int CharacterRegistry::ScanFolders() {
    {
        // The lock covers the flag and not the scan, so a reset does not wait for the folders to
        // be read. It sees scanning_, notes itself and leaves the map alone while Register is
        // inserting.
        std::lock_guard<std::mutex> lock(resetMutex_);
        scanning_ = true;
    }
    for (const std::string& folder :
         platform::ListFolder(platform::ExecutableDir(), "*", platform::EntryKind::Directories)) {
        auto character = std::make_unique<Character>();
        if (character->ScanFolder(folder)) Register(folder, std::move(character));
    }
    // Held until the return: a reset arriving now waits for the replay below, then finds scanning_
    // false and does its own work.
    std::lock_guard<std::mutex> lock(resetMutex_);
    scanning_ = false;
    if (resetMissed_) {
        // The device was reset while the characters were being read: their images went with it.
        resetMissed_ = false;
        // Everything is unloaded before anything is loaded again, the same order as a real reset.
        for (auto& [key, c] : characters_) c->UnloadData();
        for (auto& [key, c] : characters_) c->LoadData();
    }
    return count_;
}

int CharacterRegistry::Register(const std::string& folder, std::unique_ptr<Character> character) {
    const char* idName = character->GetIdName();
    std::string key = folder + ":" + (idName ? idName : "");
    // A key may have at most 259 bytes, which leaves room for a NUL in the 260-byte field that
    // SaveUnlocks fills. The check comes before the count goes up, so a refused character leaves
    // no gap in the ids.
    if (key.size() >= kBlobKeySize || characters_.count(key)) return -1;
    ++count_;
    character->id = count_ - 1;
    characters_.emplace(std::move(key), std::move(character));
    return count_ - 1;
}

void CharacterRegistry::UnloadAllData() {
    std::lock_guard<std::mutex> lock(resetMutex_);
    if (scanning_) {
        resetMissed_ = true;
        return;
    }
    for (auto& [key, c] : characters_) c->UnloadData();
}

void CharacterRegistry::LoadAllData() {
    std::lock_guard<std::mutex> lock(resetMutex_);
    if (scanning_) {
        resetMissed_ = true;
        return;
    }
    for (auto& [key, c] : characters_) c->LoadData();
}

// Two passes over the map: the first serialises the lists to learn the total size, the second
// fills the blob. Both walk in key order, so lists[i] belongs to entry i. Two characters with
// lists of 10 and 20 bytes give 44 + 2 * 268 + 30 + 256 = 866 bytes, with the lists at 580 and
// 590.
std::vector<uint8_t> CharacterRegistry::SaveUnlocks() const {
    std::vector<std::vector<uint8_t>> lists;
    size_t total = 0;
    for (const auto& [key, c] : characters_) {
        lists.push_back(c->SerializeUnlocks());
        total += lists.back().size();
    }
    const size_t n = characters_.size();
    std::vector<uint8_t> blob(kBlobHeaderSize + kBlobEntrySize * n + total + kBlobTrailer, 0);
    PutU32At(blob, 0, kBlobHeaderSize);
    PutU32At(blob, 4, static_cast<uint32_t>(n));
    size_t entry = kBlobHeaderSize;
    size_t data = kBlobHeaderSize + kBlobEntrySize * n;
    size_t i = 0;
    for (const auto& [key, c] : characters_) {
        PutU32At(blob, entry, static_cast<uint32_t>(key.size()));
        std::memcpy(blob.data() + entry + 4, key.data(), key.size());
        PutU32At(blob, entry + 4 + kBlobKeySize, static_cast<uint32_t>(lists[i].size()));
        if (!lists[i].empty()) std::memcpy(blob.data() + data, lists[i].data(), lists[i].size());
        data += lists[i].size();
        entry += kBlobEntrySize;
        ++i;
    }
    return blob;
}

// Characters the blob does not name keep the unlocks they have; nothing is cleared here.
void CharacterRegistry::LoadUnlocks(const uint8_t* blob, size_t size) {
    if (!blob || size < 8) return;
    const uint64_t header = ReadU32(blob);
    const uint64_t n = ReadU32(blob + 4);
    if (header < 8 || header > size) return;
    // Dividing instead of multiplying keeps a huge count from overflowing. With 866 bytes and a
    // header of 44, 822 / 268 allows up to 3 entries. It also means cursor starts within the blob,
    // so size - cursor below cannot wrap.
    if (n > (size - header) / kBlobEntrySize) return;
    uint64_t cursor = header + kBlobEntrySize * n;
    for (uint64_t i = 0; i < n; ++i) {
        const uint8_t* entry = blob + header + kBlobEntrySize * i;
        const uint64_t listSize = ReadU32(entry + 4 + kBlobKeySize);
        if (listSize > size - cursor) return;  // the lists run past the blob: the rest is lost
        const char* keyField = reinterpret_cast<const char*>(entry + 4);
        // The key is taken up to its NUL, at most 259 bytes; the stored key length is not
        // consulted.
        const std::string key(keyField, strnlen(keyField, kBlobKeySize - 1));
        auto it = characters_.find(key);
        // The list of a character that is not installed is passed over, but cursor still moves
        // past it so that the later lists stay in step.
        if (it != characters_.end()) it->second->LoadUnlocks(blob + cursor, static_cast<size_t>(listSize));
        cursor += listSize;
    }
}

void CharacterRegistry::ClearUnlocks() {
    for (auto& [key, c] : characters_) c->ClearUnlocks();
}

Character* CharacterRegistry::Find(int id) const {
    for (const auto& [key, c] : characters_)
        if (c->id == id) return c.get();
    return nullptr;
}

// With an unknown id the buffer is left untouched. The other void calls below do nothing in that
// case either.
void CharacterRegistry::CopyName(int id, char* buffer) const {
    if (Character* c = Find(id)) c->CopyName(buffer);
}

void CharacterRegistry::CopyNickname(int id, char* buffer) const {
    if (Character* c = Find(id)) c->CopyNickname(buffer);
}

// Null when the id is unknown or the character has no data. The pointer leads into that data, so
// it must not outlive it.
const CharacterProfile* CharacterRegistry::GetName(int id) const {
    Character* c = Find(id);
    return c && c->Data() ? &c->Data()->Profile() : nullptr;
}

const CharacterParams* CharacterRegistry::GetParams(int id) const {
    Character* c = Find(id);
    return c && c->Data() ? &c->Data()->Profile().params : nullptr;
}

void CharacterRegistry::GetVoiceLine(int id, int event, int* animation, char* text) const {
    if (Character* c = Find(id)) c->GetVoiceLine(event, animation, text);
}

void CharacterRegistry::PlayAnimation(int id, int animation, const platform::Vec2* position, float alpha,
                                      const platform::Vec2* scale) const {
    Character* c = Find(id);
    if (!c) return;
    platform::Vec2 offset;
    // The character takes an offset from (400, 300): position (500, 250) becomes (100, -50). A
    // null position is passed on as null, not as a zero offset.
    if (position) offset = platform::Vec2{position->x - 400.0f, position->y - 300.0f};
    c->PlayAnimation(animation, position ? &offset : nullptr, alpha, scale);
}

void CharacterRegistry::PlayIdleAnimation(int id, const platform::Vec2* position, float alpha,
                                          const platform::Vec2* scale) const {
    Character* c = Find(id);
    if (!c) return;
    platform::Vec2 offset;
    if (position) offset = platform::Vec2{position->x - 400.0f, position->y - 300.0f};
    c->PlayIdleAnimation(position ? &offset : nullptr, alpha, scale);
}

// -1 marks an unknown id, so it can be told from an empty gallery.
int CharacterRegistry::GetGalleryCount(int id) const {
    Character* c = Find(id);
    return c ? c->GetGalleryCount() : -1;
}

void CharacterRegistry::ListGalleryTitles(int id, char* buffer) const {
    if (Character* c = Find(id)) c->ListGalleryTitles(buffer);
}

void CharacterRegistry::GetUnlockedFlags(int id, int* flags) const {
    if (Character* c = Find(id)) c->GetUnlockedFlags(flags);
}

void CharacterRegistry::GetGalleryStatus(int id, int* status) const {
    if (Character* c = Find(id)) c->GetGalleryStatus(status);
}

void CharacterRegistry::UnlockGalleryItem(int id, int ordinal) const {
    if (Character* c = Find(id)) c->UnlockGalleryItem(ordinal);
}

void CharacterRegistry::StartGalleryItem(int id, int ordinal) const {
    if (Character* c = Find(id)) c->StartGalleryItem(ordinal);
}

void CharacterRegistry::StopGalleryItem(int id, int ordinal) const {
    if (Character* c = Find(id)) c->StopGalleryItem(ordinal);
}

void CharacterRegistry::UpdateGalleryItem(int id, int ordinal) const {
    if (Character* c = Find(id)) c->UpdateGalleryItem(ordinal);
}

void CharacterRegistry::DrawGalleryItem(int id, int ordinal, float alpha) const {
    if (Character* c = Find(id)) c->DrawGalleryItem(ordinal, alpha);
}

// An unknown id counts as finished, so a caller waiting for the end does not wait forever.
int CharacterRegistry::IsGalleryItemFinished(int id, int ordinal) const {
    Character* c = Find(id);
    return c ? c->IsGalleryItemFinished(ordinal) : 1;
}
