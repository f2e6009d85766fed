// The stand-in tree holds every picture the title menu, the login screen and the records screen
// draw, under the names those screens ask for.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "characters/character_registry.h"
#include "graphics/pg8_cache.h"
#include "graphics/renderer.h"
#include "graphics/text_surface.h"
#include "graphics/texture_manager.h"
#include "options/config.h"
#include "platform/files.h"
#include "platform/gpu.h"
#include "platform/text_encoding.h"
#include "resources/resource_archive.h"
#include "platform/image.h"
#include "characters/user_manager.h"
#include "screens/records_screen.h"
#include "screens/speech_bubble_queue.h"
#include "screens/system_menu.h"
#include "screens/title_menu.h"
#include "screen_assets.h"
#include "screen_overlaps.h"
#include "standin_tool.h"


namespace {

class StandinScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/zorv_standin_screens_XXXXXX";
        dir_ = mkdtemp(tmpl);
        ASSERT_TRUE(standin_test::WriteStandinTree(dir_));
        platform::SetExecutableDir(dir_);
        FontCache::SetFactory([](int h) { return platform::Font::CreateFixedMetric(h, h * 3 / 4, h, h / 2); });
        platform::SetDefaultGpuBackend(platform::GpuBackend::Null);
        Config::GetInstance()->LoadSystemOptions(nullptr);
        ASSERT_EQ(Renderer::GetInstance()->Create(nullptr, 1), 0);
    }
    void TearDown() override {
        Pg8Cache::DestroyInstance();
        Renderer::GetInstance()->Shutdown();
        FontCache::SetFactory(nullptr);
        Config::DestroyInstance();
        ResourceArchive::DestroyInstance();
        platform::SetExecutableDir("");
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(StandinScreensTest, EveryTitleAndLoginPictureLoadsUnderItsName) {
    std::vector<std::string> names = {TitleMenu::IntroAnimation(), TitleMenu::LoopAnimation()};
    for (int i = 0; i < TitleMenu::kItems; ++i) {
        const TitleMenu::ItemImages& item = TitleMenu::Item(i);
        names.push_back(item.normal);
        names.push_back(item.hover);
        // An item may have no off picture; its empty name must not be looked up as a file.
        if (!item.off.empty()) names.push_back(item.off);
    }
    // The source text is UTF-8 while the lookups take CP932 names, so these are converted first;
    // the trace below converts back to stay readable.
    for (const char* utf8 : {"ZORVログイン画面バック.pg8", "ZORVログイン画面セレクト通常.pg8", "ZORVログイン画面クリエイトOFF.pg8",
                             "ZORVログイン画面デリートポイント.pg8", "ZORVログイン画面キャンセル通常.pg8"})
        names.push_back(platform::Utf8ToCp932(utf8));
    Pg8Cache* cache = Pg8Cache::GetInstance();
    for (const std::string& name : names) {
        SCOPED_TRACE(platform::Cp932ToUtf8(name));
        cache->Play(name.c_str());
        Pg8Animation* a = cache->Find(name.c_str());
        ASSERT_NE(a, nullptr);
        EXPECT_GT(a->frameCount, 0);
    }
    for (const char* page : {"zorvr0302.png", "zorvr0303.png"}) {
        TextureEntry* e = TextureManager::GetInstance()->Get(page);
        ASSERT_NE(e, nullptr) << page;
        EXPECT_EQ(e->imageWidth, 800);
    }
}

// The login panel is drawn over the title: opaque, so that the title's logo and items do not show
// through it, and over every item of the title's menu.
TEST_F(StandinScreensTest, LoginPanelHidesTheTitleBehindIt) {
    Pg8Cache* cache = Pg8Cache::GetInstance();
    const std::string panel = platform::Utf8ToCp932("ZORVログイン画面バック.pg8");
    std::vector<std::string> pictures;
    for (int i = 0; i < TitleMenu::kItems; ++i) pictures.push_back(TitleMenu::Item(i).normal);
    // The panel goes last so that it is drawn over the items and ends up as drawn.back().
    pictures.push_back(panel);
    platform::Device* device = GetDevice();
    device->ClearCalls();
    for (const std::string& name : pictures) {
        cache->Play(name.c_str());
        cache->Draw(name.c_str(), 1.0f);
    }
    const std::vector<screen_overlaps::Element> drawn = screen_overlaps::Elements(device->Calls());
    // Elements drops sprites that are nearly invisible or have no ink, and a picture could draw
    // several sprites. Equal counts are what allow drawn.back() to be taken for the panel and the
    // entries before it for the menu items.
    ASSERT_EQ(drawn.size(), pictures.size());
    const screen_overlaps::Element& top = drawn.back();
    int clear = 0;
    screen_overlaps::ForEachPoint(top.screen, [&](float x, float y) {
        // AlphaAt multiplies the texel's alpha by the vertex alpha, so a solid texel drawn at
        // vertex alpha 128 gives 128 and counts as clear. Returning true keeps the scan going;
        // false would end it at the first point.
        clear += top.AlphaAt(x, y) < 0xFF;
        return true;
    });
    EXPECT_EQ(clear, 0) << "texels of the login panel that let the title through";
    for (size_t i = 0; i + 1 < drawn.size(); ++i) {
        const screen_overlaps::Rect& r = drawn[i].screen;
        EXPECT_TRUE(r.left >= top.screen.left && r.top >= top.screen.top && r.right <= top.screen.right &&
                    r.bottom <= top.screen.bottom)
            << drawn[i].texture << " at " << screen_overlaps::Describe(r) << " beside the panel at "
            << screen_overlaps::Describe(top.screen);
    }
}

// The records pages are drawn over the title, which the screen dims to half: their plain ground
// is a veil of one colour that lets the dimmed title through, and everything written on them is
// on opaque ground: the tabs, the close button, every row's name and every number the screen
// places, however wide.
TEST_F(StandinScreensTest, RecordsPagesLetTheDimmedTitleThroughRoundTheirOpaqueText) {
    UserRecord record;
    // Twelve full-width characters, 24 bytes in CP932, to make the name a wide one.
    record.SetName(platform::Utf8ToCp932("ユーザー名十二文字ですよ"));
    record.finishedMatch = 1;
    // Large values make the number pieces wide, so that the ground is tested under seven digits
    // and not under a single zero.
    for (int64_t* counter :
         {&record.matchesFinished, &record.handsPlayed, &record.tsumoWins, &record.ronWins, &record.otherWins,
          &record.dealtIn, &record.exhaustiveDraws, &record.drawsTenpai, &record.drawsNoten, &record.negativeWins,
          &record.riichiCount, &record.ponCount, &record.chiCount, &record.kanCount, &record.doubleRiichiWins})
        *counter = 1000000;
    for (int64_t& c : record.matchesByLength) c = 1000000;
    for (int64_t& c : record.placings) c = 1000000;
    for (int64_t& c : record.evaluationCounters) c = 1000000;
    for (int64_t& c : record.yakumanCounters) c = 1000000;
    // Negative, so that the sign takes up width as well: ten characters in all.
    record.totalFinalPoints = record.bestFinalPoints = record.worstFinalPoints = -123456789;
    record.winPointsSum = record.bestWinPoints = 123456789;
    RecordsScreen screen;
    screen.Enter(&record);
    // The pieces of both pages lie in one list, the first page's before the second's. This count
    // is where the second page begins, and the check below makes sure that each piece has a place.
    const size_t onFirst = screen.places[0].size();
    ASSERT_EQ(screen.pieces.size(), onFirst + screen.places[1].size());

    std::vector<platform::Image> pages;
    for (const char* page : {"zorvr0302.png", "zorvr0303.png"}) {
        const std::optional<std::vector<uint8_t>> bytes = ResourceArchive::GetInstance()->LoadFile(page);
        ASSERT_TRUE(bytes) << page;
        const std::optional<platform::Image> image = platform::DecodePng(bytes->data(), bytes->size());
        ASSERT_TRUE(image) << page;
        ASSERT_EQ(image->width, 800);
        ASSERT_EQ(image->height, 600);
        pages.push_back(*image);
    }
    // Counts the pixels in the area that are not fully opaque. Right and bottom are exclusive, and
    // the area is cut to the 800x600 page first, so that a rectangle reaching past an edge never
    // indexes outside the pixels.
    const auto see_through = [&](int page, int left, int top, int right, int bottom) {
        int clear = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, 600); ++y)
            for (int x = std::max(left, 0); x < std::min(right, 800); ++x)
                clear += pages[page].pixels[static_cast<size_t>(y) * 800 + x] >> 24 != 0xFF;
        return clear;
    };
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const platform::Image& image = pages[page];
        // The veil: a fair share of the page, one colour, dim but not a hole.
        std::vector<uint32_t> veil;
        // Every pixel short of full alpha counts as veil, so a soft letter edge blended into the
        // see-through ground would show up as a second colour.
        std::copy_if(image.pixels.begin(), image.pixels.end(), std::back_inserter(veil), [](uint32_t p) { return p >> 24 != 0xFF; });
        // A tenth of the page is 48000 of its 480000 pixels.
        EXPECT_GE(veil.size(), image.pixels.size() / 10) << "the page hides the dimmed title";
        // With an empty veil all_of is true without calling the lambda, so front() is not reached
        // here; the alpha check below needs its own guard.
        EXPECT_TRUE(std::all_of(veil.begin(), veil.end(), [&](uint32_t p) { return p == veil.front(); }))
            << "something is written on the see-through ground";
        if (!veil.empty()) {
            EXPECT_GE(veil.front() >> 24, 0x80u) << "the ground lets the title through undimmed";
        }
        // Each tab is 128 wide and 24 high: x 160 to 288 and x 304 to 432.
        for (const int left : {160, 304}) EXPECT_EQ(see_through(page, left, 24, left + 128, 48), 0) << "tab at x " << left;
        EXPECT_EQ(see_through(page, 648, 552, 776, 576), 0) << "the close button";
        for (const RecordsRowText& row : RecordsRowTexts(page))
            EXPECT_EQ(see_through(page, row.left, row.top, row.right, row.top + 16), 0) << row.name;
    }
    for (size_t i = 0; i < screen.pieces.size(); ++i) {
        const int page = i < onFirst ? 0 : 1;
        // Turns the index in the common list into one within the page: if the first page had 30
        // pieces, piece 31 would be places[1][1].
        const RecordsScreen::Place& at = screen.places[page][page == 0 ? i : i - onFirst];
        const RecordsScreen::PieceRect& r = screen.pieces[i];
        // A place gives the right edge of its number, so the area runs leftwards from it: a piece
        // 80 wide placed at x 400 covers 320 to 400. Wider numbers therefore reach further towards
        // the row's name.
        EXPECT_EQ(see_through(page, at.x - (r.right - r.left), at.y, at.x, at.y + (r.bottom - r.top)), 0)
            << screen.PieceTexts()[i] << " placed at (" << at.x << "," << at.y << ") on page " << page;
    }
}

// The operation guidance is drawn over the table: its box, (60,40)-(740,560), is opaque, so that
// the round panel and the tiles do not show between the letters of its lines.
TEST_F(StandinScreensTest, GuidanceBoxHidesTheTableUnderItsLines) {
    Pg8Cache* cache = Pg8Cache::GetInstance();
    const std::string guidance = platform::Utf8ToCp932("ZORV操作ガイダンス.pg8");
    cache->Play(guidance.c_str());
    platform::Device* device = GetDevice();
    device->ClearCalls();
    cache->Draw(guidance.c_str(), 1.0f);
    const std::vector<screen_overlaps::Element> drawn = screen_overlaps::Elements(device->Calls());
    // The guidance has to be a single sprite, since the scan below reads only drawn[0].
    ASSERT_EQ(drawn.size(), 1u);
    int clear = 0;
    // Samples one point per unit at the centres, from (60.5,40.5) to (739.5,559.5).
    screen_overlaps::ForEachPoint({60, 40, 740, 560}, [&](float x, float y) {
        clear += drawn[0].AlphaAt(x, y) < 0xFF;
        return true;
    });
    EXPECT_EQ(clear, 0) << "texels of the guidance's box that let the table through";
}

// A greeting in each of the four bubble slots, once it has slid in: its window, the speaker's face
// and its name stay on the screen, the lowest slot's down to the bottom edge.
TEST_F(StandinScreensTest, GreetingBubblesInEverySlotStayOnTheScreen) {
    CharacterRegistry* registry = CharacterRegistry::GetInstance();
    // Each slot greets with a different character index, 0 to 3, so at least four characters are
    // needed.
    ASSERT_GE(registry->ScanFolders(), 4);
    SpeechBubbleQueue queue;
    for (int slot = 0; slot < 4; ++slot) queue.AddGreeting(slot, slot);
    ASSERT_EQ(queue.Size(), 4u);
    // Lets the bubbles finish sliding in; the state check that follows stops the test if twelve
    // updates are not enough, as a bubble still moving could lie off the screen.
    for (int i = 0; i < 12; ++i) queue.Update();
    for (const SpeechBubble& b : queue.bubbles) ASSERT_EQ(b.state, 1);
    platform::Device* device = GetDevice();
    device->ClearCalls();
    queue.Draw(1.0f);
    const std::vector<screen_overlaps::Element> drawn = screen_overlaps::Elements(device->Calls());
    // Window, face and name for each of four bubbles make twelve.
    EXPECT_GE(drawn.size(), 12u);
    for (const screen_overlaps::Element& e : drawn) {
        // Starts inside out, with right less than left, which stands for no point found. A single
        // point at (-0.5, 10.5) makes left and right equal, and the check below fails.
        screen_overlaps::Rect off{1e9f, 1e9f, -1e9f, -1e9f};
        // Scans the whole sprite and not its ink rectangle, because Elements has already cut the
        // ink to the screen and nothing outside would be left to find.
        screen_overlaps::ForEachPoint(e.screen, [&](float x, float y) {
            // Points fainter than 0x20 are let pass, the same limit below which Elements ignores a
            // sprite.
            if ((x < 0 || y < 0 || x > 800 || y > 600) && e.AlphaAt(x, y) >= 0x20)
                off = {std::min(off.left, x), std::min(off.top, y), std::max(off.right, x), std::max(off.bottom, y)};
            return true;
        });
        EXPECT_TRUE(off.right < off.left) << e.texture << " at " << screen_overlaps::Describe(e.screen)
                                          << " draws off the screen in " << screen_overlaps::Describe(off);
    }
    // TearDown does not destroy the registry, so it is done here; otherwise the characters scanned
    // from this tree would outlast it.
    CharacterRegistry::DestroyInstance();
}

// The system menu draws its tab strip and bottom buttons before the full-screen page
// backgrounds, so a background must be clear over them or they cannot be seen; each page's mark
// picture holds every row's cells.
TEST_F(StandinScreensTest, SystemMenuPagesLeaveTheTabsAndButtonsToBeSeen) {
    const ResourceArchive* archive = ResourceArchive::GetInstance();
    // Gives an empty optional both when the file is not in the archive and when it does not
    // decode, so callers need a single check.
    auto picture = [&](const char* name) {
        const std::optional<std::vector<uint8_t>> bytes = archive->LoadFile(name);
        std::optional<platform::Image> img;
        if (bytes) img = platform::DecodePng(bytes->data(), bytes->size());
        return img;
    };
    for (int page = 0; page <= 5; ++page) {
        const SystemMenuPage& table = SystemMenuPageTable(page);
        const std::optional<platform::Image> background = picture(table.background);
        ASSERT_TRUE(background) << table.background;
        ASSERT_EQ(background->width, 800);
        ASSERT_EQ(background->height, 600);
        // Only the pixel at each button's centre is sampled, and it must be fully transparent, not
        // merely faint.
        for (const Rect& r : SystemMenu::kButtonRects)
            EXPECT_EQ(background->At((r.left + r.right) / 2, (r.top + r.bottom) / 2) >> 24, 0u) << table.background;
        if (page != 0) {
            // Samples one point in each tab, at x 88, 232, 376, 520 and 664; page 0 is exempt.
            for (int tab = 0; tab < 5; ++tab) EXPECT_EQ(background->At(88 + 144 * tab, 36) >> 24, 0u) << table.background;
        }
        const std::optional<platform::Image> marks = picture(table.marks);
        ASSERT_TRUE(marks) << table.marks;
        for (int r = 0; r < table.rowCount; ++r) {
            const SystemMenuRow& row = table.rows[r];
            EXPECT_GE(marks->width, row.markSourceRight) << table.marks;
            // A row's cells are stacked downwards, 24 high each: a row starting at 48 with 3
            // values needs a picture at least 120 high.
            EXPECT_GE(marks->height, row.firstCell + 24 * row.markValueCount) << table.marks << " row " << row.y;
        }
    }
    for (const char* name : {SystemMenu::kTabStrip, SystemMenu::kButtons}) EXPECT_TRUE(picture(name)) << name;
}

}  // namespace
