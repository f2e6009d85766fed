/*
 * Builds a .pg8 image in memory: a zero-filled header is patched in place at fixed offsets, then
 * the resource table and the frames are appended in that order.
 */
#include "graphics/pg8_writer.h"

#include <algorithm>
#include <cstring>

#include "graphics/pg8_animation.h"

namespace {

// Copies at most field - 1 bytes, so a zero already in the buffer ends the text: in a 256-byte
// field, 300 bytes are cut to 255.
void PutText(std::vector<uint8_t>& out, size_t at, const std::string& text, size_t field) {
    std::memcpy(out.data() + at, text.data(), std::min(text.size(), field - 1));
}

}  // namespace

std::vector<uint8_t> Pg8Writer::Build() const {
    std::vector<uint8_t> out(Pg8Animation::kTableOffset, 0);
    PutText(out, 0, oldVersion ? Pg8Animation::kOldMagic : Pg8Animation::kMagic, 256);
    const int32_t count = static_cast<int32_t>(frames.size());
    std::memcpy(out.data() + 256, &count, 4);
    PutText(out, Pg8Animation::kTitleOffset, title, Pg8Animation::kTextSize);
    PutText(out, Pg8Animation::kCaptionOffset, caption, Pg8Animation::kTextSize);
    std::memcpy(out.data() + Pg8Animation::kKindOffset, &kind, 4);
    const std::vector<uint8_t> table = resources.Build();
    out.insert(out.end(), table.begin(), table.end());
    for (const FrameRecord& f : frames) {
        if (oldVersion)
            AppendOldFrame(out, f, FrameFileKind::Pg8);
        else
            AppendFrame(out, f);
    }
    return out;
}
