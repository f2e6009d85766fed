// Writes small seed inputs for the fuzz targets that have no committed seeds, with the project's
// own writers: fuzz_seed_writer DIR writes DIR/<target>/<name> for each of them.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "characters/character.h"
#include "characters/character_file_writer.h"
#include "characters/character_registry.h"
#include "graphics/pa8_writer.h"
#include "graphics/pg8_animation.h"
#include "graphics/pg8_writer.h"
#include "graphics/resource_table_writer.h"
#include "platform/text_encoding.h"
#include "resources/archive_writer.h"
#include "resources/lzss_packer.h"

namespace {

namespace fs = std::filesystem;

bool g_ok = true;

void Put(const fs::path& dir, const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path folder = dir / target;
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fuzz_seed_writer: cannot write %s/%s\n", target.c_str(), name.c_str());
        g_ok = false;
    }
}

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

void Le32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One serialised unlock record: kind + 1, the name with its NUL, the file size.
std::vector<uint8_t> SerialisedRecord(int32_t kindPlusOne, const std::string& name, uint32_t fileSize) {
    std::vector<uint8_t> b;
    Le32(b, static_cast<uint32_t>(kindPlusOne));
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    Le32(b, fileSize);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_writer DIR\n");
        return 2;
    }
    const fs::path dir = argv[1];
    const std::string sjis = platform::Utf8ToCp932("牌を切ってください\\\\ツモ");

    // .pg8: current and old, a picture, a command and a sound; an image needs no real data here.
    for (bool old : {false, true}) {
        Pg8Writer w;
        w.oldVersion = old;
        w.title = "seed";
        w.caption = sjis;
        w.resources.AddImage("seed.png", std::vector<uint8_t>(16, 0x89));
        w.resources.AddSound("seed.wav", std::vector<uint8_t>(16, 0x52));
        w.frames = {MakePictureFrame({MakeLayer(0), MakeLayer(1)}), MakeCommandFrame(1, 0, 0, "msg"),
                    MakePictureFrame({MakeLayer(0, 4, 4, 50)})};
        Put(dir, "fuzz_pg8_parse", old ? "old.pg8" : "current.pg8", w.Build());
    }

    // .pa8: two frames of one layer each.
    {
        Pa8Writer w;
        w.images = {"seed.png"};
        w.frames = {MakePa8Frame({MakePa8Layer("seed.png", {0, 0, 8, 8}, {-4, -4, 4, 4})}),
                    MakePa8Frame({MakePa8Layer("seed.png", {0, 0, 4, 4}, {0, 0, 4, 4})})};
        Put(dir, "fuzz_pa8_parse", "two_frames.pa8", w.Build());
    }

    // Event script inputs: a click pattern, then 4 bytes a frame (odd first byte: a picture;
    // else command type, flags, p4).
    Put(dir, "fuzz_pg8_event_script", "loop_and_message",
        {0x11, 1, 0, 0, 0, 1, 0, 0, 0, 0, 9, 0, 1, 1, 0, 0, 0, 0, 1, 2, 0, 1, 0, 0, 0});
    Put(dir, "fuzz_pg8_event_script", "countdown_charge",
        {0x5A, 1, 0, 0, 0, 0, 4, 1, 3, 0, 6, 0, 20, 1, 0, 0, 0, 0, 5, 0, 0, 0, 7, 1, 0, 0, 8, 0, 0, 1, 0, 0, 0});
    Put(dir, "fuzz_pg8_event_script", "pause_and_skippable", {0x00, 1, 0, 0, 0, 0, 10, 0, 2, 0, 11, 2, 0, 1, 0, 0, 0, 0, 12, 0, 0});

    // Unlock lists: one serialised list, and a registry blob of three characters as the target
    // registers them.
    {
        std::vector<uint8_t> list = SerialisedRecord(1, "p10.pg8", 1234);
        const std::vector<uint8_t> second = SerialisedRecord(3, "p11.pg8", 99);
        list.insert(list.end(), second.begin(), second.end());
        Put(dir, "fuzz_unlock_blob", "list", list);
        CharacterRegistry* registry = CharacterRegistry::GetInstance();
        for (const char* folder : {"X", "Y", "Z"}) registry->Register(folder, std::make_unique<Character>());
        int n = 0;
        for (const auto& [key, c] : registry->Characters())
            if (n++ != 1) c->LoadUnlocks(list.data(), list.size());
        Put(dir, "fuzz_unlock_blob", "blob", registry->SaveUnlocks());
        CharacterRegistry::DestroyInstance();
    }

    // User file: two users, patches of their header words, then a blob area.
    {
        std::vector<uint8_t> in = {2, 0, 1, 1, 0x55, 0xC8, 0x10};
        in.push_back(0xFF);
        const std::vector<uint8_t> list = SerialisedRecord(1, "p10.pg8", 1234);
        in.insert(in.end(), list.begin(), list.end());
        Put(dir, "fuzz_user_file", "two_users", in);
    }

    // Text layout: plain text with line breaks, Shift-JIS text, a long word.
    Put(dir, "fuzz_text_layout", "ascii", Text("\x0b" "Hello\\\\world, a line that wraps"));
    Put(dir, "fuzz_text_layout", "sjis", Text("\x0c" + sjis));
    Put(dir, "fuzz_text_layout", "long_word", Text("\x09" + std::string(120, 'W')));

    // Resource archive: the names the target looks up, one in a folder.
    {
        ArchiveWriter w;
        w.Add("a", Text("first entry"));
        w.Add("credit.pg8", Text(std::string(64, 'c')));
        w.Add("chara01\\face.png", Text("face"));
        if (auto image = w.Build()) Put(dir, "fuzz_resource_archive", "three_entries", *image);
    }

    // Packed files and LZSS streams.
    {
        std::vector<uint8_t> payload(276, 0);
        for (int i = 0; i < 20; ++i) payload[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 37);
        payload[20] = 'u';
        LzssPacker* packer = LzssPacker::GetInstance();
        Put(dir, "fuzz_packed_file", "system_file", packer->BuildPackedFile("zorv000.dat", payload.data(), payload.size()));
        const std::vector<uint8_t> text = Text("abcabcabcabcabc the quick brown fox, the quick brown fox");
        Put(dir, "fuzz_packed_file", "text", packer->BuildPackedFile("t.bin", text.data(), text.size()));
        Put(dir, "fuzz_lzss_decoder", "text", packer->Encode(text.data(), text.size()));
        Put(dir, "fuzz_lzss_decoder", "plain", text);
        LzssPacker::DestroyInstance();
    }

    // Character files as the target reads them: byte 0 (version in bit 0, two animations in the
    // high bits), then what follows the table: the profile block, a voice block of three records
    // (a real file's 41 are 85 KB of decoding for every input), the two animations.
    for (bool old : {false, true}) {
        CharacterFileWriter w;
        w.oldVersion = old;
        std::snprintf(w.profile.displayName, sizeof w.profile.displayName, "seed");
        std::snprintf(w.profile.idName, sizeof w.profile.idName, "seed_id");
        std::snprintf(w.profile.nickname, sizeof w.profile.nickname, "%s", sjis.c_str());
        w.profile.idleAnimation = 1;
        for (int i = 0; i < 3; ++i) {
            std::snprintf(w.voices[i].lines[3].text, sizeof w.voices[i].lines[3].text, "line %d", i);
            w.voices[i].lines[3].mode = 3;
        }
        w.animations = {{MakePictureFrame({MakeLayer(0)})},
                        {MakePictureFrame({MakeLayer(0)}), MakePictureFrame({MakeLayer(0, 5.0f)}), MakeCommandFrame(3)}};
        CharacterFileWriter::Layout layout;
        const std::vector<uint8_t> file = w.Build(&layout);
        std::vector<uint8_t> in = {static_cast<uint8_t>(0x20 | (old ? 1 : 0))};
        in.insert(in.end(), file.begin() + static_cast<std::ptrdiff_t>(layout.resourcesEnd),
                  file.begin() + static_cast<std::ptrdiff_t>(layout.profileEnd));
        std::vector<uint8_t> voices(3 * sizeof(VoiceLineRecord));
        std::memcpy(voices.data(), w.voices, voices.size());
        LzssPacker* packer = LzssPacker::GetInstance();
        const std::vector<uint8_t> packed = packer->Encode(voices.data(), voices.size());
        Le32(in, static_cast<uint32_t>(voices.size()));
        Le32(in, static_cast<uint32_t>(packed.size()));
        in.insert(in.end(), packed.begin(), packed.end());
        in.insert(in.end(), file.begin() + static_cast<std::ptrdiff_t>(layout.voiceEnd), file.end());
        Put(dir, "fuzz_character_file", old ? "old_three_voices" : "current_three_voices", in);
        LzssPacker::DestroyInstance();
    }

    // Profile text: a parameter record of 25 integers, then the lines of "fan.txt".
    {
        std::vector<uint8_t> in;
        const uint32_t params[25] = {41, 42, 43, 4, 0, 4, 2, 1, 5, 2, 4, 3, 1, 4, 6, 5, 2};
        for (uint32_t v : params) Le32(in, v);
        const std::string fan = "Local one\r\nLocal two\n\n" + sjis + "\r";
        in.insert(in.end(), fan.begin(), fan.end());
        Put(dir, "fuzz_profile_text", "params_and_fan", in);
    }
    return g_ok ? 0 : 1;
}
