// Stand-in pictures of the system menu, drawn from its own page tables: each page's background
// frames every button of every row, and the page's mark picture holds, for each row, one strip
// per value with that value's button filled.

#include <algorithm>
#include <string>

#include "resources/archive_writer.h"
#include "screens/system_menu.h"
#include "standin_picture.h"

namespace {

using standin::Bytes;
using standin::Picture;

// Page colours, one per page and the in-game page (index 0).
constexpr uint32_t kPageColours[6] = {0xFF102030, 0xFF183048, 0xFF204818, 0xFF482018, 0xFF403010, 0xFF301840};
constexpr uint32_t kFrame = 0xFFA0A8C0;
constexpr uint32_t kMarkFill = 0xFFE8C040;

Bytes Background(int page) {
    const SystemMenuPage& table = SystemMenuPageTable(page);
    Picture p(800, 600, kPageColours[page]);
    const std::string title = page == 0 ? std::string("SYSTEM MENU") : "PAGE " + std::to_string(page);
    p.Label(200, 448, 600, 478, title.c_str(), 20, 0xFFFFFFFF);
    // The tab strip and the bottom buttons are drawn before the page, so they show through.
    if (page != 0) p.Fill(0, 0, 800, 64, 0x00000000);
    p.Fill(212, 548, 780, 580, 0x00000000);
    for (int r = 0; r < table.rowCount; ++r) {
        const SystemMenuRow& row = table.rows[r];
        for (int b = 0; b < row.buttonCount; ++b) {
            const Rect& rc = row.buttons[b].rect;
            p.Box(rc.left, rc.top, rc.right, rc.bottom, kPageColours[page], kFrame);
        }
    }
    return p.Png();
}

Bytes Marks(int page) {
    const SystemMenuPage& table = SystemMenuPageTable(page);
    int width = 1, height = 24;
    for (int r = 0; r < table.rowCount; ++r) {
        const SystemMenuRow& row = table.rows[r];
        width = std::max(width, row.markSourceRight);
        height = std::max(height, row.firstCell + 24 * row.markValueCount);
    }
    Picture p(width, height, 0x00000000);
    for (int r = 0; r < table.rowCount; ++r) {
        const SystemMenuRow& row = table.rows[r];
        for (int i = 0; i < row.markValueCount && i < row.buttonCount; ++i) {
            const Rect& rc = row.buttons[i].rect;
            const int top = row.firstCell + 24 * i;
            p.Box(rc.left - row.markLeft + 2, top + 2, rc.right - row.markLeft - 2, top + 22, kMarkFill, 0xFFFFFFFF);
        }
    }
    return p.Png();
}

Bytes TabStrip() {
    Picture p(800, 64, 0x00000000);
    for (int tab = 0; tab < 5; ++tab) {
        const int left = 24 + 144 * tab;
        p.Box(left, 24, left + 128, 48, kPageColours[tab + 1], kFrame);
        p.Label(left + 1, 25, left + 127, 47, ("PAGE " + std::to_string(tab + 1)).c_str(), 16, 0xFFFFFFFF);
    }
    return p.Png();
}

Bytes BottomButtons() {
    static const char* const kLabels[4] = {"RESET PAGE", "RESET ALL", "OK", "CANCEL"};
    static const int kColumns[5] = {0, 144, 288, 432, 568};
    Picture p(568, 64, 0x00000000);
    for (int row = 0; row < 2; ++row) {
        for (int k = 0; k < 4; ++k) {
            const uint32_t fill = row == 0 ? 0xFF24406A : 0xFF4C7CC8;
            p.Box(kColumns[k], 32 * row, kColumns[k] + 128, 32 * row + 32, fill, kFrame);
            p.Label(kColumns[k] + 1, 32 * row + 1, kColumns[k] + 127, 32 * row + 31, kLabels[k], 16, 0xFFFFFFFF);
        }
    }
    return p.Png();
}

}  // namespace

bool AddSystemMenuAssets(ArchiveWriter& archive) {
    if (!archive.Add(SystemMenu::kTabStrip, TabStrip()) || !archive.Add(SystemMenu::kButtons, BottomButtons())) return false;
    for (int page = 1; page <= 5; ++page) {
        const SystemMenuPage& table = SystemMenuPageTable(page);
        if (!archive.Add(table.background, Background(page)) || !archive.Add(table.marks, Marks(page))) return false;
    }
    return archive.Add(SystemMenuPageTable(0).background, Background(0));
}
