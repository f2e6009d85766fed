/*
 * Creates the single model cache on demand and loads a model file on the first request for its
 * name. GetModel hands a miss to LoadModel, which makes the entry, and then looks the name up
 * again. Both take the resource lock, which is recursive, so the nested call can lock it again on
 * the same thread. ReleaseAll empties the map, after which names are loaded afresh.
 */
#include "graphics/model_cache.h"

#include <cstring>
#include <mutex>

#include "graphics/renderer.h"
#include "platform/threads.h"

namespace {

ModelCache* g_instance = nullptr;

void CopyName(char (&dst)[260], const char* src) {
    std::memset(dst, 0, sizeof dst);
    // At most 259 characters are copied, so the zeroed last byte ends the name.
    if (src) std::strncpy(dst, src, sizeof dst - 1);
}

}  // namespace

ModelCache* ModelCache::GetInstance() {
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    if (!g_instance) {
        g_instance = new ModelCache;
        // Every model goes before a device reset or re-creation and comes back on its next use.
        Renderer::SetDeviceResourceHooks(
            DeviceResourceHolder::Models,
            [] {
                // The hook stays registered after DestroyInstance, hence the null test.
                std::lock_guard<std::recursive_mutex> l(platform::ResourceLock());
                if (g_instance) g_instance->ReleaseAll();
            },
            nullptr);
    }
    return g_instance;
}

void ModelCache::DestroyInstance() {
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    delete g_instance;
    g_instance = nullptr;
}

ModelCache::~ModelCache() { ReleaseAll(); }

ModelEntry* ModelCache::GetModel(const char* fileName) {
    if (!fileName || !*fileName) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    auto it = entries_.find(fileName);
    if (it == entries_.end()) {
        LoadModel(fileName, defaultSource_);
        it = entries_.find(fileName);
        if (it == entries_.end()) return nullptr;
    }
    // A map never moves its nodes, so the pointer holds until ReleaseAll or DestroyInstance; a
    // caller must not keep it across a device reset.
    return &it->second;
}

int ModelCache::LoadModel(const char* fileName, const char* source) {
    if (!fileName) return 1;
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    if (auto it = entries_.find(fileName); it != entries_.end()) {
        ++it->second.refCount;
        return 1;
    }
    ModelEntry& e = entries_[fileName];
    CopyName(e.name, fileName);
    if (source) CopyName(e.source, source);
    e.refCount = 1;
    e.model = std::make_unique<XModel>();
    e.loadResult = e.model->Load(fileName);  // a failed load leaves an empty model in the entry
    return 1;
}

void ModelCache::ReleaseAll() {
    std::lock_guard<std::recursive_mutex> lock(platform::ResourceLock());
    for (auto& [name, e] : entries_) e.model.reset();
    entries_.clear();
}
