#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3dx.h"
#include "platform/xfile.h"

// Parses the input as a .x file and builds a mesh from every Mesh object in it, as the model
// loader does, including the bounding box and the sort-and-compact step.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::XFile file;
    if (!file.Parse(data, size)) return 0;
    for (const auto& o : file.Objects()) {
        if (o->templateGuid != platform::kXGuidMesh) continue;
        std::unique_ptr<platform::Mesh> mesh;
        std::vector<platform::MeshMaterialData> materials;
        if (platform::LoadMeshFromXof(file, *o, &mesh, &materials) != platform::kMeshOk) continue;
        mesh->OptimizeInplace(platform::kMeshOptCompact | platform::kMeshOptAttrSort);
        platform::Vec3 lo, hi;
        platform::ComputeBoundingBox(mesh->Vertices().data(), mesh->GetNumVertices(), mesh->GetNumBytesPerVertex(), &lo,
                                     &hi);
    }
    return 0;
}
