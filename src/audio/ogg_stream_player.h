#pragma once
// Plays one music track: the whole Ogg Vorbis file is held in memory and decoded on a streaming
// thread of its own into four rotating buffers of a stream voice. Samples are scaled by a volume
// that can follow a linear fade as they are decoded, so queued audio keeps the volume it was
// decoded with. At the end of the stream decoding goes on from the start: every track loops
// without a gap.
//
// States: 2 stopped (no thread), 1 paused (the thread idles), 0 playing (the thread decodes).
// Without an audio device, or when the file could not be opened, the track stays silent and
// Resume does nothing.
//
// Test seam: with SetManualStreaming(true), players open without a thread and a test runs each
// wake-up of the streaming thread by hand with StreamStep.

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/threads.h"

struct OggVorbis_File;

class OggStreamPlayer {
public:
    static constexpr int kBufferCount = 4;
    // Frames decoded into one buffer at 44100 Hz (in proportion at other rates): four buffers keep
    // about 0.7 s queued ahead of the device, well past the thread's 100 ms wake-ups.
    static constexpr int kBufferFrames = 8192;
    int BufferFrames() const {
        return rate_ <= 0 ? kBufferFrames : std::max(512, static_cast<int>(int64_t{kBufferFrames} * rate_ / 44100));
    }
    static constexpr int kInitialLoopCount = 0xFFFF;

    OggStreamPlayer();
    ~OggStreamPlayer();
    OggStreamPlayer(const OggStreamPlayer&) = delete;
    OggStreamPlayer& operator=(const OggStreamPlayer&) = delete;

    // Loads the named file through the resource archive and prepares the decoder and the voice;
    // the player is paused afterwards. False (with everything it set up freed) without a device,
    // while playing, for a missing file or one that is not Ogg Vorbis.
    bool Open(const char* name);
    // Playing from where the stream stands; nothing for a player that is not open.
    void Resume();
    int GetState() const { return state_.load(); }
    // Clamped to 0..1 (NaN gives 0). Heard after the audio already queued.
    void SetVolume(float v);
    float GetVolume() const;
    // A linear fade from `from` to `to` over the duration, starting now; rejected when either
    // volume lies outside 0..1 or the duration is negative. A zero duration sets `to` at once.
    // When the fade ends at 0 and pauseAtEnd is set, the track pauses itself.
    void Fade(float from, float to, int milliseconds, bool pauseAtEnd = true);
    // Playing and running a fade that will pause it.
    bool IsFadingOut() const;
    // Stops the thread and releases the voice and the decoder; the file stays loaded.
    void Close();
    // Close, then free the file.
    void Destroy();

    // The streaming thread: wakes every 100 ms (or at once for Close) and runs StreamStep.
    void ThreadProc();
    // The voice's buffer-done callback: one more free buffer.
    static void WaveOutProc(void* instance);
    // Decodes one buffer's worth and queues it: 1 queued, 0 queued and the stream wrapped to its
    // start, -1 nothing queued.
    int DecodeAndQueue();
    // Copies up to size bytes from the read position (the decoder's input); returns the count.
    size_t ReadChunk(void* destination, size_t size);

    // One wake-up of the streaming thread: while playing, decode into every free buffer, then end
    // a fade whose time has passed.
    void StreamStep();
    static void SetManualStreaming(bool on);

    int channels() const { return channels_; }
    int rate() const { return rate_; }
    int loopCount() const { return loopCount_.load(); }

private:
    void ReleaseDecoder();  // with decodeMutex_ held


    std::vector<uint8_t> fileBuffer_;
    size_t readPosition_ = 0;
    std::unique_ptr<OggVorbis_File> vorbisFile_;
    std::array<std::vector<int16_t>, kBufferCount> buffers_;
    platform::Semaphore freeBuffers_{kBufferCount, kBufferCount};
    std::unique_ptr<platform::WaveOut> waveOut_;
    std::thread thread_;
    bool devicePresent_ = false;
    bool decoderReady_ = false;
    int bufferIndex_ = 0;
    int channels_ = 0;
    int rate_ = 0;
    std::atomic<int> state_{2};
    std::atomic<int> loopCount_{0};

    // Held by the streaming thread while it decodes, and by Open and Close around the decoder.
    std::mutex decodeMutex_;
    // Volume and fade, shared between the callers and the streaming thread.
    mutable std::mutex volumeMutex_;
    float volume_ = 1.0f;
    bool fading_ = false;
    bool pauseAtEnd_ = true;
    float fadeFrom_ = 0.0f;
    float fadeTo_ = 0.0f;
    uint32_t fadeStart_ = 0;
    int fadeDuration_ = 0;
    uint32_t volumeGeneration_ = 0;  // counts SetVolume and Fade calls

    std::mutex wakeMutex_;
    std::condition_variable wake_;
};
