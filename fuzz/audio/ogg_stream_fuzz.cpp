// The music reader: a track's bytes opened and streamed by the Ogg stream player, read from a
// resource archive beside a stand-in executable folder.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/ogg_stream_player.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "resources/archive_writer.h"
#include "resources/resource_archive.h"

namespace {

std::string g_dir;

bool Setup() {
    char pattern[] = "/tmp/zorv-fuzz-ogg-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    g_dir = pattern;
    platform::SetExecutableDir(g_dir);
    platform::SetAudioBackend(platform::AudioBackend::NullSink);
    platform::OpenAudioDevice();
    OggStreamPlayer::SetManualStreaming(true);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    if (!ready) return 0;
    ArchiveWriter archive;
    if (!archive.Add("track.ogg", data, size)) return 0;
    if (!archive.Write(platform::JoinPath(g_dir, ResourceArchive::kArchiveName))) return 0;
    ResourceArchive::DestroyInstance();
    OggStreamPlayer player;
    if (player.Open("track.ogg")) {
        player.Resume();
        std::vector<float> out(2 * 4410);
        for (int step = 0; step < 4; ++step) {
            player.StreamStep();
            platform::MixAudio(out.data(), 4410);
        }
    }
    return 0;
}
