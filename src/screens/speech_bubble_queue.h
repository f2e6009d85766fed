#pragma once
// Voice lines shown in message windows that slide in from the right edge, stay a while and slide
// out again. Each bubble's text lives in one of four fixed-name textures, one per slot.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

struct SpeechBubble {
    static constexpr size_t kTextSize = 512;

    int32_t slot = 0;       // 0-3: texture "MESSAGE256_128_<slot+1>" and the row
    int32_t state = 0;      // 0 sliding in, 1 showing, 2 sliding out, 3 finished
    int32_t character = 0;
    int32_t animation = 0;
    char text[kTextSize] = {};
    int32_t progress = 0;
    float y = 0.0f;
    int32_t keep = 0;       // stays shown until closed
};

class SpeechBubbleQueue {
public:
    static constexpr int kGreetingEvent = 40;

    // Draws one bubble's message window anchored at (left, top); the match's character message
    // window by default, replaceable by tests.
    using WindowDrawer =
        std::function<void(int slot, int character, int animation, float left, float top, float alpha)>;
    static void SetWindowDrawer(WindowDrawer drawer);

    static const char* TextureName(int slot);

    void AddLine(int slot, int character, int speechEvent, int keep);
    void AddGreeting(int slot, int character) { AddLine(slot, character, kGreetingEvent, 0); }
    void CloseCharacter(int character);
    void CloseAll();
    void Update();
    void Draw(float alpha) const;
    void RenderTexts() const;
    void Clear() { bubbles.clear(); }
    size_t Size() const { return bubbles.size(); }

    std::deque<SpeechBubble> bubbles;

private:
    static void RenderText(const SpeechBubble& bubble);
};

// The first bytes of a Shift-JIS text that fit in limit bytes without splitting a character.
std::string Cp932Prefix(const char* text, size_t size, size_t limit);
