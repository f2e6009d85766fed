/*
 * Loads .pa8 animations from the resource archive on demand, keeps them by name and draws at most
 * one frame per play call. Load hands the file to Parse, which checks the counts before it copies
 * the layers. PlayAt finds the entry, draws its layers through the texture manager and the sprite
 * renderer, and advances the position kept in that entry, so callers using the same name share one
 * playback. The resource lock guards this state and is recursive, as the methods call each other
 * while holding it.
 */
#include "graphics/pa8_cache.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

#include "graphics/renderer.h"
#include "graphics/texture_manager.h"
#include "platform/threads.h"
#include "resources/resource_archive.h"

static_assert(std::endian::native == std::endian::little, "file records are read in place");

namespace {

Pa8Cache* g_cache = nullptr;
using Lock = std::lock_guard<std::recursive_mutex>;

int32_t ReadI32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A destination edge moved into screen units, kept inside the int range.
int Place(int32_t edge, int centre, int offset) {
    // For example, edge -16 with centre 400 and offset 5 gives 389.
    return static_cast<int>(std::clamp<int64_t>(int64_t{edge} + centre + offset, INT32_MIN, INT32_MAX));
}

// The layer's scale as the sprite drawer takes it: a value it can turn into a percentage.
float SafeScale(float s) {
    // Tested first because clamp would pass a NaN through unchanged.
    if (!std::isfinite(s)) return 0.0f;
    return std::clamp(s, -10000.0f, 10000.0f);
}

}  // namespace

bool Pa8Animation::Parse(const uint8_t* bytes, size_t size) {
    frames.clear();
    images.clear();
    frameCount = imageCount = current = 0;
    if (!bytes || size < kFramesOffset) return false;
    const int32_t images_ = ReadI32(bytes + kImageCountOffset);
    const int32_t frames_ = ReadI32(bytes + kFrameCountOffset);
    if (images_ < 0 || images_ > kImageCount || frames_ < 0) return false;
    if (static_cast<uint64_t>(frames_) * kFrameSize > size - kFramesOffset) return false;
    imageCount = images_;
    for (int i = 0; i < kImageCount; ++i) {
        const char* name =
            reinterpret_cast<const char*>(bytes + kImageTableOffset + i * kImageEntrySize + kImageNameOffset);
        // A name may fill its whole field without a NUL, so the length search stops at 260. All
        // 256 slots are kept, whatever imageCount says.
        images.emplace_back(name, strnlen(name, 260));
    }
    frameCount = frames_;
    frames.resize(static_cast<size_t>(frames_) * kLayersPerFrame);
    if (!frames.empty()) std::memcpy(frames.data(), bytes + kFramesOffset, frames.size() * sizeof(Pa8Layer));
    for (Pa8Layer& l : frames) l.textureName[Pa8Layer::kNameSize - 1] = '\0';
    return true;
}

Pa8Cache* Pa8Cache::GetInstance() {
    Lock lock(platform::ResourceLock());
    if (!g_cache) g_cache = new Pa8Cache;
    return g_cache;
}

void Pa8Cache::DestroyInstance() {
    Lock lock(platform::ResourceLock());
    delete g_cache;
    g_cache = nullptr;
}

int Pa8Cache::Load(const char* name) {
    if (!name || !*name) return 0;
    Lock lock(platform::ResourceLock());
    scratch_ = name;
    if (animations_.count(scratch_)) return 1;
    // The entry is made only after a successful read, so an unreadable file is asked for again on
    // the next call. A file that Parse refuses keeps its entry, with no frames.
    auto bytes = ResourceArchive::GetInstance()->LoadFile(name);
    if (!bytes) return 0;
    Pa8Animation& a = animations_[scratch_];
    std::strncpy(a.fileName, name, sizeof a.fileName - 1);
    a.refused = !a.Parse(bytes->data(), bytes->size());
    a.active = 1;
    a.current = 0;
    return 1;
}

Pa8Animation* Pa8Cache::Find(const char* name) {
    if (!name) return nullptr;
    Lock lock(platform::ResourceLock());
    scratch_ = name;
    auto it = animations_.find(scratch_);
    return it == animations_.end() ? nullptr : &it->second;
}

int Pa8Cache::Rewind(const char* name) {
    Lock lock(platform::ResourceLock());
    Pa8Animation* a = Find(name);
    if (!a) return 0;
    // An animation that has ended stays inactive here, so its next play call still draws nothing.
    a->current = 0;
    return 1;
}

int Pa8Cache::Play(const char* name, int skip) { return PlayAt(name, 0, 0, skip); }

int Pa8Cache::PlayAt(const char* name, int dx, int dy, int skip) {
    Lock lock(platform::ResourceLock());
    Pa8Animation* a = Find(name);
    if (!a) {
        Load(name);
        return 0;
    }
    // With 3 frames and skip 0, call 1 loads, calls 2 to 4 draw frames 0 to 2, call 4 returns 1,
    // call 5 only reactivates and call 6 draws frame 0 again.
    if (!a->active) {
        a->active = 1;
        a->current = 0;
        return 0;
    }
    const uint32_t cur = static_cast<uint32_t>(a->current);
    if (cur < static_cast<uint32_t>(a->frameCount)) {
        TextureManager* tm = TextureManager::GetInstance();
        SpriteRenderer& sprites = Renderer::GetInstance()->sprites;
        const Pa8Layer* layers = &a->frames[static_cast<size_t>(cur) * Pa8Animation::kLayersPerFrame];
        for (int i = 0; i < Pa8Animation::kLayersPerFrame; ++i) {
            const Pa8Layer& l = layers[i];
            if (!l.textureName[0]) continue;
            // Names from the file are bare file names: a folder part never reaches the file system.
            const std::string key = TextureManager::KeyFromPath(l.textureName);
            TextureEntry* tex = tm->Get(key.c_str());
            if (!tex) continue;
            SpriteScaled r{};
            r.entry = tex;
            std::copy(l.src, l.src + 4, r.src);
            r.dst[0] = Place(l.dst[0], 400, dx);
            r.dst[1] = Place(l.dst[1], 300, dy);
            r.dst[2] = Place(l.dst[2], 400, dx);
            r.dst[3] = Place(l.dst[3], 300, dy);
            r.alpha = std::min<uint8_t>(l.alpha, 100);
            r.angle = l.angle;
            r.scale = SafeScale(l.scale);
            sprites.DrawScaled(r);
        }
    }
    // Unsigned arithmetic lets the sum wrap without undefined behaviour. With 4 frames and skip 1,
    // frames 0 and 2 are drawn, and the call that drew frame 2 returns 1 because position 4 is
    // past the end. An animation without frames also returns 1 here.
    a->current = static_cast<int32_t>(cur + static_cast<uint32_t>(skip) + 1u);
    if (static_cast<uint32_t>(a->current) < static_cast<uint32_t>(a->frameCount)) return 0;
    a->current = 0;
    a->active = 0;
    return 1;
}
