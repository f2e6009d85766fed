#pragma once
// The voice lines of the seats at the table. A line is text drawn into the seat's message
// texture; while any seat shows one the whole match waits for the player's click, which moves
// every seat on to its next queued line. A seat that is still talking queues later events
// (Player::Say); this class fetches, renders and works off the lines.

#include <functional>

class Player;

class SeatSpeech {
public:
    // Where voice lines come from: the character's line for a speech event, written into the
    // animation number and the text (at least 512 bytes), both cleared before the call. Unset,
    // every character has no line.
    using VoiceLineSource = std::function<void(int characterId, int speechEvent, int* animation, char* text)>;
    static void SetVoiceLineSource(VoiceLineSource source);

    // Installs ShowLine as the rules' hook behind Player::Say.
    static void Install();

    // Fetches the seat's line for the event, renders it and restarts its timer; a line without
    // text leaves the seat silent, with no animation.
    static void ShowLine(Player& seat, int speechEvent);
    static int GetSpeechLength(const Player& seat);
    // Lays the seat's text out into the message texture of its table position.
    static void RenderSpeech(const Player& seat);
    // -1 for an empty queue; otherwise the first queued event's line (rendered when it has text)
    // and its text length.
    static int PopSpeech(Player& seat);
    // Ends the current line and shows the next queued line that has text, if any.
    static void SpeakNext(Player& seat);
    // The pause rule of one logic step, for the four seats in object order: 1 while the match
    // waits for the click.
    static int WaitSpeech(Player* const seats[4], int matchState);

    // "MESSAGE256_128_1" to "MESSAGE256_128_4" for table positions 0-3.
    static const char* MessageTextureName(int tablePosition);
};
