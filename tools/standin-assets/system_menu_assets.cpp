// Stand-in pictures of the system menu, drawn from its own page tables: each page's background
// names every row and frames and labels every button, and the page's mark picture holds, for each
// row, one strip per value with that value's button filled and labelled.

#include <algorithm>
#include <string>
#include <vector>

#include "resources/archive_writer.h"
#include "screens/system_menu.h"
#include "standin_picture.h"
#include "system_menu_assets.h"

namespace {

using standin::Bytes;
using standin::Picture;

// Page colours, one per page and the in-game page (index 0).
constexpr uint32_t kPageColours[6] = {0xFF102030, 0xFF183048, 0xFF204818, 0xFF482018, 0xFF403010, 0xFF301840};
constexpr uint32_t kFrame = 0xFFA0A8C0;
constexpr uint32_t kMarkFill = 0xFFE8C040;
constexpr uint32_t kText = 0xFFFFFFFF, kMarkText = 0xFF201808;

// The tabs' names, pages 1 to 5.
const char* const kPageNames[5] = {"表示・操作", "対局ルール", "ドラ・卓ルール", "点数と待ち", "役の有無"};

// What a row sets and what each of its buttons writes, in the order of the page tables. A toggle
// names only its row, by what its ON button does, and its buttons read ON and OFF; a toggle whose
// two values are better said in words gives them as a choice row does.
struct RowText {
    const char* name;
    std::vector<const char*> values;
};
const std::vector<RowText> kPage1Rows = {
    {"予備の選択", {"A", "B", "C"}}, {"CPUの手番で待つ", {}}, {"自動ツモ", {}}, {"リーチ後の自動打牌", {}},
    {"CPUの手牌を表示", {}}, {"影", {}}, {"照明", {"3灯", "2灯", "1灯"}}, {"音楽", {}}, {"効果音", {}},
    {"低解像度", {}}, {"フルスクリーン", {}},
};
const std::vector<RowText> kPage2Rows = {
    {"対局の長さ", {"東風戦", "東南戦", "東北戦", "一荘戦"}},
    {"持ち点", {"25000", "26000", "28000", "29000", "30000"}},
    {"飛び終了", {}}, {"鳴いた後の打牌自由", {}}, {"海底での鳴き", {}}, {"ノーテン罰符", {}},
    {"九種九牌", {"自動", "選択", "なし"}},
    // Both of the first two values play the nagashi alike.
    {"流し満貫", {"あり(A)", "あり(B)", "なし"}},
    {"フリテンロンの罰", {"満貫払い", "12000点と各4000点", "なし"}},
    {"延長戦", {"無制限", "4局まで", "3局まで", "2局まで", "なし"}},
    {"5本場から二翻縛り", {}}, {"予備の設定", {}},
};
const std::vector<RowText> kPage3Rows = {
    {"赤五萬", {}}, {"赤五筒", {}}, {"赤五索", {}},
    {"順位ウマ", {"順位で固定", "30000点割れで変動", "なし"}},
    {"サイコロ倍払い", {}},
    {"未和了者の精算", {"全員和了で解除", "継続", "なし"}},
    {"東場の未和了者精算", {}}, {"七筒一索ドラ", {}}, {"七筒九萬ドラ", {}}, {"四枚見えでドラ追加", {}},
    {"白ポッチ", {"0", "1", "2", "3", "4"}},
    {"親と同じ五捨て和了", {}}, {"ポン後のリーチ", {}},
};
const std::vector<RowText> kPage4Rows = {
    {"役のない待ちも可", {}}, {"平和はロンのみ", {}}, {"裏ドラ", {}}, {"銅鑼和はドラ表示全て", {}},
    {"裏ドラは一枚", {}}, {"二盃口の同じ順子", {}}, {"国士十三面のフリテン緩和", {}}, {"緑一色に發", {}},
    {"九連宝燈は全色", {}}, {"予備の設定", {}}, {"役満の複合", {}}, {"ローカル役", {}},
};
const std::vector<RowText> kPage5Rows = {
    {"喰いタン", {}}, {"一発", {}}, {"嶺上開花", {}}, {"槍槓", {}}, {"予備の設定", {}}, {"海底摸月", {}},
    {"河底撈魚", {}}, {"ダブル立直は二翻", {}}, {"三連刻", {}}, {"一色三順", {}}, {"人和(四翻)", {}},
    {"人和の役満を禁止", {}}, {"八連荘", {}}, {"十三不搭を禁止", {}}, {"大車輪を禁止", {}}, {"小車輪を禁止", {}},
    {"四連刻を禁止", {}}, {"四連大宝を禁止", {}}, {"加賀百万石を禁止", {}},
    // ON counts the yakuman once, OFF twice.
    {"純正九連宝燈", {"シングル", "ダブル"}}, {"国士無双十三面", {"シングル", "ダブル"}},
    {"四暗刻単騎", {"シングル", "ダブル"}}, {"四連刻と雀頭", {"シングル", "ダブル"}},
    {"大四喜", {"シングル", "ダブル"}}, {"天和", {"シングル", "ダブル"}},
};
const std::vector<RowText>& RowTexts(int page) {
    static const std::vector<RowText>* const kPages[6] = {&kPage1Rows, &kPage1Rows, &kPage2Rows,
                                                          &kPage3Rows, &kPage4Rows, &kPage5Rows};
    return *kPages[page];
}

const char* ButtonText(const RowText& text, int button) {
    if (text.values.empty()) return button == 0 ? "ON" : "OFF";
    return button < static_cast<int>(text.values.size()) ? text.values[button] : "";
}

// Where a row's name goes: left of its first button, right of whatever of the page stands left
// of it (the left column's marks on page 5).
Rect NameCell(const SystemMenuPage& table, const SystemMenuRow& row) {
    int left = 16;
    for (int r = 0; r < table.rowCount; ++r) {
        const SystemMenuRow& other = table.rows[r];
        if (other.y != row.y || &other == &row) continue;
        if (other.markRight <= row.buttons[0].rect.left) left = std::max(left, other.markRight + 8);
    }
    return {left, row.y, row.buttons[0].rect.left - 6, row.y + 24};
}

Bytes Background(int page) {
    const SystemMenuPage& table = SystemMenuPageTable(page);
    const std::vector<RowText>& texts = RowTexts(page);
    Picture p(800, 600, kPageColours[page]);
    const std::string title = page == 0 ? std::string("システムメニュー") : kPageNames[page - 1];
    p.Label(200, 448, 600, 478, title, 20, kText);
    p.FitLabel(8, 552, 206, 576, "右クリック：キャンセル", 14, 0xFFB0B8D0);
    // The tab strip and the bottom buttons are drawn before the page, so they show through.
    if (page != 0) p.Fill(0, 0, 800, 64, 0x00000000);
    for (const Rect& b : SystemMenu::kButtonRects) p.Fill(b.left, b.top, b.right, b.bottom, 0x00000000);
    for (int r = 0; r < table.rowCount; ++r) {
        const SystemMenuRow& row = table.rows[r];
        const Rect name = NameCell(table, row);
        p.FitLabel(name.left, name.top, name.right, name.bottom, texts[r].name, 16, kText, Picture::Align::kRight);
        for (int b = 0; b < row.buttonCount; ++b) {
            const Rect& rc = row.buttons[b].rect;
            p.Box(rc.left, rc.top, rc.right, rc.bottom, kPageColours[page], kFrame);
            p.FitLabel(rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1, ButtonText(texts[r], b), 14, kText);
        }
    }
    return p.Png();
}

Bytes Marks(int page) {
    const SystemMenuPage& table = SystemMenuPageTable(page);
    const std::vector<RowText>& texts = RowTexts(page);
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
            const int top = row.firstCell + 24 * i, left = rc.left - row.markLeft;
            p.Box(left + 1, top + 1, rc.right - row.markLeft - 1, top + 23, kMarkFill, 0xFFFFFFFF);
            p.FitLabel(left + 2, top + 2, rc.right - row.markLeft - 2, top + 22, ButtonText(texts[r], i), 14, kMarkText);
        }
    }
    return p.Png();
}

Bytes TabStrip() {
    Picture p(800, 64, 0x00000000);
    for (int tab = 0; tab < 5; ++tab) {
        const int left = 24 + 144 * tab;
        p.Box(left, 24, left + 128, 48, kPageColours[tab + 1], kFrame);
        p.FitLabel(left + 1, 25, left + 127, 47, kPageNames[tab], 16, kText);
    }
    return p.Png();
}

Bytes BottomButtons() {
    static const char* const kLabels[4] = {"このページを初期化", "全て初期化", "OK", "キャンセル"};
    static const int kColumns[5] = {0, 144, 288, 432, 568};
    Picture p(568, 64, 0x00000000);
    for (int row = 0; row < 2; ++row) {
        for (int k = 0; k < 4; ++k) {
            const uint32_t fill = row == 0 ? 0xFF24406A : 0xFF4C7CC8;
            p.Box(kColumns[k], 32 * row, kColumns[k] + 128, 32 * row + 32, fill, kFrame);
            p.FitLabel(kColumns[k] + 1, 32 * row + 1, kColumns[k] + 127, 32 * row + 31, kLabels[k], 16,
                       row == 0 ? kText : 0xFFFFFF80);
        }
    }
    return p.Png();
}

}  // namespace

std::vector<SystemMenuRowText> SystemMenuRowTexts(int page) {
    const SystemMenuPage& table = SystemMenuPageTable(page);
    const std::vector<RowText>& texts = RowTexts(page);
    std::vector<SystemMenuRowText> out;
    for (int r = 0; r < table.rowCount && r < static_cast<int>(texts.size()); ++r) {
        SystemMenuRowText row{texts[r].name, {}};
        for (int b = 0; b < table.rows[r].buttonCount; ++b) row.buttons.emplace_back(ButtonText(texts[r], b));
        out.push_back(std::move(row));
    }
    return out;
}

bool AddSystemMenuAssets(ArchiveWriter& archive) {
    if (!archive.Add(SystemMenu::kTabStrip, TabStrip()) || !archive.Add(SystemMenu::kButtons, BottomButtons())) return false;
    for (int page = 1; page <= 5; ++page) {
        const SystemMenuPage& table = SystemMenuPageTable(page);
        if (!archive.Add(table.background, Background(page)) || !archive.Add(table.marks, Marks(page))) return false;
    }
    return archive.Add(SystemMenuPageTable(0).background, Background(0));
}
