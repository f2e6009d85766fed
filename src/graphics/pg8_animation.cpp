/*
 * Parses .pg8 files and plays their picture frames. Load reads the bytes and Parse checks them,
 * unpacks the resources, reads the frames and resets the script state. From then on the methods
 * share current, the frame position: Step and the Advance pair move it, while Draw and DrawAndStep
 * pass it to DrawFrame, which looks up each layer's resource and draws an image or plays a sound.
 * ReadHeader is a shorter path that takes only the texts and the kind.
 */
#include "graphics/pg8_animation.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "platform/clock.h"
#include "platform/threads.h"
#include "resources/resource_archive.h"

namespace {

constexpr int kTitleFontHeight = 60;

// Copies a fixed text field and puts a NUL in its last byte.
void CopyField(char* out, const uint8_t* in, size_t size) {
    std::memcpy(out, in, size);
    out[size - 1] = '\0';
}

void ClearMessageCanvases() {
    // The canvases are shared with the drawing threads; a file may be parsed without the lock.
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    Renderer* r = Renderer::GetInstance();
    r->messageCanvas.Clear();
    r->centerMessageCanvas.Clear();
}

}  // namespace

int Pg8Animation::MagicVersion(const char* field) {
    char text[256];
    std::memcpy(text, field, sizeof text);
    text[sizeof text - 1] = '\0';
    if (std::strstr(text, kOldMagic)) return 0;
    if (std::strstr(text, kMagic)) return 1;
    return -1;
}

Pg8Animation::Pg8Animation() {
    for (ScriptChannel& c : channels) c = ScriptChannel{};
    wait = ScriptWaitState{};
}

Pg8Animation::~Pg8Animation() { ReleaseResources(); }

int Pg8Animation::Load(const char* fileName) {
    if (!fileName || !*fileName) return 0;
    auto bytes = ResourceArchive::GetInstance()->LoadFile(fileName);
    if (!bytes || bytes->empty()) return 0;
    return Parse(bytes->data(), bytes->size());
}

int Pg8Animation::Parse(const uint8_t* bytes, size_t size) {
    // Released first, so an early return below leaves no frames of an earlier file. Its title,
    // caption and kind stay until the checks have passed, while the header is replaced before its
    // magic is tested.
    ReleaseResources();
    if (!bytes || size < Pg8Header::kSize) return 0;
    std::memcpy(&header, bytes, Pg8Header::kSize);
    header.magic[sizeof header.magic - 1] = '\0';
    const int version = MagicVersion(header.magic);
    if (version < 0) return 0;

    // Everything is checked against the file before anything is registered.
    if (!resources.Read(bytes, size, kTableOffset)) return 0;
    // The frames follow the last packed resource, so their start depends on the table. Ten frames
    // need 6960 bytes in the old version and 11760 in the current one.
    const auto framesAt = resources.BlobsEnd(size, kBlobsOffset);
    const uint64_t each = version == 0 ? FrameRecord::kOldSize : FrameRecord::kSize;
    if (!framesAt || header.frameCount < 0 ||
        static_cast<uint64_t>(header.frameCount) * each > size - *framesAt) {
        resources.Release();
        return 0;
    }

    CopyField(title, bytes + kTitleOffset, kTextSize);
    CopyField(caption, bytes + kCaptionOffset, kTextSize);
    std::memcpy(&kind, bytes + kKindOffset, 4);

    {
        std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
        Renderer* renderer = Renderer::GetInstance();
        renderer->messageCanvas.Clear();
        titleExtent = renderer->messageCanvas.MeasureTextWrapped(title, kTitleFontHeight);
    }

    resources.Unpack(bytes, size, kBlobsOffset);
    if (ReadFrames(bytes, size, *framesAt, header.frameCount, version == 0, FrameFileKind::Pg8, &frames))
        frameCount = static_cast<int32_t>(frames.size());

    loop = 0;
    current = 0;
    ResetScript();
    return 0;
}

int Pg8Animation::ReadHeader(const char* fileName, char* titleOut, char* captionOut, int32_t* kindPlusOne) {
    if (titleOut) titleOut[0] = '\0';
    if (captionOut) captionOut[0] = '\0';
    if (kindPlusOne) *kindPlusOne = 0;
    if (!fileName || !*fileName) return 0;
    auto bytes = ResourceArchive::GetInstance()->LoadFile(fileName);
    if (!bytes || bytes->size() < kTableOffset) return 0;
    // Frames and resources loaded earlier are left alone; the count read here goes only into
    // header, not into frameCount.
    std::memcpy(&header, bytes->data(), Pg8Header::kSize);
    header.magic[sizeof header.magic - 1] = '\0';
    current = 0;
    CopyField(title, bytes->data() + kTitleOffset, kTextSize);
    CopyField(caption, bytes->data() + kCaptionOffset, kTextSize);
    std::memcpy(&kind, bytes->data() + kKindOffset, 4);
    if (titleOut) std::memcpy(titleOut, title, kTextSize);
    if (captionOut) std::memcpy(captionOut, caption, kTextSize);
    if (kindPlusOne) *kindPlusOne = static_cast<int32_t>(static_cast<uint32_t>(kind) + 1u);
    return 1;
}

void Pg8Animation::ResetScript() {
    titlePhase = 1;
    countdownDone = 0;
    countdownMissing = 0;
    countdownHeld = 0;
    shownFrame = 0;
    lastTickTime = platform::TimeGetTime();
    ClearMessageCanvases();
}

void Pg8Animation::Start(int loopFlag) {
    loop = loopFlag;
    current = 0;
    ResetScript();
}

bool Pg8Animation::IsFinished() const {
    if (static_cast<int64_t>(current) + 1 >= frameCount) return true;
    if (loop) return false;
    // With frames picture, picture, command, command and current 1, this finds no later picture
    // and reports the end. When looping, the test above has already answered no, and Step returns
    // to frame 0.
    for (int32_t i = std::max(current, -1) + 1; i < frameCount; ++i)
        if (IsPictureFrame(i)) return false;
    return true;
}

float Pg8Animation::GetProgress() const {
    // Fewer than 2 frames would make the divisor zero or negative. With 5 frames and current 2 the
    // result is 0.5, unless the animation counts as finished.
    if (frameCount < 2 || IsFinished()) return 1.0f;
    return static_cast<float>(current) / static_cast<float>(frameCount - 1);
}

void Pg8Animation::Advance(int n) {
    if (frameCount <= 0) return;
    const int64_t next = static_cast<int64_t>(current) + n;
    current = static_cast<int32_t>(std::clamp<int64_t>(next, 0, frameCount - 1));
}

void Pg8Animation::AdvanceWrap(int n) {
    if (frameCount <= 0) return;
    const int64_t next = static_cast<int64_t>(current) + n;
    // Passing either end goes to frame 0 instead of carrying the remainder: with 10 frames, 5 more
    // from frame 8 gives 0, not 3.
    current = next >= frameCount || next < 0 ? 0 : static_cast<int32_t>(next);
}

void Pg8Animation::Step() {
    if (frameCount <= 0) return;
    const int32_t old = current;
    for (int32_t i = std::max(current, -1) + 1; i < frameCount; ++i)
        if (IsPictureFrame(i)) {
            current = i;
            return;
        }
    // Without looping the position holds, so DrawAndStep keeps drawing the last picture. With
    // looping it goes to frame 0 even when that is a command frame, for which DrawAndStep draws
    // nothing before stepping on.
    current = loop ? 0 : old;
}

void Pg8Animation::DrawAndStep() {
    if (IsPictureFrame(current)) DrawFrame(current, 1.0f);
    Step();
}

void Pg8Animation::Draw(float alpha, const Pg8Offset* offset) {
    const int32_t f = current < 0 ? 0 : current;
    if (IsPictureFrame(f)) DrawFrame(f, alpha, offset);
}

void Pg8Animation::DrawFrame(int32_t frame, float alpha, const Pg8Offset* offset) {
    const FrameRecord* f = Frame(frame);
    if (!f) return;
    TextureManager* tm = TextureManager::GetInstance();
    SpriteRenderer& sprites = Renderer::GetInstance()->sprites;
    for (const FrameLayer& layer : f->layers) {
        const ResourceTableEntry* e = resources.Find(layer.resourceIndex);
        if (!e) continue;
        const std::string key = resources.Key(layer.resourceIndex);
        if (e->type == ResourceTableEntry::kTypeImage) {
            TextureEntry* tex = tm->Get(key.c_str());
            if (!tex) continue;
            const float w = static_cast<float>(tex->imageWidth), h = static_cast<float>(tex->imageHeight);
            // The image is centred on (400,300): 200 by 100 pixels gives 300, 250, 500, 350.
            float dst[4] = {400.0f - w / 2, 300.0f - h / 2, 400.0f + w / 2, 300.0f + h / 2};
            const uint32_t word = static_cast<uint32_t>(layer.alphaWord);
            float dx = static_cast<float>(e->offsetX) + layer.x;
            float dy = static_cast<float>(e->offsetY) + layer.y;
            // Scaling comes before the caller's offset is added, so that offset is taken as it is.
            // A layer offset of 40 at scale 50 becomes 20.
            if (word & kLayerScaledOffsets) {
                dx = dx * static_cast<float>(layer.scaleX) * 0.01f;
                dy = dy * static_cast<float>(layer.scaleY) * 0.01f;
            }
            if (offset) {
                dx += offset->x;
                dy += offset->y;
            }
            dst[0] += dx;
            dst[2] += dx;
            dst[1] += dy;
            dst[3] += dy;
            const float src[4] = {0.0f, 0.0f, w, h};
            // Only the low 16 bits are the percent: alpha 0.5 with 75 gives 37.5, cut to 37. The
            // product stays within 65535, so it cannot reach the flag bit joined to it below.
            const float scaled = std::clamp(alpha, 0.0f, 1.0f) * static_cast<float>(word & 0xFFFFu);
            const int percent = static_cast<int>(scaled);
            const int alphaArg = static_cast<int>((word & kLayerRotateAboutScreen) | static_cast<uint32_t>(percent));
            sprites.DrawAlphaPercent(tex, src, dst, alphaArg, layer.angle, layer.scaleX, layer.scaleY);
        } else if (e->type == ResourceTableEntry::kTypeSound) {
            // A sound layer is played on each draw of its frame, whatever the alpha, so drawing a
            // frame twice calls this twice.
            PlayPackedSound(key.c_str());
        }
    }
}

void Pg8Animation::ReleaseResources() {
    resources.Release();
    frames.clear();
    frames.shrink_to_fit();
    frameCount = 0;
    current = 0;
}

int32_t Pg8Animation::FindPictureFrame(int32_t n) const {
    if (n <= 0) return 0;
    int32_t seen = 0;
    // The result is the position just after the n-th picture. For picture, command, picture,
    // command, n = 1 gives 1, n = 2 gives 3, and n = 3 finds none and gives the frame count, 4.
    for (int32_t i = 0; i < frameCount; ++i)
        if (IsPictureFrame(i) && ++seen == n) return i + 1;
    return frameCount;
}
