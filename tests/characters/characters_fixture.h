#pragma once
// A null-device renderer, a scratch folder standing in for the executable's folder, and helpers
// that write character folders (.ce8 and .pg8 files) with the shared writers.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "characters/character_file_writer.h"
#include "characters/character_registry.h"
#include "graphics/graphics_fixture.h"
#include "graphics/pg8_writer.h"
#include "graphics/resource_table_writer.h"
#include "platform/files.h"
#include "platform/image.h"

inline void SetText(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

inline std::vector<uint8_t> SolidPng(int w, int h, uint32_t argb = 0xFF336699) {
    platform::Image img;
    img.width = w;
    img.height = h;
    img.pixels.assign(static_cast<size_t>(w) * h, argb);
    return platform::EncodePng(img);
}

// A character file with a display name, id name, nickname, and, unless told otherwise, one image
// and two animations: 0 [picture], 1 [picture, picture].
inline CharacterFileWriter MakeCharacter(const std::string& idName, const std::string& displayName = "",
                                         bool oldVersion = false) {
    CharacterFileWriter w;
    w.oldVersion = oldVersion;
    SetText(w.profile.displayName, 256, displayName.empty() ? "Name-" + idName : displayName);
    SetText(w.profile.idName, 256, idName);
    SetText(w.profile.nickname, 256, "Nick-" + idName);
    SetText(w.profile.profileLines[0], 256, "line one");
    w.profile.idleAnimation = 1;
    w.profile.defaultAnimation = 0;
    for (int i = 0; i < 25; ++i) w.profile.params[i] = 10 + i;
    w.resources.AddImage("face_" + idName + ".png", SolidPng(8, 100));
    w.animations.push_back({MakePictureFrame({MakeLayer(0)})});
    w.animations.push_back({MakePictureFrame({MakeLayer(0)}), MakePictureFrame({MakeLayer(0, 5.0f)})});
    for (int e = 0; e < CharacterData::kVoiceRecords; ++e) {
        VoiceLineRecord& r = w.voices[e];
        SetText(r.lines[3].text, 512, "event " + std::to_string(e));
        r.lines[3].mode = 3;
        r.animation[3] = e;
    }
    return w;
}

// A .pg8 picture with a title, a caption and one picture frame.
inline std::vector<uint8_t> MakePicture(int32_t kind, const std::string& title, const std::string& imageName) {
    Pg8Writer w;
    w.kind = kind;
    w.title = title;
    w.caption = "caption of " + title;
    w.resources.AddImage(imageName, SolidPng(4, 4));
    w.frames.push_back(MakePictureFrame({MakeLayer(0)}));
    return w.Build();
}

// A gallery picture as viewed pictures may be scripted: two pictures, then a caption (a timed
// message) and two messages after the last picture.
inline std::vector<uint8_t> MakeScriptedPicture(int32_t kind, const std::string& title, const std::string& imageName) {
    Pg8Writer w;
    w.kind = kind;
    w.title = title;
    w.caption = "caption of " + title;
    w.resources.AddImage(imageName, SolidPng(4, 4));
    w.frames = {MakePictureFrame({MakeLayer(0)}), MakePictureFrame({MakeLayer(0, 5.0f)}),
                MakeCommandFrame(2, 0, 40, "the caption"), MakeCommandFrame(1, 0, 0, "first"),
                MakeCommandFrame(1, 1, 0, "second")};
    return w.Build();
}

class ScratchFolderTest : public NullRendererTest {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zorv-characters-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        platform::SetExecutableDir(dir_);
        FontCache::Clear();
        FontCache::SetFactory([](int h) { return platform::Font::CreateFixedMetric(h, h * 13 / 16, h, h / 2); });
        ASSERT_TRUE(CreateRenderer());
    }
    void TearDown() override {
        CharacterRegistry::DestroyInstance();
        CharacterRegistry::Hooks() = VoiceLineHooks{};
        TextureManager::DeleteInstance();
        GetPackedSoundHooks() = PackedSoundHooks{};
        NullRendererTest::TearDown();
        FontCache::SetFactory(nullptr);
        FontCache::Clear();
        platform::SetExecutableDir("");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string Folder(const std::string& name) {
        const std::string path = platform::JoinPath(dir_, name);
        platform::CreateDirectory(path);
        return path;
    }
    void WriteFile(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(platform::WriteFileAtomic(platform::JoinPath(Folder(folder), name), bytes));
    }
    void WriteCharacter(const std::string& folder, const CharacterFileWriter& w, const std::string& name = "c.ce8") {
        WriteFile(folder, name, w.Build());
    }
    // Characters "c0", "c1", … with the given numbers of gallery pictures, scanned; the pictures'
    // scripts end on command frames.
    void CharactersWithPictures(const std::vector<int>& pictures) {
        for (size_t c = 0; c < pictures.size(); ++c) {
            const std::string folder = "c" + std::to_string(c);
            WriteCharacter(folder, MakeCharacter(folder));
            for (int i = 0; i < pictures[c]; ++i) {
                const std::string name = std::string("p").append(std::to_string(10 + i)).append(".pg8");
                WriteFile(folder, name,
                          MakeScriptedPicture(0, std::string("T").append(std::to_string(i)), folder + name + ".png"));
            }
        }
        ASSERT_EQ(CharacterRegistry::GetInstance()->ScanFolders(), static_cast<int>(pictures.size()));
    }
    std::string dir_;
};
