#include "graphics/pg8_cache.h"

#include <mutex>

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

void Pg8Cache::Load(const char* name) {
    if (!name) return;
    Lock lock(platform::ResourceLock());
    // The new player takes over the name only once it is loaded, so an old one is released first
    // and never leaks.
    auto& slot = players_[name];
    slot.reset();
    auto player = std::make_unique<Pg8Animation>();
    player->Load(name);
    slot = std::move(player);
}

Pg8Animation* Pg8Cache::Ensure(const char* name) {
    if (!name) return nullptr;
    auto it = players_.find(name);
    if (it == players_.end()) {
        Load(name);
        it = players_.find(name);
    }
    return it->second.get();
}

Pg8Animation* Pg8Cache::Find(const char* name) {
    if (!name) return nullptr;
    Lock lock(platform::ResourceLock());
    auto it = players_.find(name);
    return it == players_.end() ? nullptr : it->second.get();
}

void Pg8Cache::Play(const char* name) {
    Lock lock(platform::ResourceLock());
    if (Pg8Animation* a = Ensure(name)) a->Start(0);
}

void Pg8Cache::SetLoop(const char* name, int flag) {
    Lock lock(platform::ResourceLock());
    if (Pg8Animation* a = Ensure(name)) a->loop = flag;
}

bool Pg8Cache::IsFinished(const char* name) {
    Lock lock(platform::ResourceLock());
    Pg8Animation* a = Ensure(name);
    return a ? a->IsFinished() : true;
}

float Pg8Cache::GetProgress(const char* name) {
    Lock lock(platform::ResourceLock());
    Pg8Animation* a = Ensure(name);
    return a ? a->GetProgress() : 1.0f;
}

void Pg8Cache::Advance(const char* name, int n) {
    Lock lock(platform::ResourceLock());
    if (Pg8Animation* a = Ensure(name)) a->Advance(n);
}

void Pg8Cache::AdvanceWrap(const char* name, int n) {
    Lock lock(platform::ResourceLock());
    if (Pg8Animation* a = Ensure(name)) a->AdvanceWrap(n);
}

int Pg8Cache::DrawAndStep(const char* name) {
    Lock lock(platform::ResourceLock());
    if (Pg8Animation* a = Ensure(name)) a->DrawAndStep();
    return 1;
}

void Pg8Cache::Step(const char* name) {
    Lock lock(platform::ResourceLock());
    if (Pg8Animation* a = Ensure(name)) a->Step();
}

void Pg8Cache::Draw(const char* name, float alpha) {
    Lock lock(platform::ResourceLock());
    if (Pg8Animation* a = Ensure(name)) a->Draw(alpha, nullptr);
}

void Pg8Cache::DrawAt(const char* name, Pg8Offset offset, float alpha) {
    Lock lock(platform::ResourceLock());
    if (Pg8Animation* a = Ensure(name)) a->Draw(alpha, &offset);
}

void Pg8Cache::ReleaseAll() {
    Lock lock(platform::ResourceLock());
    for (auto& [name, player] : players_) player.reset();
}

void Pg8Cache::ReloadAll() {
    Lock lock(platform::ResourceLock());
    for (auto& [name, player] : players_) {
        player.reset();
        auto fresh = std::make_unique<Pg8Animation>();
        fresh->Load(name.c_str());
        player = std::move(fresh);
    }
}
