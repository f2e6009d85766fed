/*
 * Parses a character file into memory, then serves its texts, voice lines and animations. Parse
 * reads the sections strictly in file order, because each packed block starts where the previous
 * one ended, and it converts old-version data into the current structures so that playback needs
 * no version test. Playing an animation draws the current frame and then steps to the next picture
 * frame. An animation played by number keeps its own position, while sharedCurrent_ follows
 * whichever one stepped last; the idle animation and DrawFrame take their position from there.
 */
#include "characters/character_data.h"

#include <algorithm>
#include <cstring>

#include "graphics/renderer.h"
#include "graphics/sprite_renderer.h"
#include "graphics/texture_manager.h"
#include "platform/files.h"
#include "platform/random.h"
#include "resources/lzss_decoder.h"

namespace {

constexpr int32_t kEFail = static_cast<int32_t>(0x80004005u);

// Copies the bytes because packed blocks can have any length, which may leave the next section at
// an unaligned address.
uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

int32_t ReadI32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// True when the NUL-terminated text within size bytes contains the needle.
bool TextContains(const char* text, size_t size, const char* needle) {
    const size_t len = strnlen(text, size);
    const size_t n = std::strlen(needle);
    if (n > len) return false;
    for (size_t i = 0; i + n <= len; ++i)
        if (std::memcmp(text + i, needle, n) == 0) return true;
    return false;
}

// Reads "unpacked size, packed size" at pos and decodes the block that follows; pos moves past
// it. nullopt when the sizes or the block do not fit the file.
std::optional<std::vector<uint8_t>> ReadPackedBlock(const uint8_t* data, size_t size, size_t& pos) {
    // pos is compared first so that the subtraction cannot wrap. It moves only on success, so
    // after a failure it still marks the start of the block.
    if (pos > size || size - pos < 8) return std::nullopt;
    const uint32_t unpacked = ReadU32(data + pos);
    const uint32_t packed = ReadU32(data + pos + 4);
    if (size - pos - 8 < packed) return std::nullopt;
    auto block = DecodeLzssBuffer(data + pos + 8, unpacked, packed);
    if (!block) return std::nullopt;
    pos += 8 + size_t{packed};
    return block;
}

void Terminate(char* text, size_t size) { text[size - 1] = '\0'; }

// Copies at most limit bytes of a decoded block (which may be empty) to out.
void CopyBlock(void* out, const std::vector<uint8_t>& block, size_t limit) {
    const size_t n = std::min(block.size(), limit);
    if (n != 0) std::memcpy(out, block.data(), n);
}

}  // namespace

CharacterData::~CharacterData() { animations_.clear(); }

// A result of 0 means that the file was read, not that it parsed; HasMagic tells whether the magic
// and the minimum size were found.
int32_t CharacterData::LoadFile(const char* path) {
    auto bytes = platform::ReadWholeFile(path ? path : "");
    if (!bytes || bytes->empty()) return kEFail;
    Parse(bytes->data(), bytes->size());
    return 0;
}

void CharacterData::Parse(const uint8_t* data, size_t size) {
    if (!data) return;
    std::memcpy(header_, data, std::min(size, kHeaderSize));
    header_[kMagicSize - 1] = 0;
    const char* magic = reinterpret_cast<const char*>(header_);
    if (TextContains(magic, kMagicSize, kCharacterMagicOld)) {
        oldVersion_ = true;
    } else if (TextContains(magic, kMagicSize, kCharacterMagicCurrent)) {
        oldVersion_ = false;
    } else {
        return;  // not a character file: nothing is registered
    }
    if (size < kResourcesOffset) return;
    hasMagic_ = true;
    const int32_t animationCount = ReadI32(header_ + 256);

    // Resources.
    if (!resources_.Read(data, size, kTableOffset)) return;
    auto next = resources_.Unpack(data, size, kResourcesOffset);
    if (!next) return;
    size_t pos = *next;

    // An old file fills only 30 of the 41 records. Cleared records hold empty text and mode 0, so
    // events 30 to 40 then give no line.
    for (VoiceLineRecord& record : voices_) record = VoiceLineRecord{};

    // Profile.
    auto profileBlock = ReadPackedBlock(data, size, pos);
    if (!profileBlock) return;
    profile_ = CharacterProfile{};
    if (oldVersion_) {
        // Zero-filled to the full size first, so a block that decodes shorter gives empty names
        // and zeros instead of reads past its end.
        std::vector<uint8_t> old(OldCharacterProfileLayout::kSize, 0);
        CopyBlock(old.data(), *profileBlock, old.size());
        std::memcpy(profile_.displayName, old.data() + OldCharacterProfileLayout::kDisplayName,
                    CharacterProfile::kTextSize);
        std::memcpy(profile_.idName, old.data() + OldCharacterProfileLayout::kIdName, CharacterProfile::kTextSize);
        for (int i = 0; i < 3; ++i) profile_.params[i] = ReadI32(old.data() + OldCharacterProfileLayout::kParams + 4 * i);
        profile_.idleAnimation = ReadI32(old.data() + OldCharacterProfileLayout::kIdleAnimation);
        profile_.defaultAnimation = ReadI32(old.data() + OldCharacterProfileLayout::kDefaultAnimation);
        for (int i = 3; i <= 6; ++i) profile_.params[i] = 2;
        for (int i = 7; i <= 16; ++i) profile_.params[i] = 0;
    } else {
        // CharacterProfile mirrors the block byte for byte, so its fields must not be moved or
        // resized. A shorter block leaves the later fields at their defaults.
        CopyBlock(&profile_, *profileBlock, sizeof(CharacterProfile));
    }
    // Texts in the file need not be terminated. CopyName and CopyNickname copy up to 255 bytes and
    // one more, and depend on the NUL set here.
    Terminate(profile_.displayName, sizeof(profile_.displayName));
    Terminate(profile_.idName, sizeof(profile_.idName));
    Terminate(profile_.nickname, sizeof(profile_.nickname));
    for (auto& line : profile_.profileLines) Terminate(line, sizeof(line));
    profileBlock.reset();

    // Voice lines.
    auto voiceBlock = ReadPackedBlock(data, size, pos);
    if (!voiceBlock) return;
    const size_t records = oldVersion_ ? kOldVoiceRecords : kVoiceRecords;
    CopyBlock(voices_, *voiceBlock, records * sizeof(VoiceLineRecord));
    for (VoiceLineRecord& record : voices_)
        for (VoiceLine& line : record.lines) Terminate(line.text, sizeof(line.text));
    voiceBlock.reset();

    // Animations.
    const size_t frameSize = oldVersion_ ? FrameRecord::kOldSize : FrameRecord::kSize;
    for (int32_t n = 0; n < animationCount; ++n) {
        if (pos > size || size - pos < 16) break;
        const int32_t frameCount = ReadI32(data + pos + 4);
        size_t blockPos = pos + 8;
        auto frames = ReadPackedBlock(data, size, blockPos);
        if (!frames) break;
        pos = blockPos;
        // The decoded size caps the count given in the file: 2400 bytes hold two whole 1176-byte
        // frames, so a count of 5 becomes 2. A negative count becomes 0.
        const size_t fit = frames->size() / frameSize;
        const int32_t count = frameCount < 0 ? 0 : static_cast<int32_t>(std::min<size_t>(fit, size_t(frameCount)));
        // Numbers run from 0 without gaps because the loop ends at the first block that fails.
        // Resolve relies on this when it uses AnimationCount as the bound for valid numbers.
        Animation& animation = animations_[n];
        ReadFrames(frames->data(), frames->size(), 0, count, oldVersion_, FrameFileKind::Character,
                   &animation.frames);
        animation.current = 0;
    }
    sharedCurrent_ = 0;
}

void CharacterData::CopyName(char* buffer) const {
    std::memcpy(buffer, profile_.displayName, strnlen(profile_.displayName, 255) + 1);
}

void CharacterData::CopyNickname(char* buffer) const {
    std::memcpy(buffer, profile_.nickname, strnlen(profile_.nickname, 255) + 1);
}

const std::vector<FrameRecord>* CharacterData::Frames(int number) const {
    auto it = animations_.find(number);
    return it == animations_.end() ? nullptr : &it->second.frames;
}

int CharacterData::CurrentFrame(int number) const {
    auto it = animations_.find(number);
    return it == animations_.end() ? 0 : it->second.current;
}

CharacterData::Animation* CharacterData::Resolve(int number) {
    const int count = AnimationCount();
    if (number < 0 || number >= count) number = profile_.defaultAnimation;
    if (number < 0 || number >= count) return nullptr;
    auto it = animations_.find(number);
    return it == animations_.end() ? nullptr : &it->second;
}

// Frames that are not pictures are not drawn here and are passed over when stepping. With picture,
// picture, non-picture, the first call draws frame 0 and moves to 1; the second draws 1, runs off
// the end and returns 1. If the last frame is a picture, c stays on it and the result stays 0, so
// that frame is held.
int CharacterData::DrawAndStep(const std::vector<FrameRecord>& frames, int& c, const platform::Vec2* offset,
                               float alpha, const platform::Vec2* scale, bool resetAtEnd) {
    const int n = static_cast<int>(frames.size());
    if (n == 0) return 0;
    if (c >= n || c < 0) c = 0;
    sharedCount_ = n;
    sharedCurrent_ = c;
    if (frames[c].IsPicture()) DrawRecord(frames[c], offset, alpha, scale);
    if (c < n - 1) ++c;
    while (!frames[c].IsPicture()) {
        ++c;
        if (c >= n) {
            // Without the reset c is left at n, a position at which DrawFrame draws nothing for
            // this animation; the next call here brings it back to 0.
            c = resetAtEnd ? 0 : n;
            sharedCurrent_ = c;
            return 1;
        }
    }
    sharedCurrent_ = c;
    return 0;
}

int CharacterData::PlayAnimation(int number, const platform::Vec2* offset, float alpha,
                                 const platform::Vec2* scale) {
    Animation* animation = Resolve(number);
    if (!animation) return 0;
    return DrawAndStep(animation->frames, animation->current, offset, alpha, scale, true);
}

int CharacterData::PlayIdleAnimation(const platform::Vec2* offset, float alpha, const platform::Vec2* scale) {
    const int number = profile_.idleAnimation;
    if (number < 0 || number >= AnimationCount()) return 0;
    auto it = animations_.find(number);
    if (it == animations_.end()) return 0;
    // A local copy is enough, as DrawAndStep stores the new position in sharedCurrent_. Playing
    // another animation in between therefore moves the idle position too, and a value beyond the
    // idle frames restarts at 0.
    int c = sharedCurrent_;
    return DrawAndStep(it->second.frames, c, offset, alpha, scale, false);
}

void CharacterData::DrawFrame(int number, const platform::Vec2* offset, float alpha, const platform::Vec2* scale) {
    auto it = animations_.find(number);
    if (it == animations_.end()) return;
    const std::vector<FrameRecord>& frames = it->second.frames;
    if (sharedCurrent_ < 0 || sharedCurrent_ >= static_cast<int>(frames.size())) return;
    DrawRecord(frames[sharedCurrent_], offset, alpha, scale);
}

void CharacterData::DrawRecord(const FrameRecord& frame, const platform::Vec2* offset, float alpha,
                               const platform::Vec2* scale) const {
    TextureManager* textures = TextureManager::GetInstance();
    SpriteRenderer& sprites = Renderer::GetInstance()->sprites;
    for (const FrameLayer& layer : frame.layers) {
        if (layer.resourceIndex < 0) return;  // the rest of the frame is not drawn
        const ResourceTableEntry* entry = resources_.Find(layer.resourceIndex);
        if (!entry || entry->type != ResourceTableEntry::kTypeImage) continue;
        const std::string key = resources_.Key(layer.resourceIndex);
        TextureEntry* texture = textures->Get(key.c_str());
        if (!texture) continue;
        float w = static_cast<float>(texture->imageWidth);
        float h = static_cast<float>(texture->imageHeight);
        if (scale) {
            w *= scale->x;
            h *= scale->y;
        }
        SpriteRectInt r{};
        r.entry = texture;
        r.srcLeft = 0;
        r.srcTop = 0;
        r.srcRight = texture->imageWidth;
        r.srcBottom = texture->imageHeight;
        // Centres the image on (400, 300), one pixel up: 200 by 100 gives 300 to 500 across and
        // 249 to 349 down. The scale is applied before the offsets are added, so it changes the
        // size but not the distance moved.
        r.dstLeft = static_cast<int>(400.0f - w / 2);
        r.dstRight = static_cast<int>(400.0f + w / 2);
        r.dstTop = static_cast<int>(300.0f - h / 2) - 1;
        r.dstBottom = static_cast<int>(300.0f + h / 2) - 1;
        // Each part is cut to a whole pixel by itself: a layer offset and a caller offset of 1.6
        // add 2 together, not 3.
        int dx = entry->offsetX + static_cast<int>(layer.x);
        int dy = entry->offsetY + static_cast<int>(layer.y);
        if (offset) {
            dx += static_cast<int>(offset->x);
            dy += static_cast<int>(offset->y);
        }
        r.dstLeft += dx;
        r.dstRight += dx;
        r.dstTop += dy;
        r.dstBottom += dy;
        r.alpha = static_cast<int>(static_cast<float>(layer.alphaWord) * alpha);
        r.angle = layer.angle;
        r.scaleX = layer.scaleX;
        r.scaleY = layer.scaleY;
        sprites.DrawRectInt(r);
    }
}

void CharacterData::PickVoiceLine(int event, int* animation, char* text) const {
    auto none = [&] {
        text[0] = '\0';
        *animation = -1;
    };
    if (event < 0 || event >= kVoiceRecords) {
        none();
        return;
    }
    const VoiceLineRecord& record = voices_[event];
    auto take = [&](int i) {
        std::memcpy(text, record.lines[i].text, strnlen(record.lines[i].text, VoiceLine::kTextSize - 1) + 1);
        *animation = record.animation[i];
    };
    // One line by its mode: true when it was taken.
    auto visit = [&](int i) {
        const VoiceLine& line = record.lines[i];
        switch (line.mode) {
            case 0:
                // Clears the output but lets the search go on, so a line visited later can still
                // fill it.
                none();
                return false;
            case 1:
            case 2: {
                // Mode 1 passes only on a remainder of 0, mode 2 on 0 to 4. The random number is
                // drawn before the text is tested, so an empty line uses one up as well.
                const int r = platform::Rand();
                if (r % 10 < (line.mode == 1 ? 1 : 5) && line.text[0] != '\0') {
                    take(i);
                    return true;
                }
                return false;
            }
            case 3:
                // Text is not tested in this mode: an empty line ends the search with empty text
                // and its own animation number.
                take(i);
                return true;
            default:
                return false;
        }
    };
    for (int i = 3; i >= 1; --i)
        if (visit(i)) return;
    // For these events a failed draw is not the end: the first line with text, from 0 up, is taken
    // whatever its mode.
    const bool alwaysAnswered = (event >= 0 && event <= 7) || event == 28 || event == 29;
    if (alwaysAnswered) {
        for (int i = 0; i < VoiceLineRecord::kLines; ++i) {
            if (record.lines[i].text[0] != '\0') {
                take(i);
                return;
            }
        }
    }
    visit(0);
}
