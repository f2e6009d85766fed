#pragma once
// Every fixed .pg8 animation of the screens, played by file name. A name is loaded on first use
// and stays until shutdown; every caller of a name shares its one player (position and loop
// flag). Around a device reset every player is deleted and each name loaded again from its file.
// The drawing threads use the cache while the main thread loads, so every operation holds the
// resource lock, except while a file is read and parsed: a name is loaded without it and then
// registered under it (when two threads load one name at once, the first to register keeps it).

#include <map>
#include <memory>
#include <string>

#include "graphics/pg8_animation.h"

class Pg8Cache {
public:
    static Pg8Cache* GetInstance();
    static void DestroyInstance();

    // Creates a player under the name (replacing one already there) and loads the file.
    void Load(const char* name);
    void Play(const char* name);
    void SetLoop(const char* name, int flag);
    bool IsFinished(const char* name);
    float GetProgress(const char* name);
    void Advance(const char* name, int n);
    void AdvanceWrap(const char* name, int n);
    int DrawAndStep(const char* name);
    void Step(const char* name);
    void Draw(const char* name, float alpha);
    void DrawAt(const char* name, Pg8Offset offset, float alpha);
    // Deletes every player; the names stay, without a player, until ReloadAll.
    void ReleaseAll();
    // Loads every name again, in map order: each player back at frame 0 with looping off.
    void ReloadAll();

    // The player of a name (null when absent or released); tests and diagnostics.
    Pg8Animation* Find(const char* name);
    size_t Size() const { return players_.size(); }

private:
    Pg8Cache() = default;
    // Loads the name when it is not in the map yet. Called without the resource lock held.
    void EnsureLoaded(const char* name);
    // The player of the name (the lock held); null when absent or between ReleaseAll and ReloadAll.
    Pg8Animation* Ensure(const char* name);

    std::map<std::string, std::unique_ptr<Pg8Animation>> players_;
};
