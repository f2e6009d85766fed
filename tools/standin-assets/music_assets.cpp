// The music tracks: short looping tunes of our own, one per screen, each with its own key, tempo
// and timbre so a listener can tell which one plays.

#include "music_assets.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "audio/ogg_vorbis_writer.h"

namespace {

constexpr int kRest = -99;

struct Tune {
    const char* name;
    int rate;
    int channels;
    double beatSeconds;
    double rootHz;
    std::vector<int> melody;  // semitones above the root, one per beat, or a rest
    std::vector<int> bass;    // semitones below the root, one per bar of four beats
    double brightness;        // weight of the second and third partials
};

double Note(double rootHz, int semitones) { return rootHz * std::pow(2.0, semitones / 12.0); }

// Renders one pass of the tune.
std::vector<float> Render(const Tune& tune) {
    const size_t beats = tune.melody.size();
    const size_t beatFrames = static_cast<size_t>(tune.beatSeconds * tune.rate);
    const size_t frames = beats * beatFrames;
    std::vector<float> out(frames * static_cast<size_t>(tune.channels));
    const double twoPi = 2.0 * std::numbers::pi;
    for (size_t i = 0; i < frames; ++i) {
        const size_t beat = i / beatFrames;
        const double t = static_cast<double>(i % beatFrames) / tune.rate;
        const double beatLength = tune.beatSeconds;
        double lead = 0.0;
        if (tune.melody[beat] != kRest) {
            const double f = Note(tune.rootHz, tune.melody[beat]);
            const double env = std::min(1.0, t / 0.01) * std::exp(-3.0 * t / beatLength);
            lead = env * (std::sin(twoPi * f * t) + tune.brightness * 0.5 * std::sin(twoPi * 2 * f * t) +
                          tune.brightness * 0.25 * std::sin(twoPi * 3 * f * t));
        }
        const double bassHz = Note(tune.rootHz / 2, -tune.bass[(beat / 4) % tune.bass.size()]);
        const double barT = static_cast<double>(i % (beatFrames * 4)) / tune.rate;
        const double bass = 0.6 * std::exp(-0.7 * barT) * std::sin(twoPi * bassHz * barT);
        // Short ramps at both ends of the tune, so the loop point does not click.
        const double edge = std::min(static_cast<double>(i), static_cast<double>(frames - 1 - i)) / (0.02 * tune.rate);
        const double gain = std::min(1.0, edge);
        for (int c = 0; c < tune.channels; ++c) {
            // With two channels the lead leans left and the bass right.
            const double leadWeight = tune.channels == 2 ? (c == 0 ? 0.36 : 0.24) : 0.3;
            const double bassWeight = tune.channels == 2 ? (c == 0 ? 0.2 : 0.3) : 0.25;
            const double v = (leadWeight * lead + bassWeight * bass) * gain;
            out[i * static_cast<size_t>(tune.channels) + static_cast<size_t>(c)] = static_cast<float>(v);
        }
    }
    return out;
}

constexpr int R = kRest;

const Tune kTunes[] = {
    // Title menu: a bright major figure.
    {"doublecircle.ogg", 44100, 2, 0.30, 392.0,
     {0, 4, 7, 12, 7, 4, 9, 7, 5, 9, 12, 14, 12, 7, 4, R, 0, 4, 7, 12, 14, 12, 9, 7, 5, 4, 2, 4, 0, R, 0, R},
     {0, 5, 7, 0, 0, 5, 7, 0}, 0.6},
    // Character select and gallery: a calm minor walk.
    {"select.ogg", 44100, 2, 0.40, 330.0,
     {0, 3, 7, 3, 5, 8, 12, 8, 7, 3, 0, R, 2, 5, 8, 5, 3, 7, 10, 7, 5, 2, -1, R},
     {0, 4, 7, 2, 0, 4}, 0.3},
    // Match: a quick pentatonic pattern.
    {"play.ogg", 44100, 2, 0.22, 294.0,
     {0, 2, 4, 7, 9, 7, 4, 2, 0, 2, 4, 2, 0, -3, 0, R, 7, 9, 12, 9, 7, 4, 2, 4, 7, 4, 2, 0, -3, 0, R, R},
     {0, 3, 5, 0, 0, 3, 5, 7}, 0.8},
    // System menu: slow and low.
    {"config.ogg", 44100, 2, 0.50, 262.0, {0, R, 7, R, 5, 4, 2, R, 0, R, 4, R, 2, 0, -1, R}, {0, 7, 5, 0}, 0.2},
    // Gallery picture and showcase: a music-box line, mono at half rate.
    {"singlecircle.ogg", 22050, 1, 0.35, 523.0, {0, 7, 12, 7, 4, 7, 11, 7, 2, 9, 14, 9, 0, 7, 12, R}, {0, 5, 7, 0}, 0.1},
};

}  // namespace

bool AddMusicTracks(ArchiveWriter& archive) {
    for (const Tune& tune : kTunes) {
        std::vector<float> pcm = Render(tune);
        std::optional<std::vector<uint8_t>> ogg = OggVorbisWriter::Encode(pcm, tune.channels, tune.rate);
        if (!ogg || !archive.Add(tune.name, *ogg)) return false;
    }
    return true;
}
