/*
 * Turns one folder into an opponent and runs its picture gallery. ScanFolder has to come first: it
 * fills the character file's path and the ordered map against which ordinals are resolved. Full
 * pictures are loaded through PlayerFor on the first call that needs one, and StopGalleryItem or
 * UnloadData drops them again while their map entries stay. Unlock records name a picture by kind,
 * file name and size instead of by key, so they still match when added files shift the keys.
 */
#include "characters/character.h"

#include <algorithm>
#include <cstring>

#include "characters/character_registry.h"
#include "graphics/pg8_animation.h"
#include "platform/files.h"
#include "platform/text_encoding.h"

namespace {

// The header fields of a .pg8 picture that the gallery index keeps.
struct PictureHeader {
    std::string title;
    std::string caption;
    int32_t kind = 0;
};

// Reads only the header of a .pg8 file; false when it is short or carries neither magic.
bool ReadPictureHeader(const std::string& path, PictureHeader* out) {
    platform::ReadOnlyFile file;
    if (!file.Open(path)) return false;
    uint8_t header[Pg8Animation::kTableOffset];
    if (file.Size() < sizeof(header) || !file.ReadAt(0, header, sizeof(header))) return false;
    if (Pg8Animation::MagicVersion(reinterpret_cast<const char*>(header)) < 0) return false;
    auto text = [&](size_t offset) {
        const char* field = reinterpret_cast<const char*>(header + offset);
        return std::string(field, strnlen(field, Pg8Animation::kTextSize - 1));
    };
    out->title = text(Pg8Animation::kTitleOffset);
    out->caption = text(Pg8Animation::kCaptionOffset);
    std::memcpy(&out->kind, header + Pg8Animation::kKindOffset, 4);
    return true;
}

// Length of the longest prefix of text (len bytes) that ends on a CP932 character boundary and
// is at most limit bytes.
size_t CharacterPrefix(const char* text, size_t len, size_t limit) {
    // Advances by whole characters and stops before the one that would pass limit: two double-byte
    // characters with a limit of 3 give 2. A lead byte with nothing after it counts as one byte,
    // which keeps the scan inside len.
    size_t i = 0;
    while (i < len) {
        const size_t step = platform::IsCp932LeadByte(static_cast<uint8_t>(text[i])) && i + 1 < len ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    return i;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

// Defaulted here, where Pg8Animation is a complete type: the header only forward-declares it, and
// unique_ptr needs the full type to delete the player.
GalleryEntry::GalleryEntry() = default;
GalleryEntry::~GalleryEntry() = default;
GalleryEntry::GalleryEntry(GalleryEntry&&) noexcept = default;
GalleryEntry& GalleryEntry::operator=(GalleryEntry&&) noexcept = default;

Character::Character() = default;

Character::~Character() {
    data_.reset();
    for (auto& [key, entry] : gallery_) entry.player.reset();
    gallery_.clear();
    unlocks_.clear();
}

int Character::ScanFolder(const std::string& folderName) {
    const std::string folder = platform::JoinPath(platform::ExecutableDir(), folderName);
    const std::vector<std::string> files = platform::ListFolder(folder, "*.ce8", platform::EntryKind::Files);
    if (files.empty()) return 0;
    dataPath_ = platform::JoinPath(folder, files.front());
    data_ = std::make_unique<CharacterData>();
    data_->LoadFile(dataPath_.c_str());

    for (const std::string& name : platform::ListFolder(folder, "*.pg8", platform::EntryKind::Files)) {
        if (gallery_.size() >= static_cast<size_t>(kMaxGalleryItems)) break;
        GalleryEntry entry;
        entry.path = platform::JoinPath(folder, name);
        PictureHeader header;
        if (!ReadPictureHeader(entry.path, &header)) continue;
        if (header.kind < 0 || header.kind > kMaxPictureKind) continue;
        const int32_t kindPlusOne = header.kind + 1;
        // Kind 0 starts at 65536, so stored keys are positive, and kind 32766 at 2147418112, which
        // still fits an int. A second picture of kind 0 gets 65537; with at most 256 entries the
        // counter cannot reach the next kind's range.
        int key = kindPlusOne << 16;
        while (gallery_.count(key)) ++key;
        entry.fileName = name;
        entry.title = std::move(header.title);
        entry.caption = std::move(header.caption);
        entry.kindPlusOne = kindPlusOne;
        const int64_t size = platform::FileSize(entry.path);
        entry.fileSize = static_cast<uint32_t>(size < 0 ? 0 : static_cast<uint64_t>(size));
        gallery_.emplace(key, std::move(entry));
    }
    return 1;
}

const char* Character::GetIdName() const { return data_ ? data_->Profile().idName : nullptr; }

void Character::CopyName(char* buffer) const {
    if (data_) data_->CopyName(buffer);
}

void Character::CopyNickname(char* buffer) const {
    if (data_) data_->CopyNickname(buffer);
}

int Character::PlayAnimation(int number, const platform::Vec2* offset, float alpha, const platform::Vec2* scale) {
    return data_ ? data_->PlayAnimation(number, offset, alpha, scale) : 0;
}

int Character::PlayIdleAnimation(const platform::Vec2* offset, float alpha, const platform::Vec2* scale) {
    return data_ ? data_->PlayIdleAnimation(offset, alpha, scale) : 0;
}

void Character::GetVoiceLine(int event, int* animation, char* text) {
    if (!data_) return;
    data_->PickVoiceLine(event, animation, text);
    ExpandNameMacros(id, text);
}

void Character::ExpandNameMacros(int speakerId, char* text) {
    static constexpr char kMacro[] = "\\chara(";
    static constexpr size_t kMacroLen = sizeof(kMacro) - 1;
    constexpr size_t kLimit = VoiceLine::kTextSize - 1;
    const std::string source(text, strnlen(text, kLimit));
    if (source.find("\\chara") == std::string::npos) return;

    std::string out;
    // Once a piece does not fit whole the result is cut there: nothing later is added.
    bool cut = false;
    // With 510 bytes in out, a two-byte character finds room for 1, adds nothing and sets cut, so
    // that a shorter later piece cannot slip in behind the gap.
    auto append = [&](const char* bytes, size_t len) {
        if (cut) return;
        const size_t room = kLimit - std::min(out.size(), kLimit);
        const size_t n = CharacterPrefix(bytes, len, room);
        out.append(bytes, n);
        cut = n < len;
    };
    size_t i = 0;
    while (i < source.size()) {
        const uint8_t b = static_cast<uint8_t>(source[i]);
        // Double-byte characters are copied whole, since the second byte of one may have the value
        // of a backslash and would otherwise be taken for the start of a macro.
        if (platform::IsCp932LeadByte(b) && i + 1 < source.size()) {
            append(source.data() + i, 2);
            i += 2;
            continue;
        }
        if (source.compare(i, kMacroLen, kMacro) == 0) {
            // n, optionally "," m, then ")"; anything else leaves the text as it is.
            size_t p = i + kMacroLen;
            auto number = [&](int* value) {
                const size_t start = p;
                long v = 0;
                while (p < source.size() && source[p] >= '0' && source[p] <= '9') {
                    // Once v reaches 1000000 further digits are consumed but not added, so v stays
                    // below 10000000 and fits an int however long the number is.
                    if (v < 1000000) v = v * 10 + (source[p] - '0');
                    ++p;
                }
                *value = static_cast<int>(v);
                return p > start;
            };
            int n = 0, m = 0;
            bool ok = number(&n);
            if (ok && p < source.size() && source[p] == ',') {
                ++p;
                ok = number(&m);
            }
            if (ok && p < source.size() && source[p] == ')') {
                int who = -1;
                // \chara(1) gives the speaker's name and \chara(1,2) the nickname, which any
                // nonzero m selects. Other numbers up to 10 go to the hook; without a hook, or
                // above 10, who stays -1 and the macro is replaced by nothing.
                if (n == 1) {
                    who = speakerId;
                } else if (n >= 0 && n <= 10 && CharacterRegistry::Hooks().characterForMacro) {
                    who = CharacterRegistry::Hooks().characterForMacro(speakerId, n);
                }
                char name[CharacterProfile::kTextSize] = {};
                if (who >= 0) {
                    if (m == 0)
                        CharacterRegistry::GetInstance()->CopyName(who, name);
                    else
                        CharacterRegistry::GetInstance()->CopyNickname(who, name);
                }
                name[sizeof(name) - 1] = '\0';
                append(name, std::strlen(name));
                i = p + 1;
                continue;
            }
        }
        // Plain bytes and macros that did not parse end up here. Of such a macro only the
        // backslash is copied now; the rest follows in later rounds.
        append(source.data() + i, 1);
        ++i;
    }
    // append keeps out within 511 bytes, so the NUL lands at index 511 at the latest. The buffer
    // must offer all 512 bytes, as names can make the line longer than it was.
    std::memcpy(text, out.data(), out.size());
    text[out.size()] = '\0';
}

void Character::LoadData() {
    if (data_) return;
    data_ = std::make_unique<CharacterData>();
    data_->LoadFile(dataPath_.c_str());
}

void Character::UnloadData() {
    data_.reset();
    for (auto& [key, entry] : gallery_) entry.player.reset();
}

GalleryEntry* Character::EntryByOrdinal(int ordinal) {
    if (ordinal < 1 || ordinal > static_cast<int>(gallery_.size())) return nullptr;
    auto it = gallery_.begin();
    std::advance(it, ordinal - 1);
    return &it->second;
}

int Character::GetGalleryKey(int ordinal) const {
    if (ordinal < 1 || ordinal > static_cast<int>(gallery_.size())) return kNoKey;
    auto it = gallery_.begin();
    std::advance(it, ordinal - 1);
    return it->first;
}

// The buffer needs 256 bytes per picture, and each slot must already hold a NUL-terminated string,
// possibly empty, because the title goes behind it. With 250 bytes used, 5 remain, so a longer
// title is cut at a character boundary.
void Character::ListGalleryTitles(char* buffer) const {
    static constexpr char kLineBreak[] = "\\\\";
    char* slot = buffer;
    for (const auto& [key, entry] : gallery_) {
        const size_t used = strnlen(slot, kTitleSlot - 1);
        const size_t room = kTitleSlot - 1 - used;
        const std::string text = entry.title + kLineBreak;
        const size_t n = CharacterPrefix(text.data(), text.size(), room);
        std::memcpy(slot + used, text.data(), n);
        slot[used + n] = '\0';
        slot += kTitleSlot;
    }
}

// Writes only the 1s, by position in key order, so the caller must clear the array first.
void Character::GetUnlockedFlags(int* flags) const {
    int i = 0;
    for (const auto& [key, entry] : gallery_) {
        for (const UnlockRecord& r : unlocks_) {
            if (r.Matches(entry)) {
                flags[i] = 1;
                break;
            }
        }
        ++i;
    }
}

// Marks the picture of the latest unlock with 2 and the others with 1. While nothing is unlocked
// only the first element is written, and the rest keep the caller's values.
void Character::GetGalleryStatus(int* status) const {
    if (gallery_.empty()) return;
    if (unlocks_.empty()) {
        status[0] = 1;
        return;
    }
    const UnlockRecord& last = unlocks_.back();
    int i = 0;
    for (const auto& [key, entry] : gallery_) status[i++] = last.Matches(entry) ? 2 : 1;
}

void Character::UnlockGalleryItem(int ordinal) {
    const int key = GetGalleryKey(ordinal);
    if (key <= 0) return;
    const GalleryEntry& entry = gallery_.at(key);
    // Appended even when the picture is already in the list, because GetGalleryStatus takes the
    // last record as the latest unlock.
    unlocks_.push_back(UnlockRecord{entry.kindPlusOne, entry.fileName, entry.fileSize});
}

std::vector<uint8_t> Character::SerializeUnlocks() const {
    std::vector<uint8_t> out;
    for (const UnlockRecord& r : unlocks_) {
        PutU32(out, static_cast<uint32_t>(r.kindPlusOne));
        out.insert(out.end(), r.fileName.begin(), r.fileName.end());
        out.push_back(0);
        PutU32(out, r.fileSize);
    }
    return out;
}

// Appends to the current list, so ClearUnlocks has to come first when the data is meant to replace
// it.
void Character::LoadUnlocks(const uint8_t* data, size_t size) {
    if (!data) return;
    size_t pos = 0;
    // The smallest record has 9 bytes: 4 for the kind, 1 for the NUL of an empty name and 4 for
    // the size. pos never passes size, so the subtraction cannot wrap.
    while (size - pos >= 9) {
        UnlockRecord r;
        int32_t kind;
        std::memcpy(&kind, data + pos, 4);
        const uint8_t* name = data + pos + 4;
        const size_t room = size - pos - 4;
        const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(name, 0, room));
        if (!nul) break;
        const size_t nameLen = static_cast<size_t>(nul - name);
        // The NUL lies inside room, so this cannot wrap either. A five-byte name makes a 14-byte
        // record; a truncated record ends the loop and those before it are kept.
        if (room - nameLen - 1 < 4) break;
        r.kindPlusOne = kind;
        r.fileName.assign(reinterpret_cast<const char*>(name), nameLen);
        std::memcpy(&r.fileSize, nul + 1, 4);
        unlocks_.push_back(std::move(r));
        pos += 4 + nameLen + 1 + 4;
    }
}

void Character::LoadGalleryItem(int key) {
    auto it = gallery_.find(key);
    if (it == gallery_.end()) return;
    GalleryEntry& entry = it->second;
    // Replaces any player already there. The new one stays even when the file cannot be read, so
    // PlayerFor does not go back to the disk on the next call.
    entry.player = std::make_unique<Pg8Animation>();
    if (auto bytes = platform::ReadWholeFile(entry.path)) entry.player->Parse(bytes->data(), bytes->size());
}

Pg8Animation* Character::PlayerFor(int ordinal) {
    const int key = GetGalleryKey(ordinal);
    if (key == kNoKey) return nullptr;
    GalleryEntry& entry = gallery_.at(key);
    if (!entry.player) LoadGalleryItem(key);
    return entry.player.get();
}

int Character::IsGalleryItemFinished(int ordinal) {
    Pg8Animation* player = PlayerFor(ordinal);
    return player ? (player->IsViewComplete() ? 1 : 0) : 0;
}

void Character::StartGalleryItem(int ordinal) {
    if (Pg8Animation* player = PlayerFor(ordinal)) player->Start(0);
}

void Character::UpdateGalleryItem(int ordinal) {
    if (Pg8Animation* player = PlayerFor(ordinal)) player->UpdateView();
}

int Character::DrawGalleryItem(int ordinal, float alpha) {
    Pg8Animation* player = PlayerFor(ordinal);
    if (!player) return kNoKey;
    player->DrawEvent(alpha);
    return 0;
}

void Character::StopGalleryItem(int ordinal) {
    // Looks the entry up directly, since PlayerFor would load an unviewed picture just to discard
    // it.
    GalleryEntry* entry = EntryByOrdinal(ordinal);
    if (!entry || !entry->player) return;
    entry->player->ReleaseResources();
    entry->player.reset();
}
