#pragma once
// A .pg8 layered animation: a title and a caption, the images and sounds it packs, and frames of
// up to 27 image layers placed around the centre of the logical screen. The player steps from
// picture frame to picture frame, draws one frame at an alpha (playing the sounds of its sound
// layers), and runs the event script that command frames carry (gallery pictures).
//
// File layout, little-endian:
//   0      char[256]  magic text: contains the old or the current version's text
//   256    int32      frame count
//   260    32 bytes   not read
//   292    char[256]  title, Shift-JIS ("\\" is a line break)
//   548    char[256]  caption
//   804    int32      kind: the picture's category in a character's gallery
//   808    resource table (256 entries), then the packed resources
//   then   frame count frames of 696 bytes (old version) or 1176 bytes (current)

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/frame_record.h"
#include "graphics/resource_table.h"
#include "graphics/script_channel.h"
#include "graphics/text_surface.h"

struct Pg8Header {
    static constexpr size_t kSize = 292;
    char magic[256] = {};
    int32_t frameCount = 0;
    uint8_t unread[32] = {};
};
static_assert(sizeof(Pg8Header) == Pg8Header::kSize);

struct Pg8Offset {
    float x = 0.0f;
    float y = 0.0f;
};

class Pg8Animation {
public:
    static constexpr const char* kOldMagic = "ZRV-PG81000 CopyRight 2003 Brakmor/toliveno";
    static constexpr const char* kMagic = "ZRV-PG81100 CopyRight 2003 Brakmor/toliveno";
    static constexpr size_t kTitleOffset = 292;
    static constexpr size_t kCaptionOffset = 548;
    static constexpr size_t kKindOffset = 804;
    static constexpr size_t kTableOffset = 808;
    static constexpr size_t kBlobsOffset = 73512;
    static constexpr int kTextSize = 256;
    static constexpr int kChannelCount = 16;

    // The version a magic field names: 1 current, 0 old, -1 neither. The old text is tested first
    // and the search stays inside the 256-byte field.
    static int MagicVersion(const char* field);

    Pg8Animation();
    ~Pg8Animation();
    Pg8Animation(const Pg8Animation&) = delete;
    Pg8Animation& operator=(const Pg8Animation&) = delete;

    // Reads the file through the resource archive and parses it; a file that cannot be read is
    // not parsed. Returns 0.
    int Load(const char* fileName);
    // Parses a whole file image. A bad magic, or data that runs short anywhere, leaves the player
    // without resources and frames. Returns 0.
    int Parse(const uint8_t* bytes, size_t size);
    // Only the header, title, caption and kind + 1; no magic test, no resources, no frames.
    int ReadHeader(const char* fileName, char* titleOut, char* captionOut, int32_t* kindPlusOne);

    void Start(int loopFlag);
    // On the last frame, or, without looping, on a frame no picture frame follows: an animation
    // that is played without its commands shows nothing more.
    bool IsFinished() const;
    // current / (frame count - 1); 1 once finished, so a fade that follows an animation ending on
    // command frames completes.
    float GetProgress() const;
    void Advance(int n);
    void AdvanceWrap(int n);
    void Step();
    void DrawAndStep();
    void Draw(float alpha, const Pg8Offset* offset = nullptr);
    void DrawFrame(int32_t frame, float alpha, const Pg8Offset* offset = nullptr);
    // Returns every name the player registered and drops its frames.
    void ReleaseResources();

    // The event script.
    int32_t FindPictureFrame(int32_t n) const;
    // The title phase is over and the script has run past its last frame, command frames after
    // the last picture included: a viewer steps the script until then.
    bool IsScriptEnded() const { return titlePhase == 0 && current >= frameCount; }
    // The view of the picture can complete: the script has ended, or it can go no further by
    // itself or with clicks (a command it does not know, a pause or a time limit that never runs
    // out, a time limit whose countdown has no file, a loop whose wait nothing ends, a click
    // section standing on the last frame with the last picture shown). Under a pause that never
    // ends the script may still walk on from a frame a time limit or a skipped message jumped
    // to; it completes once that walk stands still with its picture shown. A viewer then waits
    // for a click to leave.
    bool IsViewComplete() const;
    // One step of a viewed picture: the script until the view completes; after that only a loop
    // still moves its pictures (a click section at the last picture would fall back).
    void UpdateView();
    void UpdateEvent();
    void DrawEvent(float alpha);

    // The frame at i, or null outside 0 <= i < frame count.
    const FrameRecord* Frame(int32_t i) const {
        return i >= 0 && i < frameCount && static_cast<size_t>(i) < frames.size() ? &frames[static_cast<size_t>(i)]
                                                                                  : nullptr;
    }
    bool IsPictureFrame(int32_t i) const {
        const FrameRecord* f = Frame(i);
        return f && f->IsPicture();
    }

    Pg8Header header;
    ResourceTable resources;
    char title[kTextSize] = {};
    char caption[kTextSize] = {};
    int32_t kind = 0;
    TextPoint titleExtent;
    int loop = 0;
    int32_t frameCount = 0;
    int32_t current = 0;
    std::vector<FrameRecord> frames;

    // Event-script state.
    int titlePhase = 1;
    int32_t shownFrame = 0;
    int32_t commandFrame = 0;
    int tick = 0;
    uint32_t lastTickTime = 0;
    int32_t chargeCount = 0;
    int32_t rapidCount = 0;
    int countdownDone = 0;
    int countdownActive = 0;
    int countdownMissing = 0;  // the last play of the countdown found no file
    int countdownHeld = 0;     // a time limit waits for a countdown that has no file
    ScriptChannel channels[kChannelCount];
    ScriptWaitState wait;

private:
    void ResetScript();
    // The command of frame c when no channel is busy, and when one is.
    void RunCommand(int32_t c, const FrameCommand& cmd);
    void RunBusyCommand(const FrameCommand& cmd, int click);
    void ClickPrompt(int top);
};
