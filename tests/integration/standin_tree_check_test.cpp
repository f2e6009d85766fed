// The whole stand-in tree against the places the game draws and hit-tests it: every picture cut
// by a source rectangle holds that rectangle, every picture drawn centred at a position (the
// characters' animations, the title and login items, the showcase's exit) stays inside the area
// the screen tests for it, every label the tool writes fits its cell in the game's face and says
// something, and every voice line fits its message window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "characters/character_registry.h"
#include "characters/user_manager.h"
#include "graphics/graphics_fixture.h"
#include "graphics/pg8_cache.h"
#include "graphics/text_surface.h"
#include "graphics/texture_manager.h"
#include "options/config.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/image.h"
#include "platform/text_encoding.h"
#include "resources/archive_writer.h"
#include "resources/resource_archive.h"
#include "screens/system_menu.h"
#include "standin_picture.h"
#include "standin_tool.h"
#include "character_assets.h"
#include "collection_assets.h"
#include "match_texts.h"
#include "music_assets.h"
#include "screen_assets.h"
#include "system_menu_assets.h"

bool AddMatchOverlayAssets(ArchiveWriter& archive);
bool AddModelAssets(ArchiveWriter& archive);
bool AddAnimationAssets(ArchiveWriter& archive);
bool AddMatchScreenAssets(ArchiveWriter& archive);
bool AddCharacterSelectAssets(ArchiveWriter& archive);

namespace {

struct Box {
    float left, top, right, bottom;
};

// Whether the drawn box lies inside the area, to within half a unit (sprites are drawn from
// half-unit corners).
bool Inside(const Box& drawn, const Box& area) {
    return drawn.left >= area.left - 0.6f && drawn.top >= area.top - 0.6f && drawn.right <= area.right + 0.6f &&
           drawn.bottom <= area.bottom + 0.6f;
}

std::string Describe(const Box& b) {
    return "(" + std::to_string(b.left) + ", " + std::to_string(b.top) + ")-(" + std::to_string(b.right) + ", " +
           std::to_string(b.bottom) + ")";
}

class StandinTreeCheckTest : public NullRendererTest {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zorv-tree-check-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_TRUE(standin_test::WriteStandinTree(dir_));
        platform::SetExecutableDir(dir_);
        FontCache::SetFactory([](int h) { return platform::Font::CreateFixedMetric(h, h * 3 / 4, h, h / 2); });
        ASSERT_TRUE(CreateRenderer());
    }
    void TearDown() override {
        CharacterRegistry::DestroyInstance();
        Pg8Cache::DestroyInstance();
        TextureManager::DeleteInstance();
        NullRendererTest::TearDown();
        FontCache::SetFactory(nullptr);
        ResourceArchive::DestroyInstance();
        platform::SetExecutableDir("");
        std::filesystem::remove_all(dir_);
    }
    // The box of every sprite drawn since the last call.
    std::vector<Box> Drawn() {
        std::vector<Box> out;
        for (const platform::GpuCall& c : Dev()->Calls()) {
            if (c.kind != platform::GpuCallKind::DrawPrimitiveUP && c.kind != platform::GpuCallKind::DrawPrimitive) continue;
            Box b{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
            for (const SpriteVertex& v : Vertices(c)) {
                b.left = std::min(b.left, v.x), b.top = std::min(b.top, v.y);
                b.right = std::max(b.right, v.x), b.bottom = std::max(b.bottom, v.y);
            }
            if (b.left <= b.right) out.push_back(b);
        }
        Dev()->ClearCalls();
        return out;
    }
    // Every frame of the animation drawn at the offset: each sprite inside the area.
    void ExpectAnimationInside(const std::string& utf8Name, float dx, float dy, const Box& area) {
        SCOPED_TRACE(utf8Name);
        const std::string name = platform::Utf8ToCp932(utf8Name);
        Pg8Cache* cache = Pg8Cache::GetInstance();
        cache->Play(name.c_str());
        Pg8Animation* a = cache->Find(name.c_str());
        ASSERT_NE(a, nullptr);
        Drawn();
        int sprites = 0;
        for (int f = 0; f < a->frameCount; ++f) {
            cache->DrawAt(name.c_str(), Pg8Offset{dx, dy}, 1.0f);
            for (const Box& b : Drawn()) {
                ++sprites;
                EXPECT_TRUE(Inside(b, area)) << "frame " << f << " draws " << Describe(b) << " outside " << Describe(area);
            }
            cache->Step(name.c_str());
        }
        EXPECT_GT(sprites, 0);
    }
    std::string dir_;
};

// The pictures the screens cut by source rectangles, with the extent those rectangles reach.
struct SourceExtent {
    const char* utf8Name;
    int width, height;
};
const SourceExtent kSourceExtents[] = {
    {"キャラセレクト用リソース.png", 192, 148},  // die faces to (192,128), arrows to (144,148)
    {"zvqr0201.png", 800, 32},
    {"zvqr0202.png", 480, 224},
    {"zvqr0203.png", 192, 48},
    {"バックパネル.png", 336, 120},
    {"キャラクター点数パネル.png", 288, 224},
    {"キャラクター名用英文字フォント01.png", 256, 96},
    {"zrvres53.png", 32, 16},
    {"zvqr0406.png", 38, 38},
    {"キャラクターメッセージウインドウ.png", 320, 120},
    {"zrvres26.png", 240, 608},
    {"zrvres25.png", 448, 1120},
    {"zrvres24.png", 896, 1024},
    {"メニューパネル.png", 800, 240},
    {"zorvr0401.png", 160, 120},
    {"zorvr0302.png", 800, 600},
    {"zorvr0303.png", 800, 600},
    {"zrvres21.png", 800, 600},
    {"zrvres23.png", 800, 600},
    {"zrvres49.png", 800, 600},
    {"zrvres22.png", 800, 600},
    {"zrvres33.png", 800, 48},
    {"zrvres44.png", 568, 64},
    {"zrvres34.png", 800, 600},
    {"zrvres35.png", 800, 600},
    {"zrvres36.png", 800, 600},
    {"zrvres37.png", 800, 600},
    {"zrvres38.png", 800, 600},
    {"zrvres46.png", 800, 600},
};

TEST_F(StandinTreeCheckTest, PicturesHoldTheSourceRectanglesCutFromThem) {
    TextureManager* textures = TextureManager::GetInstance();
    for (const SourceExtent& s : kSourceExtents) {
        SCOPED_TRACE(s.utf8Name);
        TextureEntry* e = textures->Get(platform::Utf8ToCp932(s.utf8Name).c_str());
        ASSERT_NE(e, nullptr);
        EXPECT_GE(e->imageWidth, s.width);
        EXPECT_GE(e->imageHeight, s.height);
    }
    // Each system-menu row's value marks: the strip of every value below its first cell.
    for (int page = 0; page <= 5; ++page) {
        const SystemMenuPage& table = SystemMenuPageTable(page);
        TextureEntry* marks = textures->Get(table.marks);
        ASSERT_NE(marks, nullptr) << table.marks;
        for (int r = 0; r < table.rowCount; ++r) {
            const SystemMenuRow& row = table.rows[r];
            EXPECT_GE(marks->imageWidth, row.markSourceRight) << table.marks << " row " << r;
            EXPECT_GE(marks->imageHeight, row.firstCell + 24 * row.markValueCount) << table.marks << " row " << r;
        }
    }
}

TEST_F(StandinTreeCheckTest, CharacterAnimationsStayInsideTheAreasTheyAreDrawnIn) {
    CharacterRegistry* registry = CharacterRegistry::GetInstance();
    const int count = registry->ScanFolders();
    ASSERT_GT(count, 0);
    const Box screen{0, 0, 800, 600};
    for (int id = 0; id < count; ++id) {
        SCOPED_TRACE("character " + std::to_string(id));
        Drawn();
        // The default animation in a carousel slot, (40,40)-(136,136) around (88,88), and so at
        // half size beside a score panel.
        const platform::Vec2 slot{88, 88};
        for (int step = 0; step < 24; ++step) registry->PlayAnimation(id, -1, &slot, 1.0f, nullptr);
        for (const Box& b : Drawn()) EXPECT_TRUE(Inside(b, {40, 40, 136, 136})) << "default " << Describe(b);
        // The idle animation at the profile card's (400,300), below its profile lines (to y 272),
        // above its panel (from y 344) and left of a name of four characters at size 48 (from x
        // 448); and at the showcase's (600,300), right of the picture list (to x 576).
        const struct {
            float x;
            Box area;
        } idle[] = {{400, {160, 272, 448, 344}}, {600, {576, 0, 800, 600}}};
        for (const auto& place : idle) {
            const platform::Vec2 at{place.x, 300};
            for (int step = 0; step < 24; ++step) registry->PlayIdleAnimation(id, &at, 1.0f, nullptr);
            const std::vector<Box> drawn = Drawn();
            EXPECT_FALSE(drawn.empty());
            for (const Box& b : drawn) {
                EXPECT_TRUE(Inside(b, screen)) << "idle at " << place.x << ": " << Describe(b);
                EXPECT_TRUE(Inside(b, place.area)) << "idle at " << place.x << ": " << Describe(b) << " outside " << Describe(place.area);
            }
        }
        // Every animation a voice line names, drawn at the bottom edge of its message window
        // (320x120, reaching 272 to one side of the point and 48 to the other): inside the
        // window whichever way it is mirrored.
        const CharacterData* data = registry->Find(id)->Data();
        ASSERT_NE(data, nullptr);
        std::set<int> spoken;
        for (int e = 0; e < CharacterData::kVoiceRecords; ++e)
            for (int i = 0; i < VoiceLineRecord::kLines; ++i)
                if (data->Voice(e).lines[i].text[0] != '\0') spoken.insert(data->Voice(e).animation[i]);
        EXPECT_FALSE(spoken.empty());
        const platform::Vec2 anchor{400, 356};
        for (int animation : spoken) {
            for (int step = 0; step < 24; ++step) registry->PlayAnimation(id, animation, &anchor, 1.0f, nullptr);
            for (const Box& b : Drawn())
                EXPECT_TRUE(Inside(b, {400 - 48, 356 - 120, 400 + 48, 356})) << "speech " << animation << ": " << Describe(b);
        }
    }
}

// The profile card writes the character's name at size 48 so that it ends at x 640; the idle
// figure, centred at (400,300) between the same rows, reaches x 448 (above). Every name, in the
// game's face, starts right of the figure.
TEST_F(StandinTreeCheckTest, EveryNameOnTheProfileCardStandsClearOfItsPortrait) {
    const std::unique_ptr<platform::Font> face = platform::Font::Create(platform::Utf8ToCp932("ＭＳ ゴシック"), 48);
    if (!face) GTEST_SKIP() << "no Japanese Gothic face installed";
    CharacterRegistry* registry = CharacterRegistry::GetInstance();
    const int count = registry->ScanFolders();
    ASSERT_GT(count, 0);
    for (int id = 0; id < count; ++id) {
        const CharacterProfile* p = registry->GetName(id);
        ASSERT_NE(p, nullptr);
        const std::u32string name = platform::Cp932ToUtf32(p->displayName);
        EXPECT_LE(face->Extent(name).cx, 640 - 448) << platform::Utf32ToUtf8(name);
    }
}

// Every voice line of every character, with each character's display name or nickname put in
// for its name macros, laid out as the message windows lay it out (word breaking in a box 208
// wide at height 16, in the game's face): it fits the window's text area, which ends where the
// roman-letter name is drawn over it, 94 rows below its top, in the seats' windows, the bubbles
// and the standings alike (the standings' 96-row canvas, uploaded without its last row, ends
// below that); no row but a one-character line's holds a single character; and no row begins
// with a mark that may not start one.
int g_macroCharacter = -1;

TEST_F(StandinTreeCheckTest, EveryVoiceLineFitsItsWindowWithNoCharacterAloneOnARow) {
    const std::unique_ptr<platform::Font> face =
        platform::Font::Create(platform::Utf8ToCp932("ＭＳ ゴシック"), 16);
    if (!face) GTEST_SKIP() << "no Japanese Gothic face installed";
    CharacterRegistry* registry = CharacterRegistry::GetInstance();
    const int count = registry->ScanFolders();
    ASSERT_GT(count, 0);
    CharacterRegistry::Hooks().characterForMacro = [](int, int) { return g_macroCharacter; };
    constexpr int kBoxWidth = 208, kRows = 94;
    int laidOut = 0;
    for (int speaker = 0; speaker < count; ++speaker) {
        const CharacterData* data = registry->Find(speaker)->Data();
        ASSERT_NE(data, nullptr);
        for (int e = 0; e < CharacterData::kVoiceRecords; ++e) {
            for (int i = 0; i < VoiceLineRecord::kLines; ++i) {
                const char* said = data->Voice(e).lines[i].text;
                if (said[0] == '\0') continue;
                std::set<std::string> texts;
                for (g_macroCharacter = -1; g_macroCharacter < count; ++g_macroCharacter) {
                    char text[512] = {};
                    std::strncpy(text, said, sizeof(text) - 1);
                    Character::ExpandNameMacros(speaker, text);
                    texts.insert(text);
                }
                for (const std::string& text : texts) {
                    const std::string shown = platform::Cp932ToUtf8(text);
                    SCOPED_TRACE("character " + std::to_string(speaker) + " event " + std::to_string(e) + ": " + shown);
                    ASSERT_EQ(text.find("\\\\"), std::string::npos) << "the check lays out lines without breaks";
                    const std::vector<std::u32string> rows = face->BreakLines(platform::Cp932ToUtf32(text), kBoxWidth);
                    ++laidOut;
                    EXPECT_LE(static_cast<int>(rows.size()) * face->Metrics().height, kRows) << rows.size() << " rows";
                    const size_t characters = platform::Cp932ToUtf32(text).size();
                    for (size_t r = 0; r < rows.size(); ++r) {
                        EXPECT_LE(face->Extent(rows[r]).cx, kBoxWidth) << "row " << r;
                        if (characters > 1) {
                            EXPECT_GE(rows[r].size(), 2u) << "alone on row " << r << ": " << platform::Utf32ToUtf8(rows[r]);
                        }
                        if (r > 0 && !rows[r].empty()) {
                            const std::string first = platform::Utf32ToCp932(rows[r].substr(0, 1));
                            EXPECT_EQ(TextSurface::IsNoLineStart(first.c_str()), 0)
                                << "row " << r << " begins with " << platform::Utf32ToUtf8(rows[r].substr(0, 1));
                        }
                    }
                }
            }
        }
    }
    CharacterRegistry::Hooks() = VoiceLineHooks{};
    EXPECT_GT(laidOut, 100);
}

// The character select's backdrop says nothing where it draws the characters: inside each
// carousel slot and each chosen character's card, where a figure covers it, the backdrop is one
// fill, so that every word it writes stays in sight with the figures drawn.
TEST_F(StandinTreeCheckTest, CharacterSelectBackdropWritesNothingUnderTheFigures) {
    if (!standin::Picture::HasFace()) GTEST_SKIP() << "no Japanese Gothic face installed";
    const std::optional<std::vector<uint8_t>> bytes = ResourceArchive::GetInstance()->LoadFile("zrvres21.png");
    ASSERT_TRUE(bytes.has_value());
    const std::optional<platform::Image> image = platform::DecodePng(bytes->data(), bytes->size());
    ASSERT_TRUE(image.has_value());
    struct Area {
        const char* what;
        int left, top;
    };
    std::vector<Area> areas;
    for (int k = 0; k < 5; ++k) areas.push_back({"carousel slot", 40, 40 + 104 * k});
    for (int i = 0; i < 4; ++i) areas.push_back({"chosen card", 656, 96 + 104 * i});
    for (const Area& a : areas) {
        // Inside the card's one-unit frame.
        const uint32_t fill = image->At(a.left + 2, a.top + 2);
        int marked = 0;
        for (int y = a.top + 1; y < a.top + 95; ++y)
            for (int x = a.left + 1; x < a.left + 95; ++x)
                if (image->At(x, y) != fill) ++marked;
        EXPECT_EQ(marked, 0) << a.what << " at (" << a.left << ", " << a.top << ")";
    }
}

TEST_F(StandinTreeCheckTest, ItemsAndButtonsStayInsideTheirHitRectangles) {
    struct Item {
        const char* stem;
        Box area;
        bool hasOff;
    };
    const Item title[] = {
        {"ログイン", {288, 320, 512, 352}, false},       {"プレイゲーム", {288, 384, 512, 416}, true},
        {"コレクション", {288, 416, 512, 448}, true},    {"レコード", {288, 448, 512, 480}, true},
        {"システムメニュー", {288, 480, 512, 512}, true}, {"QUIT", {288, 512, 512, 544}, false},
    };
    const Item login[] = {
        {"セレクト", {272, 400, 396, 432}, true},
        {"クリエイト", {404, 400, 528, 432}, true},
        {"デリート", {272, 448, 396, 480}, true},
        {"キャンセル", {404, 448, 528, 480}, false},
    };
    const auto check = [&](const char* prefix, const Item& it) {
        for (const char* form : {"通常", "ポイント", "OFF"}) {
            if (std::string(form) == "OFF" && !it.hasOff) continue;
            ExpectAnimationInside(std::string(prefix) + it.stem + form + ".pg8", 0, 0, it.area);
        }
    };
    for (const Item& it : title) check("ZORVタイトル画面", it);
    for (const Item& it : login) check("ZORVログイン画面", it);
    // The showcase draws its exit 312 left of and 212 below the centre; its hit rectangle.
    ExpectAnimationInside("zrv_exit.pg8", -312, 212, {40, 464, 136, 560});
}

// Every label of the tree, drawn in the game's face.
std::vector<standin::Picture::LabelNote> DrawEveryLabel() {
    char pattern[] = "/tmp/zorv-tree-labels-XXXXXX";
    if (!mkdtemp(pattern)) return {};
    const std::string dir = pattern;
    std::vector<standin::Picture::LabelNote>& log = standin::Picture::LabelLog();
    log.clear();
    ArchiveWriter archive;
    bool written = true;
    for (bool (*add)(ArchiveWriter&) : {AddMatchOverlayAssets, AddModelAssets, AddAnimationAssets, AddScreenAssets,
                                        AddMatchScreenAssets, AddSystemMenuAssets, AddCollectionAssets,
                                        AddCharacterSelectAssets})
        written = add(archive) && written;
    written = WriteCharacterFolders(dir) && written;
    std::filesystem::remove_all(dir);
    if (!written) return {};
    return log;
}

// No glyph falls outside its cell; a label shrunk to fit its cell stays readable, at the height
// of the tree's smallest button labels or more; and every label says something (no row is named
// by a bare dash).
TEST(StandinTreeLabels, EveryLabelFitsItsCellReadably) {
    if (!standin::Picture::HasFace()) GTEST_SKIP() << "no Japanese Gothic face installed";
    const std::vector<standin::Picture::LabelNote> log = DrawEveryLabel();
    EXPECT_GT(log.size(), 500u);
    std::set<std::string> cut, shrunk, blank;
    for (const standin::Picture::LabelNote& n : log) {
        const std::string where = n.text + " at " + std::to_string(n.fontHeight) + " in " + std::to_string(n.width) +
                                  "x" + std::to_string(n.height);
        if (n.cut) cut.insert(where);
        if (n.fontHeight < n.askedHeight && n.fontHeight < 14) shrunk.insert(where);
        std::u32string said = platform::Utf8ToUtf32(n.text);
        std::erase_if(said, [](char32_t c) { return c == U' ' || c == U'\u3000'; });
        const bool dashes = std::all_of(said.begin(), said.end(), [](char32_t c) {
            return c == U'\u2014' || c == U'\u2015' || c == U'\u2500' || c == U'\u30FC';
        });
        if (!said.empty() && dashes) blank.insert(where);
    }
    for (const std::string& c : cut) ADD_FAILURE() << "cut off: " << c;
    for (const std::string& c : shrunk) ADD_FAILURE() << "shrunk below 14: " << c;
    for (const std::string& c : blank) ADD_FAILURE() << "says nothing: " << c;
}

// The round panel's table buttons as a player reads them: each cell names what its button acts
// on and the setting it shows or what a click does, the hovered cells as the plain ones; the
// opacity button and the action-bar button name different things, their cells read differently,
// and the guidance has a line for each button that names it as its cells do, with every word its
// cells show. The opacity button's words are settings, not words of a sentence: the line quotes
// them as its cells show them; the bar button's are verbs the line says.
TEST(StandinTreeLabels, RoundPanelButtonsSayWhatTheyDoAndTheGuidanceNamesThem) {
    const std::vector<TableButtonCell> cells = RoundPanelButtonCells();
    ASSERT_EQ(cells.size(), 10u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE("cell " + std::to_string(i));
        EXPECT_FALSE(cells[i].subject.empty());
        EXPECT_FALSE(cells[i].state.empty());
        EXPECT_EQ(cells[i + 5].subject, cells[i].subject);
        EXPECT_EQ(cells[i + 5].state, cells[i].state);
    }
    const struct {
        const char* what;
        std::vector<size_t> cells;
        bool quoted;
    } buttons[] = {{"opacity", {0, 1, 2}, true}, {"action bar", {3, 4}, false}};
    EXPECT_NE(cells[0].subject, cells[3].subject);
    const std::vector<std::string> guidance = GuidanceLines();
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.what);
        std::set<std::string> states;
        for (size_t i : b.cells) {
            EXPECT_EQ(cells[i].subject, cells[b.cells[0]].subject);
            states.insert(cells[i].state);
        }
        EXPECT_EQ(states.size(), b.cells.size()) << "two cells read alike";
        const std::string named = "「" + cells[b.cells[0]].subject + "」";
        const auto line = std::find_if(guidance.begin(), guidance.end(),
                                       [&](const std::string& l) { return l.find(named) != std::string::npos; });
        ASSERT_NE(line, guidance.end()) << "no guidance line names " << named;
        for (const std::string& state : states) {
            const std::string said = b.quoted ? "「" + state + "」" : state;
            EXPECT_NE(line->find(said), std::string::npos) << *line << " lacks " << said;
        }
    }
}

// The gallery's hint tells that the carousel turns, by the wheel as by its arrows.
TEST(StandinTreeLabels, GalleryHintNamesTheWheelAndTheArrows) {
    const std::vector<std::string> hint = GalleryHintLines();
    for (const char* word : {"ホイール", "矢印"}) {
        EXPECT_TRUE(std::any_of(hint.begin(), hint.end(), [&](const std::string& l) { return l.find(word) != std::string::npos; }))
            << "the hint does not name " << word;
    }
}

// The showcase's hint is on its background, shown before any list is open. It offers the right
// click that closes a list; as a right click does nothing until a list is open, each line that
// names it names the open list as its time and says that it closes the list.
TEST(StandinTreeLabels, ShowcaseHintOffersTheRightClickOnlyWhileAListIsOpen) {
    const std::vector<std::string> hint = ShowcaseHintLines();
    int offers = 0;
    for (const std::string& line : hint) {
        if (line.find("右クリック") == std::string::npos) continue;
        ++offers;
        EXPECT_EQ(line.rfind("一覧を開いている間", 0), 0u) << line;
        EXPECT_NE(line.find("閉じる"), std::string::npos) << line << " does not say what the right click does";
    }
    EXPECT_GT(offers, 0) << "no line of the hint names the right click";
}

// The records screen places the user's own counts under the user's name, and at y 112 of page 0
// the best total score of every user that has logged in: its row says whose it is, and the
// user's own total at y 96 does not.
TEST(StandinTreeLabels, RecordsNameTheBestTotalScoreAsEveryUsers) {
    const std::vector<RecordsRowText> rows = RecordsRowTexts(0);
    const auto at = [&](int top) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const RecordsRowText& r) { return r.top == top && r.name != "ユーザー"; });
        return row == rows.end() ? std::string() : row->name;
    };
    EXPECT_EQ(at(112).rfind("全ユーザーの", 0), 0u) << at(112);
    EXPECT_EQ(at(96).find("全ユーザー"), std::string::npos) << at(96);
}

// The system menu's rows as a player reads them: every row has a name and its buttons say
// different things; a row of ON and OFF buttons is named by what ON does, so that its name is
// not a negative ("...なし") that ON would double.
TEST(StandinTreeLabels, SystemMenuRowsSayWhatTheirButtonsDo) {
    for (int page = 0; page <= 5; ++page) {
        const SystemMenuPage& table = SystemMenuPageTable(page);
        const std::vector<SystemMenuRowText> rows = SystemMenuRowTexts(page);
        ASSERT_EQ(static_cast<int>(rows.size()), table.rowCount) << "page " << page;
        for (int r = 0; r < table.rowCount; ++r) {
            const SystemMenuRowText& row = rows[r];
            SCOPED_TRACE("page " + std::to_string(page) + " row y " + std::to_string(table.rows[r].y) + " " + row.name);
            EXPECT_FALSE(row.name.empty());
            ASSERT_EQ(static_cast<int>(row.buttons.size()), table.rows[r].buttonCount);
            const std::set<std::string> distinct(row.buttons.begin(), row.buttons.end());
            EXPECT_EQ(distinct.size(), row.buttons.size()) << "two buttons read alike";
            for (const std::string& b : row.buttons) EXPECT_FALSE(b.empty());
            const bool onOff = row.buttons == std::vector<std::string>{"ON", "OFF"};
            const std::string negative = "なし";
            const bool negativeName = row.name.size() >= negative.size() &&
                                      row.name.compare(row.name.size() - negative.size(), negative.size(), negative) == 0;
            EXPECT_FALSE(onOff && negativeName) << "a negative name with an ON button";
        }
    }
}

// The rows whose ON does less than a plain "on" would say: each is found by its option's bits and
// named by what the rules do with them set. A row read by one local yaku alone names it; the
// local-yaku row's OFF leaves no local yaku for any seat; the yakuman rows' ON forbids the
// yakuman; the double-yakuman rows' ON counts it once.
TEST(StandinTreeLabels, SystemMenuRowsNameWhatTheirBitsDoInTheRules) {
    const struct {
        OptionId option;
        const char* name;
        std::vector<std::string> buttons;
    } kRows[] = {
        {kOptionNoTsumoPinfu, "平和はロンのみ", {"ON", "OFF"}},
        {kOptionEveryDoraIndicator, "銅鑼和はドラ表示全て", {"ON", "OFF"}},
        {kOptionLocalYakuGate, "ローカル役", {"ON", "OFF"}},
        {kOptionRenhouYakumanOff, "人和の役満を禁止", {"ON", "OFF"}},
        {kOptionShiisanpuutaaOff, "十三不搭を禁止", {"ON", "OFF"}},
        {kOptionDaisharinOff, "大車輪を禁止", {"ON", "OFF"}},
        {kOptionShousharinOff, "小車輪を禁止", {"ON", "OFF"}},
        {kOptionSuurenkouOff, "四連刻を禁止", {"ON", "OFF"}},
        {kOptionFourIdenticalSequencesOff, "四連大宝を禁止", {"ON", "OFF"}},
        {kOptionKagaHyakumangokuOff, "加賀百万石を禁止", {"ON", "OFF"}},
        {kOptionPureNineGatesNoDouble, "純正九連宝燈", {"シングル", "ダブル"}},
        {kOptionThirteenWaitNoDouble, "国士無双十三面", {"シングル", "ダブル"}},
        {kOptionSuuankouTankiNoDouble, "四暗刻単騎", {"シングル", "ダブル"}},
        {kOptionFourTripletRunNoDouble, "四連刻と雀頭", {"シングル", "ダブル"}},
        {kOptionDaisuushiiSingle, "大四喜", {"シングル", "ダブル"}},
        {kOptionTenhouSingle, "天和", {"シングル", "ダブル"}},
    };
    for (const auto& want : kRows) {
        const int word = want.option >> 28 == 0x4 ? 3 : want.option >> 28 == 0x8 ? 4 : static_cast<int>(want.option >> 28);
        const SystemMenuPage& table = SystemMenuPageTable(word + 1);
        const std::vector<SystemMenuRowText> rows = SystemMenuRowTexts(word + 1);
        int found = -1;
        for (int r = 0; r < table.rowCount; ++r)
            if (table.rows[r].field == (want.option & 0x0FFFFFFFu)) found = r;
        SCOPED_TRACE(want.name);
        ASSERT_GE(found, 0);
        ASSERT_LT(found, static_cast<int>(rows.size()));
        EXPECT_EQ(rows[found].name, want.name);
        EXPECT_EQ(rows[found].buttons, want.buttons);
    }
}

}  // namespace
