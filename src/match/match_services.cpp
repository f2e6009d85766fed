#include "match/match_services.h"

#include "audio/sound_effect_player.h"
#include "characters/user_manager.h"
#include "graphics/pg8_cache.h"
#include "graphics/renderer.h"
#include "match/match_frames.h"
#include "match/match_game.h"
#include "match/message_windows.h"
#include "match/score_panels.h"
#include "match/seat_speech.h"

void InstallMatchServices() {
    MatchHooks& h = MatchGame::Hooks();
    h.playSound = [](const char* name) { SoundEffectPlayer::GetInstance()->Play(name); };
    // With nobody logged in there is nobody to show the guidance to: it counts as seen.
    h.guidanceSeen = [] {
        const UserManager* users = UserManager::GetInstance();
        return users->CurrentUser() == nullptr ? 1 : users->GetGuideSeen();
    };
    h.setGuidanceSeen = [] { UserManager::GetInstance()->SetGuideSeen(); };
    h.clearHandRecord = [] { UserManager::GetInstance()->ClearHandCounters(); };
    h.countCall = [](int code) {
        UserManager* users = UserManager::GetInstance();
        switch (code) {
            case 1: users->CountPon(); break;
            case 2: users->CountChi(); break;
            case 3: users->CountKan(); break;
            case 4: users->CountRiichi(); break;
            default: break;
        }
    };
    h.recordExhaustiveDraw = [](int tenpai) { UserManager::GetInstance()->RecordExhaustiveDraw(tenpai); };
    // The result animations step here, from the logic step, so the standings never wait on a
    // frame being drawn; the frames draw them without stepping.
    h.startAnimation = [](const char* name) { Pg8Cache::GetInstance()->Play(name); };
    h.stepAnimation = [](const char* name) {
        Pg8Cache* cache = Pg8Cache::GetInstance();
        cache->Step(name);
        return cache->IsFinished(name) ? 1 : 0;
    };
    SeatSpeech::Install();
    // The match draws its own frames; the drawing thread takes the device's context while the
    // computer seats plan and gives it back at its end.
    h.drawFrame = [](MatchGame& match, MatchFrame frame) { MatchFrames::Draw(match, frame); };
    h.releaseContext = [] {
        if (platform::Device* dev = GetDevice()) dev->ReleaseContext();
    };
    h.renderPlayerNames = [] { ScorePanels::BuildPlayerNameTexture(*MatchGame::GetInstance()); };
    // Built at once when the match ends (the standings are not up yet), then at most every 3 s.
    h.buildStandingsTextures = [] {
        const MatchGame& match = *MatchGame::GetInstance();
        const bool ending = match.state != MatchGame::kStateStandings;
        MessageWindows::BuildStandingsTextures(match, ending);
        if (ending) MessageWindows::BuildSpeechTextures(match, true);
    };
    h.rebuildMessageTextures = [] { MessageWindows::BuildPlayerMessageTextures(*MatchGame::GetInstance()); };
}
