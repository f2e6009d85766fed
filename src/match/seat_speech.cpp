/*
 * Works off the voice lines of the four seats. FetchLine fills a seat's text and animation from
 * the installed source, RenderSpeech paints the text through the renderer's one speech canvas into
 * the seat's texture, and WaitSpeech is the per-step gate that calls SpeakNext on a click.
 * Non-empty text is what marks a seat as talking, so the text and the animation are reset
 * together.
 */
#include "match/seat_speech.h"

#include <cstring>

#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "input/mouse.h"
#include "rules/player.h"

namespace {

SeatSpeech::VoiceLineSource g_voiceLines;

// Fetches the line of an event into the seat's text and animation.
void FetchLine(Player& seat, int speechEvent) {
    seat.speechAnimation = -1;
    seat.speechText[0] = '\0';
    if (g_voiceLines) g_voiceLines(seat.characterId, speechEvent, &seat.speechAnimation, seat.speechText);
    // Ends the text inside the buffer even when the source filled it to the last byte.
    seat.speechText[Player::kTextBytes - 1] = '\0';
    if (seat.speechText[0] == '\0') seat.speechAnimation = -1;
}

}  // namespace

void SeatSpeech::SetVoiceLineSource(VoiceLineSource source) { g_voiceLines = std::move(source); }

void SeatSpeech::Install() { Player::Hooks().sayLine = ShowLine; }

const char* SeatSpeech::MessageTextureName(int tablePosition) {
    static const char* const kNames[4] = {"MESSAGE256_128_1", "MESSAGE256_128_2", "MESSAGE256_128_3",
                                          "MESSAGE256_128_4"};
    return kNames[tablePosition & 3];
}

void SeatSpeech::ShowLine(Player& seat, int speechEvent) {
    FetchLine(seat, speechEvent);
    if (seat.speechText[0] == '\0') return;
    RenderSpeech(seat);
    seat.speechTimer = 0.0f;
}

int SeatSpeech::GetSpeechLength(const Player& seat) {
    return static_cast<int>(strnlen(seat.speechText, Player::kTextBytes));
}

void SeatSpeech::RenderSpeech(const Player& seat) {
    TextureEntry* texture = TextureManager::GetInstance()->Get(MessageTextureName(seat.tablePosition));
    if (!texture) return;
    TextSurface& canvas = Renderer::GetInstance()->speechCanvas;
    canvas.Clear();
    canvas.DrawTextBox(seat.speechText, 208, 128, 16);
    canvas.UploadTo(texture);
}

int SeatSpeech::PopSpeech(Player& seat) {
    if (seat.speechQueue.empty()) return -1;
    const int speechEvent = seat.speechQueue.front();
    seat.speechQueue.pop_front();
    FetchLine(seat, speechEvent);
    const int length = GetSpeechLength(seat);
    if (length != 0) {
        RenderSpeech(seat);
        seat.speechTimer = 0.0f;
    }
    return length;
}

void SeatSpeech::SpeakNext(Player& seat) {
    // Cleared here because PopSpeech leaves the text alone when the queue is empty; the old line
    // would otherwise keep the match waiting.
    seat.speechAnimation = -1;
    seat.speechText[0] = '\0';
    // Queued events without a line are skipped; every pop shortens the queue, so this ends.
    while (PopSpeech(seat) == 0) {
    }
}

int SeatSpeech::WaitSpeech(Player* const seats[4], int matchState) {
    // In states 22 to 24 the match does not wait, and the timers stand still too.
    if (matchState >= 22 && matchState <= 24) return 0;
    bool talking = false;
    for (int i = 0; i < 4; ++i) {
        if (seats[i] && seats[i]->speechText[0] != '\0') {
            seats[i]->speechTimer += 1.0f;
            talking = true;
        }
    }
    if (!talking) return 0;
    Mouse* mouse = Mouse::GetInstance();
    mouse->cursorKind = kCursorWaitClick;
    if (!mouse->clickLeft) return 1;
    // One click moves all seats on, silent ones included. If that brings up new text, this step
    // still returns 0 and the next call waits again.
    for (int i = 0; i < 4; ++i) {
        if (seats[i]) SpeakNext(*seats[i]);
    }
    mouse->ConsumeEvents();
    return 0;
}
