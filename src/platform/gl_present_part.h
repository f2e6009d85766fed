#pragma once
// Presenting part of the back buffer: which texels to copy into which window pixels, scaled
// exactly as a whole present scales them, and which of those pixels the change can reach.

#include "platform/gl_damage.h"
#include "platform/window.h"

namespace platform {

// Part of a present: the back-buffer texels to copy (rows from the top), the letterbox pixels
// they are copied to, and, inside those, the pixels that are shown (the only ones written).
struct PresentPart {
    PixelRect source, blit, shown;
};

// The part of a present for damaged texels of a width x height back buffer shown in the
// letterbox rectangle r (pixels relative to it). The copy runs between whole blocks of the
// scaling (p texels make q pixels exactly), so that it scales as a whole present does, and
// reaches a block further each way, so that the filter reads the texels around its own there
// too; only the pixels whose filter reads a damaged texel (and one more each way, for rounding)
// are shown. False when the blocks are large: then the whole is presented.
bool PartOfPresent(const PixelRect& damage, int width, int height, const PresentRect& r, PresentPart* out);

}  // namespace platform
