#include "graphics/pg8_cache.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/threads.h"

namespace {

Pg8Cache* g_cache = nullptr;

using Lock = std::lock_guard<std::recursive_mutex>;

}  // namespace

Pg8Cache* Pg8Cache::GetInstance() {
    Lock lock(platform::ResourceLock());
    if (!g_cache) g_cache = new Pg8Cache;
    return g_cache;
}

void Pg8Cache::DestroyInstance() {
    Lock lock(platform::ResourceLock());
    delete g_cache;
    g_cache = nullptr;
}

namespace {

// Reads and parses a file into a new player. Runs without the resource lock: the drawing threads
// go on drawing while the file is read and its pictures decoded; parsing takes the lock only to
// register each picture.
std::unique_ptr<Pg8Animation> LoadPlayer(const char* name) {
    auto player = std::make_unique<Pg8Animation>();
    player->Load(name);
    return player;
}

}  // namespace

void Pg8Cache::Load(const char* name) {
    if (!name) return;
    auto player = LoadPlayer(name);
    std::unique_ptr<Pg8Animation> old;
    {
        Lock lock(platform::ResourceLock());
        // The new player takes over the name; the old one is released, never leaked.
        old = std::exchange(players_[name], std::move(player));
    }
}

void Pg8Cache::EnsureLoaded(const char* name) {
    if (!name) return;
    {
        Lock lock(platform::ResourceLock());
        if (players_.count(name) != 0) return;
    }
    auto player = LoadPlayer(name);
    Lock lock(platform::ResourceLock());
    // Another thread may have loaded the name meanwhile: its player stays, and this one is
    // dropped with the references it took.
    players_.try_emplace(name, std::move(player));
}

Pg8Animation* Pg8Cache::Ensure(const char* name) {
    if (!name) return nullptr;
    auto it = players_.find(name);
    return it == players_.end() ? nullptr : it->second.get();
}

Pg8Animation* Pg8Cache::Find(const char* name) {
    if (!name) return nullptr;
    Lock lock(platform::ResourceLock());
    auto it = players_.find(name);
    return it == players_.end() ? nullptr : it->second.get();
}

void Pg8Cache::Play(const char* name) {
    EnsureLoaded(name);
    Lock lock(platform::ResourceLock());
    if (Pg8Animation* a = Ensure(name)) a->Start(0);
}

void Pg8Cache::SetLoop(const char* name, int flag) {
    EnsureLoaded(name);
    Lock lock(platform::ResourceLock());
    if (Pg8Animation* a = Ensure(name)) a->loop = flag;
}

bool Pg8Cache::IsFinished(const char* name) {
    EnsureLoaded(name);
    Lock lock(platform::ResourceLock());
    Pg8Animation* a = Ensure(name);
    return a ? a->IsFinished() : true;
}

float Pg8Cache::GetProgress(const char* name) {
    EnsureLoaded(name);
    Lock lock(platform::ResourceLock());
    Pg8Animation* a = Ensure(name);
    return a ? a->GetProgress() : 1.0f;
}

void Pg8Cache::Advance(const char* name, int n) {
    EnsureLoaded(name);
    Lock lock(platform::ResourceLock());
    if (Pg8Animation* a = Ensure(name)) a->Advance(n);
}

void Pg8Cache::AdvanceWrap(const char* name, int n) {
    EnsureLoaded(name);
    Lock lock(platform::ResourceLock());
    if (Pg8Animation* a = Ensure(name)) a->AdvanceWrap(n);
}

int Pg8Cache::DrawAndStep(const char* name) {
    EnsureLoaded(name);
    Lock lock(platform::ResourceLock());
    if (Pg8Animation* a = Ensure(name)) a->DrawAndStep();
    return 1;
}

void Pg8Cache::Step(const char* name) {
    EnsureLoaded(name);
    Lock lock(platform::ResourceLock());
    if (Pg8Animation* a = Ensure(name)) a->Step();
}

void Pg8Cache::Draw(const char* name, float alpha) {
    EnsureLoaded(name);
    Lock lock(platform::ResourceLock());
    if (Pg8Animation* a = Ensure(name)) a->Draw(alpha, nullptr);
}

void Pg8Cache::DrawAt(const char* name, Pg8Offset offset, float alpha) {
    EnsureLoaded(name);
    Lock lock(platform::ResourceLock());
    if (Pg8Animation* a = Ensure(name)) a->Draw(alpha, &offset);
}

void Pg8Cache::ReleaseAll() {
    Lock lock(platform::ResourceLock());
    for (auto& [name, player] : players_) player.reset();
}

void Pg8Cache::ReloadAll() {
    std::vector<std::string> names;
    {
        Lock lock(platform::ResourceLock());
        for (auto& [name, player] : players_) {
            player.reset();
            names.push_back(name);
        }
    }
    // Each file is read and parsed without the lock, then takes its place.
    for (const std::string& name : names) Load(name.c_str());
}
