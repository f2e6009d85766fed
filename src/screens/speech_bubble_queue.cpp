/*
 * Queues voice lines as speech bubbles and moves each through sliding in, showing and sliding out.
 * AddLine fetches a line, writes it into its slot's texture and appends a bubble; Update then
 * advances the progress that Draw turns into position and opacity. Bubbles in the same slot share
 * one texture, so the text written last shows in both. RenderTexts fills the textures again from
 * the strings kept in the queue.
 */
#include "screens/speech_bubble_queue.h"

#include <cstring>

#include "characters/character_registry.h"
#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "match/message_windows.h"
#include "platform/text_encoding.h"

namespace {

SpeechBubbleQueue::WindowDrawer& Drawer() {
    static SpeechBubbleQueue::WindowDrawer drawer;
    return drawer;
}

}  // namespace

// Steps over whole characters: with limit 3, two double-byte characters give 2 bytes, since the
// second would end at 4. A lead byte with nothing after it counts as one byte, and null text gives
// an empty string.
std::string Cp932Prefix(const char* text, size_t size, size_t limit) {
    const size_t length = text ? strnlen(text, size) : 0;
    size_t i = 0;
    while (i < length) {
        const size_t width = platform::IsCp932LeadByte(static_cast<uint8_t>(text[i])) && i + 1 < length ? 2 : 1;
        if (i + width > limit) break;
        i += width;
    }
    return std::string(text ? text : "", i);
}

void SpeechBubbleQueue::SetWindowDrawer(WindowDrawer drawer) { Drawer() = std::move(drawer); }

const char* SpeechBubbleQueue::TextureName(int slot) {
    static const char* const kNames[4] = {"MESSAGE256_128_1", "MESSAGE256_128_2", "MESSAGE256_128_3",
                                          "MESSAGE256_128_4"};
    return kNames[slot & 3];
}

void SpeechBubbleQueue::RenderText(const SpeechBubble& bubble) {
    Renderer* renderer = Renderer::GetInstance();
    TextSurface& canvas = renderer->speechCanvas;
    // The canvas is shared by all bubbles, so the previous text must go before the next is drawn.
    canvas.Clear();
    canvas.DrawTextBoxAdvance(1, bubble.text, 208, 128, 16);
    canvas.UploadTo(TextureManager::GetInstance()->Get(TextureName(bubble.slot)));
}

void SpeechBubbleQueue::AddLine(int slot, int character, int speechEvent, int keep) {
    Renderer::GetInstance()->speechCanvas.Clear();
    // The registry writes at most one voice line and its NUL; the rest is headroom.
    char line[2 * SpeechBubble::kTextSize] = {};
    int animation = -1;
    CharacterRegistry::GetInstance()->GetVoiceLine(character, speechEvent, &animation, line);
    if (line[0] == '\0') return;
    SpeechBubble bubble;
    bubble.slot = slot & 3;
    bubble.character = character;
    bubble.animation = animation;
    // Stopping one byte short of the zero-filled array keeps the stored text terminated.
    const std::string text = Cp932Prefix(line, sizeof(line), SpeechBubble::kTextSize - 1);
    std::memcpy(bubble.text, text.data(), text.size());
    bubble.keep = keep;
    bubble.y = 164.0f + 128.0f * static_cast<float>(bubble.slot);
    RenderText(bubble);
    bubbles.push_back(bubble);
}

void SpeechBubbleQueue::CloseCharacter(int character) {
    for (SpeechBubble& b : bubbles)
        if (b.character == character) b.state = 2;
}

void SpeechBubbleQueue::CloseAll() {
    for (SpeechBubble& b : bubbles) b.state = 2;
}

// A new bubble reaches 110 in 11 steps and, unless kept, 191 after 81 more. It then restarts from
// 100 and is removed 21 steps later at -110. A bubble closed early slides out from whatever
// progress it had.
void SpeechBubbleQueue::Update() {
    for (SpeechBubble& b : bubbles) {
        switch (b.state) {
            case 0:
                b.progress += 10;
                if (b.progress > 100) b.state = 1;
                break;
            case 1:
                if (b.keep) break;
                b.progress += 1;
                if (b.progress > 190) {
                    b.state = 2;
                    b.progress = 100;
                }
                break;
            case 2:
                b.progress -= 10;
                if (b.progress < -100) b.state = 3;
                break;
            default: break;
        }
    }
    std::erase_if(bubbles, [](const SpeechBubble& b) { return b.state == 3; });
}

void SpeechBubbleQueue::Draw(float alpha) const {
    for (const SpeechBubble& b : bubbles) {
        // Progress 50 gives x 0.5, so the left edge is at 720 with half the alpha. Below zero the
        // window lies past the right edge.
        const float x = b.progress <= 100 ? static_cast<float>(b.progress) * 0.01f : 1.0f;
        const float left = 800.0f - 160.0f * x;
        if (Drawer()) {
            Drawer()(b.slot, b.character, b.animation, left, b.y, x * alpha);
        } else {
            // The window hangs from its anchor at the rectangle's top-left corner.
            MessageWindows::DrawMessageWindow(b.slot, b.character, b.animation, left, b.y, 0, x * alpha);
        }
    }
}

void SpeechBubbleQueue::RenderTexts() const {
    for (const SpeechBubble& b : bubbles) RenderText(b);
}
