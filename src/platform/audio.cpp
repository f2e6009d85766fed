/*
 * Mixes short effects and queued sample streams into one interleaved float output. One
 * process-wide Mixer holds the voices, and its mutex guards them against the audio thread. Output
 * is pulled through SdlCallback, or through MixAudio for the null sink, and both end in MixLocked.
 * DecodeWave produces clips already in the mixer's format for PlayEffect, while a WaveOut shares
 * its Voice with the mixer, which resamples it during playback. OpenAudioDevice has to succeed
 * before effects or streams are accepted.
 */
#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <mutex>

namespace platform {

// Owned jointly by the WaveOut and the mixer's stream list, so it outlives CloseAudioDevice while
// the WaveOut exists; its changing fields are touched under the mixer's mutex.
struct WaveOut::Voice {
    int channels = 0;
    // 0.5 for a stream at half the device rate: a source frame then serves two device frames.
    double step = 1.0;    // source frames per device frame
    double frac = 0.0;    // position between the current source frame and the next
    std::deque<std::vector<int16_t>> buffers;
    size_t frameInBuffer = 0;  // the current source frame of the front buffer
    uint64_t playedFrames = 0;
    DoneCallback done = nullptr;
    void* instance = nullptr;
    bool attached = true;  // false once closed or the device went away
};

namespace {

struct EffectVoice {
    AudioClip clip;
    size_t frame = 0;
};

struct Mixer {
    std::mutex mutex;
    AudioBackend backend = AudioBackend::Sdl;
    bool open = false;
    SDL_AudioDeviceID device = 0;
    std::deque<EffectVoice> effects;
    std::vector<std::shared_ptr<WaveOut::Voice>> streams;
};

Mixer& TheMixer() {
    static Mixer mixer;
    return mixer;
}

// Sample i (0-based channel) of the frame `ahead` frames after the voice's current one; false
// when that frame has not been queued yet.
bool StreamFrame(const WaveOut::Voice& v, size_t ahead, float* left, float* right) {
    // Carries over into later buffers: at frame 99 of a 100-frame front buffer, ahead 1 gives
    // index 100, and taking off 100 leaves frame 0 of the next.
    size_t index = v.frameInBuffer + ahead;
    for (const std::vector<int16_t>& buffer : v.buffers) {
        const size_t frames = buffer.size() / static_cast<size_t>(v.channels);
        if (index < frames) {
            const int16_t* s = buffer.data() + index * static_cast<size_t>(v.channels);
            *left = s[0] * (1.0f / 32768.0f);
            *right = (v.channels == 2 ? s[1] : s[0]) * (1.0f / 32768.0f);
            return true;
        }
        index -= frames;
    }
    return false;
}

// Adds the voice's next frames to out; returns how many buffers finished.
int MixStream(WaveOut::Voice& v, float* out, int frames) {
    int finished = 0;
    // When the queue runs dry, the rest of out keeps what other voices put there, so this voice is
    // simply silent.
    for (int i = 0; i < frames && !v.buffers.empty(); ++i) {
        float l0, r0, l1, r1;
        // The result can be ignored: the queue is not empty and frameInBuffer lies inside the
        // front buffer.
        StreamFrame(v, 0, &l0, &r0);
        // While no following frame is queued, the current one is used as it is.
        if (v.frac > 0.0 && StreamFrame(v, 1, &l1, &r1)) {
            const float t = static_cast<float>(v.frac);
            l0 += (l1 - l0) * t;
            r0 += (r1 - r0) * t;
        }
        out[2 * i] += l0;
        out[2 * i + 1] += r0;
        v.frac += v.step;
        // Runs several times when step is above 1: with step 2.0 two source frames are consumed
        // for one output frame, and this may cross into another buffer.
        while (v.frac >= 1.0 && !v.buffers.empty()) {
            v.frac -= 1.0;
            ++v.playedFrames;
            if (++v.frameInBuffer * static_cast<size_t>(v.channels) >= v.buffers.front().size()) {
                v.buffers.pop_front();
                v.frameInBuffer = 0;
                ++finished;
            }
        }
        // An underrun waits at the start of the next buffer rather than skipping into it.
        if (v.buffers.empty()) v.frac = 0.0;
    }
    return finished;
}

// The caller must hold the mixer's mutex. Voices are added into a zeroed buffer and clipping comes
// after the sum, so 0.8 and 0.7 make 1.5 and leave as 1.0.
void MixLocked(Mixer& m, float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * kAudioChannels, 0.0f);
    for (auto it = m.effects.begin(); it != m.effects.end();) {
        const AudioPcm& pcm = *it->clip;
        const size_t total = pcm.size() / kAudioChannels;
        const size_t n = std::min<size_t>(static_cast<size_t>(frames), total - it->frame);
        const float* src = pcm.data() + it->frame * kAudioChannels;
        for (size_t i = 0; i < n * kAudioChannels; ++i) out[i] += src[i];
        it->frame += n;
        it = it->frame >= total ? m.effects.erase(it) : it + 1;
    }
    for (const std::shared_ptr<WaveOut::Voice>& v : m.streams) {
        const int finished = MixStream(*v, out, frames);
        for (int k = 0; k < finished; ++k) {
            // Runs under the mutex, which is not recursive: a callback must not call Write, Reset
            // or another function here that locks it, or it would hang the audio thread.
            if (v->done != nullptr) v->done(v->instance);
        }
    }
    for (size_t i = 0; i < static_cast<size_t>(frames) * kAudioChannels; ++i) {
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

void SdlCallback(void*, Uint8* stream, int len) {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> lock(m.mutex);
    MixLocked(m, reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float) * kAudioChannels));
}

bool OpenSdlDevice(Mixer& m) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_F32SYS;
    want.channels = kAudioChannels;
    want.samples = 1024;
    want.callback = SdlCallback;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts our format to the hardware's.
    m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

void SetAudioBackend(AudioBackend backend) {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.backend = backend;
}

AudioBackend GetAudioBackend() {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> lock(m.mutex);
    return m.backend;
}

bool OpenAudioDevice() {
    Mixer& m = TheMixer();
    AudioBackend backend;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        if (m.open) return true;
        backend = m.backend;
    }
    bool ok = false;
    if (backend == AudioBackend::Sdl) ok = OpenSdlDevice(m);
    if (backend == AudioBackend::NullSink) ok = true;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        m.open = ok;
    }
    // SDL opens a device paused. Starting it last means the callback does not run before open is
    // set.
    if (ok && m.device != 0) SDL_PauseAudioDevice(m.device, 0);
    return ok;
}

void CloseAudioDevice() {
    Mixer& m = TheMixer();
    SDL_AudioDeviceID device;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        // The handle is taken under the lock but closed outside it: closing waits for the
        // callback, which needs the same mutex.
        device = m.device;
        m.device = 0;
    }
    if (device != 0) {
        // Returns once the callback has finished for good.
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::lock_guard<std::mutex> lock(m.mutex);
    m.open = false;
    m.effects.clear();
    for (const std::shared_ptr<WaveOut::Voice>& v : m.streams) {
        // A WaveOut still held elsewhere stays valid, but its Write now returns false; the buffers
        // dropped here get no done call.
        v->attached = false;
        v->buffers.clear();
    }
    m.streams.clear();
}

bool AudioDeviceOpen() {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> lock(m.mutex);
    return m.open;
}

void MixAudio(float* out, int frames) {
    if (frames <= 0) return;
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> lock(m.mutex);
    // With the SDL backend this gives silence, since mixing here as well would advance the voices
    // twice.
    if (m.open && m.backend == AudioBackend::NullSink) {
        MixLocked(m, out, frames);
    } else {
        std::fill(out, out + static_cast<size_t>(frames) * kAudioChannels, 0.0f);
    }
}

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The wave loader allocates what a chunk header claims before it reads; a damaged file could
// claim gigabytes. Every chunk size (and the RIFF size) is cut to the bytes really there.
void ClampChunkSizes(std::vector<uint8_t>& file) {
    if (file.size() < 12) return;
    WriteU32(file.data() + 4, std::min<uint32_t>(ReadU32(file.data() + 4), static_cast<uint32_t>(file.size() - 8)));
    size_t pos = 12;
    while (pos + 8 <= file.size()) {
        const size_t remaining = file.size() - pos - 8;
        uint32_t length = ReadU32(file.data() + pos + 4);
        if (length > remaining) {
            length = static_cast<uint32_t>(remaining);
            WriteU32(file.data() + pos + 4, length);
        }
        // Chunks are padded to even length: length 5 advances by 8 + 5 + 1 = 14.
        pos += 8 + static_cast<size_t>(length) + (length & 1u);
    }
}

}  // namespace

bool DecodeWave(const uint8_t* data, size_t size, AudioPcm* out) {
    if (data == nullptr || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
    // Only a file that starts with its RIFF/WAVE header: the chunk walk below then sees every
    // chunk the loader will read, so no claimed size escapes the clamp.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
    // A private copy, because the clamp writes into it.
    std::vector<uint8_t> file(data, data + size);
    ClampChunkSizes(file);
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    if (rw == nullptr) return false;
    SDL_AudioSpec wave{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close rw, on failure too.
    if (SDL_LoadWAV_RW(rw, 1, &wave, &buffer, &length) == nullptr) return false;
    bool ok = false;
    SDL_AudioCVT cvt;
    // 0 means the format already matches, 1 that a conversion is needed, and a negative value that
    // none could be built.
    const int built = SDL_BuildAudioCVT(&cvt, wave.format, wave.channels, wave.freq, AUDIO_F32SYS,
                                        kAudioChannels, kAudioRate);
    const int frameBytes = static_cast<int>(SDL_AUDIO_BITSIZE(wave.format) / 8) * wave.channels;
    // Whole frames only.
    if (built >= 0 && frameBytes > 0) length -= length % static_cast<Uint32>(frameBytes);
    if (built >= 0 && frameBytes > 0 && length == 0) {
        // No whole frame: a sound of no frames (the loader gives no buffer to convert).
        out->clear();
        ok = true;
    } else if (built >= 0 && frameBytes > 0 && length <= static_cast<Uint32>(INT_MAX / std::max(cvt.len_mult, 1))) {
        // SDL converts in place, so the buffer is sized for the largest stage, length times
        // len_mult. The condition above keeps that product within int.
        std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
        std::memcpy(work.data(), buffer, length);
        cvt.buf = work.data();
        cvt.len = static_cast<int>(length);
        if (built == 0) {
            cvt.len_cvt = cvt.len;
            ok = true;
        } else {
            ok = SDL_ConvertAudio(&cvt) == 0;
        }
        if (ok) {
            const size_t floats = static_cast<size_t>(cvt.len_cvt) / sizeof(float);
            // Drops a trailing partial frame: 7 floats at two channels keep 6.
            out->assign(floats - floats % kAudioChannels, 0.0f);
            if (!out->empty()) std::memcpy(out->data(), work.data(), out->size() * sizeof(float));
        }
    }
    SDL_FreeWAV(buffer);
    return ok;
}

void PlayEffect(AudioClip clip) {
    if (!clip || clip->size() < kAudioChannels) return;
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (!m.open) return;
    // At the limit the oldest effect is cut off to make room for the new one.
    if (m.effects.size() >= static_cast<size_t>(kMaxEffectVoices)) m.effects.pop_front();
    m.effects.push_back(EffectVoice{std::move(clip), 0});
}

int ActiveEffectCount() {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> lock(m.mutex);
    return static_cast<int>(m.effects.size());
}

WaveOut::WaveOut(int channels, int rate, std::shared_ptr<Voice> voice)
    : channels_(channels), rate_(rate), voice_(std::move(voice)) {}

std::unique_ptr<WaveOut> WaveOut::Open(int channels, int rate, DoneCallback done, void* instance) {
    if ((channels != 1 && channels != 2) || rate < 8000 || rate > 192000) return nullptr;
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (!m.open) return nullptr;
    auto voice = std::make_shared<Voice>();
    voice->channels = channels;
    voice->step = static_cast<double>(rate) / kAudioRate;
    voice->done = done;
    voice->instance = instance;
    m.streams.push_back(voice);
    return std::unique_ptr<WaveOut>(new WaveOut(channels, rate, std::move(voice)));
}

WaveOut::~WaveOut() {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> lock(m.mutex);
    // Once the voice leaves the list under the lock, no further done call can come for it, so
    // instance may be released after this; buffers still queued are dropped without one.
    voice_->attached = false;
    voice_->buffers.clear();
    std::erase(m.streams, voice_);
}

bool WaveOut::Write(const int16_t* samples, size_t count) {
    // count is in samples, not frames: a stereo write of 5 is refused.
    if (samples == nullptr || count == 0 || count % static_cast<size_t>(channels_) != 0) return false;
    // Copied before locking so that the audio thread does not wait for the allocation.
    std::vector<int16_t> copy(samples, samples + count);
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (!voice_->attached) return false;
    voice_->buffers.push_back(std::move(copy));
    return true;
}

void WaveOut::Reset() {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> lock(m.mutex);
    // Counted before the clear, since each dropped buffer, the one playing included, still gets
    // its done call; these calls run on the caller's thread with the mutex held.
    const size_t dropped = voice_->buffers.size();
    voice_->buffers.clear();
    voice_->frameInBuffer = 0;
    voice_->frac = 0.0;
    for (size_t k = 0; k < dropped; ++k) {
        if (voice_->done != nullptr) voice_->done(voice_->instance);
    }
}

uint64_t WaveOut::Position() const {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> lock(m.mutex);
    // Bytes of 16-bit source samples: 1000 stereo frames give 4000. It counts source frames
    // consumed, whatever the device rate.
    return voice_->playedFrames * static_cast<uint64_t>(channels_) * 2u;
}

int WaveOut::QueuedBuffers() const {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> lock(m.mutex);
    return static_cast<int>(voice_->buffers.size());
}

}  // namespace platform
