// The stand-in tree holds every picture the title menu, the login screen and the records screen
// draw, under the names those screens ask for.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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
#include "screens/system_menu.h"
#include "screens/title_menu.h"
#include "standin_tool.h"


namespace {

class StandinScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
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
        if (!item.off.empty()) names.push_back(item.off);
    }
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

// The system menu draws its tab strip and bottom buttons before the full-screen page
// backgrounds, so a background must be clear over them or they cannot be seen; each page's mark
// picture holds every row's cells.
TEST_F(StandinScreensTest, SystemMenuPagesLeaveTheTabsAndButtonsToBeSeen) {
    const ResourceArchive* archive = ResourceArchive::GetInstance();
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
        for (const Rect& r : SystemMenu::kButtonRects)
            EXPECT_EQ(background->At((r.left + r.right) / 2, (r.top + r.bottom) / 2) >> 24, 0u) << table.background;
        if (page != 0) {
            for (int tab = 0; tab < 5; ++tab) EXPECT_EQ(background->At(88 + 144 * tab, 36) >> 24, 0u) << table.background;
        }
        const std::optional<platform::Image> marks = picture(table.marks);
        ASSERT_TRUE(marks) << table.marks;
        for (int r = 0; r < table.rowCount; ++r) {
            const SystemMenuRow& row = table.rows[r];
            EXPECT_GE(marks->width, row.markSourceRight) << table.marks;
            EXPECT_GE(marks->height, row.firstCell + 24 * row.markValueCount) << table.marks << " row " << row.y;
        }
    }
    for (const char* name : {SystemMenu::kTabStrip, SystemMenu::kButtons}) EXPECT_TRUE(picture(name)) << name;
}

}  // namespace
