#pragma once
// Test helpers for the rules: tile notation, option setting, and a fresh table with four seats.
//
// Tile notation: digits followed by a suit letter, m characters, p circles, s bamboo,
// z honours (1-4 East, South, West, North; 5-7 white, green, red). "0" in a suit is a red
// five. Example: "123m406p789s11z55z" (the 0p is a red 5 of circles).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "options/config.h"
#include "rules/player.h"
#include "rules/table_state.h"
#include "rules/tile_code.h"

namespace rules_test {

inline std::vector<TileCode> Tiles(const std::string& text) {
    std::vector<TileCode> out;
    std::vector<int> digits;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            digits.push_back(ch - '0');
            continue;
        }
        uint32_t kind = 0;
        switch (ch) {
            case 'm': kind = kKindCharacters; break;
            case 'p': kind = kKindCircles; break;
            case 's': kind = kKindBamboo; break;
            case 'z': kind = 0; break;
            default: continue;
        }
        for (int d : digits) {
            if (ch == 'z') {
                out.push_back(d <= 4 ? kKindWinds + (d - 1) : kKindDragons + (d - 5));
            } else if (d == 0) {
                out.push_back((kind + 4) | kTileRedFive);
            } else {
                out.push_back(kind + (d - 1));
            }
        }
        digits.clear();
    }
    return out;
}

inline TileCode Tile(const std::string& text) {
    const std::vector<TileCode> t = Tiles(text);
    return t.empty() ? 0 : t[0];
}

// Sets a multi-bit option field to a value (value 0 clears the field).
inline void SetOptionField(OptionId field, uint32_t value) {
    Config* config = Config::GetInstance();
    const int word = OptionWordIndex(field);
    config->currentWords[word] &= ~(field & 0x0FFFFFFFu);
    config->currentWords[word] |= (value & 0x0FFFFFFFu);
}

inline void SetOptionOn(OptionId id, bool on) { Config::GetInstance()->SetOption(id, on ? 1 : 0); }

// A fresh option store with the default words, a fresh table with its tile set, and four seats
// linked in object order with seat winds East, South, West, North (seat 0 is the human).
class RulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config::DestroyInstance();
        TableState::DestroyInstance();
        Player::Hooks() = PlayerHooks{};
        table = TableState::GetInstance();
        table->InitTileSet();
        for (int i = 0; i < 4; ++i) {
            seats[i] = std::make_unique<Player>();
            seats[i]->SetSeatWind(kTileEast + i);
            seats[i]->SetRelativeSeat(1, i + 1);
        }
        seats[0]->isCpu = 0;
        table->SetSeatPlayers(seats[0].get(), seats[1].get(), seats[2].get(), seats[3].get());
        for (auto& s : seats) s->ResetForNewGame();
        for (int i = 0; i < 4; ++i) seats[i]->SetSeatWind(kTileEast + i);
    }
    void TearDown() override {
        Player::Hooks() = PlayerHooks{};
        TableState::DestroyInstance();
        Config::DestroyInstance();
    }

    Player& P(int i) { return *seats[i]; }

    // Replaces a seat's hand by the given tiles, sorted.
    static void SetHand(Player& p, const std::string& text) {
        for (TileCode& t : p.hand) t = 0;
        const std::vector<TileCode> tiles = Tiles(text);
        for (size_t i = 0; i < tiles.size() && i < Player::kHandSlots; ++i) p.hand[i] = tiles[i];
        p.SortHand();
    }

    // Puts `tile` (with any flags) into the seat's row as its next discard, which takes the next
    // number of the hand's discard order.
    void AddToRow(int seat, TileCode tile) {
        Player& p = P(seat);
        p.discards[p.CountDiscards()] = tile | kTileFaceUp;
        p.lastDiscardOrder = ++table->DiscardsThisHand;
    }

    // Seat `from` discards `tile`: it goes into its row and becomes the current discard.
    void MakeDiscard(int from, const std::string& tile) {
        const TileCode t = Tile(tile);
        AddToRow(from, t);
        table->CurrentDiscard = t & kTileCurrentDiscardMask;
        table->LastDiscarder = &P(from);
    }

    TableState* table = nullptr;
    std::unique_ptr<Player> seats[4];
};

}  // namespace rules_test
