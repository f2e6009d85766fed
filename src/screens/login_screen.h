#pragma once
// The login screen: a panel over the title picture with the user list, the current user's name
// and four buttons (select, create, delete, cancel). Create asks for a name typed on the keyboard
// in Shift-JIS. All profile work is the user manager's; this screen chooses what to call.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class LoginScreen {
public:
    enum Button : int { kNone = 0, kSelect = 1, kCreate = 2, kDelete = 3, kCancel = 4 };
    static constexpr int kListedUsers = 10;
    static constexpr int kCreateLimit = 9;      // create is offered while fewer users exist
    static constexpr size_t kNameBytes = 22;    // a name longer than this takes no new character

    static LoginScreen* GetInstance();
    static void DestroyInstance();

    void Enter();
    void RefreshNames();
    // 1 in the step in which the screen has faded out.
    int Update();
    // A character code of a keyboard message (auto-repeats are not passed).
    void OnChar(unsigned code);
    void Draw();
    // -1 to close, 1 to start name entry, 0 otherwise.
    int HandleMouse();
    void UpdateButtonImages();

    // The typed name as bytes.
    std::string TypedName() const { return std::string(typedName.begin(), typedName.end()); }

    int state = 1;  // 1 fade in, 2 buttons, 3 name entry, 4 fade out
    int chosenUser = -1;
    int hoveredButton = kNone;
    float alpha = 0.0f;
    int atCharBoundary = 1;
    std::deque<uint8_t> typedName;
    std::string buttonImages[4];

private:
    LoginScreen();
    int UserCount() const;
    bool TryCreateTypedUser();
    void RedrawCaption();
    void EnsureTexts();
    const char* ButtonImage(int button, bool off) const;

    uint32_t builtAtReset_ = 0;

    static std::unique_ptr<LoginScreen> instance_;
};
