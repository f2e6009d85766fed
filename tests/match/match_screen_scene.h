#pragma once
// A full mid-hand table for whole-frame tests and benchmarks: the stand-in models, tile faces
// and panels written into an archive of their own, and a match laid out with every hand, discard
// row, a meld per seat, riichi sticks and the dead wall (136 tiles).

#include <filesystem>
#include <string>

#include "match/match_game.h"
#include "platform/files.h"
#include "resources/archive_writer.h"
#include "resources/resource_archive.h"
#include "rules/meld_record.h"
#include "rules/table_state.h"

bool AddMatchOverlayAssets(ArchiveWriter& archive);  // tools/standin-assets
bool AddModelAssets(ArchiveWriter& archive);
bool AddMatchScreenAssets(ArchiveWriter& archive);

namespace match_screen_scene {

// Writes the stand-in archive into a new folder and points the executable's folder at it.
inline std::string WriteStandInArchive() {
    char tmpl[] = "/tmp/zorv_match_scene_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    ArchiveWriter archive;
    if (!AddModelAssets(archive) || !AddMatchOverlayAssets(archive) || !AddMatchScreenAssets(archive)) return "";
    if (!archive.Write(platform::JoinPath(dir, "zorv1000.pr6"))) return "";
    platform::SetExecutableDir(dir);
    ResourceArchive::DestroyInstance();
    return dir;
}

inline void RemoveStandInArchive(const std::string& dir) {
    ResourceArchive::DestroyInstance();
    platform::SetExecutableDir("");
    if (!dir.empty()) std::filesystem::remove_all(dir);
}

// The tile of a running index: every kind and number in turn.
inline TileCode Tile(int i) {
    static const TileCode kKinds[5] = {0x1000, 0x0800, 0x0400, 0x0200, 0x0100};
    const int kind = i % 5;
    const int count = kind < 3 ? 9 : (kind == 3 ? 4 : 3);
    return kKinds[kind] | static_cast<TileCode>((i / 5) % count);
}

// Lays out a mid-hand table on the match: 13 or 14 tiles in hand, 12 discards with a riichi
// discard, a pon with its claimed tile, and 14 tiles in the dead wall.
inline void LayOutTable(MatchGame& match) {
    TableState* table = TableState::GetInstance();
    for (TileCode& w : table->Wall) w = 0;
    for (int w = 122; w < 136; ++w) table->Wall[w] = Tile(w) | kTileLyingFaceDown;
    table->Wall[130] = Tile(130) | kTileFaceUp;
    table->ExtraIndicators = 0;
    table->RiichiSticks = 2;
    table->DealerRepeats = 1;
    table->LiveTilesLeft = 48;
    table->RoundWind = 1;
    table->HandNumber = 0;
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        Player& p = match.players[i];
        p.tablePosition = i;
        p.seatIndex = i;
        p.seatWind = i + 1;
        p.points = 25000 + 1000 * i;
        for (TileCode& w : p.hand) w = 0;
        for (TileCode& w : p.discards) w = 0;
        for (MeldRecord& m : p.melds) m = MeldRecord{};
        for (int s = 0; s < (i == 0 ? 11 : 10); ++s) p.hand[s] = Tile(n++);
        for (int d = 0; d < 12; ++d) p.discards[d] = Tile(n++);
        p.discards[5] |= kTileSidewaysFaceUp;
        const TileCode pon = Tile(n++);
        p.melds[0] = {kMeldPon, {pon | kTileSidewaysFaceUp, pon, pon, 0}};
        p.riichi = i % 2;
        p.speechAnimation = -1;
    }
    match.state = MatchGame::kStateHumanDiscard;
    match.wallAnimation.value = 0.0f;
}

// A typical step of play on the laid-out table: the human's discard row gains a tile and one
// tile of the hand changes; with `after` false the table is as laid out again.
inline void DiscardAndChangeHandTile(MatchGame& match, bool after) {
    Player& human = match.players[0];
    human.discards[12] = after ? Tile(4) : 0;
    human.hand[4] = after ? Tile(130) : Tile(4);
}

}  // namespace match_screen_scene
