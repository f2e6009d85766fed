/*
 * Streams a Vorbis file from memory to a stream voice. Open fills fileBuffer_, from which
 * vorbisfile reads through ReadChunk; StreamStep takes a free buffer from the semaphore,
 * DecodeAndQueue fills and queues it, and the voice's callback gives it back. decodeMutex_ covers
 * the decoder and the voice, volumeMutex_ the volume and the fade; where both are held,
 * decodeMutex_ is taken first. Pausing and resuming change state_ by compare-exchange, so neither
 * can bring a stopped player back to life.
 */
#include "audio/ogg_stream_player.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/clock.h"
#include "resources/resource_archive.h"

namespace {

std::atomic<bool> g_manualStreaming{false};

// Holes in the data are skipped; this many in one decode call end it.
constexpr int kMaxHolesPerDecode = 64;

size_t ReadCallback(void* ptr, size_t size, size_t nmemb, void* self) {
    // vorbisfile expects the result of fread, a count of whole items, hence the division and the
    // early answer for size 0.
    if (size == 0) return 0;
    return static_cast<OggStreamPlayer*>(self)->ReadChunk(ptr, size * nmemb) / size;
}

int16_t ToSample(float v) {
    // 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives 16383, the fraction being cut off. The
    // limits are checked before the cast because converting a float outside the range of int16_t
    // is undefined.
    const float s = v * 32767.0f;
    if (!(s > -32768.0f)) return -32768;  // also NaN
    if (s > 32767.0f) return 32767;
    return static_cast<int16_t>(s);
}

}  // namespace

// The device is asked for once, here: a player constructed without one refuses every later Open.
// The reserve fits 8192 stereo frames; a higher rate or more channels make the vectors grow while
// decoding.
OggStreamPlayer::OggStreamPlayer()
    : vorbisFile_(std::make_unique<OggVorbis_File>()), devicePresent_(platform::AudioDeviceOpen()) {
    for (std::vector<int16_t>& b : buffers_) b.reserve(static_cast<size_t>(kBufferFrames) * 2);
}

// The thread has to be joined before thread_ is destroyed, since destroying a joinable std::thread
// ends the program.
OggStreamPlayer::~OggStreamPlayer() { Destroy(); }

void OggStreamPlayer::SetManualStreaming(bool on) { g_manualStreaming = on; }

size_t OggStreamPlayer::ReadChunk(void* destination, size_t size) {
    if (readPosition_ >= fileBuffer_.size()) return 0;
    const size_t n = std::min(size, fileBuffer_.size() - readPosition_);
    std::memcpy(destination, fileBuffer_.data() + readPosition_, n);
    readPosition_ += n;
    return n;
}

bool OggStreamPlayer::Open(const char* name) {
    if (!devicePresent_ || name == nullptr) return false;
    if (state_ == 0) return false;
    // Keeps a thread left from an earlier Open out of the decoder while it is replaced.
    std::lock_guard<std::mutex> lock(decodeMutex_);
    ReleaseDecoder();
    std::optional<std::vector<uint8_t>> file = ResourceArchive::GetInstance()->LoadFile(name);
    if (!file) return false;
    fileBuffer_ = std::move(*file);
    readPosition_ = 0;
    loopCount_ = kInitialLoopCount;

    ov_callbacks callbacks{};
    callbacks.read_func = ReadCallback;
    // vorbisfile seeks to the end to learn the length, so the end itself is a valid position. A
    // target outside the file is refused and leaves the position alone. Looping depends on this
    // callback too, as ov_pcm_seek fails on a stream that cannot seek.
    callbacks.seek_func = [](void* self, ogg_int64_t offset, int whence) {
        auto* p = static_cast<OggStreamPlayer*>(self);
        int64_t base = 0;
        if (whence == SEEK_CUR) base = static_cast<int64_t>(p->readPosition_);
        if (whence == SEEK_END) base = static_cast<int64_t>(p->fileBuffer_.size());
        const int64_t to = base + offset;
        if (to < 0 || to > static_cast<int64_t>(p->fileBuffer_.size())) return -1;
        p->readPosition_ = static_cast<size_t>(to);
        return 0;
    };
    // The data belongs to fileBuffer_, so ov_clear has nothing to close.
    callbacks.close_func = nullptr;
    callbacks.tell_func = [](void* self) {
        return static_cast<long>(static_cast<OggStreamPlayer*>(self)->readPosition_);
    };
    if (ov_open_callbacks(this, vorbisFile_.get(), nullptr, 0, callbacks) != 0) {
        // The library has cleared its state already.
        *vorbisFile_ = OggVorbis_File{};
        fileBuffer_.clear();
        fileBuffer_.shrink_to_fit();
        return false;
    }
    decoderReady_ = true;
    const vorbis_info* info = ov_info(vorbisFile_.get(), -1);
    if (info != nullptr) {
        channels_ = info->channels;
        rate_ = static_cast<int>(info->rate);
        waveOut_ = platform::WaveOut::Open(channels_, rate_, &OggStreamPlayer::WaveOutProc, this);
    }
    // Also catches a missing ov_info result, because ReleaseDecoder above has already emptied
    // waveOut_.
    if (!waveOut_) {
        ReleaseDecoder();
        fileBuffer_.clear();
        fileBuffer_.shrink_to_fit();
        return false;
    }
    bufferIndex_ = 0;
    // Must come before the thread starts: ThreadProc returns at once when it finds state 2. A
    // player reopened while paused keeps its running thread; after Close a new one is made.
    state_ = 1;
    if (!thread_.joinable() && !g_manualStreaming) thread_ = std::thread(&OggStreamPlayer::ThreadProc, this);
    return true;
}

void OggStreamPlayer::ReleaseDecoder() {
    if (waveOut_) {
        // Every queued buffer is reported done, so all four count as free again.
        waveOut_->Reset();
        waveOut_.reset();
    }
    if (decoderReady_) {
        ov_clear(vorbisFile_.get());
        decoderReady_ = false;
    }
    channels_ = 0;
    rate_ = 0;
}

// Only 1 turns into 0, so a second call changes nothing. The thread is not woken; it starts
// decoding at its next wake-up, up to about 100 ms later. The call can wait for a decode in
// progress, which holds the same lock.
void OggStreamPlayer::Resume() {
    std::lock_guard<std::mutex> lock(decodeMutex_);
    if (!decoderReady_ || !waveOut_) return;
    int paused = 1;
    state_.compare_exchange_strong(paused, 0);
}

void OggStreamPlayer::SetVolume(float v) {
    if (!(v > 0.0f)) v = 0.0f;
    if (v > 1.0f) v = 1.0f;
    std::lock_guard<std::mutex> lock(volumeMutex_);
    volume_ = v;
    // Tells a decode in progress that its own running volume is out of date.
    ++volumeGeneration_;
}

float OggStreamPlayer::GetVolume() const {
    std::lock_guard<std::mutex> lock(volumeMutex_);
    return volume_;
}

void OggStreamPlayer::Fade(float from, float to, int milliseconds, bool pauseAtEnd) {
    // Written as negated range checks so that NaN is rejected as well.
    if (!(from >= 0.0f && from <= 1.0f) || !(to >= 0.0f && to <= 1.0f) || milliseconds < 0) return;
    bool pauseNow = false;
    {
        std::lock_guard<std::mutex> lock(volumeMutex_);
        ++volumeGeneration_;
        fadeFrom_ = from;
        fadeTo_ = to;
        fadeDuration_ = milliseconds;
        fadeStart_ = platform::TimeGetTime();
        pauseAtEnd_ = pauseAtEnd;
        // A zero duration never becomes a running fade, because DecodeAndQueue divides by the
        // duration.
        if (milliseconds == 0) {
            volume_ = to;
            fading_ = false;
            pauseNow = to == 0.0f && pauseAtEnd;
        } else {
            volume_ = from;
            fading_ = true;
        }
    }
    if (pauseNow) {
        int playing = 0;
        state_.compare_exchange_strong(playing, 1);
    }
}

bool OggStreamPlayer::IsFadingOut() const {
    std::lock_guard<std::mutex> lock(volumeMutex_);
    return state_ == 0 && fading_ && pauseAtEnd_ && fadeTo_ == 0.0f;
}

// Takes neither mutex, so ReleaseDecoder can reset the voice with decodeMutex_ held and still have
// the buffers reported done.
void OggStreamPlayer::WaveOutProc(void* instance) { static_cast<OggStreamPlayer*>(instance)->freeBuffers_.Release(); }

// The caller holds decodeMutex_ and has taken one count from freeBuffers_, which it must give back
// on -1. Volume and fade are copied out under their lock, so SetVolume and Fade need not wait for
// the decoding.
int OggStreamPlayer::DecodeAndQueue() {
    if (!waveOut_ || !decoderReady_ || loopCount_ < 0) return -1;
    int result = 1;

    float volume;
    float step = 0.0f;
    float to = 0.0f;
    bool fading;
    uint32_t generation;
    {
        std::lock_guard<std::mutex> lock(volumeMutex_);
        volume = volume_;
        fading = fading_;
        generation = volumeGeneration_;
        if (fading) {
            to = fadeTo_;
            const float seconds = static_cast<float>(fadeDuration_) * 0.001f;
            // Volume change per frame. A fade from 0 to 0.4 over 1000 ms at 44100 Hz adds about
            // 0.000009 a frame, or about 0.074 over a buffer of 8192 frames.
            step = (fadeTo_ - fadeFrom_) / seconds * (1.0f / static_cast<float>(rate_));
        }
    }

    std::vector<int16_t>& out = buffers_[static_cast<size_t>(bufferIndex_)];
    out.clear();
    const size_t channels = static_cast<size_t>(channels_);
    int frames = 0;
    int holes = 0;
    bool emptyPass = false;  // the stream was rewound and has given nothing since
    // For example 4096 frames at 22050 Hz and 8916 at 48000 Hz.
    const int bufferFrames = BufferFrames();
    while (frames < bufferFrames) {
        float** pcm = nullptr;
        int link = 0;
        // May return fewer frames than asked for, so the loop runs until the buffer is full.
        const long n = ov_read_float(vorbisFile_.get(), &pcm, bufferFrames - frames, &link);
        if (n == OV_HOLE) {
            // 64 holes are skipped and the 65th ends the block; what was decoded before it is
            // still queued.
            if (++holes > kMaxHolesPerDecode) break;
            continue;
        }
        if (n < 0) break;
        if (n == 0) {
            // End of the stream: go on from its start in the same buffer.
            result = 0;
            // Starting from 65535, the 65536th end of the stream makes the count -1, and later
            // calls then return -1 at once. emptyPass stops a stream without any audio from being
            // rewound over and over within one call.
            if (--loopCount_ < 0 || emptyPass || ov_pcm_seek(vorbisFile_.get(), 0) != 0) break;
            emptyPass = true;
            continue;
        }
        emptyPass = false;
        const vorbis_info* info = ov_info(vorbisFile_.get(), link);
        // A chained stream may change its channel count; a missing channel repeats the last one.
        const size_t linkChannels =
            info != nullptr && info->channels > 0 ? static_cast<size_t>(info->channels) : channels;
        for (long j = 0; j < n; ++j) {
            for (size_t c = 0; c < channels; ++c) {
                const int16_t s = ToSample(pcm[std::min(c, linkChannels - 1)][j]);
                // Turns the decoder's separate channels into interleaved samples; 16383 at volume
                // 0.4 becomes 6553.
                out.push_back(static_cast<int16_t>(static_cast<float>(s) * volume));
            }
            if (fading) {
                volume += step;
                // The steps are rounded and the block may run past the fade's end, so the volume
                // is held at the target, whichever way it moves.
                if ((step > 0.0f && volume > to) || (step < 0.0f && volume < to)) volume = to;
            }
        }
        frames += static_cast<int>(n);
    }

    {
        // A volume or fade set while this block was decoded wins over the block's last volume.
        std::lock_guard<std::mutex> lock(volumeMutex_);
        if (generation == volumeGeneration_) volume_ = volume;
    }
    if (frames == 0) return -1;
    if (!waveOut_->Write(out.data(), out.size())) return -1;
    // Moves on only after a successful write; after a failure the same buffer is filled again.
    bufferIndex_ = (bufferIndex_ + 1) % kBufferCount;
    return result;
}

void OggStreamPlayer::StreamStep() {
    {
        std::lock_guard<std::mutex> lock(decodeMutex_);
        if (state_ != 0 || !decoderReady_ || fileBuffer_.empty()) return;
        // Wait(0) does not block, so the loop ends once all buffers are queued. state_ is read
        // again for each buffer, so a pause takes effect after the current one.
        while (state_ == 0 && freeBuffers_.Wait(0)) {
            if (DecodeAndQueue() == -1) {
                // Without this, every failed decode would cost one buffer for good, and after four
                // of them nothing could be queued.
                freeBuffers_.Release();
                break;
            }
        }
    }
    // The end of a fade and the pause it brings happen under the volume lock, so a caller that
    // sees a fade-out running (IsFadingOut) and replaces it either comes first or finds the track
    // paused.
    std::lock_guard<std::mutex> lock(volumeMutex_);
    // The ramp advances with decoded frames, but its end is judged by the clock. A 1000 ms fade
    // ends at the first step that finds more than 1000 ms gone, and the volume is then set to the
    // exact target.
    if (fading_ && platform::TimeGetTime() - fadeStart_ > static_cast<uint32_t>(fadeDuration_)) {
        fading_ = false;
        volume_ = fadeTo_;
        if (fadeTo_ == 0.0f && pauseAtEnd_) {
            int playing = 0;
            state_.compare_exchange_strong(playing, 1);
        }
    }
}

void OggStreamPlayer::ThreadProc() {
    while (true) {
        {
            std::unique_lock<std::mutex> lock(wakeMutex_);
            wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return state_ == 2; });
        }
        if (state_ == 2) return;
        StreamStep();
    }
}

void OggStreamPlayer::Close() {
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        // Set under wakeMutex_, or the thread could check the state, miss the notification and
        // sleep out its 100 ms.
        state_ = 2;
    }
    wake_.notify_all();
    // Joined before decodeMutex_ is taken, because StreamStep needs that lock to finish. The
    // streaming thread itself must therefore not call Close.
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(decodeMutex_);
    ReleaseDecoder();
    bufferIndex_ = 0;
    loopCount_ = 0;
    state_ = 2;
    std::lock_guard<std::mutex> volumeLock(volumeMutex_);
    fading_ = false;
}

void OggStreamPlayer::Destroy() {
    // The decoder reads from fileBuffer_, so it has to be gone before the file is freed.
    Close();
    std::lock_guard<std::mutex> lock(decodeMutex_);
    fileBuffer_.clear();
    fileBuffer_.shrink_to_fit();
}
