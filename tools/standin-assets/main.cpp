// Writes a complete asset tree of our own into a folder, so the game runs without original assets.
// Usage: standin-assets DIR
//
// The resource archive is filled by the functions listed in kArchiveContents, one per kind of
// asset; each adds its entries to the archive writer. A new kind of asset is one more function and
// one more line in that list.

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/wave_writer.h"
#include "character_assets.h"
#include "collection_assets.h"
#include "music_assets.h"
#include "resources/archive_writer.h"
#include "rules/yaku_tables.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "screen_assets.h"
#include "system_menu_assets.h"

bool AddMatchOverlayAssets(ArchiveWriter& archive);  // match_overlay_assets.cpp
bool AddModelAssets(ArchiveWriter& archive);         // model_assets.cpp
bool AddAnimationAssets(ArchiveWriter& archive);     // animation_assets.cpp
bool AddMatchScreenAssets(ArchiveWriter& archive);   // match_screen_assets.cpp
bool AddCharacterSelectAssets(ArchiveWriter& archive);  // character_select_assets.cpp

namespace {

using Bytes = std::vector<uint8_t>;

// The data file is only checked for its size, so a sparse file of 300,000,001 bytes stands in.
bool WriteSparseDataFile(const std::string& dir) {
    std::string path = platform::JoinPath(dir, "zorvdat.pr6");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::ftruncate(fd, 300000001) == 0;
    return ::close(fd) == 0 && ok;
}

// A 16-bit mono PCM wave file holding a decaying sine tone.
Bytes ToneWave(double frequency, double seconds) {
    constexpr int kRate = 22050;
    const size_t count = static_cast<size_t>(kRate * seconds);
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kRate;
        double envelope = std::exp(-t * 6.0 / seconds);
        double v = std::sin(2.0 * std::numbers::pi * frequency * t) * envelope * 0.5;
        samples[i] = static_cast<int16_t>(v * 32767.0);
    }
    return WaveWriter::Write(samples, 1, kRate);
}

// ---- archive contents ----

// Every sound effect the program plays by name, each a short tone of its own pitch.
bool AddSoundEffects(ArchiveWriter& archive) {
    static const char* const kNames[] = {
        "zrv_wav01.wav", "zrv_wav02.wav", "zrv_wav03.wav",     "zrv_wav04.wav",     "zrv_wav05.wav",
        "zrv_wav06.wav", "zrv_wav09.wav", "zrv_wav10.wav",     "zrv_wav20.wav",     "zrv_wav21.wav",
        "zrv_wav30.wav", "zrv_wav31.wav", "zrv_wav32.wav",     "zrv_wav34.wav",     "zrv_wav41.wav",
        "zrv_wav42.wav", "dice_big.wav",  "dice_e2.wav",       "ZRQ_SE_SELECT.WAV", "ZORV_SE_CANSEL.WAV",
    };
    double frequency = 330.0;
    for (const char* name : kNames) {
        if (!archive.Add(name, ToneWave(frequency, 0.15))) return false;
        frequency *= 1.06;
    }
    return true;
}

// The local-yaku texts: for each of the 113 local yaku its name from the local-yaku table and a
// description line, in Shift-JIS with CR LF line ends.
bool AddLocalYakuText(ArchiveWriter& archive) {
    std::string text;
    for (int i = 0; i < kLocalYakuCount; ++i) {
        const std::string name(kLocalYakuNames[i], strnlen(kLocalYakuNames[i], kLocalYakuNameBytes));
        text += name + "\r\n";
        char line[160];
        std::snprintf(line, sizeof(line), "：ローカル役その%d。%s\\\\条件がそろうと成立します。\r\n", i + 1,
                      i < 71 ? "通常の役です。" : "役満です。");
        text += name + platform::Utf8ToCp932(line);
    }
    return archive.Add("fan.txt", Bytes(text.begin(), text.end()));
}

struct ArchiveContent {
    const char* what;
    bool (*add)(ArchiveWriter&);
};

const ArchiveContent kArchiveContents[] = {
    {"sound effects", AddSoundEffects},
    {"music tracks", AddMusicTracks},
    {"local-yaku texts", AddLocalYakuText},
    {"match overlays", AddMatchOverlayAssets},
    {"models", AddModelAssets},
    {"animations and cursors", AddAnimationAssets},
    {"title, login and records screens", AddScreenAssets},
    {"match screen", AddMatchScreenAssets},
    {"system menu", AddSystemMenuAssets},
    {"gallery and showcase", AddCollectionAssets},
    {"character select", AddCharacterSelectAssets},
};

bool WriteResourceArchive(const std::string& dir) {
    ArchiveWriter archive;
    for (const ArchiveContent& content : kArchiveContents) {
        if (!content.add(archive)) {
            std::fprintf(stderr, "standin-assets: cannot build the %s\n", content.what);
            return false;
        }
    }
    return archive.Write(platform::JoinPath(dir, "zorv1000.pr6"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    if (!platform::CreateDirectory(dir)) {
        std::fprintf(stderr, "standin-assets: cannot create %s\n", dir.c_str());
        return 1;
    }
    if (!WriteSparseDataFile(dir)) {
        std::fprintf(stderr, "standin-assets: cannot write the data file\n");
        return 1;
    }
    if (!WriteResourceArchive(dir)) {
        std::fprintf(stderr, "standin-assets: cannot write the resource archive\n");
        return 1;
    }
    if (!WriteCharacterFolders(dir)) return 1;
    std::printf("standin-assets: wrote %s\n", dir.c_str());
    return 0;
}
