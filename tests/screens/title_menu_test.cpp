#include "screens/title_menu.h"

#include "screens/screen_fixture.h"

#include <unistd.h>

#include "graphics/pg8_writer.h"
#include "platform/image.h"
#include "platform/text_encoding.h"

namespace {

class TitleMenuTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        TitleMenu::DestroyInstance();
        title = TitleMenu::GetInstance();
    }
    void TearDown() override {
        TitleMenu::DestroyInstance();
        ScreenTest::TearDown();
    }
    // One step with the mouse at (x, y).
    int Step(int x, int y, bool click = false) {
        MouseAt(x, y, click);
        const int r = title->Update();
        EndStep();
        return r;
    }
    // Reset, then step into the menu.
    void ToMenu() {
        title->Reset();
        Step(0, 0);
        ASSERT_EQ(title->state, 2);
    }
    TitleMenu* title = nullptr;
};

TEST_F(TitleMenuTest, ItemsAtTheirRectanglesAndEdges) {
    AddUsers(1, true);
    struct Case {
        int x, y, result;
    };
    const Case cases[] = {
        {400, 336, kTitleLogin},   {400, 320, 0}, {400, 352, 0}, {288, 336, 0}, {511, 336, kTitleLogin},
        {400, 368, 0},             {400, 400, kTitlePlay},       {400, 417, kTitleCollection},
        {400, 464, kTitleRecords}, {400, 496, kTitleSystemMenu}, {400, 543, kTitleQuit},
        {400, 544, 0},             {400, 416, 0},  // the shared edge of two items belongs to neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        ToMenu();
        EXPECT_EQ(Step(c.x, c.y, true), c.result);
        EXPECT_EQ(title->state, c.result ? 3 : 2);
    }
}

TEST_F(TitleMenuTest, WithoutAUserOnlyLoginAndQuitReactAndTheOthersShowOff) {
    AddUsers(1, false);
    ToMenu();
    for (int y : {400, 432, 464, 496}) EXPECT_EQ(Step(400, y, true), 0);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(title->images[i], TitleMenu::Item(i).off);
    EXPECT_TRUE(PlayedSounds().empty());
    EXPECT_EQ(Step(400, 530, true), kTitleQuit);
    ToMenu();
    EXPECT_EQ(Step(400, 336, true), kTitleLogin);
}

TEST_F(TitleMenuTest, HoverSoundOncePerChangeAndTheHoverImageFollowsAStepLater) {
    AddUsers(1, true);
    ToMenu();
    Step(400, 400);
    Step(400, 400);
    Step(400, 432);
    Step(400, 432);
    Step(100, 100);
    Step(400, 432);
    EXPECT_EQ(PlayedSounds(), (std::vector<std::string>{"zrv_wav21.wav", "zrv_wav21.wav", "zrv_wav21.wav"}));
    EXPECT_EQ(title->images[2], TitleMenu::Item(2).normal);  // hovered this step: not yet
    Step(400, 432);
    EXPECT_EQ(title->images[2], TitleMenu::Item(2).hover);
    PlayedSounds().clear();
    EXPECT_EQ(Step(400, 432, true), kTitleCollection);
    EXPECT_EQ(PlayedSounds(), (std::vector<std::string>{"ZRQ_SE_SELECT.WAV"}));
    // Chosen: drawn but not reacting, the clicked item keeps its hover image.
    EXPECT_EQ(Step(400, 336, true), 0);
    EXPECT_EQ(title->images[2], TitleMenu::Item(2).hover);
    title->ReturnToMenu();
    EXPECT_EQ(title->state, 2);
}

TEST_F(TitleMenuTest, AClickDuringTheIntroEndsItWithoutChoosing) {
    // An intro of four pictures as a loose file in the working folder, so that it plays on until
    // its last picture unless a click ends it.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    Pg8Writer w;
    platform::Image image;
    image.width = image.height = 4;
    image.pixels.assign(16, 0xFF203040);
    w.resources.AddImage("intro_test.png", platform::EncodePng(image));
    for (int i = 0; i < 4; ++i) w.frames.push_back(MakePictureFrame({MakeLayer(0)}));
    const std::vector<uint8_t> intro = w.Build();
    ASSERT_TRUE(platform::WriteFileAtomic(platform::NativePathFromCp932(TitleMenu::IntroAnimation()), intro));
    AddUsers(1, true);
    for (bool click : {false, true}) {
        SCOPED_TRACE(click ? "click" : "no click");
        Pg8Cache::DestroyInstance();
        title->Reset();
        EXPECT_EQ(Step(0, 0), 0);
        EXPECT_EQ(title->state, 1);  // still in the intro
        // On the login item: a click ends the intro and is no choice; without one the intro goes
        // on until its last picture.
        EXPECT_EQ(Step(400, 336, click), 0);
        EXPECT_EQ(title->state, click ? 2 : 1);
        EXPECT_EQ(Mouse::GetInstance()->cursorKind, kCursorNormal);
        if (!click) {
            EXPECT_EQ(Step(400, 336), 0);
            EXPECT_EQ(title->state, 2);
        }
    }
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(TitleMenuTest, TheUserNameHasATextureOfItsOwnRebuiltWhenTheNameChangesOrAfterAReset) {
    AddUsers(2, true);
    ToMenu();
    // Another screen's text in the shared caption texture survives the title's drawing.
    renderer_->BuildCaptionTexture("ANOTHER SCREEN'S TEXT");
    const uint64_t shared = TextureHash(Renderer::kCaptionTexture);
    title->Draw(1.0f);
    EXPECT_EQ(TextureHash(Renderer::kCaptionTexture), shared);
    const uint64_t first = TextureHash(Renderer::kTitleNameTexture);
    UserManager::GetInstance()->SelectAt(1);
    title->Draw(1.0f);
    const uint64_t second = TextureHash(Renderer::kTitleNameTexture);
    EXPECT_NE(second, first);
    // A reset blanks the fixed-name textures; the next draw writes the name again.
    renderer_->ResetDevice();
    EXPECT_NE(TextureHash(Renderer::kTitleNameTexture), second);
    title->Draw(1.0f);
    EXPECT_EQ(TextureHash(Renderer::kTitleNameTexture), second);
}

}  // namespace
