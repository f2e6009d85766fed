/*
 * Drives the login screen with simulated mouse steps and typed bytes, then checks its state
 * number, button images, user list and shared textures. A pass through the screen starts with
 * Enter in state 1 (fading in), goes on to state 2 (buttons react) and from there to state 3 (name
 * entry) or state 4 (fading out). The screen and the user manager are both singletons, so what one
 * test or loop pass leaves in them reaches the next unless it is destroyed, logged out or reset
 * first. Most tests call AddUsers before Open, since a screen shows the users that exist when it
 * is entered.
 */
#include "screens/login_screen.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "screens/screen_fixture.h"
#include "characters/file_box_texts.h"
#include "message_box_recorder.h"
#include "platform/text_encoding.h"
#include "platform/window.h"

namespace {

// Wraps the shared screen fixture so that no test inherits a LoginScreen from another: the
// instance is destroyed after the base set-up and again before the base tear-down.
class LoginScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        LoginScreen::DestroyInstance();
    }
    void TearDown() override {
        // The screen goes first, while what the base fixture set up still exists.
        LoginScreen::DestroyInstance();
        ScreenTest::TearDown();
    }
    // Enters the screen and steps with the cursor in the corner until the fade-in ends. The limit
    // of 11 steps keeps a stuck fade from hanging the test; the state check then reports it.
    LoginScreen* Open() {
        LoginScreen* s = LoginScreen::GetInstance();
        s->Enter();
        for (int i = 0; i < 11 && s->state == 1; ++i) Step(s, 0, 0);
        EXPECT_EQ(s->state, 2);
        return s;
    }
    // Plays one frame: the mouse state has to be set before Update reads it, and EndStep closes
    // the frame. The return value is Update's own, 0 while the screen runs and 1 once it has faded
    // out.
    int Step(LoginScreen* s, int x, int y, bool click = false, bool right = false, bool dbl = false) {
        MouseAt(x, y, click, right, dbl);
        const int r = s->Update();
        EndStep();
        return r;
    }
    // Feeds one byte per call, so a double-byte character arrives as two OnChar calls. The loop
    // variable is unsigned so that a byte such as 0x88 is 136 and not a negative number.
    void Type(LoginScreen* s, const std::string& bytes) {
        for (unsigned char b : bytes) s->OnChar(b);
    }
    UserManager* Users() { return UserManager::GetInstance(); }
    static std::string Repeat(const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    }
};

TEST_F(LoginScreenTest, FadesInInTenStepsAndOutWithResultOne) {
    LoginScreen* s = LoginScreen::GetInstance();
    s->Enter();
    int steps = 0;
    // The loop may run to 20 steps, past the 11 allowed below, so a fade that is too slow fails
    // the check instead of looping on.
    while (s->state == 1 && steps < 20) {
        Step(s, 0, 0);
        ++steps;
    }
    EXPECT_LE(steps, 11);
    EXPECT_EQ(s->alpha, 1.0f);
    EXPECT_EQ(Step(s, 466, 464, true), 0);  // cancel
    EXPECT_EQ(s->state, 4);
    int result = 0;
    // The cancel click merely starts the fade, which is why that step returned 0. A later Update
    // returns 1 and puts the state back to 1.
    for (int i = 0; i < 12 && !result; ++i) result = Step(s, 0, 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(s->state, 1);
}

TEST_F(LoginScreenTest, WithNoUsersOnlyCreateAndCancelReact) {
    LoginScreen* s = Open();
    Step(s, 334, 416, true);  // select
    Step(s, 334, 464, true);  // delete
    EXPECT_EQ(s->state, 2);
    // Index 0 is the select button, 1 create and 2 delete. The image names are held in code page
    // 932, so the UTF-8 literals are converted before they are compared.
    EXPECT_EQ(s->buttonImages[0], platform::Utf8ToCp932("ZORVログイン画面セレクトOFF.pg8"));
    EXPECT_EQ(s->buttonImages[2], platform::Utf8ToCp932("ZORVログイン画面デリートOFF.pg8"));
    Step(s, 466, 416, true);  // create
    EXPECT_EQ(s->state, 3);
}

TEST_F(LoginScreenTest, NineUsersOrMoreTurnCreateOff) {
    // Nine is the most create makes; a user file may hold ten.
    for (int users : {9, 10}) {
        SCOPED_TRACE(users);
        // Both singletons are dropped so that the pass with ten users does not build on the nine
        // of the pass before.
        UserManager::DiscardInstance();
        LoginScreen::DestroyInstance();
        AddUsers(users, false);
        LoginScreen* s = Open();
        Step(s, 466, 416, true);
        EXPECT_EQ(s->state, 2);
        EXPECT_EQ(s->buttonImages[1], platform::Utf8ToCp932("ZORVログイン画面クリエイトOFF.pg8"));
    }
}

// A double click on a row chooses the user and closes the screen, while a single click just
// chooses. At y 82 the two differ: the double click hits row 0, but the single click is still
// above its top edge at 84.
TEST_F(LoginScreenTest, RowsForSingleAndDoubleClicksAndTheirEdges) {
    AddUsers(3, false);
    struct Case {
        int y;
        bool dbl;
        int chosen;
        bool closes;
    };
    const Case cases[] = {
        {82, true, 0, true},    // double-click rows lie 4 units higher
        {82, false, -1, false}, // a single click there selects nothing
        {98, false, 0, false},
        {84, false, -1, false},  // the top edge itself is outside
        {99, false, 0, false},  {101, false, 1, false}, {120, false, 2, false}, {140, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        // The cases share one screen and one user manager, so the login and the choice of the
        // previous case are cleared. Otherwise a click that did nothing could pass on old values.
        Users()->Logout();
        LoginScreen* s = Open();
        s->chosenUser = -1;
        // Exactly one of the two flags is set, so a double-click case does not also send a single
        // click.
        Step(s, 400, c.y, !c.dbl, false, c.dbl);
        EXPECT_EQ(s->chosenUser, c.chosen);
        EXPECT_EQ(s->state, c.closes ? 4 : 2);
        if (c.chosen >= 0) { EXPECT_EQ(Users()->CurrentUser(), Users()->UserAt(c.chosen)); }
    }
}

// The login happens as soon as the row is clicked, so cancel has to undo it and not just leave the
// screen.
TEST_F(LoginScreenTest, ClickingARowLogsInAndCancelLogsOutAgain) {
    AddUsers(2, false);
    LoginScreen* s = Open();
    Step(s, 400, 110, true);
    EXPECT_EQ(Users()->CurrentUser(), Users()->UserAt(1));
    Step(s, 466, 464, true);
    EXPECT_EQ(Users()->CurrentUser(), nullptr);
    EXPECT_EQ(s->state, 4);
}

// Deleting closes neither the screen nor the list: the count falls from 3 to 2, the choice returns
// to -1 for no row, and the buttons stay live in state 2.
TEST_F(LoginScreenTest, DeletingTheChosenUserLogsOut) {
    AddUsers(3, true);
    LoginScreen* s = Open();
    Step(s, 400, 110, true);  // choose row 1
    Step(s, 334, 464, true);  // delete
    EXPECT_EQ(Users()->UserCount(), 2);
    EXPECT_EQ(Users()->CurrentUser(), nullptr);
    EXPECT_EQ(s->chosenUser, -1);
    EXPECT_EQ(s->state, 2);
}

// One action on the screen is one save point: creating a user with Return (which creates and
// logs in) or deleting one (which deletes and logs out) tells each file that cannot be written
// once, and what it did is saved once the file can be written again.
std::string g_otherFile;  // a second file saved after the user file, which cannot be written
// Counts the runs of the after-save hook. It is global, like the path above, because the hook
// lambdas capture nothing.
int g_afterSaves = 0;
TEST_F(LoginScreenTest, OneActionTellsEachFileThatCannotBeWrittenOnce) {
    struct Case {
        const char* what;
        bool create;  // else delete
        bool otherFails;
        int usersAfter;
    } cases[] = {
        {"create, the user file fails", true, false, 4},
        {"create, both files fail", true, true, 4},
        {"delete, the user file fails", false, false, 2},
        {"delete, both files fail", false, true, 2},
    };
    const std::string userFile = dir_ + "/UserData/zorv.usr";
    g_otherFile = dir_ + "/zorv000.dat";
    // Removes both hooks in its destructor, so they also go when an ASSERT leaves the test early
    // and cannot fire in later tests.
    struct Hooks {
        Hooks() { platform::SetMessageBoxHook(RecordBox); }
        ~Hooks() {
            UserManager::SetAfterSaveHook(nullptr);
            platform::SetMessageBoxHook(nullptr);
        }
    } hooks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserManager::DiscardInstance();
        // Each case ends by saving the user file, so the old one is deleted before three users are
        // added again.
        std::system(("rm -rf '" + dir_ + "/UserData'").c_str());
        // The previous case's hook is taken off while AddUsers runs, so that preparing the users
        // cannot report a failure for the other file.
        UserManager::SetAfterSaveHook(nullptr);
        AddUsers(3, true);
        if (c.otherFails) {
            UserManager::SetAfterSaveHook([] {
                ++g_afterSaves;
                ReportSaveFailure(g_otherFile, EACCES);
            });
        } else {
            UserManager::SetAfterSaveHook([] { ++g_afterSaves; });
        }
        // The file is made read-only after AddUsers has written it, so saves from here on fail
        // with EACCES.
        ASSERT_EQ(::chmod(userFile.c_str(), 0444), 0);
        LoginScreen* s = Open();
        if (!c.create) Step(s, 400, 110, true);  // choose row 1 (a save point of its own)
        // Opening the screen and choosing a row may already have reported failures. Clearing the
        // boxes and the counter here leaves just those of the action under test.
        g_boxes.clear();
        g_afterSaves = 0;
        if (c.create) {
            Step(s, 466, 416, true);
            ASSERT_EQ(s->state, 3);
            // The carriage return ends the entry. With three users present the new one gets index
            // 3 and is logged in at once.
            Type(s, "newbie\r");
            ASSERT_EQ(s->state, 2);
            EXPECT_EQ(Users()->CurrentUser(), Users()->UserAt(3));
        } else {
            Step(s, 334, 464, true);
            EXPECT_EQ(Users()->CurrentUser(), nullptr);
        }
        EXPECT_EQ(Users()->UserCount(), c.usersAfter);
        EXPECT_EQ(g_afterSaves, 1);
        // The user file is reported first and the other file second, with one box each, although
        // creating and deleting also change the login.
        ASSERT_EQ(g_boxes.size(), c.otherFails ? 2u : 1u);
        EXPECT_EQ(g_boxes[0], file_boxes::SaveFailed(userFile, EACCES));
        if (c.otherFails) {
            EXPECT_EQ(g_boxes[1], file_boxes::SaveFailed(g_otherFile, EACCES));
        }
        ASSERT_EQ(::chmod(userFile.c_str(), 0644), 0);
        Users()->SaveFile();
        // The failed save must not have lost the change. A new manager reads the file back and has
        // to find 4 users after create or 2 after delete.
        UserManager::DiscardInstance();
        Users()->LoadFile();
        EXPECT_EQ(Users()->UserCount(), c.usersAfter);
    }
}

// The length limit depends on the character: single bytes stop at 23, but a double-byte character
// may fill byte 24. So 22 bytes plus one such character make 24, and the "c" after it is refused.
TEST_F(LoginScreenTest, TypedNames) {
    const std::string kanji = "\x88\x9F";      // one double-byte character
    // 0x41 is also the letter A, so a backspace that looked at the last byte alone would leave
    // 0x83 behind.
    const std::string lowTrail = "\x83\x41";   // trail byte below 0x80
    struct Case {
        const char* what;
        std::string typed;
        std::string stored;
    };
    // In the case "ab", 0x88, backspace, the single backspace drops the waiting 0x88 and then the
    // "b", which leaves "a". The literal ending in 0xfd is split before its "b" because "b" is a
    // hex digit and would join the escape.
    const Case cases[] = {
        {"twelve double-byte characters fit, a thirteenth is refused", Repeat(kanji, 13), Repeat(kanji, 12)},
        {"23 single bytes", std::string(30, 'a'), std::string(23, 'a')},
        {"22 bytes and a double-byte character", std::string(22, 'b') + kanji + "c", std::string(22, 'b') + kanji},
        {"backspace removes a double-byte character whole", "ab" + lowTrail + "\x08", "ab"},
        {"backspace over single bytes", "abc\x08\x08", "a"},
        {"control bytes, DEL and unusable bytes are dropped", "a\x01\x1b\x7f\x80\xa0\xfd" "b", "ab"},
        {"a lone backslash is refused, as a trail byte it is kept", "a\\b\x83\x5c", "ab\x83\x5c"},
        {"backspace while a lead byte waits drops it first", "ab\x88\x08", "a"},
        {"half-width katakana", "\xb1\xb2", "\xb1\xb2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoginScreen* s = Open();
        Step(s, 466, 416, true);
        ASSERT_EQ(s->state, 3);
        Type(s, c.typed);
        EXPECT_EQ(s->TypedName(), c.stored);
        Step(s, 466, 464, true);  // cancel the entry
    }
    // Every entry above was cancelled, so none of the typed names became a user.
    EXPECT_EQ(Users()->UserCount(), 0);
}

// During name entry the place of the create button acts as OK, so the second click at the same
// point tries to accept the name.
TEST_F(LoginScreenTest, OkAndEnterCreateValidNamesOnly) {
    AddUsers(1, false);  // "user0"
    LoginScreen* s = Open();
    Step(s, 466, 416, true);
    Step(s, 466, 416, true);  // OK on an empty name
    EXPECT_EQ(s->state, 3);
    Type(s, "user0\r");  // a duplicate
    EXPECT_EQ(s->state, 3);
    EXPECT_EQ(Users()->UserCount(), 1);
    // The refused name is still in the field, so the backspace turns "user0" into "user" and the
    // "x" makes it "userx".
    Type(s, "\x08x\x88");  // "userx" and a waiting lead byte
    Step(s, 466, 416, true);  // OK refuses a name ending on a waiting lead byte
    EXPECT_EQ(Users()->UserCount(), 1);
    s->OnChar('\r');  // Enter drops the lead byte first, then creates "userx"
    EXPECT_EQ(Users()->UserCount(), 2);
    EXPECT_EQ(s->state, 2);
    EXPECT_EQ(Users()->UserAt(1)->Name(), "userx");
    EXPECT_EQ(Users()->CurrentUser(), Users()->UserAt(1));
    EXPECT_EQ(s->chosenUser, 1);
    // Outside name entry typing does nothing.
    s->OnChar('z');
    EXPECT_EQ(s->TypedName(), "userx");
}

TEST_F(LoginScreenTest, ATextureResetRebuildsTheList) {
    AddUsers(2, true);
    LoginScreen* s = Open();
    s->Draw();
    // The hash is taken after a Draw, as is the one compared with it, so the reset between them is
    // the sole difference.
    const uint64_t list = TextureHash("SCORETEXTURE01");
    renderer_->ResetDevice();
    s->Draw();
    EXPECT_EQ(TextureHash("SCORETEXTURE01"), list);
}

// The list's textures are shared with other screens: only entering the screen writes them.
TEST_F(LoginScreenTest, MakingTheScreenWritesNoTextureEnteringItWritesTheList) {
    AddUsers(3, true);
    const char* const kShared[] = {"TEXTURE512_256", "SCORETEXTURE01", "SCORETEXTURE02", "SCORETEXTURE03"};
    const char* const kOtherRows[10] = {"gallery", "title", "", "", "standings"};
    char rows[10][256] = {};
    // Only five of the ten pointers have initialisers. The rest are null, which strcpy must not be
    // given, so they become empty strings.
    for (int i = 0; i < 10; ++i) std::strcpy(rows[i], kOtherRows[i] ? kOtherRows[i] : "");
    renderer_->BuildLoginListTextures(rows, "another screen");
    uint64_t before[4];
    for (int t = 0; t < 4; ++t) before[t] = TextureHash(kShared[t]);

    LoginScreen* s = LoginScreen::GetInstance();
    // Neither making the screen nor a character sent before Enter may touch what the other screen
    // wrote.
    s->OnChar('z');
    for (int t = 0; t < 4; ++t) EXPECT_EQ(TextureHash(kShared[t]), before[t]) << kShared[t];

    s->Enter();
    EXPECT_NE(TextureHash("SCORETEXTURE01"), before[1]);
    EXPECT_NE(TextureHash("TEXTURE512_256"), before[0]);
}

// (mouse, click) in the buttons state with two users, the first chosen and logged in.
TEST_F(LoginScreenTest, ButtonsAtTheirEdges) {
    // The points come in pairs just inside and just outside each edge. Select, for example, reacts
    // from x 273 to 395 and from y 401 to 431, while 272, 396, 400 and 432 miss it. A hovered
    // value of 0 means no button.
    struct Case {
        int x, y;
        int state;      // after the step
        int users;      // after the step
        bool loggedIn;  // after the step
        int hovered;
    };
    const Case cases[] = {
        {273, 401, 4, 2, true, LoginScreen::kSelect},   {395, 431, 4, 2, true, LoginScreen::kSelect},
        {272, 416, 2, 2, true, 0},                      {396, 416, 2, 2, true, 0},
        {334, 400, 2, 2, true, 0},                      {334, 432, 2, 2, true, 0},
        {405, 401, 3, 2, true, LoginScreen::kCreate},   {527, 431, 3, 2, true, LoginScreen::kCreate},
        {404, 416, 2, 2, true, 0},                      {528, 416, 2, 2, true, 0},
        {273, 449, 2, 1, false, LoginScreen::kDelete},  {395, 479, 2, 1, false, LoginScreen::kDelete},
        {334, 448, 2, 2, true, 0},                      {334, 480, 2, 2, true, 0},
        {405, 449, 4, 2, false, LoginScreen::kCancel},  {527, 479, 4, 2, false, LoginScreen::kCancel},
        {466, 448, 2, 2, true, 0},                      {466, 480, 2, 2, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // A delete click removes a user and a cancel click logs out, so each case starts again
        // from two new users.
        UserManager::DiscardInstance();
        LoginScreen::DestroyInstance();
        AddUsers(2, true);
        LoginScreen* s = Open();
        ASSERT_EQ(s->chosenUser, 0);
        Step(s, c.x, c.y, true);
        EXPECT_EQ(s->state, c.state);
        EXPECT_EQ(Users()->UserCount(), c.users);
        EXPECT_EQ(Users()->CurrentUser() != nullptr, c.loggedIn);
        EXPECT_EQ(s->hoveredButton, c.hovered);
    }
}

}  // namespace
