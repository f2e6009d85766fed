#pragma once
// The loaded content of one character file (.ce8): the header and resource table, the profile
// with its parameter record, 41 voice records, and the numbered animations, which it draws and
// steps (portraits, expressions, the idle animation).
//
// .ce8 file, little-endian, offsets from the start:
//   0      char[256]   magic text ("ZRV-CE81000" old version, "ZRV-CE82000" current version)
//   256    int32       animation count
//   260    36 bytes    not read
//   296    resource table, 256 x 284 bytes
//   73000  the packed resources, in table order
//   then   uint32 unpacked size, uint32 packed size, the LZSS-packed profile block
//   then   uint32 unpacked size, uint32 packed size, the LZSS-packed voice block
//   then, per animation: 4 x uint32 (not read, frame count, unpacked size, packed size) and the
//          LZSS-packed frames (1176-byte records; 696-byte records in the old version)
//
// A damaged file never reads outside its buffer: parsing stops at the first section that does
// not fit, and what was read up to there is kept.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "characters/character_params.h"
#include "graphics/frame_record.h"
#include "graphics/resource_table.h"
#include "platform/d3dx.h"

inline constexpr char kCharacterMagicOld[] = "ZRV-CE81000";
inline constexpr char kCharacterMagicCurrent[] = "ZRV-CE82000";

// The unpacked profile block of the current version, 2708 bytes.
struct CharacterProfile {
    static constexpr int kTextSize = 256;
    static constexpr int kProfileLines = 7;

    char displayName[kTextSize] = {};
    char idName[kTextSize] = {};
    char nickname[kTextSize] = {};
    char profileLines[kProfileLines][kTextSize] = {};
    int32_t unread0 = 0;
    int32_t idleAnimation = 0;
    int32_t defaultAnimation = 0;
    uint8_t unread1[36] = {};
    CharacterParams params;
};
static_assert(sizeof(CharacterProfile) == 2708);

// Offsets of the fields the old profile block supplies.
struct OldCharacterProfileLayout {
    static constexpr size_t kDisplayName = 0;
    static constexpr size_t kIdName = 256;
    static constexpr size_t kParams = 768;  // integers 0-2
    static constexpr size_t kIdleAnimation = 780;
    static constexpr size_t kDefaultAnimation = 784;
    static constexpr size_t kSize = 788;
};

// One candidate line of a voice record: Shift-JIS text and its selection mode.
struct VoiceLine {
    static constexpr int kTextSize = 512;
    char text[kTextSize] = {};
    int32_t mode = 0;  // 0 never, 1 one in ten, 2 one in two, 3 always, else skipped
};
static_assert(sizeof(VoiceLine) == 516);

// The voice record of one speech event: four candidate lines, each with its animation number.
struct VoiceLineRecord {
    static constexpr int kLines = 4;
    int32_t unread = 0;
    int32_t animation[kLines] = {};
    VoiceLine lines[kLines];
};
static_assert(sizeof(VoiceLineRecord) == 2084);

class CharacterData {
public:
    static constexpr size_t kHeaderSize = 296;
    static constexpr size_t kMagicSize = 256;
    static constexpr size_t kTableOffset = 296;
    static constexpr size_t kResourcesOffset = 73000;
    static constexpr int kVoiceRecords = 41;
    static constexpr int kOldVoiceRecords = 30;

    CharacterData() = default;
    ~CharacterData();
    CharacterData(const CharacterData&) = delete;
    CharacterData& operator=(const CharacterData&) = delete;

    // Reads the file at a native path whole and parses it. 0, or E_FAIL when it cannot be read.
    int32_t LoadFile(const char* path);
    // Parses a whole file image (see the layout above).
    void Parse(const uint8_t* data, size_t size);

    void CopyName(char* buffer) const;      // at least 256 bytes
    void CopyNickname(char* buffer) const;  // at least 256 bytes

    // Draws the animation's current frame if it is a picture frame, then steps it. Numbers
    // outside 0..count-1 mean the default animation. 1 when the step wrapped to frame 0.
    int PlayAnimation(int number, const platform::Vec2* offset, float alpha, const platform::Vec2* scale);
    // The same for the idle animation, whose position lives only in the shared current frame.
    int PlayIdleAnimation(const platform::Vec2* offset, float alpha, const platform::Vec2* scale);
    // Draws the layers of the shared current frame of an animation.
    void DrawFrame(int number, const platform::Vec2* offset, float alpha, const platform::Vec2* scale);

    // Chooses a line of the voice record of event e; the text buffer holds at least 512 bytes.
    // Events outside 0..40 give no line (empty text, animation -1).
    void PickVoiceLine(int event, int* animation, char* text) const;

    const CharacterProfile& Profile() const { return profile_; }
    CharacterProfile& MutableProfile() { return profile_; }
    const VoiceLineRecord& Voice(int event) const { return voices_[event]; }
    int AnimationCount() const { return static_cast<int>(animations_.size()); }
    bool IsOldVersion() const { return oldVersion_; }
    bool HasMagic() const { return hasMagic_; }
    const ResourceTable& Resources() const { return resources_; }
    // Frames of an animation number, or null.
    const std::vector<FrameRecord>* Frames(int number) const;
    int CurrentFrame(int number) const;
    int SharedCurrentFrame() const { return sharedCurrent_; }

private:
    struct Animation {
        std::vector<FrameRecord> frames;
        int current = 0;
    };
    // The animation a number plays: itself, else the default one; null when neither exists.
    Animation* Resolve(int number);
    // Draws frame c of frames when it is a picture frame, then steps; returns the wrap flag.
    int DrawAndStep(const std::vector<FrameRecord>& frames, int& c, const platform::Vec2* offset, float alpha,
                    const platform::Vec2* scale, bool resetAtEnd);
    void DrawRecord(const FrameRecord& frame, const platform::Vec2* offset, float alpha,
                    const platform::Vec2* scale) const;

    uint8_t header_[kHeaderSize] = {};
    ResourceTable resources_;
    CharacterProfile profile_;
    VoiceLineRecord voices_[kVoiceRecords];
    std::map<int, Animation> animations_;
    int sharedCount_ = 0;
    int sharedCurrent_ = 0;
    bool oldVersion_ = false;
    bool hasMagic_ = false;
};
