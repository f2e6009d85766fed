// Stand-in pictures of the gallery and the showcase: their backgrounds, which say what the clicks
// do there and how locked pictures open, and intro and outro animations of a few frames (a banner that grows in, or shrinks away) so their fades take time.

#include "collection_assets.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "resources/archive_writer.h"
#include "standin_picture.h"

namespace {

using standin::AddAnimation;
using standin::Bytes;
using standin::Picture;

// A background with the screen's name and, at the bottom right, what the mouse does there, a
// line each; with a note, a line of its own under the title list.
Bytes Background(uint32_t colour, uint32_t stripe, const char* caption, const std::vector<std::string>& hint,
                 const char* note = nullptr) {
    Picture p(800, 600, colour);
    for (int y = 0; y < 600; y += 40) p.Fill(0, y, 800, y + 4, stripe);
    p.Label(600, 496, 790, 532, caption, 24, 0xFFFFFFFF);
    p.Box(440, 538, 790, 590, 0xFF000000u | (colour & 0xFFFFFF), 0xFFC0C8E0);
    const int rows = static_cast<int>(hint.size()), rowHeight = 48 / std::max(rows, 1);
    for (int i = 0; i < rows; ++i)
        p.FitLabel(444, 540 + rowHeight * i, 786, 540 + rowHeight * (i + 1), hint[static_cast<size_t>(i)], 18, 0xFFFFFFFF);
    if (note) {
        // The list's rows end at y 382 and its down arrow at y 408.
        p.Box(160, 422, 576, 450, 0xFF000000u | (colour & 0xFFFFFF), 0xFF808890);
        p.FitLabel(164, 424, 572, 448, note, 16, 0xFFFFFFFF);
    }
    return p.Png();
}

// A banner over the top of the screen, one frame per width step.
bool Banner(ArchiveWriter& archive, const std::string& file, const std::string& stem, const char* caption,
            uint32_t colour, bool growing) {
    constexpr int kFrames = 8;
    std::vector<std::pair<std::string, Bytes>> frames;
    for (int f = 0; f < kFrames; ++f) {
        const int step = growing ? f + 1 : kFrames - f;
        const int w = 60 * step;
        Picture p(w, 40, colour);
        p.FitLabel(0, 0, w, 40, caption, 24, 0xFFFFFFFF);
        frames.push_back({stem + std::to_string(f), p.Png()});
    }
    return AddAnimation(archive, file, frames, 0.0f, -260.0f);
}

}  // namespace

std::vector<std::string> GalleryHintLines() {
    // The carousel turns by the wheel as by its arrows.
    return {"ホイール・矢印：キャラクターを送る", "右クリック：一覧を閉じる／戻る"};
}

std::vector<std::string> ShowcaseHintLines() {
    // A right click closes a list and does nothing before one is open.
    return {"顔をクリック：絵の一覧を開く", "一覧を開いている間は、右クリックで閉じる"};
}

bool AddCollectionAssets(ArchiveWriter& archive) {
    // The gallery lists locked titles in white: the note says how they open (a picture is
    // unlocked by choosing it in the showcase after a match, from the characters placed below).
    return archive.Add("zrvres23.png", Background(0xFF1C3A2A, 0xFF24503A, "GALLERY", GalleryHintLines(),
                                                  "白い題名は、負かした相手の絵を対局後に選ぶと開きます")) &&
           archive.Add("zrvres49.png", Background(0xFF3A1C38, 0xFF502450, "SHOWCASE", ShowcaseHintLines())) &&
           Banner(archive, "zrv_gallery01.pg8", "gallery_in_", "GALLERY", 0xFF2E7050, true) &&
           Banner(archive, "zrv_gallery01b.pg8", "gallery_out_", "GALLERY", 0xFF2E7050, false) &&
           Banner(archive, "zrv_showcase01.pg8", "showcase_in_", "SHOWCASE", 0xFF702E6C, true) &&
           Banner(archive, "zrv_showcase01b.pg8", "showcase_out_", "SHOWCASE", 0xFF702E6C, false);
}
