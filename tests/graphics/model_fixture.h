#pragma once
// A renderer on the recording null device in a folder of its own, where tests write .x files
// and textures as loose files.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/model_cache.h"
#include "graphics/x_model.h"
#include "graphics_fixture.h"
#include "platform/image.h"
#include "platform/xfile_writer.h"

class ModelTest : public NullRendererTest {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zorv_models_XXXXXX";
        dir_ = mkdtemp(tmpl);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        ModelCache::DestroyInstance();
        NullRendererTest::TearDown();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
public:
    static void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    static void WriteText(const std::string& name, const std::string& text) {
        WriteFile(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    static void WritePng(const std::string& name, uint32_t colour) {
        platform::Image img;
        img.width = img.height = 4;
        img.pixels.assign(16, colour);
        WriteFile(name, platform::EncodePng(img));
    }
protected:
    // A tile-like box: face (top) textured with "mjtx0201.png", body plain, back (-z) textured
    // with "back.png" named with a folder part.
    static platform::XMeshDesc TileBox(const std::string& name = "tile") {
        const uint32_t mats[6] = {0, 1, 1, 1, 1, 2};
        platform::XMeshDesc d = platform::XBoxMesh(name, {-1.3f, -1, -1.8f}, {1.3f, 1, 1.8f}, mats, nullptr);
        platform::XMaterialDesc face, body, back;
        face.texture = "mjtx0201.png";
        body.diffuse[0] = 0.5f;
        back.texture = "folder\\back.png";
        d.materials = {face, body, back};
        return d;
    }
    std::string dir_;
    std::filesystem::path old_;
};
