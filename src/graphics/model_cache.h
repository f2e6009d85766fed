#pragma once
// The owner of every loaded model, keyed by file name exactly as asked for. The first request for
// a name loads it; a model that fails to load stays as an empty model (it draws nothing and has a
// zero bounding box) until the next ReleaseAll, which the renderer runs before every device reset
// or re-creation. The map is guarded by the resource lock, since models are asked for from the
// main thread and from the match drawing thread.

#include <map>
#include <memory>
#include <string>

#include "graphics/x_model.h"

struct ModelEntry {
    char name[260] = {};
    char source[260] = {};  // recorded only; models are read through the resource archive
    int refCount = 0;       // LoadModel calls for this name
    int loadResult = 0;     // XModel::Load's result: 1 when the model loaded, else it is empty
    std::unique_ptr<XModel> model;
};

class ModelCache {
public:
    static ModelCache* GetInstance();
    static void DestroyInstance();
    ~ModelCache();

    // The entry of the name, loading it on first request; null for an empty name. A lookup that
    // finds the entry leaves its count as it is.
    ModelEntry* GetModel(const char* fileName);
    // Adds a reference to an existing entry, or makes the entry and loads its model. Returns 1.
    int LoadModel(const char* fileName, const char* source);
    // Deletes every model and removes every entry.
    void ReleaseAll();

    const std::map<std::string, ModelEntry>& Entries() const { return entries_; }

private:
    ModelCache() = default;
    std::map<std::string, ModelEntry> entries_;
    char defaultSource_[260] = "zrv1000.pr6";
};
