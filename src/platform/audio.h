#pragma once
// The one audio device and our own mixer, in place of the wave-out device and the sound system.
//
// The device runs at 44100 Hz, stereo, float samples. Everything that sounds is a voice of the
// mixer: one-shot effect voices that overlap freely, and stream voices that behave like a wave-out
// device (open with a 16-bit PCM format, queue buffers, a done callback per buffer, a position in
// bytes, reset, close). The mixer sums every voice in float and clamps once at the end.
//
// Backends: SDL's audio device, or a pull-mode null sink that mixes only when `MixAudio` is called
// (tests step it by hand). Without an open device every voice operation does nothing: the program
// runs silent.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

constexpr int kAudioRate = 44100;
constexpr int kAudioChannels = 2;
// At most this many effect voices sound at once; a new one drops the oldest.
constexpr int kMaxEffectVoices = 64;

// PCM in the device format: interleaved stereo float frames at 44100 Hz.
using AudioPcm = std::vector<float>;
// Effect voices share ownership of their PCM, so the owner may drop it while it plays.
using AudioClip = std::shared_ptr<const AudioPcm>;

enum class AudioBackend {
    Sdl,       // SDL's audio device (SDL_AUDIODRIVER chooses the driver)
    NullSink,  // no hardware: the mixer runs only through MixAudio
    None,      // behaves as a machine without a sound device
};

// The backend the next OpenAudioDevice uses (Sdl unless a test chose another).
void SetAudioBackend(AudioBackend backend);
AudioBackend GetAudioBackend();

// Opens the device with the chosen backend; true when a device is open afterwards (an open device
// is kept). False means no device: every voice stays silent.
bool OpenAudioDevice();
// Stops the device and drops every voice. Stream voices still held stay closed and silent.
void CloseAudioDevice();
bool AudioDeviceOpen();

// Mixes the next frames of every voice into out (frames x 2 floats), as the device callback does.
// Only the null sink may be stepped this way; with another backend (or none) it writes silence.
void MixAudio(float* out, int frames);

// Decodes a RIFF wave file held in memory and converts it to the device format. False for
// anything the wave loader refuses or a conversion that fails.
bool DecodeWave(const uint8_t* data, size_t size, AudioPcm* out);

// Starts a one-shot voice of the clip; nothing happens without a device or with an empty clip.
void PlayEffect(AudioClip clip);
// Effect voices sounding now.
int ActiveEffectCount();

// A stream voice, like a wave-out device opened with a 16-bit PCM format. Buffers play in the
// order they were written; the done callback runs on the mixer's thread once per finished (or
// reset) buffer and must not call back into the voice.
class WaveOut {
public:
    using DoneCallback = void (*)(void* instance);

    // Opens a voice for 1 or 2 channels at 8000..192000 Hz; null without a device or with another
    // format.
    static std::unique_ptr<WaveOut> Open(int channels, int rate, DoneCallback done, void* instance);
    // Closes the voice: once this returns the callback is never called again.
    ~WaveOut();
    WaveOut(const WaveOut&) = delete;
    WaveOut& operator=(const WaveOut&) = delete;

    // Queues a copy of interleaved samples (a whole number of frames); false for an empty or
    // partial buffer or a closed device.
    bool Write(const int16_t* samples, size_t count);
    // Drops every queued buffer, reporting each as done.
    void Reset();
    // Bytes of PCM played since the voice was opened (frames x channels x 2).
    uint64_t Position() const;
    // Buffers written and not yet done.
    int QueuedBuffers() const;

    int channels() const { return channels_; }
    int rate() const { return rate_; }

    struct Voice;

private:
    WaveOut(int channels, int rate, std::shared_ptr<Voice> voice);
    int channels_;
    int rate_;
    std::shared_ptr<Voice> voice_;
};

}  // namespace platform
