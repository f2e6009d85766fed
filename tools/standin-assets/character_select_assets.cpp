// Stand-in pictures of the character select: its backdrop, the atlas with the dice faces and
// arrows, the profile card's banner and panel, the wind markers and the intro and outro strips.

#include <string>
#include <vector>

#include "platform/text_encoding.h"
#include "resources/archive_writer.h"
#include "standin_picture.h"

namespace {

using standin::AddAnimation;
using standin::Bytes;
using standin::Picture;

// The profile card's name and lines end at x 640 and its panel spans 160-640, so the frame of the
// chosen four starts right of 640; the seat names stand upright in the frame's margin right of
// each card, where nothing else is drawn.
Bytes Backdrop() {
    Picture p(800, 600, 0xFF101828);
    p.Box(32, 32, 144, 568, 0xFF182438, 0xFF6080B0);    // the carousel column
    p.Box(648, 88, 784, 520, 0xFF182438, 0xFF6080B0);   // the chosen four
    p.Label(648, 66, 784, 88, "対局者", 18, 0xFFE0E8FF);
    // The hint under the title strip: the greeting bubbles cover the bottom edge right of x 368.
    p.FitLabel(160, 44, 640, 68, "クリック：選ぶ　右クリック：選び直す／戻る", 16, 0xFFE0E8FF);
    for (int i = 0; i < 4; ++i) {
        static const char* const kSeat[4][5] = {{"あ", "な", "た", "", ""},
                                                {"対", "戦", "相", "手", "1"},
                                                {"対", "戦", "相", "手", "2"},
                                                {"対", "戦", "相", "手", "3"}};
        p.Box(656, 96 + 104 * i, 752, 192 + 104 * i, 0xFF202C44, 0xFF405070);
        for (int k = 0; k < 5 && kSeat[i][k][0] != '\0'; ++k)
            p.Label(756, 100 + 104 * i + 16 * k, 780, 116 + 104 * i + 16 * k, kSeat[i][k], 13, 0xFF8090B0);
    }
    return p.Png();
}

// Row 96-128: die faces 1-6 at x (v-1)*32; row 128-148: up, down, up hovered, down hovered.
Bytes Atlas() {
    Picture p(256, 256, 0x00000000);
    for (int v = 1; v <= 6; ++v) {
        const int x = (v - 1) * 32;
        p.Box(x, 96, x + 32, 128, 0xFFF8F8F0, 0xFF404040);
        p.Label(x + 1, 97, x + 31, 127, std::to_string(v).c_str(), 22, v == 1 ? 0xFFD02020 : 0xFF202020);
    }
    static const char* const kArrows[4] = {"▲", "▼", "▲", "▼"};
    for (int i = 0; i < 4; ++i) {
        const int x = 36 * i;
        const bool hovered = i >= 2;
        p.Box(x, 128, x + 36, 148, hovered ? 0xFF4C7CC8 : 0xFF24406A, 0xFFC0C8E0);
        p.Label(x + 1, 129, x + 35, 147, kArrows[i], 16, hovered ? 0xFFFFFF80 : 0xFFFFFFFF);
    }
    return p.Png();
}

Bytes Banner() {
    Picture p(800, 32, 0xC0203050);
    p.Fill(0, 0, 800, 2, 0xFFA0B8E0);
    p.Fill(0, 30, 800, 32, 0xFFA0B8E0);
    return p.Png();
}

Bytes Panel() {
    Picture p(480, 224, 0xFF000000);
    p.Box(0, 0, 480, 224, 0xF0E8ECF4, 0xFF506080);
    return p.Png();
}

// East, South, West, North in 48-unit cells.
Bytes WindMarkers() {
    Picture p(192, 48, 0x00000000);
    static const char* const kWinds[4] = {"東", "南", "西", "北"};
    for (int i = 0; i < 4; ++i) {
        p.Box(48 * i, 0, 48 * i + 48, 48, i == 0 ? 0xFFB02020 : 0xFF203060, 0xFFF0F0F0);
        p.Label(48 * i + 1, 1, 48 * i + 47, 47, kWinds[i], 32, 0xFFFFFFFF);
    }
    return p.Png();
}

Bytes Strip(int frame, int frames, bool outro) {
    Picture p(400, 40, 0xFF000000u | static_cast<uint32_t>(0x30 + 0x60 * frame / frames) << 8);
    p.Label(0, 0, 400, 40, outro ? "対局開始" : "キャラクターセレクト", 24, 0xFFFFFFFF);
    return p.Png();
}

}  // namespace

bool AddCharacterSelectAssets(ArchiveWriter& archive) {
    std::vector<std::pair<std::string, Bytes>> intro, outro;
    for (int f = 0; f < 12; ++f) {
        intro.push_back({"select_intro_" + std::to_string(f), Strip(f, 12, false)});
        outro.push_back({"select_outro_" + std::to_string(f), Strip(11 - f, 12, true)});
    }
    return AddAnimation(archive, "zrv_sele01.pg8", intro, 0.0f, -280.0f) &&
           AddAnimation(archive, "zrv_sele01b.pg8", outro, 0.0f, -280.0f) &&
           archive.Add("zrvres21.png", Backdrop()) &&
           archive.Add(platform::Utf8ToCp932("キャラセレクト用リソース.png"), Atlas()) &&
           archive.Add("zvqr0201.png", Banner()) && archive.Add("zvqr0202.png", Panel()) &&
           archive.Add("zvqr0203.png", WindMarkers());
}
