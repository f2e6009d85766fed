// The music reader: a track's bytes opened and streamed by the Ogg stream player, read as a loose
// file from a scratch working folder (the archive's packing is fuzzed on its own). Tracks are cut
// at 16 KiB, several Ogg pages, so that each input's work stays small.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "audio/ogg_stream_player.h"
#include "platform/audio.h"
#include "platform/files.h"

namespace {

std::string g_dir;

bool Setup() {
    char pattern[] = "/tmp/zorv-fuzz-ogg-XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) return false;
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
    if (size > 16384) return 0;
    {
        std::ofstream track("track.ogg", std::ios::binary | std::ios::trunc);
        track.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!track) return 0;
    }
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
